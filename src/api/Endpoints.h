#pragma once

#include "api/Endpoint.h"

// The service's operations, one row each. Further endpoint groups add rows here and a thin
// TwitterClient operation that builds the row's parameters.
namespace Endpoints {

using B = Endpoint::Body;
using R = Endpoint::Result;
constexpr HTTPMethodType GET = HTTPMethodType::GET;
constexpr HTTPMethodType POST = HTTPMethodType::POST;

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

} // namespace Endpoints
