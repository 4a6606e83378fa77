// The main road by keyboard alone: the real application against the local service, and not one
// mouse event. Tab reaches "Sign in" and Space signs in; the arrow keys move through the home
// column's rows and Return opens one; Tab reaches the status's like button and Space likes it at
// the service; Escape goes back; Ctrl+N opens the composer, Ctrl+Return sends what was typed;
// Ctrl+, opens the settings window and Escape closes it. Along the road the keyboard's place is
// always in sight: the selected row is drawn, Tab goes in reading order and the strip scrolls to the
// column it enters, the status's buttons show the focus, and Escape gives the focus back to the
// list the status was opened from.
#include "LaunchedShellTest.h"
#include "support/RowPixels.h"

#include "app/SystemAppearance.h"
#include "app/Theme.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/DesktopViewController.h"
#include "layout/MainViewController.h"
#include "layout/SidebarViewController.h"

#include "compose/AttachmentPickerController.h"
#include "compose/AttachmentViewCell.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "detail/LoadStatusDetailView.h"
#include "detail/StatusDetailView.h"
#include "kit/NavigationStack.h"
#include "model/Timelines.h"
#include "media/ImageGalleryViewController.h"
#include "media/ImageViewController.h"
#include "media/ZoomingScrollView.h"
#include "shell/ComposeSceneDelegate.h"
#include "shell/GallerySceneDelegate.h"
#include "kit/FormValueRow.h"
#include "layout/ColumnsEditorCells.h"
#include "layout/ColumnsEditorViewController.h"
#include "model/Bookmark.h"
#include "model/StoreAccess.h"
#include "timeline_screens/BookmarksViewController.h"
#include "shell/LoginViewController.h"
#include "shell/SettingsSceneDelegate.h"
#include "status/StatusDetailTableViewCell.h"
#include "timeline_screens/SearchResultView.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/PersistedTimelineController.h"
#include "users/LoadUserProfileView.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace nuvra;
using namespace nuvra::shell;

