/*
 * Lists and creates direct-message events on the message list in the shared state. newEvent checks
 * the JSON body and an optional attachment, which must be a finished upload from c.state.uploads,
 * and puts the new message at the front of the list. listEvents pages through that same list, so
 * new messages come first. Both leave the final form of an event to renderMessage.
 */
#include "Routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace nuvra::service {

// Direct-message events.
namespace {

// Returns the messages that the viewer sent or received. Only ids go through cursorPage; byId
// leads back to the messages, which stay in place during the call.
HttpResponse listEvents(RouteContext& c) {
    QStringList ids;
    QHash<QString, const ServiceMessage*> byId;
    for (const ServiceMessage& m : c.state.messages)
        if (m.senderId == c.viewerId || m.recipientId == c.viewerId) {
            ids.append(m.id);
            byId.insert(m.id, &m);
        }
    const int count = c.count(20, 50);
    const CursorPage page = cursorPage(ids, c.param("cursor"), count);
    QJsonArray events;
    for (const QString& id : page.ids)
        events.append(c.state.renderMessage(*byId.value(id)));
    QJsonObject reply{{QStringLiteral("events"), events}};
    // A next cursor of "0" means there is no further page, and the field is then left out, so a
    // client can stop when it is missing.
    if (page.next != QLatin1String("0"))
        reply.insert(QStringLiteral("next_cursor"), page.next);
    return Reply::json(reply);
}

// Missing keys or values of the wrong kind turn into empty objects and strings while the body is
// unpacked, so the checks can wait until all the parts have been read.
HttpResponse newEvent(RouteContext& c) {
    const QJsonObject event = c.json.object().value(QLatin1String("event")).toObject();
    const QJsonObject create = event.value(QLatin1String("message_create")).toObject();
    const QJsonObject data = create.value(QLatin1String("message_data")).toObject();
    const QString recipient =
        create.value(QLatin1String("target")).toObject().value(QLatin1String("recipient_id")).toString();
    // The text must be a string, but it may be empty, for example when only a picture is sent.
    if (!c.json.isObject() || event.value(QLatin1String("type")).toString() != QLatin1String("message_create") ||
        !data.value(QLatin1String("text")).isString())
        return Reply::error(400, 214, QStringLiteral("Event parameters are missing or invalid."));
    if (!c.state.user(recipient) || recipient == c.viewerId)
        return Reply::error(404, 108, QStringLiteral("Cannot find specified user."));
    const QString text = data.value(QLatin1String("text")).toString();
    // QString::size counts UTF-16 units, so an emoji outside the basic plane uses up two of the
    // 10000.
    if (text.size() > 10000)
        return Reply::error(403, 354,
                            QStringLiteral("The text of your direct message is over the max character limit."));

    ServiceMessage m;
    m.id = c.state.newId();
    m.createdMs = QDateTime::currentMSecsSinceEpoch();
    m.senderId = c.viewerId;
    m.recipientId = recipient;
    m.text = text;
    if (data.contains(QLatin1String("attachment"))) {
        const QJsonObject attachment = data.value(QLatin1String("attachment")).toObject();
        const QString mediaId =
            attachment.value(QLatin1String("media")).toObject().value(QLatin1String("id")).toString();
        const auto upload = c.state.uploads.constFind(mediaId);
        // The test against constEnd must come before the upload is read through the iterator. An
        // empty processing state means that none was needed; otherwise only "succeeded" will do,
        // so a video that is still pending is refused. Nothing has been stored yet, so a refusal
        // leaves no message behind.
        if (attachment.value(QLatin1String("type")).toString() != QLatin1String("media") ||
            upload == c.state.uploads.constEnd() || !upload->finalized ||
            (!upload->processing.isEmpty() && upload->processing != QLatin1String("succeeded")))
            return Reply::error(400, 324, QStringLiteral("Some of the media IDs are invalid."));
        const QString link = TweetText::shortLink(mediaId.toULongLong());
        const QString url = QStringLiteral("{{base}}/media/") + upload->fileName;
        const bool video = upload->mediaType.startsWith(QLatin1String("video/"));
        // The indices place the link one character after the text: 5 code points of text and a
        // link of 23 characters give 6 and 29. They count code points, so here an emoji counts
        // once, unlike in the length check. For a video the picture address is a "thumb-" name
        // ending in ".jpg", for which MediaFiles::sample can draw an image.
        QJsonObject media{
            {QStringLiteral("id"), mediaId.toLongLong()},
            {QStringLiteral("id_str"), mediaId},
            {QStringLiteral("media_url_https"),
             video ? QStringLiteral("{{base}}/media/thumb-") + mediaId + QStringLiteral(".jpg") : url},
            {QStringLiteral("url"), link},
            {QStringLiteral("display_url"), QStringLiteral("pic.twitter.com/") + link.mid(13)},
            {QStringLiteral("expanded_url"), QStringLiteral("https://twitter.com/messages/media/") + mediaId},
            {QStringLiteral("type"), video ? QStringLiteral("video") : QStringLiteral("photo")},
            {QStringLiteral("indices"),
             QJsonArray{TweetText::codePoints(text, int(text.size())) + 1,
                        TweetText::codePoints(text, int(text.size())) + 1 + int(link.size())}}};
        // The single variant points at the uploaded file itself, since the picture address above
        // names only the thumbnail.
        if (video)
            media.insert(
                QStringLiteral("video_info"),
                QJsonObject{{QStringLiteral("variants"),
                             QJsonArray{QJsonObject{{QStringLiteral("bitrate"), 832000},
                                                    {QStringLiteral("content_type"), QStringLiteral("video/mp4")},
                                                    {QStringLiteral("url"), url}}}}});
        m.attachment = QJsonObject{{QStringLiteral("type"), QStringLiteral("media")}, {QStringLiteral("media"), media}};
    }
    // Putting the message in front keeps the list newest first, the order in which listEvents
    // hands it out.
    c.state.messages.prepend(m);
    return Reply::json(QJsonObject{{QStringLiteral("event"), c.state.renderMessage(m)}});
}

} // namespace

void addMessageRoutes(QList<Route>& routes) {
    routes.append({"GET", QStringLiteral("direct_messages/events/list.json"), listEvents});
    routes.append({"POST", QStringLiteral("direct_messages/events/new.json"), newEvent});
}

} // namespace nuvra::service
