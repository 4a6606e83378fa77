/*
 * Sends requests about the signed-in account: checking its credentials, replacing its picture or
 * banner and changing its profile fields. The methods share one path: the arguments become
 * Parameters, which go to perform with an endpoint constant, no path arguments and no queue of the
 * caller's choosing. Both callbacks are moved into perform, so a method must not use them after
 * that call.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing. The text is a third longer than
// the data: 300,000 bytes become 400,000 characters.
QString base64Text(const QByteArray& data) {
    return QString::fromLatin1(data.toBase64());
}

} // namespace

void TwitterClient::fetchVerifiedAccount(const UserReplyOptions& options, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .given(QStringLiteral("skip_status"), options.skipStatus)
                                      .build();
    perform(Endpoints::kVerifyCredentials, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::uploadProfileImage(const QByteArray& imageData, const UserReplyOptions& options, Success success,
                                       Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("image"), base64Text(imageData))
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .given(QStringLiteral("skip_status"), options.skipStatus)
                                      .build();
    perform(Endpoints::kUpdateProfileImage, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// The four crop values are passed on independently of each other, so a caller may set width and
// height and leave both offsets out.
void TwitterClient::uploadProfileBanner(const QByteArray& imageData, const ProfileBannerCrop& crop, Success success,
                                        Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("banner"), base64Text(imageData))
                                      .given(QStringLiteral("width"), crop.width)
                                      .given(QStringLiteral("height"), crop.height)
                                      .given(QStringLiteral("offset_left"), crop.offsetLeft)
                                      .given(QStringLiteral("offset_top"), crop.offsetTop)
                                      .build();
    perform(Endpoints::kUpdateProfileBanner, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// An unset field is left out of the request, which is how the service knows to keep its present
// value. The two fixed flags ask for a reply without entities and without the user's latest
// status, so callers can't rely on finding either there.
void TwitterClient::saveProfile(const ProfileUpdate& update, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .given(QStringLiteral("name"), update.name)
                                      .given(QStringLiteral("url"), update.url)
                                      .given(QStringLiteral("location"), update.location)
                                      .given(QStringLiteral("description"), update.description)
                                      .set(QStringLiteral("include_entities"), false)
                                      .set(QStringLiteral("skip_status"), true)
                                      .build();
    perform(Endpoints::kUpdateProfile, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

} // namespace nuvra::api
