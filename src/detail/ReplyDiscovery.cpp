/*
 * Finds a status's replies in two stages and reports them through the handlers. start reads the
 * author's timeline page by page into collected_; an empty page or an error leads to threadStep,
 * which reports the author's thread and begins the search for other people's replies. Each search
 * page is reported as it arrives, until finish. A request goes out only once the one before it has
 * answered, and running_ makes a second start in between do nothing.
 */
#include "detail/ReplyDiscovery.h"

#include "api/StringHelpers.h"
#include "api/TwitterClient.h"
#include "detail/ConversationOrder.h"
#include "platform/Guarded.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "timelines/StatusIds.h"

#include <QPointer>

namespace nuvra::detail {

ReplyDiscovery::ReplyDiscovery(const timelines::TimelineAccount& account, const model::Status& status,
                               Handlers handlers, QObject* parent)
    : QObject(parent), account_(account), status_(status), handlers_(std::move(handlers)) {
    platform::assertMainThread("ReplyDiscovery");
}

QString ReplyDiscovery::searchQuery(const QString& screenName) {
    return QStringLiteral("to:") + screenName + QStringLiteral(" AND filter:replies -filter:retweets");
}

std::vector<model::Status> ReplyDiscovery::statusesOf(const api::JSON& array) const {
    return model::Status::fromJsonArray(array, account_.id);
}

void ReplyDiscovery::start() {
    if (running_)
        return;
    running_ = true;
    const model::User author = status_.user();
    const std::optional<QDateTime> time = status_.timestamp();
    // A status without a time or an author has no window to read: its thread is empty.
    if (author.isNull() || !time) {
        // With nothing collected, threadStep reports an empty thread and still goes on to the
        // search where it can.
        threadStep();
        return;
    }
    // The upper end of the window, reckoned from the status's own time; the lower end is the
    // status's own id.
    loadAuthorTimeline(author.id(), idAtTime(*time, kThreadWindowSeconds));
}

void ReplyDiscovery::loadAuthorTimeline(const QString& userId, const QString& maxId) {
    api::UserTimelineOptions options;
    // Only ids above the status are asked for, as a reply is always newer than what it answers.
    // The upper limit drops with each page until one comes back empty.
    options.page = api::TwitterPage{status_.id(), timelines::maxIdBelow(maxId), 200};
    options.trimUser = false;
    options.includeEntities = true;
    options.includeRetweets = false;
    account_.clientOrUnavailable()->fetchUserTimeline(
        userId, options, std::nullopt,
        platform::guarded(this,
                          [this, userId](const api::JSON& json, const api::HTTPResponse&) {
                              const std::vector<model::Status> page = statusesOf(json);
                              if (page.empty()) {
                                  threadStep();
                                  return;
                              }
                              // The timeline comes newest first, so the last entry is the oldest
                              // and bounds the next page. Without this step the same page would be
                              // read again and again.
                              const QString oldest = page.back().id();
                              collected_.insert(collected_.end(), page.begin(), page.end());
                              loadAuthorTimeline(userId, oldest);
                          }),
        platform::guarded(this, [this](const api::RequestError& error) {
            qCWarning(lcDetail) << "reading the author's thread failed:" << error.description();
            // The pages read before the error still count: the thread is built from what they
            // brought.
            threadStep();
        }));
}

void ReplyDiscovery::threadStep() {
    const std::vector<model::Status> thread = repliesThreadedFrom(status_.id(), collected_);
    // Emptied once the thread is built, so another start does not mix in statuses from this run.
    collected_.clear();
    if (handlers_.foundThread)
        handlers_.foundThread(thread);
    // The thread hangs from status_ itself, but the search is for replies to the status
    // shownStatus gives, which can be a different one.
    const model::Status target = status_.shownStatus();
    if (target.user().isNull()) {
        finish();
        return;
    }
    // The target's id serves twice: as the search's lower limit and as the parent that kept
    // replies must name.
    searchReplies(searchQuery(target.user().screenName()), target.id(), 200, 0, std::nullopt);
}

void ReplyDiscovery::searchReplies(const QString& query, const QString& sinceId, int count, int page,
                                   const std::optional<QString>& maxId) {
    // The next page's max_id comes from the service's own link, which already names the id below
    // the last one it gave: sent as it stands, so no reply between two pages is skipped.
    const api::TwitterPage window{sinceId, maxId, count};
    account_.clientOrUnavailable()->searchStatuses(
        query, api::TwitterClient::SearchResultType::recent, window, std::nullopt, {},
        platform::guarded(
            this,
            [this, query, sinceId, page](const api::JSON& statuses, const api::JSON& metadata) {
                // A response without a list of statuses ends the discovery like a failed search.
                if (!statuses.asArray()) {
                    finish();
                    return;
                }
                // The search matches whatever is sent to the author, so retweets and answers to
                // other statuses are dropped here.
                std::vector<model::Status> kept;
                for (const model::Status& status : statusesOf(statuses))
                    if (status.retweetedStatus().isNull() && status.inReplyToStatusId() == sinceId)
                        kept.push_back(status);
                const model::User author = status_.user();
                // The author's own replies are left out because the thread has them. The order
                // holds within this page only, as each page is reported by itself.
                kept = loneRepliesOrdered(std::move(kept),
                                          author.isNull() ? std::nullopt : std::optional<QString>(author.id()));
                const QPointer<ReplyDiscovery> alive(this); // the screen may go in its handler
                if (handlers_.foundReplies)
                    handlers_.foundReplies(kept);
                if (!alive)
                    return;
                const std::optional<QString> next = metadata["next_results"].asString();
                // Pages count from 0, so a limit of 5, for example, would allow pages 0 to 4.
                if (page < kSearchPageLimit - 1 && next && !next->isEmpty()) {
                    // The link is a query string with a leading question mark, which is cut off:
                    // "?max_id=99&count=20" gives max_id 99 and count 20.
                    const QHash<QString, QString> parameters = api::queryParameters(next->mid(1));
                    bool countIsNumber = false;
                    const int nextCount = parameters.value(QStringLiteral("count")).toInt(&countIsNumber);
                    // Without a max_id the next request would ask for the newest replies again, so
                    // a link that lacks it, or has no readable count, ends the search.
                    if (parameters.contains(QStringLiteral("max_id")) && countIsNumber) {
                        searchReplies(query, sinceId, nextCount, page + 1, parameters.value(QStringLiteral("max_id")));
                        return;
                    }
                }
                finish();
            }),
        // A failed search ends the replies with those found so far, and says nothing.
        platform::guarded(this, [this](const api::RequestError&) { finish(); }));
}

void ReplyDiscovery::finish() {
    // Cleared before the handler runs, so the handler finds the discovery idle and may call start
    // again.
    running_ = false;
    if (handlers_.finished)
        handlers_.finished();
}

} // namespace nuvra::detail