namespace {

// Helpers that act as a keyboard does: a key goes to whatever has the focus, never to a widget of
// the test's choosing, so a focus that is lost or in the wrong place makes the road fail. The
// predicates given to tabTo() only recognise a widget; they do not move the focus to it.
class KeyboardRoadTest : public shelltest::LaunchedShellTest {
protected:
    // A key as the keyboard gives it: to the widget with the focus, else to the active window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        // A fatal check inside a helper leaves only the helper. The test itself goes on, and stops
        // at its next own check that depends on the key.
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, key, modifiers);
    }
    static void type(const QString& text) {
        // Unlike press(), this does not fall back to the active window: text without a focused
        // widget is a failure.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus to type into";
        QTest::keyClicks(target, text);
    }
    // Presses Tab until the focus is on a widget the test wants, at most once round a long chain.
    static bool tabTo(const std::function<bool(QWidget*)>& wanted) {
        // Looks before it presses, so a widget that already has the focus is found without a key.
        // The limit ends the search when the chain never reaches the wanted widget.
        for (int i = 0; i < 200; ++i) {
            if (QApplication::focusWidget() && wanted(QApplication::focusWidget()))
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    // The part of the main window a widget is in: 0 the sidebar, 1 + i the i-th column, -1 neither.
    static int partOf(layout::DesktopViewController* desktop, const QWidget* widget) {
        const QWidget* sidebar = desktop->sidebarViewController();
        // isAncestorOf() is false for the widget itself, so the sidebar is compared separately.
        // For the columns only their contents count. Focus in the second column, index 1, gives 2.
        if (widget == sidebar || sidebar->isAncestorOf(widget))
            return 0;
        const std::vector<QWidget*> columns = desktop->columnsViewController()->columns();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] && columns[i]->isAncestorOf(widget))
                return int(i) + 1;
        return -1;
    }
    // Whether the strip shows the whole column (its left edge, when it is wider than the strip).
    static bool columnInSight(layout::DesktopColumnLayoutViewController* strip, const QWidget* column) {
        // The column's frame is compared with the stretch of the strip from offset to offset +
        // width. With an offset of 320 and a viewport of 480, a column at 320 that is 320 wide
        // ends at 639, below 800, and is in sight; the next one ends at 959 and is not.
        const int offset = strip->scrollView()->horizontalScrollBar()->value();
        const int width = strip->scrollView()->viewport()->width();
        const QRect frame = column->geometry();
        return frame.left() >= offset && (frame.right() < offset + width || frame.width() > width);
    }
    // The menu key as the desktop gives it: the platform turns it into a context menu of the
    // keyboard's reason, sent to the widget with the focus.
    static void pressMenuKey() {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus for the menu key";
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), target->mapToGlobal(QPoint()));
        // sendEvent() returns after the widget has handled the event. The menu it opens must
        // therefore not run a loop of its own, as choose() is called only afterwards; menus that
        // do so go through pressAndChoose().
        QApplication::sendEvent(target, &key);
    }
    // In the menu that is open, which the keyboard opened and so starts on its first entry, Down to
    // the first entry whose title starts with title, and Return.
    static bool choose(const QString& title) {
        QMenu* menu = nullptr;
        // The predicate stores the popup as it tests for it, so menu is set when the wait
        // succeeds.
        if (!waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000))
            return false;
        // Skips hidden and disabled entries and separators, to find the entry on which a menu
        // opened by keyboard should start.
        const auto first = [menu]() -> QAction* {
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                    return action;
            return nullptr;
        };
        // An EXPECT, since a fatal check cannot be used in a function that returns a value. The
        // search below still runs after a failure.
        EXPECT_TRUE(waitFor([&] { return menu->activeAction() && menu->activeAction() == first(); }, 3000))
            << "the menu a key opened has no current entry: the first Return would only highlight";
        // Down wraps round at the end of a QMenu, so a title that is not listed would otherwise
        // keep the loop going for ever.
        for (int i = 0; i < 40; ++i) {
            if (menu->activeAction() && menu->activeAction()->text().startsWith(title)) {
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
            }
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // Closes the menu, so that the keys that follow do not end up in a leftover popup.
        QTest::keyClick(menu, Qt::Key_Escape);
        return false;
    }
    // A key that opens a menu running its own event loop (a button's menu): the choice is made
    // from inside that loop, the key's press returns once the menu has closed. False when the
    // menu did not list the entry.
    static bool pressAndChoose(Qt::Key key, const QString& title) {
        // Held jointly with the timer's function, which could still run after this function has
        // given up waiting. The optional tells a choice not yet attempted, which is empty, from
        // one that failed, which is false.
        auto chosen = std::make_shared<std::optional<bool>>();
        // Queued before the key is pressed: the press does not return while the menu is open, so
        // only a timer that fires inside the menu's own loop can make the choice.
        QTimer::singleShot(0, qApp, [chosen, title] { *chosen = choose(title); });
        press(key);
        // Covers a menu that returned at once, without a loop of its own: the timer then fires
        // during this wait.
        waitFor([&] { return chosen->has_value(); }, 10000);
        return chosen->value_or(false);
    }
    // The first scene of the kind opened since before was taken, or none.
    template <class Scene>
    static Scene* newScene(const QList<SceneDelegate*>& before) {
        // The earlier list is only compared by pointer and not dereferenced, so it may name scenes
        // that have closed since.
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (!before.contains(candidate))
                if (auto* found = qobject_cast<Scene*>(candidate))
                    return found;
        return nullptr;
    }
    static void activate(QWidget* window) {
        // Asks the window system for activation and also tells Qt directly, then waits. The
        // outcome is not returned; a failure shows at the next check of the focus.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        waitFor([&] { return window->isActiveWindow(); }, 3000);
    }
};

