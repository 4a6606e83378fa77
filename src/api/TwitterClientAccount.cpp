#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace {

QString base64Text(const QByteArray& data) { return QString::fromLatin1(data.toBase64()); }

} // namespace

void TwitterClient::fetchVerifiedAccount(std::optional<bool> includeEntities, std::optional<bool> skipStatus,
                                         Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .given(QStringLiteral("skip_status"), skipStatus)
                                      .build();
    perform(Endpoints::verifyCredentials, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::uploadProfileImage(const QByteArray& imageData, std::optional<bool> includeEntities,
                                       std::optional<bool> skipStatus, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("image"), base64Text(imageData))
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .given(QStringLiteral("skip_status"), skipStatus)
                                      .build();
    perform(Endpoints::updateProfileImage, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::uploadProfileBanner(const QByteArray& imageData, std::optional<int> width,
                                        std::optional<int> height, std::optional<int> offsetLeft,
                                        std::optional<int> offsetTop, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("banner"), base64Text(imageData))
                                      .given(QStringLiteral("width"), width)
                                      .given(QStringLiteral("height"), height)
                                      .given(QStringLiteral("offset_left"), offsetLeft)
                                      .given(QStringLiteral("offset_top"), offsetTop)
                                      .build();
    perform(Endpoints::updateProfileBanner, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::saveProfile(const std::optional<QString>& name, const std::optional<QString>& url,
                                const std::optional<QString>& location, const std::optional<QString>& description,
                                Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .given(QStringLiteral("name"), name)
                                      .given(QStringLiteral("url"), url)
                                      .given(QStringLiteral("location"), location)
                                      .given(QStringLiteral("description"), description)
                                      .set(QStringLiteral("include_entities"), false)
                                      .set(QStringLiteral("skip_status"), true)
                                      .build();
    perform(Endpoints::updateProfile, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}
