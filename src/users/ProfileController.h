#pragma once

#include "api/RequestError.h"
#include "model/Account.h"
#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/User.h"
#include "store/Notifications.h"
#include "timelines/TimelineAccount.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nuvra::users {

// What a profile's data asks of the screen that shows it. Main thread.
class ProfileDisplay {
public:
    virtual ~ProfileDisplay() = default;
    virtual void updateHeader(const model::User& user) = 0;
    virtual void reloadRows() = 0;
    // following: the account follows the user; followedBy: the user follows the account; busy: a
    // follow or unfollow request is under way.
    virtual void updateFollowButton(bool following, bool followedBy, bool blocked, bool busy) = 0;
    // The service no longer shows the user (not found, suspended): the message says which.
    virtual void showUnavailable(const QString& message) = 0;
};

// What the profile says of a user the service refuses to show: "doesn't exist" for a user it
// does not have (code 50), "suspended" (code 63); none for any other failure.
std::optional<QString> unavailableUserMessage(const api::RequestError& error);

// The user as a profile keeps it: an unstored copy of a stored user. A stored user belongs to what
// holds it (each status its author), and a trim or a purge of statuses deletes it while the profile
// is still open; the profile takes its fresh values from the service.
model::User shownCopy(const model::User& user);

// One medium of the recent tweets, with its status.
using ProfileMedia = std::pair<model::MediaEntity, model::Status>;

// Everything a profile shows about its user. The relationship (follow, retweets, mute, block) is
// another user's alone: UserProfileController has it, the own profile has none. The screen owns
// it; replies hold it weakly, so a closed profile drops them. Main thread.
class ProfileController : public std::enable_shared_from_this<ProfileController> {
public:
    virtual ~ProfileController() = default;

    const model::User& user() const { return user_; }
    int statusCount() const { return int(recentStatuses_.size()); }
    const model::Status& statusAt(int index) const { return recentStatuses_.at(size_t(index)); }
    bool hasMedia() const { return !media_.empty(); }
    const std::vector<ProfileMedia>& mediaEntities() const { return media_; }

    virtual void load() = 0;
    virtual bool isOwnProfile() const = 0;
    // The screen is going: replies that still come (a follow or block under way) redraw nothing.
    void detachDisplay() { display_ = nullptr; }

    // The statuses that carry media, in order, each medium once: retweets are left out.
    static std::vector<ProfileMedia> collectMedia(const std::vector<model::Status>& statuses);
    // A reply to someone else: in reply to a status (a decimal id of 0 or more) of another user than
    // the author (both user ids absent counts as the same user).
    static bool isReplyToOthers(const model::Status& status);

    // For the controllers' replies.
    void setRecentStatuses(std::vector<model::Status> statuses);
    ProfileDisplay* display() const { return display_; }
    // Writes the values of `fetched` onto the shown user.
    void applyFetchedUser(const model::User& fetched, bool withWebsite);

protected:
    ProfileController(const model::User& user, const model::Account& account, ProfileDisplay* display);

    model::User user_;
    model::Account account_;
    timelines::TimelineAccount timelineAccount_;
    std::vector<model::Status> recentStatuses_;
    std::vector<ProfileMedia> media_;

private:
    ProfileDisplay* display_;
};

// The signed-in account's own profile: fresh values from the service onto the user and the stored
// account, the account's edits onto the shown user, its 10 latest tweets.
class AccountProfileController final : public ProfileController {
public:
    static constexpr int kRecentCount = 10;
    static std::shared_ptr<AccountProfileController> create(const model::User& user, const model::Account& account,
                                                            ProfileDisplay* display);
    void load() override;
    bool isOwnProfile() const override { return true; }

private:
    AccountProfileController(const model::User& user, const model::Account& account, ProfileDisplay* display);
    void observeAccount();
    void accountDidChange();

    store::NotificationToken token_;
};

// Another user's profile: fresh values, the friendship both ways, whether the account wants the
// user's retweets, the 30 latest tweets without replies to others, and follow, retweets, mute and
// block. Every change waits for the service, and a refused one leaves the state as the service
// holds it, with a red banner.
class UserProfileController final : public ProfileController {
public:
    static constexpr int kRecentCount = 30;
    static std::shared_ptr<UserProfileController> create(const model::User& user, const model::Account& account,
                                                         ProfileDisplay* display);
    void load() override;
    bool isOwnProfile() const override { return false; }
    void toggleFollowStatus();
    bool isBlocked() const;
    void toggleBlock();
    bool userIsFollowed() const { return userIsFollowed_; }
    bool userIsFollowing() const { return userIsFollowing_; }
    bool wantRetweets() const { return wantRetweets_; }
    void toggleRetweets();
    // Mutes the user here and at the service.
    void mute();
    bool isFollowRequestPending() const { return followPending_; }

private:
    UserProfileController(const model::User& user, const model::Account& account, ProfileDisplay* display);
    void refreshButton();

    bool userIsFollowed_ = false;
    bool userIsFollowing_ = false;
    bool wantRetweets_ = true;
    bool followPending_ = false;
    bool relationshipKnown_ = false;
    bool retweetsToggled_ = false;
};

} // namespace nuvra::users
