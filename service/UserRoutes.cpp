/*
 * Looks users up and keeps the relations between them: following, blocks, mutes and hidden
 * retweets. Each relation is stored on the user who set it, so followers and "followed by" are
 * worked out from the other users' following lists. Handlers find their target through namedUser,
 * change the viewer's side, sometimes the target's too, and reply with the target rendered for the
 * viewer. Longer results go through usersPage, which cuts an ordered id list into cursor pages.
 */
#include "Routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nuvra::service {

// Users, blocks, mutes, followers, friends and friendships.
namespace {

HttpResponse userNotFound() {
    return Reply::error(404, 50, QStringLiteral("User not found."));
}

// The user named by "<prefix>user_id" or "<prefix>screen_name"; the viewer when neither is given
// and `viewerByDefault` holds.
ServiceUser* namedUser(RouteContext& c, const QString& prefix = QString(), bool viewerByDefault = false) {
    const QString idKey = prefix + QStringLiteral("user_id");
    const QString nameKey = prefix + QStringLiteral("screen_name");
    if (FormCodec::has(c.params, idKey))
        return c.state.user(FormCodec::value(c.params, idKey));
    if (FormCodec::has(c.params, nameKey))
        return c.state.userByScreenName(FormCodec::value(c.params, nameKey));
    return viewerByDefault ? c.state.user(c.viewerId) : nullptr;
}

// Keeps the order of ids and drops those without a user, so the result can be shorter than the
// input.
QJsonArray renderUsers(RouteContext& c, const QStringList& ids) {
    const bool withStatus = !c.flag("skip_status", false);
    QJsonArray out;
    for (const QString& id : ids)
        if (c.state.user(id))
            out.append(c.state.renderUser(id, c.viewerId, withStatus));
    return out;
}

HttpResponse usersPage(RouteContext& c, const QStringList& ids, int defaultCount, int maxCount) {
    // The page is cut before renderUsers drops unknown users, so it may hold fewer users than the
    // count asked for while more pages follow.
    CursorPage page = cursorPage(ids, c.param("cursor"), c.count(defaultCount, maxCount));
    // When configured, this replaces the next cursor on each page, the last one included, so a
    // client that follows it is handed the same cursor again and again.
    if (!c.config.repeatedCursor.isEmpty())
        page.next = c.config.repeatedCursor;
    return Reply::json(cursorReply("users", renderUsers(c, page.ids), page));
}

// Blocks and mutes are QSets, whose iteration order is not fixed. Cursor pages need the same order
// on each request, so the ids are taken in userOrder: with order a, b, c the set {c, a} gives a,
// c.
QStringList sortedIds(const ServiceState& state, const QSet<QString>& ids) {
    QStringList out;
    for (const QString& id : state.userOrder)
        if (ids.contains(id))
            out.append(id);
    return out;
}

HttpResponse showUser(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u)
        return userNotFound();
    return Reply::json(c.state.renderUser(u->id, c.viewerId, true));
}