// One long test, because each leg starts from what the previous ones left: the account signed in,
// the status opened from home, the bookmark made from it, the pictures saved to disk. Each step
// waits for its visible or stored result before the next key, as a key sent during a transition
// could reach the wrong widget.
TEST_F(KeyboardRoadTest, SignsInReadsLikesWritesAndOpensTheSettingsWithKeysAlone) {
    ASSERT_TRUE(service->isRunning()) << service->errorString().toStdString();
    ASSERT_TRUE(launched);
    const auto mains = shell->sessions().mainScenes();
    ASSERT_FALSE(mains.isEmpty());
    MainSceneDelegate* scene = mains.first();
    DesktopWindow* window = scene->window();
    activate(window);

    // Sign in: Tab to the button, Space presses it.
    auto* login = qobject_cast<LoginViewController*>(window->rootViewController());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(waitFor([&] { return login->signInButton()->isVisible(); }));
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == login->signInButton(); })) << "Tab does not reach Sign in";
    press(Qt::Key_Space);
    // The account id is empty until the sign-in has gone through, so it serves as the sign of
    // success.
    ASSERT_TRUE(waitFor([&] { return !scene->accountId().isEmpty(); })) << "Space on Sign in did not sign in";

    // Read home: Tab to the column's rows, the arrow keys move the selection.
    timeline_screens::TimelineView* home = nullptr;
    // More than two rows are needed because the selection is moved down to row 2 below.
    ASSERT_TRUE(waitFor([&] {
        return (home = homeColumn(window)) && home->controller()->count() > 2 && home->isVisible() &&
               !home->loadingView()->isVisible();
    }));
    // Signing in has replaced the window's content, so the keyboard is brought back to the window
    // before the tour.
    activate(window);

    // Tab goes round the sidebar first, then through the columns from left to right, each scrolled
    // into sight as the focus enters it; no hidden button is a stop.
    auto* main = qobject_cast<layout::MainViewController*>(window->rootViewController());
    ASSERT_NE(main, nullptr);
    auto* desktop = qobject_cast<layout::DesktopViewController*>(main->currentViewController());
    ASSERT_NE(desktop, nullptr);
    layout::DesktopColumnLayoutViewController* strip = desktop->columnsViewController();
    const int columnCount = int(strip->columns().size());
    ASSERT_GE(columnCount, 3);
    const QSize windowSize = window->size();
    // Leaves room for one and a half columns beside the sidebar: a column size of 320 gives a
    // strip of 480. With at least three columns the strip has to scroll, without which the check
    // that it follows the focus would prove nothing.
    window->resize(desktop->sidebarWidth() + strip->columnSize() * 3 / 2, windowSize.height());
    ASSERT_TRUE(waitFor([&] { return strip->scrollView()->horizontalScrollBar()->maximum() > 0; }));
    ASSERT_TRUE(tabTo([&](QWidget* w) { return partOf(desktop, w) == 0; })) << "Tab does not reach the sidebar";
    // The tour ends when the focus is back here. It has to be the sidebar's first stop: from a
    // later one, the sidebar would be entered again before the end and add a second 0 to parts.
    QWidget* start = QApplication::focusWidget();
    std::vector<int> parts{0};
    for (int i = 0; i < 400; ++i) {
        press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "Tab lost the focus";
        if (focus == start)
            break;
        EXPECT_TRUE(focus->isVisible()) << "a hidden stop: " << focus->accessibleName().toStdString();
        EXPECT_NE(focus->accessibleName(), QStringLiteral("Add column")) << "a hidden button is a stop";
        // Only a change of part is recorded, so several stops in one column count once: the stops
        // 0, 0, 1, 1, 2, 3 give {0, 1, 2, 3}. A stop outside both sidebar and columns adds -1, and
        // the comparison after the loop then fails.
        const int part = partOf(desktop, focus);
        if (part != parts.back())
            parts.push_back(part);
        // Only columns scroll; the sidebar lies outside the strip and needs no check.
        if (part > 0) {
            EXPECT_TRUE(columnInSight(strip, strip->columns()[size_t(part - 1)]))
                << "the strip does not show column " << part << ", which has the focus";
        }
    }
    // Also catches a chain that the 400 presses did not complete.
    ASSERT_EQ(QApplication::focusWidget(), start) << "Tab did not come round";
    std::vector<int> readingOrder{0};
    for (int i = 1; i <= columnCount; ++i)
        readingOrder.push_back(i);
    EXPECT_EQ(parts, readingOrder) << "Tab does not go through the sidebar, then the columns from left to right";
    // The original size comes back, so the later steps do not run in the narrowed window.
    window->resize(windowSize);

    kit::TableView* rows = home->tableView();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == rows; })) << "Tab does not reach the home column's rows";
    // Nothing is selected at first, so the first Down selects row 0; the next two move on to row
    // 2.
    press(Qt::Key_Down);
    ASSERT_EQ(rows->selectedRow(), (kit::IndexPath{0, 0}));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(rows->selectedRow(), (kit::IndexPath{0, 2}));
    // The selected row is drawn on the theme's selection colour.
    QApplication::processEvents();
    // One picture for both rows, so the selected and the plain one are compared in the same state.
    const QImage shown = rows->viewport()->grab().toImage();
    // Row 1 is not selected and supplies the plain background. The most common colour of a row is
    // taken as its background, with text and pictures covering less of it; the lowest two pixels
    // are left out so that the row's bottom edge does not count.
    const QColor plain = testsupport::mostCommonColour(shown, rows->rectForRow({0, 1}).adjusted(0, 0, 0, -2));
    const app::ThemePtr theme = app::Theme::current(app::interfaceStyleOf(window));
    // The theme's selection colour may be translucent, so the expected value is that colour laid
    // over the plain background and not the colour itself.
    EXPECT_EQ(testsupport::mostCommonColour(shown, rows->rectForRow({0, 2}).adjusted(0, 0, 0, -2)),
              testsupport::laidOver(theme->tableCellSelection(), plain))
        << "the selected row is not drawn as selected";
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    ASSERT_EQ(rows->selectedRow(), (kit::IndexPath{0, 0}));

    // Return opens the selected row's status.
    const model::Status top = home->controller()->statusAt(0);
    // A row's status can show another one, so their ids may differ. Like and reply are checked on
    // the shown one, while the opened screen is checked against the row's own id.
    const QString likedId = top.shownStatus().id();
    // A missing field counts as liked and fails here. Only a status known to be not liked makes
    // the later change to true a proof that Space did it.
    ASSERT_FALSE(serviceStatus(likedId)[QStringLiteral("favorited")].asBool().value_or(true));
    kit::NavigationStack* column = nullptr;
    // Climbs from the timeline to the nearest navigation stack around it, the one whose top screen
    // tells below what has opened and closed.
    for (QWidget* parent = home->parentWidget(); parent && !column; parent = parent->parentWidget())
        column = qobject_cast<kit::NavigationStack*>(parent);
    ASSERT_NE(column, nullptr);
    press(Qt::Key_Return);
    detail::LoadStatusDetailView* opened = nullptr;
    ASSERT_TRUE(waitFor([&] {
        opened = qobject_cast<detail::LoadStatusDetailView*>(column->topScreen());
        // Waits for the end of the transition as well, so that the focus has settled before it is
        // checked.
        return opened && opened->detailView() && opened->detailView()->focusedCell() &&
               opened->detailView()->focusedCell()->isVisible() && !column->isTransitioning();
    })) << "Return did not open the status";
    EXPECT_EQ(opened->statusId(), top.id());
    ASSERT_TRUE(opened->isAncestorOf(QApplication::focusWidget())) << "the opened status has not the focus";

    // Tab reaches its like button, which shows the focus; Space likes it.
    QWidget* like = opened->detailView()->focusedCell()->likeButton()->button();
    const QColor ring = like->palette().color(QPalette::Highlight);
    // No pixel has the ring's colour before the button is focused, so any that appear afterwards
    // come from the focus.
    EXPECT_EQ(testsupport::pixelsOfColour(like->grab().toImage(), like->rect(), ring), 0);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == like; })) << "Tab does not reach the like button";
    EXPECT_TRUE(waitFor([&] { return testsupport::pixelsOfColour(like->grab().toImage(), like->rect(), ring) > 0; }))
        << "the like button does not show the focus";
    press(Qt::Key_Space);
    // Asks the service and not the screen: the like must have arrived there, not only be drawn.
    ASSERT_TRUE(waitFor([&] { return serviceStatus(likedId)[QStringLiteral("favorited")].asBool() == true; }))
        << "Space on the like button did not like the status";

    // R answers the status: the reply takes a picture picked from a file by name, and Ctrl+Return
    // sends both.
    const QString pictureFile = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                    .filePath(QStringLiteral("keyboard-reply.png"));
    // The pictures directory may not exist yet in a fresh home.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pictureFile).absolutePath()));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x33, 0x99, 0x66));
    ASSERT_TRUE(picture.save(pictureFile));
    // Taken before the key, so that newScene() can tell the reply's window from those already
    // open.
    QList<SceneDelegate*> before = shell->sessions().scenes();
    press(Qt::Key_R);
    ComposeSceneDelegate* replying = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (replying = newScene<ComposeSceneDelegate>(before)) && replying->composer() &&
               replying->composer()->isVisible();
    })) << "R opened no reply";
    compose_screens::ComposeViewController* reply = replying->composer();
    activate(reply->window());
    ASSERT_TRUE(waitFor([&] { return reply->isAncestorOf(QApplication::focusWidget()); }))
        << "the reply has not the focus";
    type(QStringLiteral("A picture, by keys"));
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == reply->attachButton(); })) << "Tab does not reach Attach media";
    ASSERT_TRUE(pressAndChoose(Qt::Key_Space, QStringLiteral("Pick File"))) << "the attach menu has no Pick File";
    QFileDialog* files = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Found by object name below the reply's window. As a Qt widget, the dialog can be given
        // keys like any other.
        files = reply->window()->findChild<QFileDialog*>(QStringLiteral("composeFilePicker"));
        return files && files->isVisible();
    })) << "Pick File opened no file dialog";
    activate(files);
    ASSERT_TRUE(waitFor([&] { return files->isAncestorOf(QApplication::focusWidget()); }));
    // The absolute path is typed, so the directory in which the dialog opens does not matter.
    type(pictureFile);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return reply->attachments().size() == 1; })) << "the picture was not attached";
    activate(reply->window());
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] {
        // All conditions must hold for one and the same request: posted to the update address,
        // answered with 200, a reply to the liked status and carrying a media id. A reply sent
        // without its picture does not count.
        for (const QJsonValue& entry : service->requests()) {
            const QJsonValue params = entry[QLatin1String("params")];
            if (entry[QLatin1String("path")].toString() == QLatin1String("/1.1/statuses/update.json") &&
                entry[QLatin1String("status")].toInt() == 200 &&
                params[QLatin1String("in_reply_to_status_id")].toString() == likedId &&
                !params[QLatin1String("media_ids")].toString().isEmpty())
                return true;
        }
        return false;
    })) << "Ctrl+Return sent no reply with its picture";
    // Compares pointers only; the scene itself may already be deleted by then.
    ASSERT_TRUE(waitFor([&] { return !shell->sessions().scenes().contains(replying); })) << "the reply stays open";

    // The status's More menu bookmarks it.
    activate(window);
    const auto storedBookmarks = [] {
        const store::RealmRef realm = model::openStore();
        // The store is opened afresh at each call, so the count is the current one. A store that
        // cannot be opened gives -1 and not 0, which would look like an empty list.
        return realm ? int(realm->objects(QString::fromLatin1(model::Bookmark::kClassName)).count()) : -1;
    };
    const int bookmarks = storedBookmarks();
    QWidget* more = opened->detailView()->focusedCell()->moreButton()->button();
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == more; })) << "Tab does not reach the status's More";
    ASSERT_TRUE(pressAndChoose(Qt::Key_Space, QStringLiteral("Add to Bookmarks")))
        << "the More menu has no Add to Bookmarks";
    // Compared with the count taken before, so bookmarks that were already there do not matter.
    ASSERT_TRUE(waitFor([&] { return storedBookmarks() == bookmarks + 1; })) << "the status was not bookmarked";

    // Escape goes back to the column.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return column->topScreen() == home && !column->isTransitioning(); }))
        << "Escape did not go back";
    // The focus has to return to the list itself, otherwise the arrow keys that follow would go
    // elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), rows) << "back from the status, the focus is not on its list";
    EXPECT_EQ(rows->selectedRow(), (kit::IndexPath{0, 0})) << "the opened row is not the selected one";

    // The menu key on a row or a status lists what a pointer reaches in it: its author's profile,
    // the links of its text and its pictures, each opened from the menu.
    const auto firstRow = [&](const std::function<bool(const model::Status&)>& wanted) {
        // Gives the index of the first row whose shown status fits, or -1, which the callers check
        // before they use it.
        for (int i = 0; i < home->controller()->count(); ++i)
            if (wanted(home->controller()->statusAt(i).shownStatus()))
                return i;
        return -1;
    };
    const auto selectRow = [&](int index) {
        // At most one of the two loops does anything: from row 0 to row 4 it is four Downs and no
        // Up. The cap ends the loop if the selection stops moving. Without a selection neither
        // loop runs and the comparison is false, as an empty optional equals no row.
        for (int i = 0; i < 100 && rows->selectedRow() && rows->selectedRow()->row < index; ++i)
            press(Qt::Key_Down);
        for (int i = 0; i < 100 && rows->selectedRow() && rows->selectedRow()->row > index; ++i)
            press(Qt::Key_Up);
        return rows->selectedRow() == kit::IndexPath{0, index};
    };
    const int linked = firstRow([](const model::Status& status) { return status.hashtagEntities().count() > 0; });
    ASSERT_GE(linked, 0) << "no row of home has a hashtag";
    // Kept before the row is opened, because its author and hashtag are compared with the screens
    // that come up later.
    const model::Status linkedStatus = home->controller()->statusAt(linked).shownStatus();
    ASSERT_TRUE(selectRow(linked));
    press(Qt::Key_Return);
    detail::LoadStatusDetailView* linkedDetail = nullptr;
    ASSERT_TRUE(waitFor([&] {
        linkedDetail = qobject_cast<detail::LoadStatusDetailView*>(column->topScreen());
        // The focus is part of the condition, because the menu key goes to the focused widget;
        // sent too early, it would open the menu of the row underneath.
        return linkedDetail && linkedDetail->detailView() && linkedDetail->detailView()->focusedCell() &&
               linkedDetail->detailView()->focusedCell()->isVisible() && !column->isTransitioning() &&
               linkedDetail->isAncestorOf(QApplication::focusWidget());
    })) << "Return did not open the status with the hashtag";
    pressMenuKey();
    ASSERT_TRUE(choose(QStringLiteral("Profile of @") + linkedStatus.user().screenName()))
        << "the menu key does not list the author's profile";
    ASSERT_TRUE(waitFor([&] {
        auto* profile = qobject_cast<users::LoadUserProfileView*>(column->topScreen());
        return profile && profile->screenName() == linkedStatus.user().screenName() && !column->isTransitioning();
    })) << "the author's profile did not open";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] {
        return column->topScreen() == linkedDetail && !column->isTransitioning() &&
               linkedDetail->isAncestorOf(QApplication::focusWidget());
    })) << "Escape did not go back to the status";
    // The same text serves as the menu's title and as the query expected of the results: an entity
    // with the text "cats" gives "#cats".
    const QString hashtag = QLatin1Char('#') + linkedStatus.hashtagEntities().at(0).text();
    pressMenuKey();
    ASSERT_TRUE(choose(hashtag)) << "the menu key does not list the hashtag " << hashtag.toStdString();
    ASSERT_TRUE(waitFor([&] {
        auto* results = qobject_cast<timeline_screens::SearchResultView*>(column->topScreen());
        return results && results->query() == hashtag && !column->isTransitioning();
    })) << "the hashtag's results did not open";
    press(Qt::Key_Escape);
    // The way back has two levels, results to status and status to list. Each Escape waits for its
    // transition to finish before the next is pressed.
    ASSERT_TRUE(waitFor([&] { return column->topScreen() == linkedDetail && !column->isTransitioning(); }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] {
        return column->topScreen() == home && !column->isTransitioning() && QApplication::focusWidget() == rows;
    })) << "Escape did not go back to the list";

    // A row's picture opens from its menu; the picture zooms with the keys and Escape closes it.
    const int pictured = firstRow([](const model::Status& status) {
        const auto media = status.mediaEntities();
        // The menu entry chosen below is the second picture, so the row needs at least two; the
        // first must be a photo.
        return media.count() > 1 && media.at(0).type() == model::MediaEntity::Type::photo;
    });
    ASSERT_GE(pictured, 0) << "no row of home has pictures";
    ASSERT_TRUE(selectRow(pictured));
    before = shell->sessions().scenes();
    pressMenuKey();
    // Matched by its beginning, so the total number of pictures in the row does not matter.
    ASSERT_TRUE(choose(QStringLiteral("Photo 2 of "))) << "the menu key does not list the row's pictures";
    GallerySceneDelegate* gallery = nullptr;
    ASSERT_TRUE(waitFor([&] { return (gallery = newScene<GallerySceneDelegate>(before)) && gallery->window(); }))
        << "the picture did not open";
    activate(gallery->window());
    auto* pictures = gallery->window()->findChild<media::ImageGalleryViewController*>();
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(waitFor([&] { return pictures->currentPage() && !pictures->currentPage()->image().isNull(); }));
    // The menu counts from one and the gallery from zero, so "Photo 2" is index 1.
    EXPECT_EQ(pictures->currentIndex(), 1) << "the picture chosen is not the one shown";
    media::ZoomingScrollView* zoom = pictures->currentPage()->scrollView();
    const double fitted = zoom->zoomScale();
    press(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(zoom->zoomScale(), fitted) << "Ctrl+Plus did not zoom in";
    press(Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(zoom->isZoomedToFit()) << "Ctrl+0 did not fit the picture again";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell->sessions().scenes().contains(gallery); }))
        << "Escape did not close the picture";
    activate(window);

    // The sidebar's Bookmarks opens them; Delete removes the selected one.
    before = shell->sessions().scenes();
    // The name is matched by its beginning and only inside the sidebar, so a similarly named
    // widget in a column is not taken for it.
    ASSERT_TRUE(tabTo([&](QWidget* w) {
        return partOf(desktop, w) == 0 && w->accessibleName().startsWith(QStringLiteral("Bookmarks"));
    })) << "Tab does not reach the sidebar's Bookmarks";
    press(Qt::Key_Return);
    timeline_screens::BookmarksViewController* marked = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The bookmarks may appear in the main window or in one of their own, so every top-level
        // window is searched.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<timeline_screens::BookmarksViewController*>(); found && found->isVisible())
                marked = found;
        return marked && marked->tableView()->numberOfRows(0) > 0;
    })) << "the sidebar's Bookmarks showed no bookmark";
    activate(marked->window());
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == marked->tableView(); })) << "Tab does not reach the bookmarks";
    // Delete acts on the selected row, and a list just entered has none until an arrow key is
    // pressed.
    press(Qt::Key_Down);
    ASSERT_TRUE(marked->tableView()->selectedRow().has_value());
    const int markedBefore = storedBookmarks();
    press(Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return storedBookmarks() == markedBefore - 1; })) << "Delete removed no bookmark";
    // Only a window of its own is closed; Ctrl+W in the main window would close that one. The wait
    // brings the number of scenes back to what it was before.
    if (marked->window() != window) {
        press(Qt::Key_W, Qt::ControlModifier);
        waitFor([&] { return int(shell->sessions().scenes().size()) == int(before.size()); }, 5000);
    }

    // The settings' General pane: the account's columns editor moves a column with Alt+Down, and
    // a theme row switches the theme.
    activate(window);
    press(Qt::Key_Comma, Qt::ControlModifier);
    // Looked up without waiting: the settings scene must exist as soon as the key has been
    // handled.
    auto* preferences = newScene<SettingsSceneDelegate>(before);
    ASSERT_NE(preferences, nullptr) << "Ctrl+, opened no window";
    activate(preferences->window());
    const auto storedColumns = [&] {
        std::vector<qint64> ids;
        const store::RealmRef realm = model::openStore();
        const model::Account account = realm ? model::Account::find(*realm, scene->accountId()) : model::Account();
        // The type ids in their stored order. A store or account that is not found gives an empty
        // list, which the size check after the first call rejects.
        if (!account.isNull())
            for (const model::Column& stored : account.columns())
                ids.push_back(stored.typeId());
        return ids;
    };
    const std::vector<qint64> columnsBefore = storedColumns();
    ASSERT_GE(columnsBefore.size(), 2u);
    const auto settingRow = [](const QString& title) {
        // Returns a predicate for tabTo() that keeps its own copy of the title, since it outlives
        // the call that made it.
        return [title](QWidget* w) {
            auto* row = qobject_cast<kit::FormValueRow*>(w);
            return row && row->isVisible() && row->title() == title;
        };
    };
    ASSERT_TRUE(tabTo(settingRow(QLatin1Char('@') + scene->account().screenName())))
        << "Tab does not reach the account's columns";
    press(Qt::Key_Return);
    layout::ColumnsEditorViewController* editor = nullptr;
    ASSERT_TRUE(waitFor([&] {
        editor = preferences->window()->findChild<layout::ColumnsEditorViewController*>();
        return editor && editor->isVisible() &&
               !editor->rows(layout::ColumnsEditorViewController::currentSection).empty();
    })) << "Return did not open the columns editor";
    ASSERT_TRUE(tabTo([&](QWidget* w) {
        // The rows are asked for again at each stop, so the search does not hold on to rows the
        // editor may have rebuilt. The focus may be on any widget inside the first one.
        const auto rows = editor->rows(layout::ColumnsEditorViewController::currentSection);
        return !rows.empty() && rows.front()->isAncestorOf(w);
    })) << "Tab does not reach the first column's row";
    press(Qt::Key_Down, Qt::AltModifier);
    std::vector<qint64> moved = columnsBefore;
    // The complete order is compared: {5, 7, 9} must become {7, 5, 9}, so a move that also
    // disturbs the other columns fails.
    std::swap(moved[0], moved[1]);
    ASSERT_TRUE(waitFor([&] { return storedColumns() == moved; })) << "Alt+Down did not move the first column down";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !editor || !editor->isVisible(); })) << "Escape did not leave the columns editor";

    const app::InterfaceStyle styleBefore = app::interfaceStyleOf(window);
    // The style not in use is chosen, so the switch shows whichever one the test started with.
    const QString other = styleBefore == app::InterfaceStyle::Dark ? QStringLiteral("Light") : QStringLiteral("Dark");
    ASSERT_TRUE(tabTo(settingRow(other))) << "Tab does not reach the theme " << other.toStdString();
    press(Qt::Key_Space);
    // Checked on the main window and not on the settings window: the choice has to reach the whole
    // application.
    ASSERT_TRUE(waitFor([&] { return app::interfaceStyleOf(window) != styleBefore; }))
        << "the theme row did not switch the theme";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shell->sessions().scenes().contains(preferences); }))
        << "Escape did not close the settings window";

    // Ctrl+N opens the composer with the focus in its text; Ctrl+Return sends.
    const int scenes = int(shell->sessions().scenes().size());
    activate(window);
    press(Qt::Key_N, Qt::ControlModifier);
    compose_screens::ComposeViewController* composer = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The reply's scene has closed by now, so a compose scene found here is the one that
        // Ctrl+N opened.
        for (SceneDelegate* candidate : shell->sessions().scenes())
            if (auto* compose = qobject_cast<ComposeSceneDelegate*>(candidate))
                composer = compose->composer();
        return composer && composer->isVisible();
    })) << "Ctrl+N opened no composer";
    activate(composer->window());
    ASSERT_TRUE(waitFor([&] {
        return QApplication::focusWidget() && composer->isAncestorOf(QApplication::focusWidget());
    })) << "the composer has not the focus";
    type(QStringLiteral("Written with keys alone"));

    // The picture picker by keys: Tab reaches its tiles and shows which has the focus, the arrows
    // move between them, Space picks one (its mark drawn, and said with the count), Return is Done;
    // the composer then has the keyboard again, in its text.
    QImage second(64, 48, QImage::Format_RGB32);
    second.fill(QColor(0x99, 0x33, 0x66));
    // Saved next to the reply's picture, so that the picker has at least two tiles to move
    // between.
    ASSERT_TRUE(second.save(QFileInfo(pictureFile).absolutePath() + QStringLiteral("/keyboard-second.png")));
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == composer->attachButton(); })) << "Tab does not reach Attach media";
    ASSERT_TRUE(pressAndChoose(Qt::Key_Space, QStringLiteral("Pick Picture"))) << "the attach menu has no Pick Picture";
    // Turns null by itself when the picker is deleted, which the wait after Return relies on.
    QPointer<compose::AttachmentPickerController> picker;
    ASSERT_TRUE(waitFor([&] {
        picker = composer->window()->findChild<compose::AttachmentPickerController*>();
        return picker && picker->isVisible();
    })) << "Pick Picture opened no picker";
    activate(picker->window());
    ASSERT_GE(picker->cells().size(), 2);
    compose::AttachmentViewCell* firstTile = picker->cells()[0];
    compose::AttachmentViewCell* secondTile = picker->cells()[1];
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == firstTile; })) << "Tab does not reach the picker's tiles";
    const QColor tileRing = firstTile->palette().color(QPalette::Highlight);
    const auto ringed = [&](QWidget* tile) {
        QApplication::processEvents();
        // The parent is grabbed and not the tile, so that a ring drawn over or around the tile by
        // something else is seen too. The grabbed picture starts at the tile's corner, hence the
        // rectangle from the origin.
        return testsupport::pixelsOfColour(tile->parentWidget()->grab(tile->geometry()).toImage(),
                                           QRect(QPoint(), tile->size()), tileRing) > 0;
    };
    EXPECT_TRUE(ringed(firstTile)) << "the tile with the focus does not show it";
    press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), secondTile) << "Right does not move to the next tile";
    EXPECT_TRUE(secondTile->accessibleName().startsWith(QStringLiteral("Picture, ")))
        << "the tile reads as " << secondTile->accessibleName().toStdString();
    press(Qt::Key_Space);
    EXPECT_TRUE(secondTile->isChecked() && secondTile->selectionMark()->isVisible()) << "Space did not pick the tile";
    // Reads what a screen reader is given: the pick must be in the accessible state and the count
    // in the description, and not only in the drawn mark.
    QAccessibleInterface* tileFace = QAccessible::queryAccessibleInterface(secondTile);
    ASSERT_NE(tileFace, nullptr);
    EXPECT_TRUE(tileFace->state().checked) << "the pick is not said";
    EXPECT_EQ(tileFace->text(QAccessible::Description), QStringLiteral("1 selected"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !picker && composer->attachments().size() == 1; }))
        << "Return did not close the picker with the picture";
    EXPECT_TRUE(waitFor([&] {
        // Both are needed: the keyboard must be back in the composer's window and, within it, in
        // the text, for the Ctrl+Return that follows.
        return QApplication::activeWindow() == composer->window() &&
               QApplication::focusWidget() == composer->composeField();
    })) << "the composer has not the keyboard in its text after the picker";

    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] {
        // The log also holds the reply sent earlier; the exact text tells this status from it.
        for (const QJsonValue& entry : service->requests())
            if (entry[QLatin1String("path")].toString() == QLatin1String("/1.1/statuses/update.json") &&
                entry[QLatin1String("status")].toInt() == 200 &&
                entry[QLatin1String("params")][QLatin1String("status")].toString() ==
                    QLatin1String("Written with keys alone"))
                return true;
        return false;
    })) << "Ctrl+Return sent nothing";
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == scenes; })) << "the composer stays open";

    // Ctrl+, opens the settings window; Escape closes it.
    activate(window);
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(int(shell->sessions().scenes().size()), scenes + 1) << "Ctrl+, opened no window";
    // The scene added last is taken for the settings window; the cast fails if another kind was
    // opened.
    auto* settings = qobject_cast<SettingsSceneDelegate*>(shell->sessions().scenes().last());
    ASSERT_NE(settings, nullptr);
    activate(settings->window());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return int(shell->sessions().scenes().size()) == scenes; }))
        << "Escape did not close the settings window";
}

} // namespace
