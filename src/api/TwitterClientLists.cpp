/*
 * Reads and edits Twitter lists: memberships, owned and subscribed lists, members, subscriptions
 * and list details, along with the saved searches. Memberships and members come in cursor pages
 * through performCursorPage; the other operations are single requests through perform. Calls that
 * need just a list id, or a list id and a user id, share the two helpers below, so a renamed
 * parameter changes in one place for them.
 */
#include "api/Endpoints.h"
#include "api/TwitterClient.h"

namespace nuvra::api {

namespace {

Parameters list(const QString& listId) {
    return ParameterBuilder().set(QStringLiteral("list_id"), listId).build();
}

// Adding and removing a member send identical parameters; the endpoint constant alone decides
// which of the two happens.
Parameters listMember(const QString& listId, const QString& userId) {
    return ParameterBuilder().set(QStringLiteral("list_id"), listId).set(QStringLiteral("user_id"), userId).build();
}

} // namespace

// The page size is a required argument here, unlike the optional count for followers, so it is
// sent even on the first page, where the cursor is unset.
void TwitterClient::fetchListMemberships(const QString& userId, int count, const ListMembershipsOptions& options,
                                         CursorPageSuccess success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("user_id"), userId)
                                      .set(QStringLiteral("count"), count)
                                      .given(QStringLiteral("cursor"), options.cursor)
                                      .given(QStringLiteral("filter_to_owned_lists"), options.filterToOwnedLists)
                                      .build();
    performCursorPage(Endpoints::kListMemberships, parameters, std::nullopt, std::move(success), std::move(failure));
}

// No user id is sent, so the service answers for the signed-in user. The order flag is required in
// this overload and goes out even when false.
void TwitterClient::fetchLists(bool reverse, const Queue& queue, Success success, Failure failure) {
    perform(Endpoints::kLists, {}, ParameterBuilder().set(QStringLiteral("reverse"), reverse).build(), queue,
            std::move(success), std::move(failure));
}

// Asks the same endpoint about a named user. The type of the first argument, text or bool,
// separates this overload from the one above, and here an unset reverse is left out.
void TwitterClient::fetchLists(const QString& userId, std::optional<bool> reverse, Success success, Failure failure) {
    const Parameters parameters =
        ParameterBuilder().set(QStringLiteral("user_id"), userId).given(QStringLiteral("reverse"), reverse).build();
    perform(Endpoints::kLists, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::addListMember(const QString& listId, const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kAddListMember, {}, listMember(listId, userId), std::nullopt, std::move(success),
            std::move(failure));
}

void TwitterClient::removeListMember(const QString& listId, const QString& userId, Success success, Failure failure) {
    perform(Endpoints::kRemoveListMember, {}, listMember(listId, userId), std::nullopt, std::move(success),
            std::move(failure));
}

void TwitterClient::subscribeList(const QString& listId, Success success, Failure failure) {
    perform(Endpoints::kSubscribeList, {}, list(listId), std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::unsubscribeList(const QString& listId, Success success, Failure failure) {
    perform(Endpoints::kUnsubscribeList, {}, list(listId), std::nullopt, std::move(success), std::move(failure));
}

// The count and skipStatus arguments are sent whatever their value, so a false skipStatus is
// stated outright and not left to the service's default.
void TwitterClient::fetchListMembers(const QString& listId, bool skipStatus, int count,
                                     const ListMembersOptions& options, CursorPageSuccess success, Failure failure) {
    const Parameters parameters = ParameterBuilder()
                                      .set(QStringLiteral("list_id"), listId)
                                      .given(QStringLiteral("cursor"), options.cursor)
                                      .set(QStringLiteral("count"), count)
                                      .given(QStringLiteral("include_entities"), options.includeEntities)
                                      .set(QStringLiteral("skip_status"), skipStatus)
                                      .build();
    performCursorPage(Endpoints::kListMembers, parameters, std::nullopt, std::move(success), std::move(failure));
}

// Name and visibility are sent with each update, so a caller who wants to change just the
// description must pass the current name and visibility again. An unset description is left out of
// the request.
void TwitterClient::updateList(const QString& listId, const QString& name, bool isPublic,
                               const std::optional<QString>& description, Success success, Failure failure) {
    const Parameters parameters =
        ParameterBuilder()
            .set(QStringLiteral("list_id"), listId)
            .set(QStringLiteral("name"), name)
            .set(QStringLiteral("mode"), isPublic ? QStringLiteral("public") : QStringLiteral("private"))
            .given(QStringLiteral("description"), description)
            .build();
    perform(Endpoints::kUpdateList, {}, parameters, std::nullopt, std::move(success), std::move(failure));
}

void TwitterClient::fetchSavedSearches(const Queue& queue, Success success, Failure failure) {
    perform(Endpoints::kSavedSearches, {}, {}, queue, std::move(success), std::move(failure));
}

} // namespace nuvra::api
