#include "timelines/TimelinesFixture.h"

#include "api/JSON.h"
#include "model/Account.h"
#include "model/Bookmark.h"
#include "kit/NavigationStack.h"
#include "status/SwipableTableViewCellRecognizer.h"
#include "support/RecordingRowRoutes.h"
#include "timelines/BookmarkStore.h"
#include "timeline_screens/BookmarkCells.h"
#include "timeline_screens/BookmarksViewController.h"

#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QToolButton>

using namespace timelinestest;
using namespace nuvra::timeline_screens;

namespace {

class BookmarksScreenTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        account_ = model::Account::find(realm(), kDemo);
        ASSERT_TRUE(service->clearRequests());
    }
    void TearDown() override {
        delete stack_;
        waitForQueuedWork(); // not an outcome: queued page replies end before the next test
    }

    QString page(const QString& name) const { return service->baseUrl().toString() + QStringLiteral("pages/") + name; }

    // Bookmarks of the links (oldest first), each a minute after the one before.
    void bookmarkLinks(const QStringList& names) {
        for (const QString& name : names)
            ASSERT_FALSE(timelines::bookmarks::addLink(kDemo, QUrl(page(name))));
        stampInOrder();
    }
    void stampInOrder() {
        const store::Results all =
            realm().objects(QString::fromLatin1(model::Bookmark::kClassName)).sorted(QStringLiteral("createdAt"));
        std::vector<store::Object> rows = all.objects();
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        ASSERT_FALSE(realm().safeWrite([&] {
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].setValue(model::Bookmark::Prop::createdAt, start.addSecs(60 * qint64(i)));
        }));
    }
    model::Status statusWith(const QString& text) {
        const api::JSON tweet = api::JSON::fromData(QStringLiteral(R"({"id_str": "600", "full_text": "%1",
            "created_at": "Wed Oct 10 20:19:24 +0000 2018", "source": "web",
            "user": {"id_str": "7", "name": "Ada", "screen_name": "ada"}})")
                                                        .arg(text)
                                                        .toUtf8());
        return *model::Status::fromJson(tweet, kDemo);
    }

    BookmarksViewController* showScreen(bool docked = true) {
        stack_ = new kit::NavigationStack;
        stack_->resize(420, 800);
        auto* screen = new BookmarksViewController(account_, docked);
        stack_->push(screen, false);
        stack_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stack_));
        EXPECT_TRUE(waitFor([&] { return screen->loadingView()->isHidden(); }));
        return screen;
    }
    static BookmarkUrlViewCell* linkCell(BookmarksViewController* screen, int row) {
        return dynamic_cast<BookmarkUrlViewCell*>(screen->tableView()->cellForRow({0, row}));
    }
    int requestsFor(const QString& name) const {
        int count = 0;
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == QStringLiteral("/pages/") + name)
                ++count;
        return count;
    }
    int storedBookmarks() { return int(realm().objects(QString::fromLatin1(model::Bookmark::kClassName)).count()); }

    model::Account account_;
    kit::NavigationStack* stack_ = nullptr;
};

