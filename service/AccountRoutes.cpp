/*
 * Answers the account requests: reading the viewer's own user and changing its profile texts,
 * picture and banner. addAccountRoutes puts the handlers in the route table, and each works
 * through its RouteContext on the state that the requests share. Edits go into the viewer's
 * profile JSON; uploaded pictures go into the state's media under a new name, which the profile is
 * then pointed to. Where a reply carries the user, it is rendered after the edit and so from the
 * changed profile.
 */
#include "Routes.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace nuvra::service {

namespace {

HttpResponse verifyCredentials(RouteContext& c) {
    // The flag is turned round for renderUser: a request without skip_status passes true, one that
    // sets it passes false.
    return Reply::json(c.state.renderUser(c.viewerId, c.viewerId, !c.flag("skip_status", false)));
}

HttpResponse updateProfile(RouteContext& c) {
    ServiceUser& viewer = c.viewer();
    QJsonObject& p = viewer.profile;
    if (c.has("name")) {
        // size() counts UTF-16 units, so an emoji outside the basic plane uses two of the 50;
        // exactly 50 still passes.
        if (c.param("name").size() > 50)
            return Reply::error(403, 120,
                                QStringLiteral("Account update failed: value is too long (maximum is 50 characters)."));
        p.insert(QStringLiteral("name"), c.param("name"));
    }
    if (c.has("description")) {
        if (c.param("description").size() > 160)
            return Reply::error(
                403, 120,
                QStringLiteral("Account update failed: Description is too long (maximum is 160 characters)."));
        p.insert(QStringLiteral("description"), c.param("description"));
    }
    if (c.has("location"))
        p.insert(QStringLiteral("location"), c.param("location"));
    // toObject gives a copy, so the changes below reach the profile only through the insert at the
    // end.
    QJsonObject entities = p.value(QLatin1String("entities")).toObject();
    if (c.has("url")) {
        const QString url = c.param("url");
        // An empty url clears the field, and its entity goes too, so no link stays behind without
        // a text.
        if (url.isEmpty()) {
            p.insert(QStringLiteral("url"), QJsonValue::Null);
            entities.remove(QStringLiteral("url"));
        } else {
            const QString full = url.contains(QLatin1String("://")) ? url : QStringLiteral("http://") + url;
            const QString link = TweetText::shortLink(qHash(full));
            p.insert(QStringLiteral("url"), link);
            QString display = full.section(QStringLiteral("://"), 1);
            entities.insert(
                QStringLiteral("url"),
                QJsonObject{{QStringLiteral("urls"),
                             QJsonArray{QJsonObject{{QStringLiteral("url"), link},
                                                    {QStringLiteral("expanded_url"), full},
                                                    {QStringLiteral("display_url"), display},
                                                    {QStringLiteral("indices"), QJsonArray{0, int(link.size())}}}}}});
        }
    }
    // A new description drops the old one's link entities, whose indices belonged to the replaced
    // text.
    if (c.has("description"))
        entities.insert(QStringLiteral("description"), QJsonObject{{QStringLiteral("urls"), QJsonArray{}}});
    p.insert(QStringLiteral("entities"), entities);
    return Reply::json(c.state.renderUser(c.viewerId, c.viewerId, !c.flag("skip_status", false)));
}

bool decodeImage(const QString& base64, QByteArray* bytes, QImage* image) {
    // With this option a stray character fails the decoding instead of being skipped; empty input
    // decodes without error, hence the second check.
    auto result = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return false;
    *bytes = result.decoded;
    *image = QImage::fromData(*bytes);
    return !image->isNull();
}

HttpResponse updateProfileImage(RouteContext& c) {
    QByteArray bytes;
    QImage image;
    if (!c.has("image") || !decodeImage(c.param("image"), &bytes, &image))
        return Reply::error(400, 131, QStringLiteral("Image could not be read."));
    const QString name = QStringLiteral("avatar-") + c.viewerId + QStringLiteral("-") + c.state.newId();
    // Both names hold the bytes as uploaded, with no scaling; the profile points to the _normal
    // one.
    c.state.media.insert(name + QStringLiteral(".png"), {"image/png", bytes});
    c.state.media.insert(name + QStringLiteral("_normal.png"), {"image/png", bytes});
    c.viewer().profile.insert(QStringLiteral("profile_image_url_https"),
                              QStringLiteral("{{base}}/media/") + name + QStringLiteral("_normal.png"));
    return Reply::json(c.state.renderUser(c.viewerId, c.viewerId, !c.flag("skip_status", false)));
}

HttpResponse updateProfileBanner(RouteContext& c) {
    QByteArray bytes;
    QImage image;
    if (!c.has("banner") || !decodeImage(c.param("banner"), &bytes, &image))
        return Reply::error(422, 30, QStringLiteral("The image could not be resized or is too large."));
    const QString name = QStringLiteral("banner-") + c.viewerId + QStringLiteral("-") + c.state.newId();
    c.state.media.insert(name + QStringLiteral("/ipad_retina"), {"image/jpeg", bytes});
    c.state.media.insert(name, {"image/jpeg", bytes});
    c.viewer().profile.insert(QStringLiteral("profile_banner_url"), QStringLiteral("{{base}}/media/") + name);
    return Reply::empty(201);
}

} // namespace

void addAccountRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("account/verify_credentials.json"), verifyCredentials});
    routes.append({"POST", QStringLiteral("account/update_profile.json"), updateProfile});
    routes.append({"POST", QStringLiteral("account/update_profile_image.json"), updateProfileImage});
    routes.append({"POST", QStringLiteral("account/update_profile_banner.json"), updateProfileBanner});
}

} // namespace nuvra::service
