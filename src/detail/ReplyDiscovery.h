#pragma once

#include "api/JSON.h"
#include "api/RequestError.h"
#include "model/Status.h"
#include "timelines/TimelineAccount.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace nuvra::detail {

// Finds the replies of one status in two stages, one request after the other:
// 1. the author's own thread: the author's timeline from the status to six hours after it, page by
//    page until an empty page, linked by replies (ConversationOrder's repliesThreadedFrom);
// 2. other people's replies: a search for recent replies to the shown author, at most five pages,
//    keeping the direct replies to the shown status that are not retweets, without the focused
//    status's own author's.
// Each stage hands over what it found as soon as it has it (the thread once, the replies of each
// search page as that page arrives), so rows appear while the search goes on. A failing request
// ends its stage with what was found (written to the diagnostic output). The discovery is a child
// of the screen it works for: when the screen goes, late replies are dropped and nothing more is
// asked. Main thread.
class ReplyDiscovery : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kThreadWindowSeconds = 6 * 60 * 60;
    static constexpr int kSearchPageLimit = 5;

    struct Handlers {
        std::function<void(const std::vector<model::Status>& thread)> foundThread;
        // Called once per search page with its kept replies, newest first; also with none.
        std::function<void(const std::vector<model::Status>& replies)> foundReplies;
        // Also after a failed request: its stage ends with what it had found.
        std::function<void()> finished;
    };

    ReplyDiscovery(const timelines::TimelineAccount& account, const model::Status& status, Handlers handlers,
                   QObject* parent);

    void start();
    bool isRunning() const { return running_; }

    // The search query for replies to the user: "to:NAME AND filter:replies -filter:retweets".
    static QString searchQuery(const QString& screenName);

private:
    void loadAuthorTimeline(const QString& userId, const QString& maxId);
    void threadStep();
    void searchReplies(const QString& query, const QString& sinceId, int count, int page,
                       const std::optional<QString>& maxId);
    void finish();
    std::vector<model::Status> statusesOf(const api::JSON& array) const;

    timelines::TimelineAccount account_;
    model::Status status_;
    Handlers handlers_;
    std::vector<model::Status> collected_;
    bool running_ = false;
};

} // namespace nuvra::detail
