// The filters screen against the local service and a real store, and the swipe-gesture screen,
// both driven by clicks and typing.
#include "timelines/TimelinesFixture.h"
#include "support/AnnouncedTexts.h"

#include "app/DialogTheming.h"
#include "app/EventAlertView.h"
#include "app/Theme.h"
#include "kit/Alerts.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "platform/UserDefaults.h"
#include "settings/Default.h"
#include "settings/MuteFilters.h"
#include "settings_screens/FiltersViewController.h"
#include "settings_screens/GestureSettingViewController.h"
#include "support/DrawnContrast.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace timelinestest;
using nuvra::settings::StatusAction;
using nuvra::settings_screens::FiltersViewController;
using nuvra::settings_screens::GestureSettingViewController;

namespace {

// The same path serves to inject the failing reply and to pick out the unmute requests afterwards,
// so both uses have to name one endpoint.
const QString kUnmutePath = QStringLiteral("/1.1/mutes/users/destroy.json");

// Clicks the delete control of a shown row.
void clickDelete(nuvra::kit::TableView* table, nuvra::kit::IndexPath path) {
    // An ASSERT here leaves only this helper, not the calling test. Callers therefore follow each
    // click with a wait on its effect, which fails the test if the click never happened.
    nuvra::kit::TableViewCell* cell = table->cellForRow(path);
    ASSERT_NE(cell, nullptr) << path.section << ":" << path.row;
    // findChild takes the first push button among the cell's descendants, so another button placed
    // ahead of the delete control would be clicked in its stead.
    auto* control = cell->findChild<QPushButton*>();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << "editing mode shows the delete controls";
    QTest::mouseClick(control, Qt::LeftButton);
}

// Reads the labels in the table's cells, where the screen's own rowTexts() gives the screen's
// answer. A row without a cell is skipped, so the list comes out short and a comparison with the
// full list fails.
QStringList shownTexts(nuvra::kit::TableView* table, int section) {
    QStringList texts;
    for (int row = 0; row < table->numberOfRows(section); ++row)
        if (nuvra::kit::TableViewCell* cell = table->cellForRow({section, row}))
            texts << cell->findChild<QLabel*>()->text();
    return texts;
}

class FiltersTest : public ServiceTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function. Without the check
        // below, this one would go on to use a store or service that never came up.
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Account 0 is the one whose filters are shown. Account 1 owns a single word, which must
        // stay out of the lists.
        demo_ = ServiceProcess::account(0).userId;
        other_ = ServiceProcess::account(1).userId;
        // The whole anchor is stored and the name inside it is what the row shows, so the stored
        // order and the visible order can differ.
        const QString anchor = QStringLiteral("<a href=\"https://example.org\" rel=\"nofollow\">%1</a>");
        ASSERT_FALSE(realm().safeWrite([&] {
            for (const QString& word : {QStringLiteral("spoiler"), QStringLiteral("#news"), QStringLiteral("another")})
                realm().add(settings::KeywordFilter::make(demo_, word).object());
            // With this word the store holds four keyword filters, three of them the shown
            // account's. The count checked after an addition relies on that total.
            realm().add(settings::KeywordFilter::make(other_, QStringLiteral("theirs")).object());
            // This mute carries a service account's real id, because deleting its row sends that
            // id to the service.
            realm().add(settings::UserFilter::make(demo_, ServiceProcess::account(2).userId,
                                                   ServiceProcess::account(2).screenName)
                            .object());
            // No test deletes this row. Its name sorts first among the users, which puts the
            // service's account at row 1.
            realm().add(settings::UserFilter::make(demo_, QStringLiteral("77"), QStringLiteral("annoying")).object());
            // Applications sort by their markup (Zeta's "a href" sorts first), not by the name shown.
            realm().add(settings::ClientFilter::make(demo_, anchor.arg(QStringLiteral("Beta"))).object());
            realm().add(
                settings::ClientFilter::make(demo_, QStringLiteral("<a href=\"https://a.example\">Zeta</a>")).object());
        }));
        const store::RealmRef handle = store_.realm();
        account_ = model::Account::find(*handle, demo_);
        screen_ = std::make_unique<FiltersViewController>(account_);
        screen_->resize(420, 700);
        screen_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        // The two application rows are the sign that the screen has filled its lists. The tests
        // read and click rows straight away, so they must not start before this.
        ASSERT_TRUE(waitFor([&] { return screen_->tableView()->numberOfRows(2) == 2; }));
    }
    void TearDown() override {
        // The screen goes first, while the base fixture's store still exists, and only then is the
        // remaining queued work run to its end.
        screen_.reset();
        waitForQueuedWork(); // not an outcome: the mute action's queued work ends
    }

    QString demo_, other_;
    model::Account account_;
    std::unique_ptr<FiltersViewController> screen_;
};

