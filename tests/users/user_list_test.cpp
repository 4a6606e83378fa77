/*
 * Opens user lists for an account against a service process filled with sample data, then checks
 * both what the view shows and which requests reached the service. Loading is asynchronous, so a
 * test polls with waitFor until the view reaches the expected state before it reads rows or
 * requests. The service is shared by the tests of a suite, which is why recorded requests and
 * injected faults are cleared along the way. A second fixture swaps in a generated sample large
 * enough to need a second page.
 */
#include "UsersFixture.h"

#include "status/UserTableViewCell.h"
#include "users/UserListView.h"

#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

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
    // The caller owns the view, so in the looping tests each view is destroyed before the next
    // case opens its own.
    std::unique_ptr<UserListView> open(const UserListType& type) {
        auto view = std::make_unique<UserListView>(account_, type);
        shown(view.get());
        return view;
    }
    // A hidden cover means loading has ended, not that it succeeded: it is hidden after a failed
    // page too, so callers check the state view as well.
    static bool settled(UserListView* view) { return !view->cover()->isVisible(); }
    // Reads the controller rather than the table's cells, so rows scrolled out of sight are
    // included.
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
        // Requests left over from an earlier case or test would otherwise count towards the single
        // request expected below.
        service->clearRequests();
        auto view = open(c.type);
        EXPECT_EQ(view->title(), QString::fromLatin1(c.title));
        ASSERT_TRUE(waitFor([&] { return settled(view.get()); }));
        QStringList got = names(view.get());
        QStringList expected = c.users;
        // Both sides are sorted because the order of rows is not under test; a missing or repeated
        // user still fails the comparison.
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(view->stateView()->isVisible());
        const QList<QUrlQuery> sent = requestsTo(QString::fromLatin1(c.path));
        // An assertion rather than an expectation, since the lines after it index sent[0].
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("count")), QStringLiteral("200"));
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("skip_status")), QStringLiteral("true"));
        EXPECT_FALSE(sent[0].hasQueryItem(QStringLiteral("cursor"))) << "the first page has no cursor";
    }
}

TEST_F(UserListTest, ARowOpensItsUserAndAnEmptyListSaysNoUsers) {
    auto view = open(UserListType::following(userWith(kAda, QStringLiteral("ada_lovelace"))));
    // The cover being hidden does not prove that the first cell exists, and the cell is
    // dereferenced right after, so both are awaited.
    ASSERT_TRUE(waitFor([&] { return settled(view.get()) && view->tableView()->cellForRow({0, 0}); }));
    auto* cell = static_cast<status::UserTableViewCell*>(view->tableView()->cellForRow({0, 0}));
    QTest::mouseClick(cell->name, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(host_.asked.size(), 1);
    // The expected name comes from the controller's own first row, so the test holds whichever
    // user is listed first.
    EXPECT_EQ(host_.asked[0], QStringLiteral("user:") + view->controller()->userAt(0).screenName());

    auto nobody = open(UserListType::followers(userWith(QStringLiteral("1000000007"), QStringLiteral("reader_one"))));
    ASSERT_TRUE(waitFor([&] { return settled(nobody.get()); }));
    EXPECT_TRUE(nobody->stateView()->isVisible());
    EXPECT_EQ(nobody->stateView()->message(), QStringLiteral("No users"));
    EXPECT_FALSE(nobody->stateView()->isError());
}

TEST_F(UserListTest, AFailedPageShowsTheErrorAndTryAgainLoadsIt) {
    // The fault has to be in place before the view opens and requests its first page.
    ASSERT_TRUE(service->setFault(fault(QStringLiteral("/1.1/followers/list.json"), 503)));
    auto view = open(UserListType::followers(userWith(kAda, QStringLiteral("ada_lovelace"))));
    ASSERT_TRUE(waitFor([&] { return view->stateView()->isVisible(); }));
    EXPECT_FALSE(view->cover()->isVisible()) << "no spinner turns for ever";
    EXPECT_TRUE(view->stateView()->isError());
    ASSERT_TRUE(view->stateView()->tryAgainButton()->isVisible());
    // Cleared before the click, so that the retry does not meet the same 503.
    service->clearFaults();
    QTest::mouseClick(view->stateView()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 5; }));
    EXPECT_FALSE(view->stateView()->isVisible());
}

