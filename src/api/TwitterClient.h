#pragma once

#include "api/AccountCredentials.h"
#include "api/Endpoint.h"
#include "api/HTTPResponse.h"
#include "api/JSON.h"
#include "api/OAuthClient.h"
#include "api/RequestError.h"
#include "api/RequestTask.h"
#include "api/TwitterClientOptions.h"
#include "api/TwitterPage.h"
#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace nuvra::api {

// The text and optional fields of a new status; absent fields send nothing.
struct PostStatusOptions {
    QString status;
    std::optional<QString> inReplyToStatusId;
    std::optional<std::pair<double, double>> coordinate; // latitude, longitude
    std::optional<bool> autoPopulateReplyMetadata;
    std::optional<QStringList> excludeReplyUserIds; // sent even when empty
    std::optional<double> placeId;
    std::optional<bool> trimUser;
    QStringList mediaIds;
    std::optional<QUrl> attachmentUrl;
};

// The API facade of one account (or of the sign-in). Every operation may be called from any
// thread and returns at once; later exactly one of its closures runs (when given): on the queue
// the caller passed where the operation takes one, else on the main thread. Replies are decoded on
// a utility-priority pool thread. Always held by a shared pointer; obtain account clients with
// client(forAccount) and the sign-in client with sharedSignInClient().
class TwitterClient : public std::enable_shared_from_this<TwitterClient> {
public:
    using Queue = std::optional<platform::DispatchQueue>;
    using Success = std::function<void(const JSON& json, const HTTPResponse& response)>;
    using JSONSuccess = std::function<void(const JSON& json)>;
    using Failure = std::function<void(const RequestError& error)>;
    using CursorPageSuccess = std::function<void(const JSON& items, const std::optional<QString>& previousCursor,
                                                 const std::optional<QString>& nextCursor)>;
    using SearchSuccess = std::function<void(const JSON& statuses, const JSON& searchMetadata)>;
    using PathArguments = QMap<QString, QString>;

    // Consumer credentials from the settings; no user credential.
    TwitterClient();
    TwitterClient(const QString& accessToken, const QString& accessTokenSecret);

    const QString& key() const { return key_; }
    const std::shared_ptr<OAuthClient>& oauthClient() const { return client_; }

    // --- Shared and per-account clients --------------------------------------------------------
    // One client per account id. The client is rebuilt when the account's tokens differ from the
    // ones it was built with. Empty tokens give unavailableAccountClient() and leave the table alone.
    static std::shared_ptr<TwitterClient> client(const AccountCredentials& account);
    // Drops the account's client (the account was removed).
    static void removeClient(const QString& accountId);
    static std::shared_ptr<TwitterClient> sharedSignInClient();
    // A client that sends nothing: every request fails with a refusal saying that the account's
    // credentials cannot be read. Stands in where an account's client is needed but its tokens are
    // not available.
    static std::shared_ptr<TwitterClient> unavailableAccountClient();

    // --- Core -------------------------------------------------------------------------------------
    // GET goes out as GET, every other method as a signed POST.
    RequestTask sendJSONRequest(const QString& path, TwitterURL base, HTTPMethodType method,
                                const Parameters& parameters, const Queue& queue, Success success, Failure failure);
    // Parses on a utility pool thread, then delivers on the queue (main when none). An empty 2xx body
    // is a success with the string value "{}".
    static void decodeJSONResponse(const QByteArray& data, const HTTPResponse& response, const Queue& queue,
                                   Success success, Failure failure);

    // One operation of the endpoint table.
    RequestTask perform(const Endpoint& endpoint, const PathArguments& pathArguments, const Parameters& parameters,
                        const Queue& queue, Success success, Failure failure);
    RequestTask performCursorPage(const Endpoint& endpoint, const Parameters& parameters, const Queue& queue,
                                  CursorPageSuccess success, Failure failure);
    RequestTask performSearch(const Endpoint& endpoint, const Parameters& parameters, const Queue& queue,
                              SearchSuccess success, Failure failure);
    static void deliverCursorPage(const JSON& reply, const char* itemsKey, const CursorPageSuccess& success);
    static void deliverSearchResults(const JSON& reply, const SearchSuccess& success);

