#pragma once

#include "model/Status.h"
#include "status/StatusReplyTableViewCell.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace nuvra::detail {

// The arithmetic of a conversation around one status, apart from any request: the id windows the
// author's timeline is read in, how an author's replies link into a thread, and how the replies of
// other people are ordered. Pure functions, any thread.

// The smallest id the service gives a tweet of the second `seconds` after `time`: the service's
// ids carry their creation time in milliseconds since its epoch above their lowest 22 bits. The
// fraction of the second is dropped. Decimal text.
QString idAtTime(const QDateTime& time, qint64 seconds);

// The statuses of `collected` that descend from `rootId` through replies (a reply to the root, a
// reply to such a reply, and so on, in the order they are found), ordered oldest first; equal
// times keep the order of discovery.
std::vector<model::Status> repliesThreadedFrom(const QString& rootId, const std::vector<model::Status>& collected);

// Stable sort by time, oldest first.
void sortByTime(std::vector<model::Status>& statuses);

// Ids compared as numbers: "999" before "1000". A text that is not a number sorts below every
// number, and two of them by their text.
bool idLess(const QString& left, const QString& right);

// Other people's replies, newest first by id, without those of `excludedAuthorId` (none: every
// author stays).
std::vector<model::Status> loneRepliesOrdered(std::vector<model::Status> results,
                                              const std::optional<QString>& excludedAuthorId);

// What reply discovery found for the focused status: the author's own thread (possibly empty) and
// other people's direct replies (none when the search was not made).
struct StatusReplies {
    model::Status status;
    std::optional<std::vector<model::Status>> loneReplies;
    std::vector<std::vector<model::Status>> threadedReplies;
};

// The rows of the replies section: each thread's statuses joined by the thread lines, then the
// lone replies without lines. Rows whose status is already among `shown` ids are left out.
std::vector<status::StatusReply> replyRows(const StatusReplies& replies, const std::vector<QString>& shown = {});

} // namespace nuvra::detail

namespace nuvra::detail {

// The author's own chain above `focused` within one page of the author's earlier tweets: the tweet
// it answers, the one that answers, and so on while each is on the page. Nearest first.
std::vector<model::Status> chainAbove(const model::Status& focused, const std::vector<model::Status>& page);

// Whether the status answers its own author (two absent ids count as equal).
bool answersItsAuthor(const model::Status& status);

} // namespace nuvra::detail
