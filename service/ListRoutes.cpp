/*
 * Answers requests about lists, their members and subscribers, and saved searches, reading and
 * changing the state that each handler reaches through its RouteContext. addListRoutes ties the
 * handlers to method and path. Handlers for a single list look it up with namedList and then test
 * it with visible, before they render or change anything. Changes go straight into the list held
 * in the state, so later requests see them. The longer listings go through cursorPage, which picks
 * the ids for one page, and cursorReply, which wraps the rendered items.
 */
#include "Routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nuvra::service {

// Lists, their members and subscribers, and saved searches.
namespace {

// Used both for a list that does not exist and for a private list of somebody else, so the answer
// does not give away that the private one exists.
HttpResponse noList() {
    return Reply::error(404, 34, QStringLiteral("Sorry, that page does not exist."));
}

// Finds the list by list_id, or else by slug together with its owner. When list_id is given, slug
// is not tried, even if the id matches nothing. The result points into c.state.lists, so callers
// change the stored list through it and must not add or remove lists while they hold it.
ServiceList* namedList(RouteContext& c) {
    if (c.has("list_id"))
        return c.state.list(c.param("list_id"));
    if (!c.has("slug"))
        return nullptr;
    // A slug is matched only among one owner's lists. An unknown owner gives null here, and the
    // loop then matches nothing.
    const ServiceUser* owner =
        c.has("owner_id") ? c.state.user(c.param("owner_id")) : c.state.userByScreenName(c.param("owner_screen_name"));
    for (ServiceList& l : c.state.lists)
        if (owner && l.ownerId == owner->id && l.slug == c.param("slug"))
            return &l;
    return nullptr;
}

// A list whose mode is not "public" is visible to its owner only; being a member or subscriber
// makes no difference.
bool visible(const ServiceList& l, const QString& viewerId) {
    return l.mode == QLatin1String("public") || l.ownerId == viewerId;
}

// Null means either that no user was named or that the named one is unknown. Callers that fall
// back to the viewer have to check the parameters again to tell the two apart.
ServiceUser* namedUser(RouteContext& c) {
    if (c.has("user_id"))
        return c.state.user(c.param("user_id"));
    if (c.has("screen_name"))
        return c.state.userByScreenName(c.param("screen_name"));
    return nullptr;
}

HttpResponse memberships(RouteContext& c) {
    const ServiceUser* user = namedUser(c);
    // Without this test, a request for an unknown user would be answered with the viewer's own
    // lists.
    if (!user && (c.has("user_id") || c.has("screen_name")))
        return Reply::error(404, 50, QStringLiteral("User not found."));
    const QString userId = user ? user->id : c.viewerId;
    const bool ownedOnly = c.flag("filter_to_owned_lists", false);
    QStringList ids;
    // cursorPage works on ids alone, so this maps a page's ids back to their lists. The pointers
    // hold because the lists stay unchanged during the call.
    QHash<QString, const ServiceList*> byId;
    for (const ServiceList& l : c.state.lists)
        if (l.members.contains(userId) && visible(l, c.viewerId) && (!ownedOnly || l.ownerId == c.viewerId)) {
            ids.append(l.id);
            byId.insert(l.id, &l);
        }
    const CursorPage page = cursorPage(ids, c.param("cursor"), c.count(20, 1000));
    QJsonArray items;
    for (const QString& id : page.ids)
        items.append(c.state.renderList(*byId.value(id), c.viewerId));
    return Reply::json(cursorReply("lists", items, page));
}

HttpResponse listList(RouteContext& c) {
    const ServiceUser* user = namedUser(c);
    if (!user && (c.has("user_id") || c.has("screen_name")))
        return Reply::error(404, 50, QStringLiteral("User not found."));
    const QString userId = user ? user->id : c.viewerId;
    QJsonArray owned, subscribed;
    for (const ServiceList& l : c.state.lists) {
        if (!visible(l, c.viewerId))
            continue;
        // The owner test comes first, so a list that the user both owns and subscribes to appears
        // once, among the owned ones.
        if (l.ownerId == userId)
            owned.append(c.state.renderList(l, c.viewerId));
        else if (l.subscribers.contains(userId))
            subscribed.append(c.state.renderList(l, c.viewerId));
    }
    // Owned lists come first by default, subscribed ones with reverse set. With owned A, B and
    // subscribed C the reply is A, B, C, or C, A, B when reversed; the order within each group
    // stays as it is.
    QJsonArray out = c.flag("reverse", false) ? subscribed : owned;
    for (const QJsonValue& v : c.flag("reverse", false) ? owned : subscribed)
        out.append(v);
    return Reply::json(out);
}

HttpResponse changeMembers(RouteContext& c, bool add) {
    ServiceList* l = namedList(c);
    if (!l || !visible(*l, c.viewerId))
        return noList();
    if (l->ownerId != c.viewerId)
        return Reply::error(403, 220, QStringLiteral("Your credentials do not allow access to this resource."));
    // Ids and screen names may be mixed, each as a comma-separated text; "1,,2" gives two ids
    // because empty pieces are dropped. Screen names are turned into ids here, and an unknown name
    // is left out, so a request with only unknown names ends in the empty check below.
    QStringList ids = c.param("user_id").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& name : c.param("screen_name").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const ServiceUser* u = c.state.userByScreenName(name.trimmed()))
            ids.append(u->id);
    if (ids.isEmpty())
        return Reply::error(404, 50, QStringLiteral("User not found."));
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (!c.state.user(id))
            return Reply::error(404, 50, QStringLiteral("User not found."));
        // Members are kept without duplicates and in the order they were added, which is also the
        // order that members() pages through.
        if (add && !l->members.contains(id))
            l->members.append(id);
        if (!add)
            l->members.removeAll(id);
    }
    return Reply::json(c.state.renderList(*l, c.viewerId));
}