TEST_F(BookmarksScreenTest, LinksShowTheTitlesTheServiceServesAndEachPageIsAskedForOnce) {
    const QStringList names = {QStringLiteral("article.html"),  QStringLiteral("cafe.html"),
                               QStringLiteral("slow.html"),     QStringLiteral("failing.html"),
                               QStringLiteral("untitled.html"), QStringLiteral("picture.png")};
    bookmarkLinks(names);
    BookmarksViewController* screen = showScreen();
    // Newest first: the last bookmarked link heads the list.
    ASSERT_EQ(screen->tableView()->numberOfRows(0), names.size());
    const auto settledLinks = [&] {
        for (int row = 0; row < int(names.size()); ++row) {
            const model::BookmarkUrl url = model::Bookmark(screen->bookmarks().at(row)).url();
            if (!url.loaded() && !url.failed())
                return false;
        }
        return screen->fetchesInProgress() == 0;
    };
    // Redraws while the pages are on their way ask for nothing more.
    screen->tableView()->reloadData();
    screen->onTextSizeChange(1);
    ASSERT_TRUE(waitFor(settledLinks));
    struct Row {
        QString name;
        QString title;
        bool failed;
    };
    const Row rows[] = {
        {names[5], page(names[5]), true},
        {names[4], page(names[4]), true},
        {names[3], page(names[3]), true},
        {names[2], QStringLiteral("A Page That Takes Its Time"), false},
        {names[1], QStringLiteral("Café & Crème — the menu"), false},
        {names[0], QStringLiteral("How Lists Stay Fast"), false},
    };
    for (int row = 0; row < int(std::size(rows)); ++row) {
        SCOPED_TRACE(rows[row].name.toStdString());
        ASSERT_TRUE(waitFor([&] {
            BookmarkUrlViewCell* cell = linkCell(screen, row);
            return cell && cell->title()->text() == rows[row].title;
        }));
        EXPECT_EQ(linkCell(screen, row)->domain()->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(model::Bookmark(screen->bookmarks().at(row)).url().failed(), rows[row].failed);
    }
    screen->tableView()->reloadData();
    screen->onTextSizeChange(0);
    QCoreApplication::processEvents();
    for (const QString& name : names)
        EXPECT_EQ(requestsFor(name), 1) << name.toStdString() << ": asked for once, a failed one not again";
}

// Closing the screen while a page is still on its way cancels its fetch: nothing comes back to
// the screen that is gone, and nothing is recorded for the link.
TEST_F(BookmarksScreenTest, ClosingTheScreenCancelsTheTitleStillOnItsWay) {
    bookmarkLinks({QStringLiteral("slow.html")});
    BookmarksViewController* screen = showScreen();
    ASSERT_TRUE(waitFor([&] { return requestsFor(QStringLiteral("slow.html")) == 1; }));
    EXPECT_EQ(screen->fetchesInProgress(), 1);
    delete stack_;
    stack_ = nullptr;

    // The same page asked for again now answers after the first would have: once it has, the
    // first answer would have come too, had its fetch not been cancelled.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> later(network.get(QNetworkRequest(QUrl(page(QStringLiteral("slow.html"))))));
    ASSERT_TRUE(waitFor([&] { return later->isFinished(); }));
    ASSERT_EQ(later->error(), QNetworkReply::NoError);
    ASSERT_TRUE(waitForMainQueue());
    realm().refresh();
    const store::Results bookmarks = realm().objects(QString::fromLatin1(model::Bookmark::kClassName));
    ASSERT_EQ(bookmarks.count(), 1);
    const model::BookmarkUrl url = model::Bookmark(bookmarks.objects().front()).url();
    EXPECT_FALSE(url.loaded()) << "the cancelled fetch recorded no title";
    EXPECT_FALSE(url.failed()) << "nor a failure: the next opening asks again";

    // Opened again, the screen asks for the page again and shows its title.
    screen = showScreen();
    ASSERT_TRUE(waitFor([&] {
        BookmarkUrlViewCell* cell = linkCell(screen, 0);
        return cell && cell->title()->text() == QLatin1String("A Page That Takes Its Time");
    }));
    EXPECT_EQ(requestsFor(QStringLiteral("slow.html")), 3);
}

TEST_F(BookmarksScreenTest, ASwipeEitherWayRemovesTheRow) {
    bookmarkLinks({QStringLiteral("article.html"), QStringLiteral("cafe.html")});
    ASSERT_FALSE(timelines::bookmarks::addStatus(kDemo, statusWith(QStringLiteral("kept for later"))));
    BookmarksViewController* screen = showScreen();
    ASSERT_TRUE(waitFor([&] { return screen->tableView()->cellForRow({0, 2}) != nullptr; }));
    EXPECT_TRUE(dynamic_cast<BookmarkStatusTableViewCell*>(screen->tableView()->cellForRow({0, 0})))
        << "the status, bookmarked last, comes first";
    for (int dx : {150, -150}) {
        SCOPED_TRACE(dx);
        const int before = storedBookmarks();
        QWidget* cell = screen->tableView()->cellForRow({0, 0});
        ASSERT_TRUE(cell);
        const int y = cell->height() / 2;
        const int x = 200;
        const int slop = status::SwipableTableViewCellRecognizer::kSlop * (dx > 0 ? 1 : -1);
        QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::mouseMove(cell, QPoint(x + slop, y));
        QTest::mouseMove(cell, QPoint(x + slop + dx, y));
        QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, QPoint(x + slop + dx, y));
        ASSERT_TRUE(waitFor([&] { return storedBookmarks() == before - 1; }));
        ASSERT_TRUE(waitFor([&] { return screen->tableView()->numberOfRows(0) == before - 1; }));
    }
    EXPECT_TRUE(linkCell(screen, 0));
    EXPECT_EQ(model::Bookmark(screen->bookmarks().at(0)).url().url(), page(QStringLiteral("article.html")));
}

