#pragma once

#include "model/DirectMessageEvent.h"
#include "model/Status.h"
#include "model/User.h"

#include <QString>

class QWidget;

namespace nuvra::status {

// What a screen asks for that is not a row's and belongs to no one screen: another screen of a
// user, a search, a conversation, the column's account menu, a share menu or a translation. The
// navigation host of the column answers every one of them, once, for every screen, as it answers
// RowRoutes; a screen's own delegate keeps only what the screen alone asks for. Main thread.
class ScreenRoutes {
public:
    virtual ~ScreenRoutes() = default;

    // The column's account menu (the account avatar in a screen's bar).
    virtual void showMenu() = 0;
    virtual void showUser(const model::User& user) = 0;
    // The results of the query (typed, a trend's name, a saved search's query).
    virtual void showSearch(const QString& query) = 0;

    // A user's screens and requests.
    virtual void showTweets(const model::User& user) = 0;
    virtual void showMentions(const model::User& user) = 0;
    virtual void showLikes(const model::User& user) = 0;
    virtual void showFollowers(const model::User& user) = 0;
    virtual void showFollowing(const model::User& user) = 0;
    virtual void openWebsite(const model::User& user) = 0;
    virtual void showAvatar(const model::User& user) = 0;
    virtual void showHeader(const model::User& user) = 0;
    virtual void sendMessage(const model::User& user) = 0;
    // The composer with a mention of the user.
    virtual void mention(const model::User& user) = 0;
    // The edit form of the account's own profile.
    virtual void editProfile() = 0;

    // Who retweeted the status.
    virtual void showRetweeters(const model::Status& status) = 0;
    // The status's text in the outside translator.
    virtual void translate(const model::Status& status) = 0;
    // The share menu for a text, anchored on the control that asked.
    virtual void shareText(const QString& text, QWidget* source) = 0;

    // The conversation with the user, or with the partner of the message.
    virtual void showConversation(const model::User& user) = 0;
    virtual void didSelectConversation(const model::DirectMessageEvent& message) = 0;
};

} // namespace nuvra::status