HttpResponse lookupUsers(RouteContext& c) {
    QStringList ids;
    // Results follow the request, ids first and then names. A user given both ways appears twice.
    for (const QString& id : c.param("user_id").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (c.state.user(id.trimmed()))
            ids.append(id.trimmed());
    for (const QString& name : c.param("screen_name").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const ServiceUser* u = c.state.userByScreenName(name.trimmed()))
            ids.append(u->id);
    // Unknown users are skipped silently as long as one is found; the error is for a request that
    // matches nobody.
    if (ids.isEmpty())
        return Reply::error(404, 17, QStringLiteral("No user matches for specified terms."));
    return Reply::json(renderUsers(c, ids));
}

HttpResponse blocksList(RouteContext& c) {
    return usersPage(c, sortedIds(c.state, c.viewer().blocked), 20, 5000);
}

HttpResponse mutesList(RouteContext& c) {
    return usersPage(c, sortedIds(c.state, c.viewer().muted), 20, 5000);
}

HttpResponse block(RouteContext& c) {
    ServiceUser* u = namedUser(c);
    // Viewers cannot block themselves; the attempt gets the same reply as an unknown user.
    if (!u || u->id == c.viewerId)
        return userNotFound();
    // A block ends the follow in both directions. Repeating it changes nothing more, since
    // inserting into a set and removing an absent id have no effect.
    c.viewer().blocked.insert(u->id);
    c.viewer().following.removeAll(u->id);
    u->following.removeAll(c.viewerId);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

HttpResponse unblock(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u)
        return userNotFound();
    // Lifts the block alone. The follows that block removed are not restored and must be made
    // again.
    c.viewer().blocked.remove(u->id);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

HttpResponse mute(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u || u->id == c.viewerId)
        return userNotFound();
    // Muting leaves the follow in place and touches nothing on the muted user's side; the home
    // timeline reads this set to hide the tweets.
    c.viewer().muted.insert(u->id);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

HttpResponse unmute(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u)
        return userNotFound();
    c.viewer().muted.remove(u->id);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

HttpResponse followers(RouteContext& c) {
    const ServiceUser* target = namedUser(c, QString(), true);
    if (!target)
        return userNotFound();
    // No list of followers is stored, so each user's following list is searched for the target.
    // This costs a pass over all users per request, and gives the pages userOrder's order.
    QStringList ids;
    for (const QString& id : c.state.userOrder)
        if (c.state.users.value(id).following.contains(target->id))
            ids.append(id);
    return usersPage(c, ids, 20, 200);
}

HttpResponse friends(RouteContext& c) {
    const ServiceUser* target = namedUser(c, QString(), true);
    if (!target)
        return userNotFound();
    // Uses the stored order, in which follow puts the newest first. Following someone between two
    // requests therefore shifts the later pages.
    return usersPage(c, target->following, 20, 200);
}

// Lists the relations from the viewer's side. Several can hold at once, such as "following" with
// "muting"; "none" stands in only when no other applies, so the array is never empty.
QJsonArray connections(const ServiceState& state, const ServiceUser& viewer, const QString& id) {
    QJsonArray out;
    if (viewer.following.contains(id))
        out.append(QStringLiteral("following"));
    // value() gives a default user with an empty following list when the id is unknown, so no
    // separate check is needed.
    if (state.users.value(id).following.contains(viewer.id))
        out.append(QStringLiteral("followed_by"));
    if (viewer.blocked.contains(id))
        out.append(QStringLiteral("blocking"));
    if (viewer.muted.contains(id))
        out.append(QStringLiteral("muting"));
    if (out.isEmpty())
        out.append(QStringLiteral("none"));
    return out;
}

HttpResponse friendshipsLookup(RouteContext& c) {
    // Names are turned into ids and added behind the given ids, so one loop serves both. Ids may
    // still carry spaces here and are trimmed in that loop.
    QStringList ids = c.param("user_id").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& name : c.param("screen_name").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const ServiceUser* u = c.state.userByScreenName(name.trimmed()))
            ids.append(u->id);
    QJsonArray out;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        const ServiceUser* u = c.state.user(id);
        // Unknown users are left out, so a client has to match entries by id and not by position.
        if (!u)
            continue;
        out.append(QJsonObject{{QStringLiteral("id"), id.toLongLong()},
                               {QStringLiteral("id_str"), id},
                               {QStringLiteral("name"), u->profile.value(QLatin1String("name"))},
                               {QStringLiteral("screen_name"), u->profile.value(QLatin1String("screen_name"))},
                               {QStringLiteral("connections"), connections(c.state, c.viewer(), id)}});
    }
    return Reply::json(out);
}

// Describes the pair from both ends: the target part mirrors the source part. If A follows B and B
// does not follow A, then A as source has following true and followed_by false, and B as target
// has the reverse. Blocks and mutes appear in the source part alone.
QJsonObject relationship(const ServiceState& state, const ServiceUser& source, const ServiceUser& target) {
    const QJsonObject s{{QStringLiteral("id"), source.id.toLongLong()},
                        {QStringLiteral("id_str"), source.id},
                        {QStringLiteral("screen_name"), source.profile.value(QLatin1String("screen_name"))},
                        {QStringLiteral("following"), source.following.contains(target.id)},
                        {QStringLiteral("followed_by"), target.following.contains(source.id)},
                        {QStringLiteral("live_following"), false},
                        {QStringLiteral("following_received"), QJsonValue::Null},
                        {QStringLiteral("following_requested"), QJsonValue::Null},
                        {QStringLiteral("notifications_enabled"), false},
                        {QStringLiteral("can_dm"), target.following.contains(source.id)},
                        {QStringLiteral("blocking"), source.blocked.contains(target.id)},
                        {QStringLiteral("blocked_by"), target.blocked.contains(source.id)},
                        {QStringLiteral("muting"), source.muted.contains(target.id)},
                        {QStringLiteral("want_retweets"), !source.noRetweets.contains(target.id)},
                        {QStringLiteral("all_replies"), false},
                        {QStringLiteral("marked_spam"), false}};
    const QJsonObject t{{QStringLiteral("id"), target.id.toLongLong()},
                        {QStringLiteral("id_str"), target.id},
                        {QStringLiteral("screen_name"), target.profile.value(QLatin1String("screen_name"))},
                        {QStringLiteral("following"), target.following.contains(source.id)},
                        {QStringLiteral("followed_by"), source.following.contains(target.id)},
                        {QStringLiteral("following_received"), QJsonValue::Null},
                        {QStringLiteral("following_requested"), QJsonValue::Null}};
    (void)state;
    return QJsonObject{
        {QStringLiteral("relationship"), QJsonObject{{QStringLiteral("source"), s}, {QStringLiteral("target"), t}}}};
}