HttpResponse changeSubscription(RouteContext& c, bool subscribe) {
    ServiceList* l = namedList(c);
    if (!l || !visible(*l, c.viewerId))
        return noList();
    if (subscribe)
        l->subscribers.insert(c.viewerId);
    else
        l->subscribers.remove(c.viewerId);
    return Reply::json(c.state.renderList(*l, c.viewerId));
}

HttpResponse members(RouteContext& c) {
    const ServiceList* l = namedList(c);
    if (!l || !visible(*l, c.viewerId))
        return noList();
    // Up to 5000 members fit on a page here, against 1000 lists in memberships().
    const CursorPage page = cursorPage(l->members, c.param("cursor"), c.count(20, 5000));
    const bool withStatus = !c.flag("skip_status", false);
    QJsonArray users;
    for (const QString& id : page.ids)
        users.append(c.state.renderUser(id, c.viewerId, withStatus));
    return Reply::json(cursorReply("users", users, page));
}

HttpResponse update(RouteContext& c) {
    ServiceList* l = namedList(c);
    if (!l || !visible(*l, c.viewerId))
        return noList();
    if (l->ownerId != c.viewerId)
        return Reply::error(403, 220, QStringLiteral("Your credentials do not allow access to this resource."));
    // Parameters that are absent leave their field as it was. A name must have 1 to 25 characters
    // after trimming, while a description that is too long is cut to 100 characters instead of
    // being refused.
    if (c.has("name")) {
        const QString name = c.param("name").trimmed();
        if (name.isEmpty() || name.size() > 25)
            return Reply::error(403, 121, QStringLiteral("List name is invalid."));
        l->name = name;
    }
    if (c.has("mode")) {
        const QString mode = c.param("mode");
        if (mode != QLatin1String("public") && mode != QLatin1String("private"))
            return Reply::error(400, 44, QStringLiteral("mode parameter is invalid."));
        l->mode = mode;
    }
    if (c.has("description"))
        l->description = c.param("description").left(100);
    return Reply::json(c.state.renderList(*l, c.viewerId));
}

HttpResponse savedSearches(RouteContext& c) {
    QJsonArray out;
    // The id goes out as a number and as text, because a client that reads JSON numbers as doubles
    // loses digits above 2^53.
    for (const ServiceSavedSearch& s : c.state.savedSearches)
        if (s.ownerId == c.viewerId)
            out.append(QJsonObject{{QStringLiteral("id"), s.id.toLongLong()},
                                   {QStringLiteral("id_str"), s.id},
                                   {QStringLiteral("name"), s.name},
                                   {QStringLiteral("query"), s.query},
                                   {QStringLiteral("created_at"), s.createdAt},
                                   {QStringLiteral("position"), QJsonValue::Null}});
    return Reply::json(out);
}

} // namespace

void addListRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("lists/memberships.json"), memberships});
    routes.append({"GET", QStringLiteral("lists/list.json"), listList});
    // The lambdas fix the add or subscribe flag, so one handler serves both directions. The create
    // and create_all paths share a handler because changeMembers splits its parameters at commas
    // anyway.
    routes.append(
        {"POST", QStringLiteral("lists/members/create.json"), [](RouteContext& c) { return changeMembers(c, true); }});
    routes.append({"POST", QStringLiteral("lists/members/create_all.json"),
                   [](RouteContext& c) { return changeMembers(c, true); }});
    routes.append({"POST", QStringLiteral("lists/members/destroy.json"),
                   [](RouteContext& c) { return changeMembers(c, false); }});
    routes.append({"POST", QStringLiteral("lists/subscribers/create.json"),
                   [](RouteContext& c) { return changeSubscription(c, true); }});
    routes.append({"POST", QStringLiteral("lists/subscribers/destroy.json"),
                   [](RouteContext& c) { return changeSubscription(c, false); }});
    routes.append({"GET", QStringLiteral("lists/members.json"), members});
    routes.append({"POST", QStringLiteral("lists/update.json"), update});
    routes.append({"GET", QStringLiteral("saved_searches/list.json"), savedSearches});
}

} // namespace nuvra::service
