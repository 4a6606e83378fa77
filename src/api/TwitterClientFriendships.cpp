/*
 * Reads and changes who follows whom: pages of followers and following, the connections to given
 * users, the relationship of two users, and following or unfollowing. The two paged reads go
 * through performCursorPage and report to a CursorPageSuccess; the other calls go through perform
 * and report to a plain Success. Small helpers build the parameters that several operations share.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

// Followers and following take the same arguments.
Parameters usersPage(const QString& userId, const UsersPageOptions& options) {
    // The user id is sent each time, while an option left unset adds no parameter, leaving the
    // service to apply its own default.
    return ParameterBuilder()
        .set(QStringLiteral("user_id"), userId)
        .given(QStringLiteral("cursor"), options.cursor)
        .given(QStringLiteral("count"), options.count)
        .given(QStringLiteral("skip_status"), options.skipStatus)
        .given(QStringLiteral("include_user_entities"), options.includeUserEntities)
        .build();
}

// The text is passed on as it stands, so it may hold one id or, for fetchFriendshipConnections,
// several.
Parameters user(const QString& userId) {
    return ParameterBuilder().set(QStringLiteral("user_id"), userId).build();
}

} // namespace

void TwitterClient::fetchFollowers(const QString& userId, const UsersPageOptions& options, CursorPageSuccess success,
                                   Failure failure) {
    performCursorPage(Endpoints::kFollowers, usersPage(userId, options), std::nullopt, std::move(success),
                      std::move(failure));
}

void TwitterClient::fetchFollowing(const QString& userId, const UsersPageOptions& options, const Queue& queue,
                                   CursorPageSuccess success, Failure failure) {
    performCursorPage(Endpoints::kFollowing, usersPage(userId, options), queue, std::move(success), std::move(failure));
}

// Several ids travel in the single user_id parameter, which Twitter reads as a comma-separated
// list such as "12,34". The caller does the joining; nothing here splits or counts them.
void TwitterClient::fetchFriendshipConnections(const QString& userIds, Success success, Failure failure) {
    perform(Endpoints::kFriendshipConnections, {}, user(userIds), std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::fetchRelationship(const QString& sourceId, const QString& targetId, Success success,
                                      Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("source_id"), sourceId)
                                      .set(QStringLiteral("target_id"), targetId)
                                      .build();
    perform(Endpoints::kRelationship, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// Sends just the retweets setting with the user id, so no other setting of the friendship is
// mentioned in the request.
void TwitterClient::setWantsRetweets(const QString& userId, bool wantsRetweets, Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("user_id"), userId)
                                      .set(QStringLiteral("retweets"), wantsRetweets)
                                      .build();
    perform(Endpoints::kUpdateFriendship, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// The follow argument has three states: true and false are both sent, while unset leaves the
// parameter out. Passing false is therefore not the same request as passing nothing.
void TwitterClient::followUser(const QString& userId, std::optional<bool> follow, Success success, Failure failure) {
    const Parameters parameters =
        ParameterBuilder().set(QStringLiteral("user_id"), userId).given(QStringLiteral("follow"), follow).build();
    perform(Endpoints::kCreateFriendship, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::unfollowUser(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kDestroyFriendship, {}, user(userId), std::nullopt, std::move(success), std::move(failure));
}

} // namespace nuvra::api