TEST_F(FiltersTest, ListsTheAccountsThreeKindsSorted) {
    nuvra::kit::TableView* table = screen_->tableView();
    // The words were added as spoiler, #news, another, so this order can only come from sorting:
    // '#' has a lower character code than any letter.
    EXPECT_EQ(shownTexts(table, 0), (QStringList{"#news", "another", "spoiler"})) << "not the other account's";
    EXPECT_EQ(shownTexts(table, 1), (QStringList{"@annoying", "@" + ServiceProcess::account(2).screenName}));
    EXPECT_EQ(shownTexts(table, 2), (QStringList{"Zeta", "Beta"}));
    EXPECT_EQ(screen_->addWordButton()->text(), QStringLiteral("Mute words"));
    EXPECT_TRUE(screen_->addWordButton()->isVisible()) << "under the muted words";
    // The table makes its bands again on a theme change: the button is there after it.
    app::Theme::apply();
    app::Theme::apply();
    ASSERT_NE(screen_->addWordButton(), nullptr);
    EXPECT_TRUE(screen_->addWordButton()->isVisible());
}

TEST_F(FiltersTest, TheAlertAddsAWordAsTypedAndRefusesBlankOrDuplicateOnes) {
    struct Case {
        QString typed;
        bool refused;
    };
    // Only spaces is blank, "spoiler" is already stored by SetUp, and the last word is new. The
    // accepted case comes last because it leaves the alert to close by itself, while the refused
    // ones are rejected by hand.
    const Case cases[] = {
        {QStringLiteral("   "), true}, {QStringLiteral("spoiler"), true}, {QStringLiteral(" plot twist "), false}};
    for (const Case& c : cases) {
        QTest::mouseClick(screen_->addWordButton(), Qt::LeftButton);
        // The alert is fetched right after the click returns, so opening it must not block in an
        // event loop of its own.
        QDialog* alert = screen_->addKeywordAlert();
        ASSERT_NE(alert, nullptr);
        auto* field = alert->findChild<QLineEdit*>(QStringLiteral("keyword"));
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Filter words"));
        // The window manager's bar shows the whole title, in bold, beside its icon and buttons.
        QFont bold = alert->font();
        bold.setBold(true);
        // The allowance beyond the title comes to 96 pixels: a title 150 pixels wide in bold needs
        // an alert at least 246 wide.
        EXPECT_GE(alert->width(), QFontMetrics(bold).horizontalAdvance(alert->windowTitle()) + 3 * 24 + 24);
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        if (c.refused) {
            auto* reason = alert->findChild<QLabel*>(QStringLiteral("reason"));
            EXPECT_TRUE(reason->isVisible()) << c.typed.toStdString();
            EXPECT_FALSE(reason->text().isEmpty());
            alert->reject();
            // The next round must get a fresh alert, so the screen has to have let go of this one
            // before the button is clicked again.
            ASSERT_TRUE(waitFor([&] { return !screen_->addKeywordAlert(); }));
        }
    }
    // The word lands at its sorted place, spaces and all.
    ASSERT_TRUE(waitFor([&] { return screen_->rowTexts(0).size() == 4; }));
    // A space has a lower character code than '#', so the word leads the list only if its leading
    // space was kept.
    EXPECT_EQ(screen_->rowTexts(0), (QStringList{" plot twist ", "#news", "another", "spoiler"}));
    EXPECT_EQ(shownTexts(screen_->tableView(), 0).first(), QStringLiteral(" plot twist "));
    // The count spans both accounts: three words, the other account's one and the new one make
    // five. A refused word that was stored anyway would raise it.
    EXPECT_EQ(realm().objects(settings::KeywordFilter::classRef()->name()).count(), 5);
}

TEST_F(FiltersTest, TheFilterAlertAndAMessageBoxAreDrawnInTheThemeInForce) {
    app::DialogTheming::install(); // as the application does at start
    for (const app::ThemeStyle style : {app::ThemeStyle::Dark, app::ThemeStyle::Light}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        app::Theme::setStyle(false, style);
        // Read after setStyle, so the expected colour belongs to the style of this round.
        const QColor background = app::Theme::current(app::InterfaceStyle::Unspecified)->alertBackground();
        QTest::mouseClick(screen_->addWordButton(), Qt::LeftButton);
        // QPointer turns null when the dialog is destroyed, so the wait after reject() proves that
        // the alert is deleted and not merely hidden.
        QPointer<QDialog> alert = screen_->addKeywordAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
        auto* title = alert->findChild<QLabel*>();
        // The point near the corner gives the surface colour, and the title's rectangle is where
        // the contrast is measured.
        const drawncontrast::Drawn drawn = drawncontrast::drawnContrast(alert, {2, 2}, title->geometry());
        EXPECT_EQ(drawn.surface, background) << drawn.surface.name().toStdString();
        EXPECT_GE(drawn.contrast, app::kReadableContrast);
        alert->reject();
        ASSERT_TRUE(waitFor([&] { return !alert; }));

        QPointer<QMessageBox> box =
            kit::showAlert(screen_.get(), QStringLiteral("Remove @ada?"), QStringLiteral("Her tweets show again."),
                           {{QStringLiteral("Remove"), kit::AlertActionStyle::Destructive, {}},
                            {QStringLiteral("Cancel"), kit::AlertActionStyle::Cancel, {}}});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_EQ(drawncontrast::drawnContrast(box, {2, 2}).surface, background);
        box->reject();
        ASSERT_TRUE(waitFor([&] { return !box; }));
    }
    // The style is shared by the whole process, so the test sets it once more after the loop for
    // whatever runs next.
    app::Theme::setStyle(true, app::ThemeStyle::Light);
}