    // --- Sign-in ------------------------------------------------------------------------------------
    using SignInSuccess = std::function<void(const OAuthAccessToken& accessToken, const HTTPResponse& response)>;
    using AuthorizePageOpener = std::function<bool(const QUrl& authorizePage)>;

    // Runs the three-legged sign-in: request token, the authorize page in the desktop's browser,
    // the callback, the access token. At most one sign-in runs: starting another ends the earlier one
    // with a cancellation. The client starts without a user credential and holds the access token
    // afterwards. Closures run on the main thread.
    void beginSignIn(const QUrl& callbackURL, SignInSuccess success, Failure failure);
    // Hands an opened callback URL to the running sign-in. Only a URL whose "oauth_token" is the
    // pending request token is taken; a "denied" one ends the sign-in as a failure.
    static void postAuthCallback(const QUrl& url);
    // Ends the running sign-in (the user gave up) with a cancellation.
    static void cancelSignIn();
    static bool isSignInPending();
    // How the authorize page is shown. The application installs the desktop's browser at launch;
    // until an opener is installed (or after an empty one) the page cannot be shown and sign-in fails.
    static void setAuthorizePageOpener(AuthorizePageOpener opener);
    // The notification that carries a callback URL to the running sign-in, and its URL key.
    static const QString kAuthCallbackNotification;
    static const QString kAuthCallbackURLKey;
    // The first leg alone.
    void requestToken(const QUrl& callbackURL, SignInSuccess success, Failure failure);

    // The application-only bearer token ("grant_type" "client_credentials"): the decoded reply as it
    // came; no credential changes. Closures run on the main thread.
    using BearerTokenSuccess = std::function<void(const JSON& reply, const HTTPResponse& response)>;
    void requestAppOnlyBearerToken(BearerTokenSuccess success, Failure failure);
    // Invalidates the bearer token. A reply naming an "access_token" clears this client's credential
    // and hands that token on (its secret empty); any other reply hands on no token.
    using InvalidatedBearerSuccess =
        std::function<void(const std::optional<OAuthAccessToken>& token, const HTTPResponse& response)>;
    void invalidateBearerToken(InvalidatedBearerSuccess success, Failure failure);

    // --- Chunked media upload -----------------------------------------------------------------------
    enum class MediaCategory { messageImage, messageGif, messageVideo, tweetVideo, tweetImage, tweetGif };
    static QString mediaCategoryRawValue(MediaCategory category);
    static constexpr qsizetype kMediaChunkSize = 2 * 1024 * 1024;

    // INIT, APPEND chunk by chunk (one in flight), FINALIZE, then STATUS polling for videos and
    // GIFs. Closures run on `queue`; success gets the last reply (its "media_id_string" is the id).
    void uploadMediaFile(const QUrl& fileUrl, const QString& mediaType, std::optional<MediaCategory> category,
                         const platform::DispatchQueue& queue, JSONSuccess success, Failure failure);
    void uploadMedia(const QByteArray& data, const QString& name, const QString& mediaType,
                     std::optional<MediaCategory> category, const platform::DispatchQueue& queue, JSONSuccess success,
                     Failure failure);
    // The upload in two halves, for a sender that reads the file itself: INIT alone, its reply handed
    // to `continuation` on `queue`; then, given that reply, the rest of the upload (the media id,
    // APPEND, FINALIZE, STATUS) with the closures of uploadMedia.
    void initMediaUpload(const QByteArray& data, const QString& mediaType, std::optional<MediaCategory> category,
                         const platform::DispatchQueue& queue, JSONSuccess continuation, Failure failure);
    void handleMediaInitResponse(const JSON& reply, const QByteArray& data, const QString& name,
                                 std::optional<MediaCategory> category, const platform::DispatchQueue& queue,
                                 JSONSuccess success, Failure failure);

