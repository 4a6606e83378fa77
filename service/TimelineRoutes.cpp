/*
 * Serves the tweet timelines: home, mentions, one user's tweets, favorites, a list's tweets and
 * the retweets of a tweet. Each handler settles whose tweets are wanted, then passes a predicate
 * to timelinePage, which does the walking, bounding and rendering for them all. The predicates
 * capture locals by reference, which works because timelinePage calls them before it returns and
 * does not keep them. Nothing here changes the stored tweets.
 */
#include "Routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nuvra::service {

namespace {

using Filter = std::function<bool(const ServiceTweet&)>;

// Newest first, bounded by since_id (exclusive) and max_id (inclusive), at most `count`.
QJsonArray timelinePage(RouteContext& c, const Filter& include, int defaultCount = 20) {
    const int count = c.count(defaultCount, 200);
    // A missing since_id converts to 0, which lets all positive ids through. With ids 1 to 5,
    // since_id 2 and max_id 4, the page is 4, 3.
    const qint64 sinceId = c.param("since_id").toLongLong();
    const qint64 maxId = c.has("max_id") ? c.param("max_id").toLongLong() : 0;
    QJsonArray out;
    // Counts tweets that passed the filter, not tweets visited, so a sparse filter may walk the
    // whole store to fill a page.
    for (auto it = c.state.tweets.rbegin(); it != c.state.tweets.rend() && out.size() < count; ++it) {
        // Ids fall from here on, so the walk can end; a tweet above max_id is merely skipped, as
        // older ones may still fit.
        if (it->first <= sinceId)
            break;
        if (maxId > 0 && it->first > maxId)
            continue;
        if (include(it->second))
            out.append(c.state.renderTweet(it->first, c.viewerId, c.extended()));
    }
    return out;
}

bool mentions(const ServiceTweet& t, const QString& userId) {
    for (const QJsonValue& m :
         t.core.value(QLatin1String("entities")).toObject().value(QLatin1String("user_mentions")).toArray())
        if (m.toObject().value(QLatin1String("id_str")).toString() == userId)
            return true;
    return false;
}

// The user named by user_id or screen_name, else the viewer; null when a named user is unknown.
ServiceUser* targetUser(RouteContext& c) {
    if (c.has("user_id"))
        return c.state.user(c.param("user_id"));
    if (c.has("screen_name"))
        return c.state.userByScreenName(c.param("screen_name"));
    return c.state.user(c.viewerId);
}

HttpResponse homeTimeline(RouteContext& c) {
    const ServiceUser& viewer = c.viewer();
    return Reply::json(timelinePage(c, [&](const ServiceTweet& t) {
        if (t.userId != viewer.id && !viewer.following.contains(t.userId))
            return false;
        // Blocks and mutes outrank following, so a muted user can stay followed and yet be hidden
        // here.
        if (viewer.blocked.contains(t.userId) || viewer.muted.contains(t.userId))
            return false;
        return !(t.retweetOf && viewer.noRetweets.contains(t.userId));
    }));
}

HttpResponse mentionsTimeline(RouteContext& c) {
    const ServiceUser& viewer = c.viewer();
    return Reply::json(timelinePage(c, [&](const ServiceTweet& t) {
        // Muting is not considered here: a muted user's mention is still listed, a blocked user's
        // is not.
        return t.userId != viewer.id && !t.retweetOf && !viewer.blocked.contains(t.userId) && mentions(t, viewer.id);
    }));
}

HttpResponse userTimeline(RouteContext& c) {
    const ServiceUser* user = targetUser(c);
    if (!user)
        return Reply::error(404, 50, QStringLiteral("User not found."));
    const bool includeRetweets = c.flag("include_rts", true);
    const bool excludeReplies = c.flag("exclude_replies", false);
    return Reply::json(timelinePage(c, [&](const ServiceTweet& t) {
        if (t.userId != user->id || (t.retweetOf && !includeRetweets))
            return false;
        // A missing or null field is not a string, so such a tweet counts as no reply.
        return !(excludeReplies && t.core.value(QLatin1String("in_reply_to_status_id_str")).isString());
    }));
}

HttpResponse favorites(RouteContext& c) {
    const ServiceUser* user = targetUser(c);
    if (!user)
        return Reply::error(404, 50, QStringLiteral("User not found."));
    // The set makes lookups quick during the walk. Its order does not matter, as the page is
    // sorted by tweet id and not by when the likes were given.
    const QSet<qint64> liked(user->favorites.begin(), user->favorites.end());
    return Reply::json(timelinePage(c, [&](const ServiceTweet& t) { return liked.contains(t.id); }));
}

HttpResponse listStatuses(RouteContext& c) {
    ServiceList* list = c.state.list(c.param("list_id"));
    // The slug is a fallback for when list_id finds nothing. Slugs are matched together with the
    // owner, so an unknown owner matches no list.
    if (!list && c.has("slug")) {
        const ServiceUser* owner = c.has("owner_id") ? c.state.user(c.param("owner_id"))
                                                     : c.state.userByScreenName(c.param("owner_screen_name"));
        for (ServiceList& l : c.state.lists)
            if (owner && l.ownerId == owner->id && l.slug == c.param("slug"))
                list = &l;
    }
    // Someone else's non-public list gets the same reply as a missing one, so its existence is not
    // revealed.
    if (!list || (list->mode != QLatin1String("public") && list->ownerId != c.viewerId))
        return Reply::error(404, 34, QStringLiteral("Sorry, that page does not exist."));
    const QSet<QString> members(list->members.begin(), list->members.end());
    const bool includeRetweets = c.flag("include_rts", true);
    return Reply::json(timelinePage(
        c, [&](const ServiceTweet& t) { return members.contains(t.userId) && (includeRetweets || !t.retweetOf); }));
}

HttpResponse retweetsOf(RouteContext& c) {
    const qint64 id = c.id.toLongLong();
    if (!c.state.tweet(id))
        return Reply::error(404, 144, QStringLiteral("No status found with that ID."));
    return Reply::json(timelinePage(
        c, [&](const ServiceTweet& t) { return t.retweetOf == id; }, 100));
}

} // namespace

// Each path is registered for GET alone, as these handlers only read.
void addTimelineRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("statuses/home_timeline.json"), homeTimeline});
    routes.append({"GET", QStringLiteral("statuses/mentions_timeline.json"), mentionsTimeline});
    routes.append({"GET", QStringLiteral("statuses/user_timeline.json"), userTimeline});
    routes.append({"GET", QStringLiteral("favorites/list.json"), favorites});
    routes.append({"GET", QStringLiteral("lists/statuses.json"), listStatuses});
    routes.append({"GET", QStringLiteral("statuses/retweets/{id}.json"), retweetsOf});
}

} // namespace nuvra::service
