#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace {

// Followers and following take the same arguments.
Parameters usersPage(const QString& userId, const std::optional<QString>& cursor, std::optional<int> count,
                     std::optional<bool> skipStatus, std::optional<bool> includeUserEntities) {
    return ParameterBuilder()
        .set(QStringLiteral("user_id"), userId)
        .given(QStringLiteral("cursor"), cursor)
        .given(QStringLiteral("count"), count)
        .given(QStringLiteral("skip_status"), skipStatus)
        .given(QStringLiteral("include_user_entities"), includeUserEntities)
        .build();
}

Parameters user(const QString& userId) { return ParameterBuilder().set(QStringLiteral("user_id"), userId).build(); }

} // namespace

void TwitterClient::fetchFollowers(const QString& userId, const std::optional<QString>& cursor,
                                   std::optional<int> count, std::optional<bool> skipStatus,
                                   std::optional<bool> includeUserEntities, CursorPageSuccess success,
                                   Failure failure) {
    performCursorPage(Endpoints::followers, usersPage(userId, cursor, count, skipStatus, includeUserEntities),
                      std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::fetchFollowing(const QString& userId, const std::optional<QString>& cursor,
                                   std::optional<int> count, std::optional<bool> skipStatus,
                                   std::optional<bool> includeUserEntities, const Queue& queue,
                                   CursorPageSuccess success, Failure failure) {
    performCursorPage(Endpoints::following, usersPage(userId, cursor, count, skipStatus, includeUserEntities), queue,
                      std::move(success), std::move(failure));
}

void TwitterClient::fetchFriendshipConnections(const QString& userIds, Success success, Failure failure) {
    perform(Endpoints::friendshipConnections, {}, user(userIds), std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::fetchRelationship(const QString& sourceId, const QString& targetId, Success success,
                                      Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("source_id"), sourceId)
                                      .set(QStringLiteral("target_id"), targetId)
                                      .build();
    perform(Endpoints::relationship, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::setWantsRetweets(const QString& userId, bool wantsRetweets, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("user_id"), userId)
                                      .set(QStringLiteral("retweets"), wantsRetweets)
                                      .build();
    perform(Endpoints::updateFriendship, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::followUser(const QString& userId, std::optional<bool> follow, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("user_id"), userId)
                                      .given(QStringLiteral("follow"), follow)
                                      .build();
    perform(Endpoints::createFriendship, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::unfollowUser(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::destroyFriendship, {}, user(userId), std::nullopt, std::move(success), std::move(failure));
}