    // --- Posting and deleting statuses ---------------------------------------------------------------
    void postStatus(const PostStatusOptions& update, JSONSuccess success, Failure failure);
    void destroyStatus(const QString& id, bool trimUser, JSONSuccess success, Failure failure);

    // --- Timelines and statuses ------------------------------------------------------------------------
    // `parameters` go out with the options' ones added.
    void fetchTimeline(const QString& path, const Parameters& parameters, const TimelineOptions& options,
                       const Queue& queue, Success success, Failure failure);
    void fetchHomeTimeline(const TimelineOptions& options, const Queue& queue, Success success, Failure failure);
    void fetchMentionsTimeline(const TimelineOptions& options, const Queue& queue, Success success, Failure failure);
    void fetchUserTimeline(const QString& userId, const UserTimelineOptions& options, const Queue& queue,
                           Success success, Failure failure);
    void fetchFavorites(const FavoritesOptions& options, const Queue& queue, Success success, Failure failure);
    void fetchListStatuses(const QString& listId, const ListTimelineOptions& options, const Queue& queue,
                           Success success, Failure failure);
    void fetchStatus(const QString& id, const StatusOptions& options, const Queue& queue, Success success,
                     Failure failure);
    void fetchStatuses(const QStringList& ids, const StatusLookupOptions& options, Success success, Failure failure);
    void fetchRetweets(const QString& statusId, int count, Success success, Failure failure);
    void likeStatus(const QString& id, std::optional<bool> includeEntities, Success success, Failure failure);
    void unlikeStatus(const QString& id, std::optional<bool> includeEntities, Success success, Failure failure);
    void retweetStatus(const QString& id, std::optional<bool> trimUser, Success success, Failure failure);
    void unretweetStatus(const QString& id, std::optional<bool> trimUser, Success success, Failure failure);

    // --- The signed-in account ---------------------------------------------------------------------------
    void fetchVerifiedAccount(const UserReplyOptions& options, Success success, Failure failure);
    void uploadProfileImage(const QByteArray& imageData, const UserReplyOptions& options, Success success,
                            Failure failure);
    void uploadProfileBanner(const QByteArray& imageData, const ProfileBannerCrop& crop, Success success,
                             Failure failure);
    void saveProfile(const ProfileUpdate& update, Success success, Failure failure);

    // --- Users, blocks and mutes --------------------------------------------------------------------------
    void fetchUser(const QString& userId, std::optional<bool> includeEntities, Success success, Failure failure);
    void fetchUserByScreenName(const QString& screenName, std::optional<bool> includeEntities, Success success,
                               Failure failure);
    // The ids go out joined by ","; an empty list still sends an empty "user_id".
    void fetchUsers(const QStringList& userIds, std::optional<bool> includeEntities, Success success, Failure failure);
    void fetchBlockedUsers(const std::optional<QString>& cursor, CursorPageSuccess success, Failure failure);
    void blockUser(const QString& userId, Success success, Failure failure);
    void unblockUser(const QString& userId, Success success, Failure failure);
    void fetchMutedUsers(const std::optional<QString>& cursor, CursorPageSuccess success, Failure failure);
    void muteUser(const QString& userId, Success success, Failure failure);
    void unmuteUser(const QString& userId, Success success, Failure failure);

    // --- Followers, following and friendships ----------------------------------------------------------------
    void fetchFollowers(const QString& userId, const UsersPageOptions& options, CursorPageSuccess success,
                        Failure failure);
    void fetchFollowing(const QString& userId, const UsersPageOptions& options, const Queue& queue,
                        CursorPageSuccess success, Failure failure);
    // `userIds` is sent as it is (one id, or ids already joined by ",").
    void fetchFriendshipConnections(const QString& userIds, Success success, Failure failure);
    void fetchRelationship(const QString& sourceId, const QString& targetId, Success success, Failure failure);
    void setWantsRetweets(const QString& userId, bool wantsRetweets, Success success, Failure failure);
    void followUser(const QString& userId, std::optional<bool> follow, Success success, Failure failure);
    void unfollowUser(const QString& userId, Success success, Failure failure);

