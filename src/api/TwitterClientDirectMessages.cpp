/*
 * Lists direct message events, sends a direct message and reports a user as spam. Listing and
 * reporting pass flat parameters to perform, while sending passes a nested map that mirrors the
 * JSON the service expects. Listing alone runs on a queue the caller names.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

// {"event": {"type": "message_create", "message_create": {"target": {"recipient_id": …},
// "message_data": {"text": …, "attachment": {"type": "media", "media": {"id": …}}}}}}; the attachment
// only with a media id.
QVariantMap messageCreateEvent(const QString& recipientId, const QString& text, const std::optional<QString>& mediaId) {
    QVariantMap messageData{{QStringLiteral("text"), text}};
    // The test is for a set id, not for a non-empty one. The attachment must go in before
    // messageCreate is built, because that map takes a copy of messageData and would miss a later
    // insert.
    if (mediaId)
        messageData.insert(QStringLiteral("attachment"),
                           QVariantMap{{QStringLiteral("type"), QStringLiteral("media")},
                                       {QStringLiteral("media"), QVariantMap{{QStringLiteral("id"), *mediaId}}}});
    const QVariantMap messageCreate{
        {QStringLiteral("target"), QVariantMap{{QStringLiteral("recipient_id"), recipientId}}},
        {QStringLiteral("message_data"), messageData}};
    // The value of "type" names the sibling key that holds the content, so the two
    // "message_create" strings must stay the same.
    return QVariantMap{{QStringLiteral("event"), QVariantMap{{QStringLiteral("type"), QStringLiteral("message_create")},
                                                             {QStringLiteral("message_create"), messageCreate}}}};
}

} // namespace

// The first page is asked for with no cursor; a later page needs the cursor that came with the
// page before it.
void TwitterClient::fetchDirectMessageEvents(int count, const std::optional<QString>& cursor, const Queue& queue,
                                             Success success, Failure failure) {
    const Parameters parameters =
        ParameterBuilder().set(QStringLiteral("count"), count).given(QStringLiteral("cursor"), cursor).build();
    perform(Endpoints::kDirectMessageEvents, {}, parameters, queue, std::move(success), std::move(failure));
}

void TwitterClient::sendDirectMessage(const QString& recipientId, const QString& text,
                                      const std::optional<QString>& mediaId, Success success, Failure failure) {
    // The endpoint's JSON body kind sends these parameters as the request body.
    perform(Endpoints::kNewDirectMessage, {}, messageCreateEvent(recipientId, text, mediaId), std::nullopt,
            std::move(success), std::move(failure));
}

void TwitterClient::reportSpam(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kReportSpam, {}, ParameterBuilder().set(QStringLiteral("user_id"), userId).build(), std::nullopt,
            std::move(success), std::move(failure));
}

} // namespace nuvra::api
