#pragma once

#include "model/User.h"

class QWidget;

namespace nuvra::users {

// What a profile and its loader ask for themselves, answered by the navigation host of the column
// they sit in; what their rows ask (a status, a user, a link, a medium) goes to their routes
// (status::RowRoutes). `sender` is the screen that asks. Main thread.
class UserProfileViewDelegate {
public:
    virtual ~UserProfileViewDelegate() = default;
    virtual void openWebsite(QWidget* sender, const model::User& user) = 0;
    virtual void showAvatar(QWidget* sender, const model::User& user) = 0;
    virtual void showHeader(QWidget* sender, const model::User& user) = 0;
    virtual void showTweets(QWidget* sender, const model::User& user) = 0;
    virtual void showMentions(QWidget* sender, const model::User& user) = 0;
    virtual void showLikes(QWidget* sender, const model::User& user) = 0;
    virtual void showFollowers(QWidget* sender, const model::User& user) = 0;
    virtual void showFollowing(QWidget* sender, const model::User& user) = 0;
    virtual void sendMessage(QWidget* sender, const model::User& user) = 0;
    virtual void mention(QWidget* sender, const model::User& user) = 0;
    // The account menu of the column (the avatar at the left of a profile column's bar).
    virtual void showMenu(QWidget* sender) = 0;
    virtual void editProfile(QWidget* sender) = 0;
};

} // namespace nuvra::users
