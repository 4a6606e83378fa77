#pragma once

#include "model/Status.h"
#include "model/TwitterList.h"
#include "model/User.h"

#include <QString>

#include <variant>

namespace nuvra::users {

// What a user list shows: the people a search finds, a user's followers or followed accounts, a
// list's members, or the accounts that retweeted a status.
struct UserListType {
    struct Search {
        QString query;
    };
    struct Followers {
        model::User user;
    };
    struct Following {
        model::User user;
    };
    struct Members {
        model::TwitterList list;
    };
    struct Retweeters {
        model::Status status;
    };
    std::variant<Search, Followers, Following, Members, Retweeters> value;

    static UserListType search(const QString& query) { return {Search{query}}; }
    static UserListType followers(const model::User& user) { return {Followers{user}}; }
    static UserListType following(const model::User& user) { return {Following{user}}; }
    static UserListType members(const model::TwitterList& list) { return {Members{list}}; }
    static UserListType retweeters(const model::Status& status) { return {Retweeters{status}}; }
};

} // namespace nuvra::users
