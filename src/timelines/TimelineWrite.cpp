/*
 * Turns a batch of fetched statuses into a single store transaction. Repeats within the batch go
 * first, then muted statuses, both before the store is opened; the write itself finds the
 * timeline, skips ids it already holds, applies confirmed likes and retweets and inserts the rest.
 * The filtering helpers keep the order they are given, which is what keeps the stored list newest
 * first. The result counts as written only when the transaction succeeded and the timeline
 * existed.
 */
#include "timelines/TimelineWrite.h"

#include "model/ConfirmedMarks.h"
#include "platform/LogCategories.h"
#include "settings/FilterMatcher.h"

#include <QSet>

namespace nuvra::timelines {

using model::ConfirmedMarks;

// A page can be read long before it is written (the pages of a gap are written together, each
// page may take up to the request timeout): a like or retweet the service confirmed since the
// first page was asked for holds over what the pages say. Done inside the write, which the
// toggle's own write of the mark cannot interleave.
void takeConfirmedMarks(const model::Status& status, const QString& accountId,
                        std::optional<ConfirmedMarks::Clock::time_point> firstSent) {
    // An empty answer means nothing is known and the page's own value stands. With a first request
    // time, a confirmation since then is preferred, and a held mark is the fallback.
    const auto confirmed = [&](const QString& id, ConfirmedMarks::Mark mark) {
        if (firstSent)
            if (const std::optional<bool> since = ConfirmedMarks::confirmedSince(accountId, id, mark, *firstSent))
                return since;
        return ConfirmedMarks::held(accountId, id, mark);
    };
    // A retweet or quote carries a second status with marks of its own, so those are corrected
    // too.
    for (model::Status shown : {status, status.retweetedStatus(), status.quotedStatus()}) {
        if (shown.isNull())
            continue;
        // The test asks whether there is an answer, not whether it is true, so a confirmed unlike
        // is written as well. If the page was requested at 10:00:00 and a like confirmed at
        // 10:00:05, the status is stored as liked even when the page says otherwise.
        if (const std::optional<bool> liked = confirmed(shown.id(), ConfirmedMarks::Mark::liked))
            shown.setLikedByMe(*liked);
        if (const std::optional<bool> retweeted = confirmed(shown.id(), ConfirmedMarks::Mark::retweeted))
            shown.setRetweetedByMe(*retweeted);
    }
}

std::vector<model::Status> withoutMuted(const QString& accountId, std::vector<model::Status> statuses) {
    if (statuses.empty())
        return statuses;
    const settings::FilterMatcher matcher = settings::FilterMatcher::matcher(accountId);
    std::vector<model::Status> kept;
    kept.reserve(statuses.size());
    for (model::Status& status : statuses)
        if (!matcher.matches(status))
            kept.push_back(std::move(status));
    return kept;
}

std::vector<model::Status> withoutRetweets(std::vector<model::Status> statuses) {
    std::vector<model::Status> kept;
    kept.reserve(statuses.size());
    for (model::Status& status : statuses)
        if (status.retweetedStatus().isNull())
            kept.push_back(std::move(status));
    return kept;
}

std::vector<model::Status> withoutRepeatedIds(std::vector<model::Status> statuses) {
    QSet<QString> seen;
    seen.reserve(qsizetype(statuses.size()));
    std::vector<model::Status> kept;
    kept.reserve(statuses.size());
    for (model::Status& status : statuses) {
        // The id is copied first because the status is moved away below. Ids 9, 8, 9, 7 come out
        // as 9, 8, 7.
        const QString id = status.id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.push_back(std::move(status));
    }
    return kept;
}

TimelineWriteResult writeFetchedStatuses(const QString& accountId, const TimelineLocator& locate,
                                         std::vector<model::Status> statuses, Placement placement, const QDateTime& now,
                                         bool filter, std::optional<ConfirmedMarks::Clock::time_point> firstSent) {
    TimelineWriteResult result;
    statuses = withoutRepeatedIds(std::move(statuses));
    if (filter)
        statuses = withoutMuted(accountId, std::move(statuses));

    store::StoreError openError;
    const store::RealmRef realm = store::Realm::openDefault(&openError);
    if (!realm) {
        qCWarning(lcTimelines) << "store not available for a refresh:" << openError.message;
        return result;
    }
    QStringList ids;
    ids.reserve(qsizetype(statuses.size()));
    for (const model::Status& status : statuses)
        ids.append(status.id());

    // Set inside the write, but copied to the result only after it succeeded, so a failed write
    // reports nothing stored.
    bool found = false;
    int inserted = 0;
    const store::MaybeError error = realm->safeWrite([&] {
        model::Timeline timeline = locate(*realm);
        if (timeline.isNull())
            return;
        found = true;
        store::List list = timeline.statuses().list();
        // A status the timeline holds already stays where it is, once.
        QSet<QString> stored;
        // Asks the store only about the batch's ids rather than reading the whole timeline, and
        // skips the query for an empty batch. With 12, 11, 10 fetched and 10, 9 stored, only 12
        // and 11 are inserted; placed at the top they give 12, 11, 10, 9.
        if (!ids.isEmpty())
            for (const QVariant& id :
                 list.filter(QStringLiteral("id IN %@"), {ids}).distinctValues(QStringLiteral("id")))
                stored.insert(id.toString());
        std::vector<store::Object> objects;
        objects.reserve(statuses.size());
        for (const model::Status& status : statuses) {
            if (stored.contains(status.id()))
                continue;
            takeConfirmedMarks(status, accountId, firstSent);
            objects.push_back(status.object());
        }
        inserted = int(objects.size());
        if (!objects.empty()) {
            if (placement == Placement::top)
                list.insert(0, objects);
            else
                list.append(objects);
        }
        // Stamped even when nothing was new, so a refresh that found no statuses still counts as
        // an update and as written.
        timeline.setLastUpdate(now);
    });
    if (error) {
        qCWarning(lcTimelines) << "refresh write failed:" << error->message;
        return result;
    }
    if (!found)
        qCDebug(lcTimelines) << "no stored timeline to write for account" << accountId;
    result.written = found;
    result.kept = inserted;
    return result;
}

} // namespace nuvra::timelines
