/*
 * Fetches what a profile shows, keeps it on an unstored user copy and in a list of recent
 * statuses, and tells the attached ProfileDisplay when to redraw. A load sends several independent
 * requests with no fixed order of replies, so each reply writes its own part of the shared state
 * and asks for its own redraw. The own profile also writes the fresh values into the stored
 * account and follows later changes of it. Another user's profile adds the relationship: its flags
 * are filled by the lookups, changed by the toggles, and reach the button through refreshButton.
 * The controllers have to live in a shared_ptr, because their handlers are built from
 * weak_from_this or shared_from_this.
 */
#include "users/ProfileController.h"

#include "api/TwitterClient.h"
#include "model/Blocking.h"
#include "model/Announcements.h"
#include "model/UserCopies.h"
#include "platform/DispatchQueue.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "settings/MuteActions.h"
#include "store/Realm.h"

#include <QCoreApplication>

namespace nuvra::users {

namespace {

// The controllers are no QObjects, so the translation context is given by hand. Translations are
// looked up under this exact context string, and changing it would leave the messages
// untranslated.
QString tr(const char* text) {
    return QCoreApplication::translate("ProfileController", text);
}

// Base 10 and 64 bits: "0" and "123" pass, while "-1", "12a" and a number too large for qint64 do
// not.
bool readsAsNonNegativeId(const std::optional<QString>& text) {
    if (!text)
        return false;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok && value >= 0;
}

// The code sits in a different accessor for each of two error kinds. Any other kind, and a failure
// that is no TwitterError at all, gives no code.
std::optional<qint64> serviceErrorCode(const api::RequestError& error) {
    const api::TwitterError* twitter = error.twitterError();
    if (!twitter)
        return std::nullopt;
    if (twitter->kind.type() == api::TwitterError::ErrorKind::Type::urlResponseError)
        return twitter->kind.errorCode();
    if (twitter->kind.type() == api::TwitterError::ErrorKind::Type::responseError)
        return twitter->kind.code();
    return std::nullopt;
}

} // namespace

std::optional<QString> unavailableUserMessage(const api::RequestError& error) {
    // An absent code compares unequal to both constants, so such a failure falls through to no
    // message.
    const std::optional<qint64> code = serviceErrorCode(error);
    if (code == api::TwitterErrorCode::kUserNotFound)
        return tr("This account doesn't exist. Try searching for another.");
    if (code == api::TwitterErrorCode::kUserSuspended)
        return tr("This account has been suspended.");
    return std::nullopt;
}

// The controllers call setters on this copy outside any store write, which is why a managed user
// is detached first. A user that is not managed is passed on as it is.
model::User shownCopy(const model::User& user) {
    return user.isManaged() ? model::User(user.object().detached()) : user;
}

// The display is kept as a plain pointer and is not owned. The screen has to call detachDisplay
// before it goes away, since a handler can keep the controller alive longer than the screen.
ProfileController::ProfileController(const model::User& user, const model::Account& account, ProfileDisplay* display)
    : user_(shownCopy(user)),
      account_(account),
      timelineAccount_(timelines::TimelineAccount::of(account)),
      display_(display) {}

std::vector<ProfileMedia> ProfileController::collectMedia(const std::vector<model::Status>& statuses) {
    std::vector<ProfileMedia> media;
    for (const model::Status& status : statuses) {
        // A retweet is skipped whole, before its media are looked at.
        if (!status.retweetedStatus().isNull())
            continue;
        // Each medium is paired with its status, so a status with three pictures gives three
        // entries in a row that share one status.
        for (const model::MediaEntity& entity : status.mediaEntities())
            media.emplace_back(entity, status);
    }
    return media;
}

// With author "7", a reply to "7" is the author's own thread and gives false, and a reply to "9"
// gives true. A reply whose target user id is absent also gives true as long as the author is
// known. Without a readable status id the user ids are not compared.
bool ProfileController::isReplyToOthers(const model::Status& status) {
    if (!readsAsNonNegativeId(status.inReplyToStatusId()))
        return false;
    const model::User author = status.user();
    const std::optional<QString> authorId = author.isNull() ? std::nullopt : std::optional<QString>(author.id());
    return status.inReplyToUserId() != authorId;
}

void ProfileController::setRecentStatuses(std::vector<model::Status> statuses) {
    recentStatuses_ = std::move(statuses);
    // The media are read from the member, because the parameter has just been moved from. Both
    // lists are replaced together here, so media_ always matches recentStatuses_.
    media_ = collectMedia(recentStatuses_);
}

// Copies field by field instead of replacing user_, so whatever is not listed here keeps its
// value. The own profile passes withWebsite as true; another user's profile passes false and keeps
// the website it was opened with.
void ProfileController::applyFetchedUser(const model::User& fetched, bool withWebsite) {
    user_.setDesc(fetched.desc());
    user_.setFavoritesCount(fetched.favoritesCount());
    user_.setStatusesCount(fetched.statusesCount());
    user_.setFollowersCount(fetched.followersCount());
    user_.setFollowingCount(fetched.followingCount());
    user_.setName(fetched.name());
    user_.setScreenName(fetched.screenName());
    user_.setProfileBackgroundImageUrl(fetched.profileBackgroundImageUrl());
    user_.setProfileImageUrl(fetched.profileImageUrl());
    user_.setProtected(fetched.isProtected());
    user_.setVerified(fetched.verified());
    user_.setLocation(fetched.location());
    if (withWebsite) {
        user_.setUrl(fetched.url());
        user_.setDisplayUrl(fetched.displayUrl());
    }
}

// ---- the account's own profile

AccountProfileController::AccountProfileController(const model::User& user, const model::Account& account,
                                                   ProfileDisplay* display)
    : ProfileController(user, account, display) {}

std::shared_ptr<AccountProfileController>
AccountProfileController::create(const model::User& user, const model::Account& account, ProfileDisplay* display) {
    // The constructor is private, so make_shared cannot reach it. Observation starts only after
    // the shared_ptr exists, because weak_from_this gives an empty pointer inside the constructor
    // and the callback would then find no controller.
    std::shared_ptr<AccountProfileController> controller(new AccountProfileController(user, account, display));
    controller->observeAccount();
    return controller;
}

// Without a store or a stored account there is no observation, and the profile lives on what load
// brings. The callback holds the controller weakly, as the controller itself keeps the token.
void AccountProfileController::observeAccount() {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    const model::Account stored = model::Account::find(*realm, account_.id());
    if (stored.isNull())
        return;
    std::weak_ptr<ProfileController> weak = weak_from_this();
    token_ = stored.object().observe([weak](const store::ObjectChange&) {
        if (const auto self = weak.lock())
            static_cast<AccountProfileController*>(self.get())->accountDidChange();
    });
}

// The change that is passed in is ignored; the account is looked up again by its id and its
// current values are taken. When it is gone from the store, the shown user keeps the last values.
void AccountProfileController::accountDidChange() {
    const store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return;
    const model::Account stored = model::Account::find(*realm, account_.id());
    if (stored.isNull() || !stored.object().isValid())
        return;
    user_.setDesc(stored.desc());
    user_.setName(stored.name());
    user_.setScreenName(stored.screenName());
    user_.setProfileBackgroundImageUrl(stored.profileBackgroundImageUrl());
    // The account may have no picture address while the user's setter is given a plain string, so
    // an absent one becomes an empty string.
    user_.setProfileImageUrl(stored.profileImageUrl().value_or(QString()));
    user_.setVerified(stored.verified());
    user_.setLocation(stored.location());
    if (ProfileDisplay* view = display()) {
        view->updateHeader(user_);
        view->reloadRows();
    }
}

// Sends two requests, for the user and for the latest tweets. A failure of either is only logged
// and leaves the shown values as they were.
void AccountProfileController::load() {
    std::weak_ptr<ProfileController> weak = weak_from_this();
    const std::shared_ptr<api::TwitterClient> client = timelineAccount_.clientOrUnavailable();
    client->fetchUser(
        user_.id(), std::nullopt,
        [weak](const api::JSON& json, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self)
                return;
            // A reply that does not parse as a user changes nothing and redraws nothing.
            const std::optional<model::User> fetched = model::User::fromJson(json);
            if (!fetched)
                return;
            // The weak pointer is of the base type, because enable_shared_from_this belongs to the
            // base. The cast holds since the pointer was taken from this very class.
            auto* own = static_cast<AccountProfileController*>(self.get());
            // The shown user is updated before the store is touched, so the screen gets the fresh
            // values even when the store does not open or holds no such account.
            own->applyFetchedUser(*fetched, true);
            // The stored account takes the fresh values too; this controller's own observation
            // leaves that write out.
            if (const store::RealmRef realm = store::Realm::openDefault()) {
                model::Account stored = model::Account::find(*realm, own->account_.id());
                if (!stored.isNull())
                    (void)realm->safeWrite({&own->token_}, [&] {
                        // Passing token_ to safeWrite keeps accountDidChange from running for this
                        // write; the redraw comes from the end of this handler instead.
                        stored.setName(fetched->name());
                        stored.setVerified(fetched->verified());
                        stored.setDesc(fetched->desc());
                        stored.setLocation(fetched->location());
                        stored.setWebsite(fetched->url());
                        stored.setProfileImageUrl(fetched->profileImageUrl());
                        stored.setProfileBackgroundImageUrl(fetched->profileBackgroundImageUrl());
                        // Runs inside the same write as the account's own fields, so the stored
                        // copies and the account change together.
                        model::refreshStoredCopies(*realm, *fetched);
                    });
            }
            if (ProfileDisplay* view = own->display()) {
                view->updateHeader(own->user_);
                view->reloadRows();
            }
        },
        [](const api::RequestError& error) {
            qCInfo(lcUsers) << "own profile refresh failed:" << error.description();
        });
    // The account id is captured by value for the parsing. The handler writes to the controller
    // directly, so it relies on being delivered on the main thread, unlike the background variant
    // in UserProfileController.
    client->fetchUserTimeline(
        user_.id(), {.page = api::TwitterPage{.count = kRecentCount}}, std::nullopt,
        [weak, accountId = account_.id()](const api::JSON& json, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self || !json.asArray())
                return;
            // Replies to others stay in the list here; only another user's profile filters them
            // out. An answer that is not an array never gets this far and leaves the earlier list
            // in place.
            self->setRecentStatuses(model::Status::fromJsonArray(json, accountId));
            if (ProfileDisplay* view = self->display()) {
                view->updateHeader(self->user());
                view->reloadRows();
            }
        },
        [](const api::RequestError& error) { qCInfo(lcUsers) << "own recent tweets failed:" << error.description(); });
}