    // --- Lists and saved searches ------------------------------------------------------------------------------
    void fetchListMemberships(const QString& userId, int count, const ListMembershipsOptions& options,
                              CursorPageSuccess success, Failure failure);
    // The signed-in user's lists.
    void fetchLists(bool reverse, const Queue& queue, Success success, Failure failure);
    void fetchLists(const QString& userId, std::optional<bool> reverse, Success success, Failure failure);
    void addListMember(const QString& listId, const QString& userId, Success success, Failure failure);
    void removeListMember(const QString& listId, const QString& userId, Success success, Failure failure);
    // Same signature as unsubscribeList, so a screen can hold either as one action.
    void subscribeList(const QString& listId, Success success, Failure failure);
    void unsubscribeList(const QString& listId, Success success, Failure failure);
    using ListAction = void (TwitterClient::*)(const QString& listId, Success success, Failure failure);
    // "skip_status" and "count" go out on every call.
    void fetchListMembers(const QString& listId, bool skipStatus, int count, const ListMembersOptions& options,
                          CursorPageSuccess success, Failure failure);
    // "mode" is "public" or "private" on every call.
    void updateList(const QString& listId, const QString& name, bool isPublic,
                    const std::optional<QString>& description, Success success, Failure failure);
    void fetchSavedSearches(const Queue& queue, Success success, Failure failure);

    // --- Search and trends -------------------------------------------------------------------------------------
    enum class SearchResultType { mixed, recent, popular };
    static QString searchResultTypeRawValue(SearchResultType type);
    // Only the exact texts "mixed", "recent" and "popular".
    static std::optional<SearchResultType> searchResultTypeFromRawValue(const QString& raw);
    // The rarely used refinements of a tweet search; each is sent only when given.
    struct SearchRefinements {
        std::optional<QString> geocode;
        std::optional<QString> language;
        std::optional<QString> locale;
        std::optional<QString> until;
        std::optional<bool> includeEntities;
        std::optional<QString> callback;
    };

    // Returns the started request, so that a newer search can cancel the one it replaces.
    RequestTask searchPeople(const QString& query, const PeopleSearchOptions& options, Success success,
                             Failure failure);
    void searchStatuses(const QString& query, SearchResultType resultType, const std::optional<TwitterPage>& page,
                        const Queue& queue, const SearchRefinements& refinements, SearchSuccess success,
                        Failure failure);
    void fetchTrendLocations(Success success, Failure failure);
    // "exclude" = "hashtags" only when `excludeHashtags` holds.
    void fetchTrends(const QString& placeId, bool excludeHashtags, Success success, Failure failure);
    void fetchClosestTrendLocations(double latitude, double longitude, Success success, Failure failure);

    // --- Direct messages and spam reports ----------------------------------------------------------------------
    void fetchDirectMessageEvents(int count, const std::optional<QString>& cursor, const Queue& queue, Success success,
                                  Failure failure);
    // One message with at most one uploaded media item, sent once as a JSON body.
    void sendDirectMessage(const QString& recipientId, const QString& text, const std::optional<QString>& mediaId,
                           Success success, Failure failure);
    void reportSpam(const QString& userId, Success success, Failure failure);

    // The account whose client this is (from client(forAccount)); empty for the sign-in client
    // and clients made by hand.
    const QString& accountId() const { return accountId_; }

private:
    // Calls the failure on the queue (main when none), never inside the caller's call.
    static void deliverFailure(const Queue& queue, const Failure& failure, const RequestError& error);
    // The service refused this account client's token: asks whether the account's credentials are
    // refused too, and if so ends the session: from then on the client sends nothing, and the
    // account's session end is announced once (see SessionEnd.h).
    void checkSession();
    void endSession();

    QString key_;
    std::shared_ptr<OAuthClient> client_;
    QString accountId_;
    std::atomic_bool checkingSession_ = false;
    std::atomic_bool sessionEnded_ = false;
};

} // namespace nuvra::api
