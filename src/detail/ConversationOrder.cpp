/*
 * Links and orders the statuses of a conversation from the lists it is handed, keeping nothing
 * between calls. repliesThreadedFrom walks down from a root and chainAbove walks up from a status;
 * both remember the ids they have taken, so a duplicate or a loop of replies cannot keep them
 * going. replyRows then flattens threads and lone replies into rows, each id once.
 */
#include "detail/ConversationOrder.h"

#include <QSet>

#include <algorithm>
#include <deque>

namespace nuvra::detail {

namespace {
constexpr qint64 kServiceEpochMs = 1288834974657LL;
constexpr int kIdTimeShift = 22;
} // namespace

QString idAtTime(const QDateTime& time, qint64 seconds) {
    // For second 1288834974 and `seconds` 1 the time is 1288834975000 ms, 343 ms past the epoch;
    // 343 shifted by 22 bits gives 1438646272, with the low bits all zero.
    const qint64 wholeSeconds = time.toSecsSinceEpoch() + seconds;
    const qint64 id = (wholeSeconds * 1000 - kServiceEpochMs) << kIdTimeShift;
    return QString::number(id);
}

void sortByTime(std::vector<model::Status>& statuses) {
    std::stable_sort(statuses.begin(), statuses.end(), [](const model::Status& a, const model::Status& b) {
        const std::optional<QDateTime> left = a.timestamp();
        const std::optional<QDateTime> right = b.timestamp();
        // A status without a time sorts before those with one, and two without count as equal.
        // This keeps the comparison a consistent order, which the sort depends on.
        if (!left || !right)
            return !left && right;
        return *left < *right;
    });
}

std::vector<model::Status> repliesThreadedFrom(const QString& rootId, const std::vector<model::Status>& collected) {
    std::vector<model::Status> thread;
    std::deque<QString> queue{rootId};
    // The root counts as taken from the start, so it never appears in its own thread.
    QSet<QString> taken{rootId};
    while (!queue.empty()) {
        const QString parent = queue.front();
        queue.pop_front();
        // The whole list is scanned for each parent, so a reply is found even when it stands
        // before the status it answers.
        for (const model::Status& status : collected) {
            if (status.inReplyToStatusId() != parent || taken.contains(status.id()))
                continue;
            taken.insert(status.id());
            thread.push_back(status);
            queue.push_back(status.id());
        }
    }
    sortByTime(thread);
    return thread;
}

bool idLess(const QString& left, const QString& right) {
    bool leftIsNumber = false;
    bool rightIsNumber = false;
    // An empty text or a number too large for 64 bits fails here and is then treated as text.
    const quint64 leftValue = left.toULongLong(&leftIsNumber);
    const quint64 rightValue = right.toULongLong(&rightIsNumber);
    if (leftIsNumber && rightIsNumber)
        return leftValue < rightValue;
    if (leftIsNumber != rightIsNumber)
        return rightIsNumber;
    return left < right;
}

std::vector<model::Status> loneRepliesOrdered(std::vector<model::Status> results,
                                              const std::optional<QString>& excludedAuthorId) {
    if (excludedAuthorId)
        std::erase_if(results, [&](const model::Status& status) {
            // A status without a user stays, as it cannot be matched to the excluded author.
            return !status.user().isNull() && status.user().id() == *excludedAuthorId;
        });
    // The swapped arguments turn idLess into a descending order.
    std::stable_sort(results.begin(), results.end(),
                     [](const model::Status& a, const model::Status& b) { return idLess(b.id(), a.id()); });
    return results;
}

std::vector<status::StatusReply> replyRows(const StatusReplies& replies, const std::vector<QString>& shown) {
    // Starts with the ids already on screen and grows with each row, so a status in both a thread
    // and the lone replies appears only in the thread.
    QSet<QString> seen(shown.begin(), shown.end());
    std::vector<status::StatusReply> rows;
    for (const std::vector<model::Status>& thread : replies.threadedReplies) {
        for (size_t i = 0; i < thread.size(); ++i) {
            if (seen.contains(thread[i].id()))
                continue;
            seen.insert(thread[i].id());
            // The flags tell whether the thread has a status before and after this one: three
            // statuses give false/true, true/true and true/false.
            rows.push_back({thread[i], i > 0, i + 1 < thread.size()});
        }
    }
    if (replies.loneReplies) {
        for (const model::Status& status : *replies.loneReplies) {
            if (seen.contains(status.id()))
                continue;
            seen.insert(status.id());
            rows.push_back({status, false, false});
        }
    }
    return rows;
}

} // namespace nuvra::detail

namespace nuvra::detail {

std::vector<model::Status> chainAbove(const model::Status& focused, const std::vector<model::Status>& page) {
    std::vector<model::Status> chain;
    QSet<QString> seen{focused.id()};
    std::optional<QString> wanted = focused.inReplyToStatusId();
    while (wanted) {
        const auto found =
            std::find_if(page.begin(), page.end(), [&](const model::Status& status) { return status.id() == *wanted; });
        // Ends at the first parent that is not on the page. The check of seen ids stops two
        // statuses that name each other as parent from looping forever.
        if (found == page.end() || seen.contains(found->id()))
            break;
        seen.insert(found->id());
        chain.push_back(*found);
        wanted = found->inReplyToStatusId();
    }
    return chain;
}

bool answersItsAuthor(const model::Status& status) {
    const model::User author = status.user();
    const std::optional<QString> authorId = author.isNull() ? std::nullopt : std::optional<QString>(author.id());
    // A status that answers nobody has no id here, so with a known author the result is false.
    return status.inReplyToUserId() == authorId;
}

} // namespace nuvra::detail
