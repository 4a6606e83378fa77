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
inline constexpr Endpoint kHomeTimeline{GET, "statuses/home_timeline.json", B::query};
inline constexpr Endpoint kMentionsTimeline{GET, "statuses/mentions_timeline.json", B::query};
inline constexpr Endpoint kUserTimeline{GET, "statuses/user_timeline.json", B::query};
inline constexpr Endpoint kFavorites{GET, "favorites/list.json", B::query};
inline constexpr Endpoint kListStatuses{GET, "lists/statuses.json", B::query};
inline constexpr Endpoint kShowStatus{GET, "statuses/show.json", B::query};
inline constexpr Endpoint kLookupStatuses{GET, "statuses/lookup.json", B::query};
inline constexpr Endpoint kRetweets{GET, "statuses/retweets/{id}.json", B::query};
inline constexpr Endpoint kCreateFavorite{POST, "favorites/create.json"};
inline constexpr Endpoint kDestroyFavorite{POST, "favorites/destroy.json"};
inline constexpr Endpoint kRetweet{POST, "statuses/retweet/{id}.json"};
inline constexpr Endpoint kUnretweet{POST, "statuses/unretweet/{id}.json"};
inline constexpr Endpoint kUpdateStatus{POST, "statuses/update.json"};
inline constexpr Endpoint kDestroyStatus{POST, "statuses/destroy/{id}.json"};

// The signed-in account.
inline constexpr Endpoint kVerifyCredentials{GET, "account/verify_credentials.json", B::query};
inline constexpr Endpoint kUpdateProfileImage{POST, "account/update_profile_image.json"};
inline constexpr Endpoint kUpdateProfileBanner{POST, "account/update_profile_banner.json"};
inline constexpr Endpoint kUpdateProfile{POST, "account/update_profile.json"};

// Chunked media upload (INIT, APPEND, FINALIZE by POST; STATUS by GET).
inline constexpr Endpoint kMediaUpload{POST, "media/upload.json", B::multipart, R::json, nullptr, TwitterURL::upload};
inline constexpr Endpoint kMediaUploadStatus{GET, "media/upload.json", B::query, R::json, nullptr, TwitterURL::upload};

// Sign-in, on the root of the API host; replies are query-string texts.
inline constexpr Endpoint kRequestToken{POST, "oauth/request_token", B::form, R::json, nullptr, TwitterURL::oauth};
inline constexpr Endpoint kAccessToken{POST, "oauth/access_token", B::form, R::json, nullptr, TwitterURL::oauth};
// The application's own bearer token, on the same root; replies are JSON.
inline constexpr Endpoint kAppOnlyBearerToken{POST, "oauth2/token", B::form, R::json, nullptr, TwitterURL::oauth};
inline constexpr Endpoint kInvalidateBearerToken{POST,    "oauth2/invalidate_token", B::form, R::json,
                                                 nullptr, TwitterURL::oauth};

// Users, blocks and mutes.
inline constexpr Endpoint kShowUser{GET, "users/show.json", B::query};
inline constexpr Endpoint kLookupUsers{GET, "users/lookup.json", B::query};
inline constexpr Endpoint kBlockedUsers{GET, "blocks/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint kCreateBlock{POST, "blocks/create.json"};
inline constexpr Endpoint kDestroyBlock{POST, "blocks/destroy.json"};
inline constexpr Endpoint kMutedUsers{GET, "mutes/users/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint kCreateMute{POST, "mutes/users/create.json"};
inline constexpr Endpoint kDestroyMute{POST, "mutes/users/destroy.json"};

// Followers, following and friendships.
inline constexpr Endpoint kFollowers{GET, "followers/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint kFollowing{GET, "friends/list.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint kFriendshipConnections{GET, "friendships/lookup.json", B::query};
inline constexpr Endpoint kRelationship{GET, "friendships/show.json", B::query};
inline constexpr Endpoint kUpdateFriendship{POST, "friendships/update.json"};
inline constexpr Endpoint kCreateFriendship{POST, "friendships/create.json"};
inline constexpr Endpoint kDestroyFriendship{POST, "friendships/destroy.json"};

// Lists and saved searches.
inline constexpr Endpoint kListMemberships{GET, "lists/memberships.json", B::query, R::cursorPage, "lists"};
inline constexpr Endpoint kLists{GET, "lists/list.json", B::query};
inline constexpr Endpoint kAddListMember{POST, "lists/members/create.json"};
inline constexpr Endpoint kRemoveListMember{POST, "lists/members/destroy.json"};
inline constexpr Endpoint kSubscribeList{POST, "lists/subscribers/create.json"};
inline constexpr Endpoint kUnsubscribeList{POST, "lists/subscribers/destroy.json"};
inline constexpr Endpoint kListMembers{GET, "lists/members.json", B::query, R::cursorPage, "users"};
inline constexpr Endpoint kUpdateList{POST, "lists/update.json"};
inline constexpr Endpoint kSavedSearches{GET, "saved_searches/list.json", B::query};

// Search and trends.
inline constexpr Endpoint kSearchUsers{GET, "users/search.json", B::query};
inline constexpr Endpoint kSearchTweets{GET, "search/tweets.json", B::query, R::searchResults};
inline constexpr Endpoint kTrendLocations{GET, "trends/available.json", B::query};
inline constexpr Endpoint kTrends{GET, "trends/place.json", B::query};
inline constexpr Endpoint kClosestTrendLocations{GET, "trends/closest.json", B::query};

// Direct messages and spam reports. A new message travels as a JSON body.
inline constexpr Endpoint kDirectMessageEvents{GET, "direct_messages/events/list.json", B::query};
inline constexpr Endpoint kNewDirectMessage{POST, "direct_messages/events/new.json", B::json};
inline constexpr Endpoint kReportSpam{POST, "users/report_spam.json"};

} // namespace Endpoints

} // namespace nuvra::api

// namespace Endpoints