// ---- another user's profile

UserProfileController::UserProfileController(const model::User& user, const model::Account& account,
                                             ProfileDisplay* display)
    : ProfileController(user, account, display) {}

std::shared_ptr<UserProfileController>
UserProfileController::create(const model::User& user, const model::Account& account, ProfileDisplay* display) {
    return std::shared_ptr<UserProfileController>(new UserProfileController(user, account, display));
}

// Until the relationship is known the button is left alone, so it does not show a guessed "not
// following". A block is the exception: it is read from the store and can be shown before the
// service answers.
void UserProfileController::refreshButton() {
    if (!relationshipKnown_ && !isBlocked())
        return;
    if (ProfileDisplay* view = display())
        view->updateFollowButton(userIsFollowed_, userIsFollowing_, isBlocked(), followPending_);
}

// Sends four requests that do not wait for each other: the user, the friendship, the retweet
// setting and the latest tweets. If one fails, the others still fill their part of the profile.
void UserProfileController::load() {
    std::weak_ptr<ProfileController> weak = weak_from_this();
    const auto me = [](const std::shared_ptr<ProfileController>& self) {
        return static_cast<UserProfileController*>(self.get());
    };
    const std::shared_ptr<api::TwitterClient> client = timelineAccount_.clientOrUnavailable();
    client->fetchUser(
        user_.id(), std::nullopt,
        [weak](const api::JSON& json, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self)
                return;
            if (const std::optional<model::User> fetched = model::User::fromJson(json))
                self->applyFetchedUser(*fetched, false);
            // Redraws even when the reply did not parse; the header then shows the values the
            // controller already had.
            if (ProfileDisplay* view = self->display()) {
                view->updateHeader(self->user());
                view->reloadRows();
            }
        },
        [weak](const api::RequestError& error) {
            qCInfo(lcUsers) << "profile refresh failed:" << error.description();
            const auto self = weak.lock();
            if (!self)
                return;
            // Only a missing or a suspended user reaches the screen. Any other failure, such as a
            // lost connection, is logged and the profile goes on showing what it has.
            if (const std::optional<QString> message = unavailableUserMessage(error))
                if (ProfileDisplay* view = self->display())
                    view->showUnavailable(*message);
        });
    client->fetchFriendshipConnections(
        user_.id(),
        [weak, me](const api::JSON& json, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self)
                return;
            const std::optional<api::JSON::Array> entries = json.asArray();
            if (!entries || entries->isEmpty())
                return;
            // One user was asked for, so only the first entry is read.
            const std::optional<api::JSON::Array> connections = json[0][QStringLiteral("connections")].asArray();
            if (!connections)
                return;
            UserProfileController* controller = me(self);
            for (const api::JSON& connection : *connections) {
                const std::optional<QString> text = connection.asString();
                // The words are seen from the account: "following" means the account follows the
                // user and sets userIsFollowed_, "followed_by" means the user follows the account
                // and sets userIsFollowing_. A list with both words sets both flags; any other
                // word is passed over.
                if (text == QLatin1String("following"))
                    controller->userIsFollowed_ = true;
                else if (text == QLatin1String("followed_by"))
                    controller->userIsFollowing_ = true;
            }
            // Set even when the list named neither word, because "no relationship" is an answer
            // too and the button may now be drawn.
            controller->relationshipKnown_ = true;
            controller->refreshButton();
            if (ProfileDisplay* view = controller->display())
                view->reloadRows();
        },
        [](const api::RequestError& error) { qCInfo(lcUsers) << "friendship lookup failed:" << error.description(); });
    client->fetchRelationship(
        account_.id(), user_.id(),
        [weak, me](const api::JSON& json, const api::HTTPResponse&) {
            const auto self = weak.lock();
            if (!self)
                return;
            const api::JSON relationship = json[QStringLiteral("relationship")];
            // All three objects must be there before the setting is read; otherwise wantRetweets_
            // keeps its value. If only want_retweets itself is missing, true is taken, the same as
            // the field's default.
            if (!relationship.asObject() || !relationship[QStringLiteral("source")].asObject() ||
                !relationship[QStringLiteral("target")].asObject())
                return;
            // A toggle made meanwhile is newer than this answer.
            if (!me(self)->retweetsToggled_)
                me(self)->wantRetweets_ =
                    relationship[QStringLiteral("source")][QStringLiteral("want_retweets")].asBool().value_or(true);
        },
        [](const api::RequestError& error) { qCInfo(lcUsers) << "relationship failed:" << error.description(); });
    // Parsing and filtering run on a background queue. The weak pointer is only carried along
    // there and locked on the main thread, so the controller is neither touched nor released in
    // the background.
    client->fetchUserTimeline(
        user_.id(), {.page = api::TwitterPage{.count = kRecentCount}},
        platform::DispatchQueue::global(platform::QualityOfService::Background),
        [weak, accountId = account_.id()](const api::JSON& json, const api::HTTPResponse&) {
            if (!json.asArray())
                return;
            std::vector<model::Status> all = model::Status::fromJsonArray(json, accountId);
            std::vector<model::Status> kept;
            for (const model::Status& status : all)
                if (!isReplyToOthers(status))
                    kept.push_back(status);
            // When the filter leaves nothing, the unfiltered list is shown instead of an empty
            // profile. Of 30 tweets with 12 replies to others 18 are kept; if all 30 are such
            // replies, all 30 are kept.
            if (kept.empty())
                kept = std::move(all);
            // Unstored statuses: they may cross to the main thread.
            platform::runOnMain([weak, kept = std::move(kept)]() mutable {
                const auto self = weak.lock();
                if (!self)
                    return;
                self->setRecentStatuses(std::move(kept));
                if (ProfileDisplay* view = self->display())
                    view->reloadRows();
            });
        },
        [](const api::RequestError& error) { qCInfo(lcUsers) << "recent tweets failed:" << error.description(); });
}

