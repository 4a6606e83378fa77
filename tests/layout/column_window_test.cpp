// Column windows: what an activity opens, and for whom.
#include "LayoutFixture.h"

#include "layout/ColumnWindowScene.h"
#include "layout/DesktopColumns.h"

using namespace nuvra::app;

using namespace layouttest;
using namespace nuvra::layout;

namespace {

class ColumnWindowTest : public LayoutTest {};

// The kind is looked for in a fixed order: a plain column number, then the list, then the saved
// search. With number 1 and a list the number wins and gives Mentions; number 5 is not a plain
// kind, so the list decides; a list id that matches nothing passes the choice on to the search. An
// unknown or missing account id falls back to the current account.
TEST_F(ColumnWindowTest, ActivityNamesTheKindByNumberListOrSavedSearch) {
    syncLists();
    const QString listId = lists().at(1).id();
    const QString searchId = savedSearches().at(0).id();
    const QString account = account_.id();
    struct Case {
        const char* name;
        QVariantMap info;
        std::optional<Kind> kind;
        QString title;
    };
    const Case cases[] = {
        {"search", {{"account_id", account}, {"column_type", 3}}, Kind::search, QStringLiteral("Search")},
        {"home", {{"account_id", account}, {"column_type", 0}}, Kind::hometimeline, QStringLiteral("Timeline")},
        {"bookmarks", {{"account_id", account}, {"column_type", 9}}, Kind::bookmarks, QStringLiteral("Bookmarks")},
        {"number wins over list",
         {{"account_id", account}, {"column_type", 1}, {"list_id", listId}},
         Kind::mentions,
         QStringLiteral("Mentions")},
        {"5 is no plain kind",
         {{"account_id", account}, {"column_type", 5}, {"list_id", listId}},
         Kind::list,
         lists().at(1).name()},
        {"saved search",
         {{"account_id", account}, {"search_id", searchId}},
         Kind::savedSearch,
         savedSearches().at(0).name()},
        {"list gone, search next",
         {{"account_id", account}, {"list_id", "404"}, {"search_id", searchId}},
         Kind::savedSearch,
         savedSearches().at(0).name()},
        {"unknown number", {{"account_id", account}, {"column_type", 12}}, std::nullopt, {}},
        {"list gone", {{"account_id", account}, {"list_id", "404"}}, std::nullopt, {}},
        {"no kind", {{"account_id", account}}, std::nullopt, {}},
        {"account gone: the current one",
         {{"account_id", "999"}, {"column_type", 2}},
         Kind::messages,
         QStringLiteral("Messages")},
        {"no account id", {{"column_type", 4}}, Kind::likes, QStringLiteral("Likes")},
    };
    for (const Case& c : cases) {
        const std::optional<ColumnWindowTarget> target = resolveColumnWindow(c.info);
        // Presence is compared first, so the kind can be read below whenever a target exists.
        ASSERT_EQ(target.has_value(), c.kind.has_value()) << c.name;
        if (!target)
            continue;
        EXPECT_EQ(target->type.kind(), *c.kind) << c.name;
        EXPECT_EQ(target->type.title(), c.title) << c.name;
        // This holds for the cases with account "999" or none as well, since the fixture's account
        // is the current one.
        EXPECT_EQ(target->account.id(), account) << c.name;
    }

    // Without a current account, an unknown one opens nothing.
    nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::kCurrentAccount));
    // The same values gave Messages in the table above; only the fallback account has been taken
    // away.
    EXPECT_FALSE(resolveColumnWindow({{"account_id", "999"}, {"column_type", 2}}));
}

TEST_F(ColumnWindowTest, ContentIsAnUndockedColumnTitledWithItsKind) {
    syncLists();
    const UserActivity activity{ActivityTypes::kColumn,
                                {{"account_id", account_.id()}, {"list_id", lists().at(0).id()}}};
    // The factory returns a plain pointer that the caller owns, so each result goes straight into
    // a unique_ptr.
    std::unique_ptr<QWidget> content(makeColumnWindowContent(activity));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->windowTitle(), lists().at(0).name());
    // The window opens at its smallest allowed size, so it can grow but not shrink.
    EXPECT_EQ(content->minimumSize(), QSize(670, 700));
    EXPECT_EQ(content->size(), QSize(670, 700));
    ASSERT_TRUE(desktopColumnType(content.get()));
    EXPECT_EQ(desktopColumnType(content.get())->kind(), Kind::list);

    // Every kind a column window accepts builds its column.
    for (const int number : {0, 1, 2, 3, 4, 7, 8, 9}) {
        const UserActivity plain{ActivityTypes::kColumn, {{"account_id", account_.id()}, {"column_type", number}}};
        std::unique_ptr<QWidget> window(makeColumnWindowContent(plain));
        ASSERT_TRUE(window) << number;
        ASSERT_TRUE(desktopColumnType(window.get())) << number;
        // The number put into the activity must come back as the column's type id, so the two
        // numberings have to stay the same.
        EXPECT_EQ(desktopColumnType(window.get())->typeId(), number);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        waitForMainQueue(); // the window's queued work has run before it goes
    }
    // A saved search needs no column number: its id alone chooses the kind, and its name becomes
    // the window title.
    const UserActivity search{ActivityTypes::kColumn,
                              {{"account_id", account_.id()}, {"search_id", savedSearches().at(1).id()}}};
    std::unique_ptr<QWidget> searchWindow(makeColumnWindowContent(search));
    ASSERT_TRUE(searchWindow);
    EXPECT_EQ(searchWindow->windowTitle(), savedSearches().at(1).name());

    // With neither a usable number, a list nor a search the factory returns null, not an empty
    // window, so callers have to check for it.
    const UserActivity nothing{ActivityTypes::kColumn, {{"account_id", account_.id()}, {"column_type", 6}}};
    EXPECT_EQ(makeColumnWindowContent(nothing), nullptr);
}

} // namespace
