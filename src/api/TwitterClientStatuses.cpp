/*
 * Posts and deletes statuses. Both methods turn their arguments into parameters and go through
 * perform without a queue, and both wrap the caller's closure so that it receives the JSON alone.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

// Adapts a one-argument closure to the two-argument form perform takes. The test runs when the
// reply arrives, because calling an empty std::function would throw.
TwitterClient::Success jsonOnly(TwitterClient::JSONSuccess success) {
    return [success = std::move(success)](const JSON& json, const HTTPResponse&) {
        if (success)
            success(json);
    };
}

} // namespace

void TwitterClient::postStatus(const PostStatusOptions& update, JSONSuccess success, Failure failure) {
    ParameterBuilder builder;
    builder.set(QStringLiteral("status"), update.status)
        .given(QStringLiteral("in_reply_to_status_id"), update.inReplyToStatusId)
        .given(QStringLiteral("auto_populate_reply_metadata"), update.autoPopulateReplyMetadata)
        .given(QStringLiteral("trim_user"), update.trimUser);
    // A place wins over a coordinate: when both are given, lat and long are not sent. With
    // neither, display_coordinates is left out too.
    if (update.placeId) {
        builder.set(QStringLiteral("place_id"), *update.placeId).set(QStringLiteral("display_coordinates"), true);
    } else if (update.coordinate) {
        builder.set(QStringLiteral("lat"), update.coordinate->first)
            .set(QStringLiteral("long"), update.coordinate->second)
            .set(QStringLiteral("display_coordinates"), true);
    }
    // A list that is present but empty is still passed on here, whereas empty media ids are
    // skipped below.
    if (update.excludeReplyUserIds)
        builder.ids(QStringLiteral("exclude_reply_user_ids"), *update.excludeReplyUserIds);
    if (!update.mediaIds.isEmpty())
        builder.ids(QStringLiteral("media_ids"), update.mediaIds);
    if (update.attachmentUrl)
        builder.set(QStringLiteral("attachment_url"), update.attachmentUrl->toString(QUrl::FullyEncoded));
    perform(Endpoints::kUpdateStatus, {}, builder.build(), std::nullopt, jsonOnly(std::move(success)),
            std::move(failure));
}

void TwitterClient::destroyStatus(const QString& id, bool trimUser, JSONSuccess success, Failure failure) {
    perform(Endpoints::kDestroyStatus, {{QStringLiteral("id"), id}},
            ParameterBuilder().set(QStringLiteral("trim_user"), trimUser).build(), std::nullopt,
            jsonOnly(std::move(success)), std::move(failure));
}

} // namespace nuvra::api