TEST_F(FiltersTest, DeletingRowsRemovesFiltersAndUnmutesUsersOnTheService) {
    nuvra::kit::TableView* table = screen_->tableView();
    // The delete controls show only in editing mode, and clickDelete insists on a visible one.
    QTest::mouseClick(screen_->editButton(), Qt::LeftButton);
    ASSERT_TRUE(screen_->isEditing());
    // Forgets the requests made while the screen was set up, so the emptiness check below speaks
    // for the two local deletions alone.
    service->clearRequests();

    clickDelete(table, {0, 1}); // "another"
    ASSERT_TRUE(waitFor([&] { return screen_->rowTexts(0) == QStringList({"#news", "spoiler"}); }));
    clickDelete(table, {2, 0}); // Zeta
    ASSERT_TRUE(waitFor([&] { return screen_->rowTexts(2) == QStringList({"Beta"}); }));
    EXPECT_TRUE(service->requests().isEmpty()) << "words and applications are local";

    // A failing unmute shows an error and keeps the row.
    const testsupport::AnnouncedTexts errors;
    // The final 1 limits the fault to one request: the second click on the same row succeeds
    // without the fault being lifted.
    ASSERT_TRUE(service->setFault(kUnmutePath, 500, QString(), 1));
    clickDelete(table, {1, 1});
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.texts().front().contains(ServiceProcess::account(2).screenName));
    // Because the row stays, {1, 1} still names the same user when the deletion is tried again.
    EXPECT_EQ(screen_->rowTexts(1).size(), 2) << "the row stays";

    // Then it succeeds: the service unmutes that user and the row goes.
    service->clearRequests();
    // The failed attempt's request was cleared just above, so exactly one unmute is expected from
    // this click.
    clickDelete(table, {1, 1});
    ASSERT_TRUE(waitFor([&] { return screen_->rowTexts(1) == QStringList({"@annoying"}); }));
    const QList<QUrlQuery> unmutes = requestsTo(kUnmutePath);
    ASSERT_EQ(unmutes.size(), 1);
    EXPECT_EQ(unmutes[0].queryItemValue(QStringLiteral("user_id")), ServiceProcess::account(2).userId);
    EXPECT_EQ(shownTexts(table, 1), QStringList({"@annoying"}));
}

// ---- swipe gestures -------------------------------------------------------------------------------

class GesturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A value left by an earlier test would replace the default gestures that the tests start
        // from.
        platform::UserDefaults::standard().remove(QString(platform::SettingsKeys::kSwipeGestures));
        screen_ = std::make_unique<GestureSettingViewController>();
        screen_->resize(420, 700);
        screen_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    }
    QStringList titles(int section) const {
        QStringList out;
        for (int row = 0; row < screen_->tableView()->numberOfRows(section); ++row)
            out << screen_->tableView()->cellForRow({section, row})->accessibleName();
        return out;
    }
    // Opens the side's add sheet with its button and chooses an entry.
    void addFromSheet(int section, const QString& title) {
        QPushButton* button = screen_->addButton(section);
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* sheet = nullptr;
        // The single = is intended: each poll stores the active popup in sheet, and the wait ends
        // once that popup is a menu.
        ASSERT_TRUE(waitFor([&] { return (sheet = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        QStringList entries;
        QAction* chosen = nullptr;
        for (QAction* action : sheet->actions()) {
            // Separators and entries without text are left out, so lastSheet_ holds just the
            // titled entries.
            if (action->isSeparator() || action->text().isEmpty())
                continue;
            entries << action->text();
            if (action->text() == title)
                chosen = action;
        }
        lastSheet_ = entries;
        ASSERT_NE(chosen, nullptr) << title.toStdString();
        // Clicks the entry's place in the menu instead of triggering the action, so the menu's own
        // mouse handling is exercised too.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->actionGeometry(chosen).center());
        ASSERT_TRUE(waitFor([&] { return titles(section).contains(title); }));
    }
    // Decodes what was persisted, independently of the screen. Missing or undecodable data both
    // give default-constructed gestures.
    static settings::SwipeGestures stored() {
        const auto data = platform::UserDefaults::standard().dataValue(QString(platform::SettingsKeys::kSwipeGestures));
        return data ? settings::SwipeGestures::decode(*data).value_or(settings::SwipeGestures{})
                    : settings::SwipeGestures{};
    }

    std::unique_ptr<GestureSettingViewController> screen_;
    QStringList lastSheet_;
};

TEST_F(GesturesTest, AddsAtMostThreeASideDeletesAndStoresEachChange) {
    // Section 0 holds the right-swipe actions and section 1 the left-swipe ones, as the stored
    // lists checked further down show.
    EXPECT_EQ(titles(0), (QStringList{"Reply", "Quote"}));
    EXPECT_EQ(titles(1), (QStringList{"Like", "Retweet", "Bookmark"}));
    EXPECT_TRUE(screen_->addButton(0)->isVisible());
    EXPECT_EQ(screen_->addButton(1), nullptr) << "three on the left: no add button";

    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString(settings::Default::kSwipeActionsDidChange), [&](const platform::Notification&) { ++posted; });
    addFromSheet(0, QStringLiteral("Show Thread"));
    // Reply and Quote are missing since this side already has them. Like, Retweet and Bookmark are
    // offered although the other side uses them: only the same side's actions are excluded.
    EXPECT_EQ(lastSheet_, (QStringList{"Like", "Retweet", "Bookmark", "View on Twitter", "Show Thread", "Share Link"}));
    EXPECT_EQ(titles(0), (QStringList{"Reply", "Quote", "Show Thread"}));
    ASSERT_TRUE(waitFor([&] { return !screen_->addButton(0); })) << "adding stops at three";
    EXPECT_EQ(stored().rightSwipeActions,
              (QList<StatusAction>{StatusAction::reply, StatusAction::quote, StatusAction::showThread}));
    EXPECT_EQ(posted, 1);

    QTest::mouseClick(screen_->editButton(), Qt::LeftButton);
    clickDelete(screen_->tableView(), {1, 0}); // Like
    // Deleting Like takes the side from three actions to two, which brings its add button back.
    ASSERT_TRUE(waitFor([&] { return screen_->addButton(1) && screen_->addButton(1)->isVisible(); }));
    EXPECT_EQ(titles(1), (QStringList{"Retweet", "Bookmark"}));
    EXPECT_EQ(stored().leftSwipeActions, (QList<StatusAction>{StatusAction::retweet, StatusAction::bookmark}));
    EXPECT_EQ(posted, 2);
    // A reopened screen reads what was stored.
    screen_ = std::make_unique<GestureSettingViewController>();
    // The new screen was built before the assignment destroyed the old one, so the gestures must
    // have been stored with each change and not on closing.
    EXPECT_EQ(screen_->gestures(), stored());
}

TEST_F(GesturesTest, ADraggedRowMovesWithinASideAndAcross) {
    nuvra::kit::TableView* table = screen_->tableView();
    // Drag "Bookmark" to the top of the left side, then "Quote" down into the left side.
    const auto drag = [&](nuvra::kit::IndexPath from, nuvra::kit::IndexPath to) {
        // Both rectangles are taken before the press, since rows may shift once the drag is under
        // way.
        const QRect source = table->rectForRow(from);
        const QRect target = table->rectForRow(to);
        QWidget* viewport = table->viewport();
        // The pointer then travels in eight even steps, as a single jump might not be taken for a
        // drag. From a centre at y 204 to a target top at 40 it aims for 44, so each step moves it
        // up 20.
        QTest::mousePress(viewport, Qt::LeftButton, {}, source.center());
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(viewport,
                             source.center() + (QPoint(0, target.top() + 4 - source.center().y()) * step) / 8);
        // Letting go four pixels below the target's top edge puts the row in the target's place,
        // pushing the target down.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(source.center().x(), target.top() + 4));
    };
    drag({1, 2}, {1, 0});
    ASSERT_TRUE(waitFor([&] { return titles(1) == QStringList({"Bookmark", "Like", "Retweet"}); }));
    drag({0, 1}, {1, 1});
    ASSERT_TRUE(waitFor([&] { return titles(0) == QStringList({"Reply"}); }));
    EXPECT_EQ(stored().rightSwipeActions, (QList<StatusAction>{StatusAction::reply}));
    // Three actions plus Quote make four. Just its presence is checked here, not its position.
    EXPECT_EQ(stored().leftSwipeActions.size(), 4) << "a move across is not held to three";
    EXPECT_TRUE(stored().leftSwipeActions.contains(StatusAction::quote));
}

} // namespace
