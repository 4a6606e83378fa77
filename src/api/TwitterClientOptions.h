#pragma once

#include "api/TwitterPage.h"

#include <QString>

#include <optional>

namespace nuvra::api {

// The optional arguments of the client's operations, one struct an operation (or a family of
// operations that take the same ones). Every member left unset sends nothing.

// Home and mentions timelines, and any timeline path.
struct TimelineOptions {
    std::optional<TwitterPage> page;
    std::optional<bool> trimUser;
    std::optional<bool> includeEntities;
};

struct UserTimelineOptions {
    std::optional<TwitterPage> page;
    std::optional<bool> trimUser;
    std::optional<bool> includeEntities;
    std::optional<bool> includeRetweets;
};

struct ListTimelineOptions {
    std::optional<TwitterPage> page;
    std::optional<bool> includeEntities;
    std::optional<bool> includeRetweets;
};

struct FavoritesOptions {
    std::optional<QString> userId; // none: the signed-in user's likes
    std::optional<TwitterPage> page;
};

struct StatusOptions {
    std::optional<bool> trimUser;
    std::optional<bool> includeMyRetweet;
    std::optional<bool> includeEntities;
};

struct StatusLookupOptions {
    std::optional<bool> includeEntities;
    std::optional<bool> map;
};

// Replies that carry a user: the signed-in account, a new profile picture.
struct UserReplyOptions {
    std::optional<bool> includeEntities;
    std::optional<bool> skipStatus;
};

// The part of a new profile banner to show, in pixels of the uploaded image.
struct ProfileBannerCrop {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> offsetLeft;
    std::optional<int> offsetTop;
};

// The profile fields to change; the others stay as they are.
struct ProfileUpdate {
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QString> location;
    std::optional<QString> description;
};

// Followers and following.
struct UsersPageOptions {
    std::optional<QString> cursor;
    std::optional<int> count;
    std::optional<bool> skipStatus;
    std::optional<bool> includeUserEntities;
};

struct ListMembershipsOptions {
    std::optional<QString> cursor;
    std::optional<bool> filterToOwnedLists;
};

struct ListMembersOptions {
    std::optional<QString> cursor;
    std::optional<bool> includeEntities;
};

struct PeopleSearchOptions {
    std::optional<int> page;
    std::optional<int> count;
    std::optional<bool> includeEntities;
};

} // namespace nuvra::api
