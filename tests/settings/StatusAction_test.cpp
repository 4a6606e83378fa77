#include "kit/Icons.h"
#include "settings/StatusAction.h"

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::settings;

namespace {

// Every action keeps its stored name, its title for menus and the swipe settings, and an image the
// kit can draw.
TEST(StatusAction, EveryActionHasItsNameTitleAndImage) {
    const QStringList titles{"Reply",    "Quote",           "Like",        "Retweet",
                             "Bookmark", "View on Twitter", "Show Thread", "Share Link"};
    ASSERT_EQ(allStatusActions().size(), titles.size());
    for (int i = 0; i < allStatusActions().size(); ++i) {
        const StatusAction action = allStatusActions()[i];
        EXPECT_EQ(int(action), i) << "declaration order";
        EXPECT_EQ(statusActionFromName(statusActionName(action)), action);
        EXPECT_EQ(statusActionTitle(action), titles[i]);
        EXPECT_TRUE(kit::Icons::has(statusActionSymbol(action))) << statusActionSymbol(action).toStdString();
        EXPECT_FALSE(kit::Icons::icon(statusActionSymbol(action)).isNull());
    }
    EXPECT_EQ(statusActionFromName(QStringLiteral("Reply")), std::nullopt) << "names are case-sensitive";
    EXPECT_EQ(statusActionFromName(QStringLiteral("mute")), std::nullopt);
}

} // namespace