// One request at a time: a second call returns at once while the first is under way. The flag is
// set before refreshButton so that the button is drawn as busy.
void UserProfileController::toggleFollowStatus() {
    if (followPending_)
        return;
    followPending_ = true;
    refreshButton();
    // The direction is fixed now and captured, so the reply records what was asked for instead of
    // flipping whatever the flag holds by then.
    const bool follow = !userIsFollowed_;
    const QString screenName = user_.screenName();
    // Held strongly, unlike the handlers of load: the controller lives until the service answers,
    // even if the screen has closed. display() is null by then, provided the screen detached
    // itself.
    auto self = std::static_pointer_cast<UserProfileController>(shared_from_this());
    auto success = [self, follow](const api::JSON&, const api::HTTPResponse&) {
        self->followPending_ = false;
        self->userIsFollowed_ = follow;
        self->refreshButton();
    };
    auto failure = [self, follow, screenName](const api::RequestError& error) {
        qCInfo(lcUsers) << "follow change failed:" << error.description();
        // userIsFollowed_ was not changed in advance, so there is nothing to roll back; clearing
        // the pending flag frees the button again.
        self->followPending_ = false;
        self->refreshButton();
        model::Announcements::postError(follow ? tr("Cannot follow @%1").arg(screenName)
                                               : tr("Cannot unfollow @%1").arg(screenName));
    };
    const std::shared_ptr<api::TwitterClient> client = timelineAccount_.clientOrUnavailable();
    if (follow)
        client->followUser(user_.id(), std::nullopt, std::move(success), std::move(failure));
    else
        client->unfollowUser(user_.id(), std::move(success), std::move(failure));
}

