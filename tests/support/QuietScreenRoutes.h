/*
 * Gives tests a base class whose listed screen requests do nothing, so code under test can ask for
 * a screen, a web page, a menu or a message without anything opening. A test derives from it and
 * overrides just the requests it wants to observe; the rest fall through to the empty bodies here,
 * which keep no state.
 */
#pragma once

#include "status/ScreenRoutes.h"

namespace nuvra::testsupport {

// Screen routes that open nothing: a test's recorder overrides the requests it writes down.
class QuietScreenRoutes : public status::ScreenRoutes {
public:
    void showMenu() override {}
    void showUser(const model::User&) override {}
    void showSearch(const QString&) override {}
    void showTweets(const model::User&) override {}
    void showMentions(const model::User&) override {}
    void showLikes(const model::User&) override {}
    void showFollowers(const model::User&) override {}
    void showFollowing(const model::User&) override {}
    void openWebsite(const model::User&) override {}
    void showAvatar(const model::User&) override {}
    void showHeader(const model::User&) override {}
    void sendMessage(const model::User&) override {}
    void mention(const model::User&) override {}
    void editProfile() override {}
    void showRetweeters(const model::Status&) override {}
    void translate(const model::Status&) override {}
    // The widget is ignored too, so a null one does no harm here.
    void shareText(const QString&, QWidget*) override {}
    void showConversation(const model::User&) override {}
    void didSelectConversation(const model::DirectMessageEvent&) override {}
};

} // namespace nuvra::testsupport