TEST_F(BookmarksScreenTest, DeleteRemovesTheSelectedRowAndTheSelectionGoesOnDownTheList) {
    bookmarkLinks({QStringLiteral("article.html"), QStringLiteral("cafe.html")});
    ASSERT_FALSE(timelines::bookmarks::addStatus(kDemo, statusWith(QStringLiteral("kept for later"))));
    BookmarksViewController* screen = showScreen();
    kit::TableView* table = screen->tableView();
    ASSERT_TRUE(waitFor([&] { return table->cellForRow({0, 2}) != nullptr; }));
    stack_->activateWindow();
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack_));
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(table->selectedRow(), (kit::IndexPath{0, 0}));

    // The status, then the newer link; what is left is the first link, still selected.
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        const int before = storedBookmarks();
        QTest::keyClick(table, key);
        ASSERT_TRUE(waitFor([&] { return storedBookmarks() == before - 1; }));
        ASSERT_TRUE(waitFor([&] { return table->numberOfRows(0) == before - 1; }));
        EXPECT_EQ(table->selectedRow(), (kit::IndexPath{0, 0}));
    }
    EXPECT_EQ(model::Bookmark(screen->bookmarks().at(0)).url().url(), page(QStringLiteral("article.html")));
}

TEST_F(BookmarksScreenTest, ClearAllBookmarksAsksFirstThenEmptiesTheList) {
    bookmarkLinks({QStringLiteral("article.html")});
    ASSERT_FALSE(timelines::bookmarks::addStatus(kDemo, statusWith(QStringLiteral("a status"))));
    BookmarksViewController* screen = showScreen();
    auto* clear = qobject_cast<QToolButton*>(screen->clearButton());
    ASSERT_TRUE(clear);
    const auto openSheet = [&] {
        QTest::mouseClick(clear, Qt::LeftButton);
        waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* sheet = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_TRUE(sheet && sheet->objectName() == QStringLiteral("clearBookmarksMenu"));
        return sheet;
    };
    const auto choose = [](QMenu* menu, const QString& title) {
        for (QAction* action : menu->actions())
            if (action->text() == title)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    };
    QMenu* sheet = openSheet();
    ASSERT_TRUE(sheet);
    QStringList titles;
    for (QAction* action : sheet->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Clear all bookmarks")}));
    choose(sheet, QStringLiteral("Cancel"));
    EXPECT_EQ(storedBookmarks(), 2) << "cancelling keeps them";

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    choose(sheet, QStringLiteral("Clear all bookmarks"));
    ASSERT_TRUE(waitFor([&] { return storedBookmarks() == 0 && screen->emptyView()->isVisible(); }));
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
}

TEST_F(BookmarksScreenTest, ABookmarkMadeElsewhereShowsAtOnceAndARowOpensItsLink) {
    BookmarksViewController* screen = showScreen();
    EXPECT_TRUE(screen->emptyView()->isVisible()) << "no bookmarks yet";
    bookmarkLinks({QStringLiteral("article.html")});
    ASSERT_TRUE(waitFor([&] { return linkCell(screen, 0) != nullptr; }));
    EXPECT_FALSE(screen->emptyView()->isVisible());

    testsupport::RecordingRowRoutes routes;
    screen->setRoutes(&routes);
    BookmarkUrlViewCell* cell = linkCell(screen, 0);
    QTest::mouseClick(cell->title(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(routes.askedFor(QStringLiteral("link")), QStringList{page(QStringLiteral("article.html"))});
    screen->setRoutes(nullptr);
}

} // namespace