// The new value is taken at once and put back if the service refuses. With retweets on, old is
// true: false is sent, success reports "turned off", and a failure restores true.
void UserProfileController::toggleRetweets() {
    const bool old = wantRetweets_;
    wantRetweets_ = !old;
    // Keeps a relationship answer that is still on its way from load from overwriting this choice.
    retweetsToggled_ = true;
    std::weak_ptr<ProfileController> weak = weak_from_this();
    const QString screenName = user_.screenName();
    timelineAccount_.clientOrUnavailable()->setWantsRetweets(
        user_.id(), !old,
        [old](const api::JSON&, const api::HTTPResponse&) {
            model::Announcements::postSuccess(old ? tr("Retweets turned off") : tr("Retweets turned on"));
        },
        [weak, old, screenName](const api::RequestError& error) {
            qCInfo(lcUsers) << "retweets change failed:" << error.description();
            if (const auto self = weak.lock())
                static_cast<UserProfileController*>(self.get())->wantRetweets_ = old;
            model::Announcements::postError(old ? tr("Cannot turn off retweets from @%1").arg(screenName)
                                                : tr("Cannot turn on retweets from @%1").arg(screenName));
        });
}

void UserProfileController::mute() {
    // The service first: the filter is stored (and the user's tweets purged) only once it agreed,
    // so a refused mute leaves the store as the service holds it.
    const QString accountId = account_.id();
    // The handlers capture these strings and not the controller, so an agreed mute is still stored
    // after the profile has closed.
    const QString userId = user_.id();
    const QString screenName = user_.screenName();
    timelineAccount_.clientOrUnavailable()->muteUser(
        userId,
        // The stored mute announces itself ("@name muted") once it is written.
        [accountId, userId, screenName](const api::JSON&, const api::HTTPResponse&) {
            settings::MuteActions::muteUser(accountId, userId, screenName);
        },
        [screenName](const api::RequestError& error) {
            qCInfo(lcUsers) << "mute failed:" << error.description();
            model::Announcements::postError(tr("Cannot mute @%1").arg(screenName));
        });
}

// Read from the store at each call instead of being cached, so block changes made elsewhere count
// too. If the store does not open, the user counts as not blocked.
bool UserProfileController::isBlocked() const {
    const store::RealmRef realm = store::Realm::openDefault();
    return realm && model::Blocking::isBlocked(user_.id(), account_.id(), *realm);
}

void UserProfileController::toggleBlock() {
    auto self = std::static_pointer_cast<UserProfileController>(shared_from_this());
    auto completion = [self] {
        // After an unblock isBlocked() is false, and refreshButton would draw nothing if the
        // friendship lookup had not answered yet. Marking the relationship as known lets the
        // button leave its blocked look.
        self->relationshipKnown_ = true;
        self->refreshButton();
    };
    // The stored state at the time of the call picks the direction. The completion holds the
    // controller strongly, so it outlives a closed screen.
    if (isBlocked())
        model::Blocking::unblock(user_, account_, completion);
    else
        model::Blocking::block(user_, account_, completion);
}

} // namespace nuvra::users
