/*
 * Looks up users and manages the block and mute lists. The three lookups let the caller decide
 * about entities, while block and mute calls start from one fixed set of flags that asks for small
 * user objects. Single users and changes go through perform; the blocked and muted lists go
 * through performCursorPage, whose success closure receives a page. No method here takes a queue,
 * so nullopt is passed throughout.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

// The block and mute operations ask for bare user objects on every call.
ParameterBuilder bareUsers() {
    // Returned by value, so each caller extends its own builder and the shared flags stay the same
    // for the next call.
    ParameterBuilder builder;
    builder.set(QStringLiteral("include_entities"), false).set(QStringLiteral("skip_status"), true);
    return builder;
}

// One page of a block or mute list; the cursor is optional and is handed over as it came, without
// a default here.
Parameters bareUsersPage(const std::optional<QString>& cursor) {
    return bareUsers().given(QStringLiteral("cursor"), cursor).build();
}

// The parameter set shared by block, unblock, mute and unmute, so the endpoint is the only thing
// that tells these four calls apart.
Parameters bareUser(const QString& userId) {
    return bareUsers().set(QStringLiteral("user_id"), userId).build();
}

} // namespace

// Uses the same endpoint as fetchUserByScreenName. The key decides how the user is found: user_id
// here, screen_name there, and neither method sends both.
void TwitterClient::fetchUser(const QString& userId, std::optional<bool> includeEntities, Success success,
                              Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("user_id"), userId)
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .build();
    perform(Endpoints::kShowUser, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::fetchUserByScreenName(const QString& screenName, std::optional<bool> includeEntities,
                                          Success success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("screen_name"), screenName)
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .build();
    perform(Endpoints::kShowUser, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// Sends the whole list in one request, without splitting it or checking for an empty one.
void TwitterClient::fetchUsers(const QStringList& userIds, std::optional<bool> includeEntities, Success success,
                               Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .ids(QStringLiteral("user_id"), userIds)
                                      .given(QStringLiteral("include_entities"), includeEntities)
                                      .build();
    perform(Endpoints::kLookupUsers, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

// Fetches one page per call and does not follow the cursor; to read the full list, the caller
// calls again with the next cursor.
void TwitterClient::fetchBlockedUsers(const std::optional<QString>& cursor, CursorPageSuccess success,
                                      Failure failure) {
    performCursorPage(Endpoints::kBlockedUsers, bareUsersPage(cursor), std::nullopt, std::move(success),
                      std::move(failure));
}

// Names the user by id only; a screen name has to be resolved beforehand, for instance with
// fetchUserByScreenName.
void TwitterClient::blockUser(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kCreateBlock, {}, bareUser(userId), std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::unblockUser(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kDestroyBlock, {}, bareUser(userId), std::nullopt, std::move(success), std::move(failure));
}

// Pages in the same way as fetchBlockedUsers, with the same fixed flags and another endpoint.
void TwitterClient::fetchMutedUsers(const std::optional<QString>& cursor, CursorPageSuccess success, Failure failure) {
    performCursorPage(Endpoints::kMutedUsers, bareUsersPage(cursor), std::nullopt, std::move(success),
                      std::move(failure));
}

void TwitterClient::muteUser(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kCreateMute, {}, bareUser(userId), std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::unmuteUser(const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kDestroyMute, {}, bareUser(userId), std::nullopt, std::move(success), std::move(failure));
}

} // namespace nuvra::api
