#include "UsersFixture.h"

#include "status/UserTableViewCell.h"
#include "users/UserListView.h"

#include <QPushButton>

using namespace userstest;
using users::UserListType;
using users::UserListView;

namespace {

model::User userWith(const QString& id, const QString& screenName) {
    model::User user = model::User::make();
    user.setId(id);
    user.setScreenName(screenName);
    return user;
}

class UserListTest : public UsersTest {
protected:
    std::unique_ptr<UserListView> open(const UserListType& type) {
        auto view = std::make_unique<UserListView>(account_, type);
        shown(view.get());
        return view;
    }
    static bool settled(UserListView* view) { return !view->loadingView()->isVisible(); }
    static QStringList names(UserListView* view) {
        QStringList out;
        for (int i = 0; i < view->controller()->count(); ++i)
            out.append(view->controller()->userAt(i).screenName());
        return out;
    }
};

TEST_F(UserListTest, EachKindListsItsUsersUnderItsTitle) {
    model::TwitterList qtFolks = model::TwitterList::make();
    qtFolks.setId(QStringLiteral("1600000000000000001"));
    struct Case {
        const char* what;
        UserListType type;
        const char* title;
        const char* path;
        QStringList users;
    };
    const Case cases[] = {
        {"followers",
         UserListType::followers(userWith(kAda, QStringLiteral("ada_lovelace"))),
         "Followers",
         "/1.1/followers/list.json",
         {"nuvra_demo", "grace_hopper", "kenji_dev", "reader_one", "reader_two"}},
        {"following",
         UserListType::following(userWith(kAda, QStringLiteral("ada_lovelace"))),
         "Following",
         "/1.1/friends/list.json",
         {"nuvra_demo", "grace_hopper", "zoe_writes"}},
        {"members",
         UserListType::members(qtFolks),
         "Members",
         "/1.1/lists/members.json",
         {"ada_lovelace", "grace_hopper", "kenji_dev"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->clearRequests();
        auto view = open(c.type);
        EXPECT_EQ(view->title(), QString::fromLatin1(c.title));
        ASSERT_TRUE(waitFor([&] { return settled(view.get()); }));
        QStringList got = names(view.get());
        QStringList expected = c.users;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(view->emptyView()->isVisible());
        const QList<QUrlQuery> sent = requestsTo(QString::fromLatin1(c.path));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("skip_status")), QStringLiteral("true"));
        EXPECT_FALSE(sent[0].hasQueryItem(QStringLiteral("cursor"))) << "the first page has no cursor";
    }
}

TEST_F(UserListTest, ARowOpensItsUserAndAnEmptyListSaysNoUsers) {
    auto view = open(UserListType::following(userWith(kAda, QStringLiteral("ada_lovelace"))));
    ASSERT_TRUE(waitFor([&] { return settled(view.get()) && view->tableView()->cellForRow({0, 0}); }));
    auto* cell = static_cast<status::UserTableViewCell*>(view->tableView()->cellForRow({0, 0}));
    QTest::mouseClick(cell->name, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(host_.asked.size(), 1);
    EXPECT_EQ(host_.asked[0], QStringLiteral("user:") + view->controller()->userAt(0).screenName());

    auto nobody = open(UserListType::followers(userWith(QStringLiteral("1000000007"), QStringLiteral("reader_one"))));
    ASSERT_TRUE(waitFor([&] { return settled(nobody.get()); }));
    EXPECT_TRUE(nobody->emptyView()->isVisible());
    EXPECT_EQ(nobody->emptyView()->message(), QStringLiteral("No users"));
    EXPECT_FALSE(nobody->emptyView()->isError());
}

TEST_F(UserListTest, AFailedPageShowsTheErrorAndTryAgainLoadsIt) {
    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/followers/list.json"), 503)));
    auto view = open(UserListType::followers(userWith(kAda, QStringLiteral("ada_lovelace"))));
    ASSERT_TRUE(waitFor([&] { return view->emptyView()->isVisible(); }));
    EXPECT_FALSE(view->loadingView()->isVisible()) << "no spinner turns for ever";
    EXPECT_TRUE(view->emptyView()->isError());
    ASSERT_TRUE(view->emptyView()->tryAgainButton()->isVisible());
    service->clearFaults();
    QTest::mouseClick(view->emptyView()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 5; }));
    EXPECT_FALSE(view->emptyView()->isVisible());
}

} // namespace
