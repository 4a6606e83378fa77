#pragma once

#include "api/Endpoint.h"

namespace nuvra::api {

// The service's operations, one row each. Further endpoint groups add rows here and a thin
// TwitterClient operation that builds the row's parameters.
namespace Endpoints {

using B = Endpoint::Body;
using R = Endpoint::Result;
// NOLINTBEGIN(readability-identifier-naming): the HTTP methods as the protocol spells them
constexpr HTTPMethodType GET = HTTPMethodType::GET;
constexpr HTTPMethodType POST = HTTPMethodType::POST;
// NOLINTEND(readability-identifier-naming)

// Timelines and statuses.
inline constexpr Endpoint homeTimeline{GET, "statuses/home_timeline.json", B::query};
inline constexpr Endpoint mentionsTimeline{GET, "statuses/mentions_timeline.json", B::query};
inline constexpr Endpoint userTimeline{GET, "statuses/user_timeline.json", B::query};
inline constexpr Endpoint favorites{GET, "favorites/list.json", B::query};
inline constexpr Endpoint listStatuses{GET, "lists/statuses.json", B::query};
inline constexpr Endpoint showStatus{GET, "statuses/show.json", B::query};
inline constexpr Endpoint lookupStatuses{GET, "statuses/lookup.json", B::query};
inline constexpr Endpoint retweets{GET, "statuses/retweets/{id}.json", B::query};
inline constexpr Endpoint createFavorite{POST, "favorites/create.json"};
inline constexpr Endpoint destroyFavorite{POST, "favorites/destroy.json"};
inline constexpr Endpoint retweet{POST, "statuses/retweet/{id}.json"};
inline constexpr Endpoint unretweet{POST, "statuses/unretweet/{id}.json"};
inline constexpr Endpoint updateStatus{POST, "statuses/update.json"};
inline constexpr Endpoint destroyStatus{POST, "statuses/destroy/{id}.json"};

// The signed-in account.
inline constexpr Endpoint verifyCredentials{GET, "account/verify_credentials.json", B::query};
inline constexpr Endpoint updateProfileImage{POST, "account/update_profile_image.json"};
inline constexpr Endpoint updateProfileBanner{POST, "account/update_profile_banner.json"};
inline constexpr Endpoint updateProfile{POST, "account/update_profile.json"};

// Chunked media upload (INIT, APPEND, FINALIZE by POST; STATUS by GET).
inline constexpr Endpoint mediaUpload{POST, "media/upload.json", B::multipart, R::json, nullptr, TwitterURL::upload};
inline constexpr Endpoint mediaUploadStatus{GET, "media/upload.json", B::query, R::json, nullptr, TwitterURL::upload};

// Sign-in, on the root of the API host; replies are query-string texts.
inline constexpr Endpoint requestToken{POST, "oauth/request_token", B::form, R::json, nullptr, TwitterURL::oauth};
inline constexpr Endpoint accessToken{POST, "oauth/access_token", B::form, R::json, nullptr, TwitterURL::oauth};
// The application's own bearer token, on the same root; replies are JSON.
inline constexpr Endpoint appOnlyBearerToken{POST, "oauth2/token", B::form, R::json, nullptr, TwitterURL::oauth};
inline constexpr Endpoint invalidateBearerToken{POST,    "oauth2/invalidate_token", B::form, R::json,
                                                nullptr, TwitterURL::oauth};

// Users, blocks and mutes.
inline constexpr Endpoint showUser{GET, "users/show.json", B::query};
inline constexpr Endpoint lookupUsers{GET, "users/lookup.json", B::query};
inline constexpr Endpoint blockedUsers{GET, "blocks/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint createBlock{POST, "blocks/create.json"};
inline constexpr Endpoint destroyBlock{POST, "blocks/destroy.json"};
inline constexpr Endpoint mutedUsers{GET, "mutes/users/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint createMute{POST, "mutes/users/create.json"};
inline constexpr Endpoint destroyMute{POST, "mutes/users/destroy.json"};

// Followers, following and friendships.
inline constexpr Endpoint followers{GET, "followers/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint following{GET, "friends/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint friendshipConnections{GET, "friendships/lookup.json", B::query};
inline constexpr Endpoint relationship{GET, "friendships/show.json", B::query};
inline constexpr Endpoint updateFriendship{POST, "friendships/update.json"};
inline constexpr Endpoint createFriendship{POST, "friendships/create.json"};
inline constexpr Endpoint destroyFriendship{POST, "friendships/destroy.json"};

// Lists and saved searches.
inline constexpr Endpoint listMemberships{GET, "lists/memberships.json", B::query, R::cursorPage, "lists"};
inline constexpr Endpoint lists{GET, "lists/list.json", B::query};
inline constexpr Endpoint addListMember{POST, "lists/members/create.json"};
inline constexpr Endpoint removeListMember{POST, "lists/members/destroy.json"};
inline constexpr Endpoint subscribeList{POST, "lists/subscribers/create.json"};
inline constexpr Endpoint unsubscribeList{POST, "lists/subscribers/destroy.json"};
inline constexpr Endpoint listMembers{GET, "lists/members.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint updateList{POST, "lists/update.json"};
inline constexpr Endpoint savedSearches{GET, "saved_searches/list.json", B::query};

// Search and trends.
inline constexpr Endpoint searchUsers{GET, "users/search.json", B::query};
inline constexpr Endpoint searchTweets{GET, "search/tweets.json", B::query, R::searchResults};
inline constexpr Endpoint trendLocations{GET, "trends/available.json", B::query};
inline constexpr Endpoint trends{GET, "trends/place.json", B::query};
inline constexpr Endpoint closestTrendLocations{GET, "trends/closest.json", B::query};

// Direct messages and spam reports. A new message travels as a JSON body.
inline constexpr Endpoint directMessageEvents{GET, "direct_messages/events/list.json", B::query};
inline constexpr Endpoint newDirectMessage{POST, "direct_messages/events/new.json", B::json};
inline constexpr Endpoint reportSpam{POST, "users/report_spam.json"};

} // namespace Endpoints

} // namespace nuvra::api

// namespace Endpoints