HttpResponse friendshipsShow(RouteContext& c) {
    // "source_id" / "target_id" name the users, not "source_user_id".
    auto pick = [&c](const char* idKey, const char* nameKey) -> ServiceUser* {
        if (c.has(idKey))
            return c.state.user(c.param(idKey));
        if (c.has(nameKey))
            return c.state.userByScreenName(c.param(nameKey));
        return nullptr;
    };
    const ServiceUser* source = pick("source_id", "source_screen_name");
    // The viewer stands in only when no source was named at all. A named source that is unknown
    // stays null and leads to the error below, which also covers a missing or unknown target.
    if (!source && !c.has("source_id") && !c.has("source_screen_name"))
        source = c.state.user(c.viewerId);
    const ServiceUser* target = pick("target_id", "target_screen_name");
    if (!source || !target)
        return Reply::error(404, 163, QStringLiteral("Could not determine source user."));
    return Reply::json(relationship(c.state, *source, *target));
}

HttpResponse friendshipsUpdate(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u)
        return userNotFound();
    // Without the parameter nothing changes and the reply simply reports the current relation. The
    // set is inverted: retweets=false inserts the user and retweets=true removes them. A follow is
    // not required.
    if (c.has("retweets")) {
        if (c.flag("retweets", true))
            c.viewer().noRetweets.remove(u->id);
        else
            c.viewer().noRetweets.insert(u->id);
    }
    return Reply::json(relationship(c.state, c.viewer(), *u));
}

HttpResponse follow(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u || u->id == c.viewerId)
        return userNotFound();
    // A block on either side prevents the follow, including one the viewer set, which has to be
    // lifted first.
    if (c.viewer().blocked.contains(u->id) || u->blocked.contains(c.viewerId))
        return Reply::error(
            403, 162, QStringLiteral("You have been blocked from following this account at the request of the user."));
    // Following someone again succeeds without adding a second entry, which would otherwise show
    // them twice in the friends list.
    if (!c.viewer().following.contains(u->id))
        c.viewer().following.prepend(u->id);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

HttpResponse unfollow(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u)
        return userNotFound();
    // Removes the follow alone; a mute or a hidden-retweets setting for this user stays and
    // applies again after a new follow.
    c.viewer().following.removeAll(u->id);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

HttpResponse reportSpam(RouteContext& c) {
    const ServiceUser* u = namedUser(c);
    if (!u || u->id == c.viewerId)
        return userNotFound();
    // The report has the effect of a block on the viewer's side: the user is blocked and no longer
    // followed. Unlike block, it does not touch the reported user's own following list.
    c.viewer().blocked.insert(u->id);
    c.viewer().following.removeAll(u->id);
    return Reply::json(c.state.renderUser(u->id, c.viewerId));
}

} // namespace

// A route holds one method, so users/lookup is entered twice with the same handler to accept its
// ids by GET or POST. The handlers that change relations are registered for POST alone.
void addUserRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("users/show.json"), showUser});
    routes.append({"GET", QStringLiteral("users/lookup.json"), lookupUsers});
    routes.append({"POST", QStringLiteral("users/lookup.json"), lookupUsers});
    routes.append({"GET", QStringLiteral("blocks/list.json"), blocksList});
    routes.append({"POST", QStringLiteral("blocks/create.json"), block});
    routes.append({"POST", QStringLiteral("blocks/destroy.json"), unblock});
    routes.append({"GET", QStringLiteral("mutes/users/list.json"), mutesList});
    routes.append({"POST", QStringLiteral("mutes/users/create.json"), mute});
    routes.append({"POST", QStringLiteral("mutes/users/destroy.json"), unmute});
    routes.append({"GET", QStringLiteral("followers/list.json"), followers});
    routes.append({"GET", QStringLiteral("friends/list.json"), friends});
    routes.append({"GET", QStringLiteral("friendships/lookup.json"), friendshipsLookup});
    routes.append({"GET", QStringLiteral("friendships/show.json"), friendshipsShow});
    routes.append({"POST", QStringLiteral("friendships/update.json"), friendshipsUpdate});
    routes.append({"POST", QStringLiteral("friendships/create.json"), follow});
    routes.append({"POST", QStringLiteral("friendships/destroy.json"), unfollow});
    routes.append({"POST", QStringLiteral("users/report_spam.json"), reportSpam});
}

} // namespace nuvra::service