// The sample with more followers and followed accounts of ada_lovelace than one page holds.
class CrowdedUserListTest : public UserListTest {
protected:
    // Must take both lists past one page of 200 but not past two: 5 + 230 = 235 followers and 3 +
    // 230 = 233 followed. The paging test expects exactly two requests and looks for fan_229, the
    // last generated name, so changing this number means changing that test.
    static constexpr int kExtraUsers = 230;
    // Hides the base fixture's static function of the same name, so this one has to start the
    // service itself, on the enlarged sample.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        QFile sample(ServiceProcess::sampleDataPath());
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        QJsonObject data = QJsonDocument::fromJson(sample.readAll()).object();
        QJsonArray users = data.value(QStringLiteral("users")).toArray();
        QJsonObject model = users.at(5).toObject(); // a user with no tokens
        QJsonArray crowd;
        for (int i = 0; i < kExtraUsers; ++i) {
            QJsonObject user = model;
            // Padded to three digits so that ids keep one length: i = 7 gives "007", hence id
            // 2000000007 and screen name fan_007.
            const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            user.insert(QStringLiteral("id_str"), QStringLiteral("2000000") + number);
            user.insert(QStringLiteral("screen_name"), QStringLiteral("fan_") + number);
            user.insert(QStringLiteral("name"), QStringLiteral("Fan ") + number);
            // Replaces whatever the copied user followed, making each generated user a follower of
            // kAda. The opposite direction is filled in by the loop below.
            user.insert(QStringLiteral("following"), QJsonArray{kAda});
            users.append(user);
            crowd.append(QStringLiteral("2000000") + number);
        }
        // Adds the crowd to the accounts kAda already follows. The JSON getters return copies, so
        // the changed array goes back into the user, the user into the array, and the array into
        // the document.
        for (qsizetype i = 0; i < users.size(); ++i) {
            QJsonObject user = users.at(i).toObject();
            if (user.value(QStringLiteral("id_str")).toString() != kAda)
                continue;
            QJsonArray following = user.value(QStringLiteral("following")).toArray();
            for (const QJsonValue& id : crowd)
                following.append(id);
            user.insert(QStringLiteral("following"), following);
            users.replace(i, user);
        }
        data.insert(QStringLiteral("users"), users);
        const QString path = folder_->filePath(QStringLiteral("crowded.json"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(data).toJson(QJsonDocument::Compact));
        // Flushes the data to disk before the service is started on that path.
        out.close();
        service = startServiceForClient(path);
    }
    static void TearDownTestSuite() {
        // The base teardown runs first, while the folder with the service's data file still
        // exists; deleting the QTemporaryDir removes it from disk.
        UserListTest::TearDownTestSuite();
        delete folder_;
        folder_ = nullptr;
    }
    static inline QTemporaryDir* folder_ = nullptr;
};

TEST_F(CrowdedUserListTest, FollowersAndFollowingPageOnByTheNextCursorToTheEnd) {
    struct Case {
        const char* what;
        UserListType type;
        const char* path;
        int total;
    };
    const Case cases[] = {
        {"followers", UserListType::followers(userWith(kAda, QStringLiteral("ada_lovelace"))),
         "/1.1/followers/list.json", 5 + kExtraUsers},
        {"following", UserListType::following(userWith(kAda, QStringLiteral("ada_lovelace"))), "/1.1/friends/list.json",
         3 + kExtraUsers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->clearRequests();
        auto view = open(c.type);
        ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 200; }));
        // Reading on to the last row asks for the rest.
        kit::TableView* table = view->tableView();
        // Scrolling is part of the polled condition, so it is repeated as rows arrive and the
        // bottom moves. Waiting for hasMore() to turn false as well shows that the list knows it
        // has ended.
        ASSERT_TRUE(waitFor([&] {
            table->scrollToBottom();
            return view->controller()->count() == c.total && !view->controller()->hasMore();
        }));
        QStringList got = names(view.get());
        // The count already equals the total, so a user delivered on both pages would leave fewer
        // distinct names than 235 or 233.
        got.removeDuplicates();
        EXPECT_EQ(got.size(), c.total) << "no user twice";
        EXPECT_TRUE(got.contains(QStringLiteral("fan_229")));
        const QList<QUrlQuery> sent = requestsTo(QString::fromLatin1(c.path));
        // The first page brings 200 users and the second the remaining 35 or 33; the repeated
        // scrolling to the bottom must not cause a third request.
        ASSERT_EQ(sent.size(), 2) << "the end of the list asks for nothing more";
        EXPECT_FALSE(sent[0].hasQueryItem(QStringLiteral("cursor")));
        EXPECT_EQ(sent[1].queryItemValue(QStringLiteral("cursor")), QStringLiteral("200"));
    }
}

} // namespace
