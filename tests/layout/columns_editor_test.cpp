// The columns editor driven as a user drives it (its rows' controls, rows dragged in its table, its
// switch): what it offers, what each edit writes and announces, and that the last column stays.
#include "LayoutFixture.h"

#include "app/Theme.h"
#include "kit/Switch.h"
#include "layout/ColumnsEditorCells.h"
#include "layout/ColumnsEditorViewController.h"
#include "layout/LayoutNotifications.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/MediaTimelinePickerViewController.h"
#include "platform/NotificationCenter.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

using namespace layouttest;
using namespace nuvra::layout;

namespace {

// Holds one editor at a time and counts the columns-updated announcements from before the editor
// exists. Tests compare three things after an edit: the rows shown, the type ids in the store and
// this count.
class ColumnsEditorTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        observation_ = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
            QString(kColumnsUpdatedNotification), [this](const nuvra::platform::Notification&) { ++announcements_; });
    }

    // Replaces any earlier editor. The window is tall to leave room for the rows, which clicks and
    // drags reach by their position on screen, and the queue is drained so that queued work is
    // done before the first look at them.
    ColumnsEditorViewController& showEditor() {
        editor_ = std::make_unique<ColumnsEditorViewController>(account_);
        editor_->resize(420, 1400);
        editor_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor_.get()));
        waitForMainQueue();
        return *editor_;
    }
    // Reads the rows as they stand at the moment; unlike row(), it does not wait for a queued
    // rebuild first.
    std::vector<QString> titles(ColumnsEditorViewController::Section section) {
        std::vector<QString> out;
        for (ColumnsEditorCell* row : editor_->rows(section))
            out.push_back(row->title());
        return out;
    }
    // Gives the first row with this title, or null when the section has none, which tests use to
    // show that a column is no longer offered. Rows are rebuilt after a change, so look a row up
    // again after an edit instead of keeping the pointer.
    ColumnsEditorCell* row(ColumnsEditorViewController::Section section, const QString& title) {
        waitForMainQueue(); // rows rebuilt after the last change
        for (ColumnsEditorCell* row : editor_->rows(section))
            if (row->title() == title)
                return row;
        return nullptr;
    }
    // Drags a current column's row by its grip onto the upper part of `target`, so that it takes
    // the target's place, with the pointer held down all the way, in steps.
    void drag(ColumnsEditorCell* source, QWidget* target) {
        waitForMainQueue();
        ASSERT_TRUE(source && target);
        QWidget* viewport = editor_->tableView()->viewport();
        // Both ends of the drag are in the viewport's coordinates, because the events are sent to
        // the viewport and not to the row.
        const QPoint start = source->reorderHandle()->mapTo(viewport, source->reorderHandle()->rect().center());
        // The pointer moves straight down or up from the grip and ends a quarter of the way into
        // the target: for a row 60 pixels high, 15 pixels below its top edge.
        const QPoint end(start.x(), target->mapTo(viewport, QPoint(0, target->height() / 4)).y());
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 6; ++step) {
            // The way is split into six equal parts: over 120 pixels the pointer moves 20 at a
            // time, and the sixth step lands exactly on the end point.
            const QPoint at = start + (end - start) * step / 6;
            // A move event names no button as its cause but lists the left one as held, which is
            // what makes it part of a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
        // The drop's effect on the rows is queued, so it must have run before a test reads them.
        waitForMainQueue();
    }

    void TearDown() override {
        // The editor goes first, while the fixture it was built on still stands.
        editor_.reset();
        LayoutTest::TearDown();
    }

    std::unique_ptr<ColumnsEditorViewController> editor_;
    nuvra::platform::NotificationToken observation_;
    // Raised by each columns-updated notification, whoever posts it; a refused edit must leave it
    // alone.
    int announcements_ = 0;
};

using Section = ColumnsEditorViewController::Section;

TEST_F(ColumnsEditorTest, NewAccountIsOfferedEveryKindThenSavedSearchesThenLists) {
    syncLists();
    // With no columns stored, nothing is held back from "More Columns", so the section shows its
    // full offer in its own order.
    write([&] { store::List(account_.columns().list()).removeAll(); });
    showEditor();
    std::vector<QString> expected = {"Timeline", "Media Timeline", "Mentions", "Messages",
                                     "Likes",    "Search",         "Profile",  "Bookmarks"};
    // Searches and lists follow the built-in kinds, each group in the order the store gives it.
    for (const model::TwitterSavedSearch& search : savedSearches())
        expected.push_back(search.name());
    for (const model::TwitterList& list : lists())
        expected.push_back(list.name());
    EXPECT_EQ(titles(Section::moreSection), expected);
    EXPECT_TRUE(titles(Section::currentSection).empty());
    EXPECT_EQ(editor_->windowTitle(), QStringLiteral("@") + account_.screenName() + QStringLiteral(" - Columns"));
}

TEST_F(ColumnsEditorTest, InsertDeleteAndReorderWriteTheStoreAndAnnounceEachChange) {
    syncLists();
    showEditor();
    // These four are type ids 0, 1, 2 and 4, the starting point for the id lists below.
    EXPECT_EQ(titles(Section::currentSection), (std::vector<QString>{"Timeline", "Mentions", "Messages", "Likes"}));

    const QString listName = lists().at(0).name();
    click(row(Section::moreSection, listName)->editControl());
    // A column that is added goes to the end; 5 is the type id of a list column.
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 1, 2, 4, 5}));
    EXPECT_EQ(titles(Section::currentSection).back(), listName);
    EXPECT_FALSE(row(Section::moreSection, listName));
    EXPECT_EQ(announcements_, 1);

    click(row(Section::currentSection, QStringLiteral("Mentions"))->editControl());
    // Mentions was id 1, and the others keep their order.
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 2, 4, 5}));
    // A removed kind comes back at the top of "More Columns".
    EXPECT_EQ(titles(Section::moreSection).front(), QStringLiteral("Mentions"));
    EXPECT_EQ(announcements_, 2);

    // The list's row dragged onto Timeline's place; then onto the switch row: the top either way.
    drag(row(Section::currentSection, listName), row(Section::currentSection, QStringLiteral("Messages")));
    // From 0, 2, 4, 5 the list column takes the place of Messages, so 5 moves in front of 2 and
    // the rest shift down.
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 5, 2, 4}));
    // A drop on the switch's row, which is not a column, counts as a drop at the top, so Likes (4)
    // goes to the front.
    drag(row(Section::currentSection, QStringLiteral("Likes")), editor_->labelSwitch());
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{4, 0, 5, 2}));
    EXPECT_EQ(titles(Section::currentSection), (std::vector<QString>{"Likes", "Timeline", listName, "Messages"}));

    // Dragged into "More Columns": removed, and offered where it was dropped.
    ColumnsEditorCell* profile = row(Section::moreSection, QStringLiteral("Profile"));
    ASSERT_TRUE(profile);
    drag(row(Section::currentSection, QStringLiteral("Messages")), profile);
    // Messages (2) has left the stored columns, so a drop in the other section is a removal and
    // not a move.
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{4, 0, 5}));
    const std::vector<QString> more = titles(Section::moreSection);
    const auto messages = std::find(more.begin(), more.end(), QStringLiteral("Messages"));
    ASSERT_NE(messages, more.end());
    // The drop hit the upper part of Profile, so Messages is inserted directly before it and not
    // at the top, where the control would have put it.
    EXPECT_EQ(*(messages + 1), QStringLiteral("Profile"));
    // One insertion, one removal, two moves and one removal by dragging: each edit is announced
    // exactly once.
    EXPECT_EQ(announcements_, 5);
}

TEST_F(ColumnsEditorTest, AltUpAndAltDownMoveTheFocusedColumnAndTheFocusGoesWithIt) {
    showEditor();
    editor_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
    ASSERT_EQ(titles(Section::currentSection), (std::vector<QString>{"Timeline", "Mentions", "Messages", "Likes"}));
    // The focus starts on the control inside the row, as a keyboard user would have it, and the
    // table has to find the row from there.
    row(Section::currentSection, QStringLiteral("Mentions"))->editControl()->setFocus(Qt::TabFocusReason);

    struct Step {
        Qt::Key key;
        std::vector<qint64> stored;
    };
    // The moved column is Mentions, id 1, starting second in 0, 1, 2, 4. Each entry holds the
    // whole stored order after its key, and the steps build on each other, so their order matters.
    const Step steps[] = {
        {Qt::Key_Up, {1, 0, 2, 4}},   {Qt::Key_Up, {1, 0, 2, 4}} /* already at the top */,
        {Qt::Key_Down, {0, 1, 2, 4}}, {Qt::Key_Down, {0, 2, 1, 4}},
        {Qt::Key_Down, {0, 2, 4, 1}}, {Qt::Key_Down, {0, 2, 4, 1}} /* already at the bottom */,
    };
    int announced = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key == Qt::Key_Up ? "Alt+Up" : "Alt+Down");
        const std::vector<qint64> before = storedTypeIds();
        // The key goes to whatever has the focus now, so a step also fails when the step before
        // lost the focus.
        QTest::keyClick(QApplication::focusWidget(), step.key, Qt::AltModifier);
        waitForMainQueue();
        EXPECT_EQ(storedTypeIds(), step.stored);
        // Only a real change of order may be announced: the second Alt+Up and the last Alt+Down
        // hit an end and add nothing, which leaves four announcements for six keys.
        announced += before != step.stored ? 1 : 0;
        EXPECT_EQ(announcements_, announced);
        // The move may have rebuilt the rows, so the cell is fetched anew before its focus is
        // checked.
        ColumnsEditorCell* mentions = row(Section::currentSection, QStringLiteral("Mentions"));
        ASSERT_TRUE(mentions);
        EXPECT_TRUE(mentions->editControl()->hasFocus()) << "the moved row keeps the focus";
    }
}

// A user who clicks into the editor moves a column with the keys as well: the clicked row is
// selected and drawn so, and Alt+Up and Alt+Down move it with its selection. A row's control that
// the Tab key reached shows the focus on its frameless circle.
TEST_F(ColumnsEditorTest, AClickedRowShowsItsPlaceAndAltUpAndAltDownMoveIt) {
    showEditor();
    editor_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
    ASSERT_EQ(titles(Section::currentSection), (std::vector<QString>{"Timeline", "Mentions", "Messages", "Likes"}));
    nuvra::kit::TableView* table = editor_->tableView();
    ColumnsEditorCell* likes = row(Section::currentSection, QStringLiteral("Likes"));
    ASSERT_TRUE(likes);
    // Taken before the click, as the picture the selected row must differ from.
    const QImage plain = likes->grab().toImage();
    // The click goes to the child widget in the middle of the row and not to the row itself, since
    // that is what a real pointer would hit there.
    QWidget* title = likes->childAt(likes->width() / 2, likes->height() / 2);
    ASSERT_TRUE(title);
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    waitForMainQueue();
    EXPECT_EQ(table->selectedRow(), (nuvra::kit::IndexPath{Section::currentSection, 3})) << "the click selects no row";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(likes);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Likes")) << "the row does not read as its column";
    EXPECT_TRUE(face->state().selected) << "a screen reader does not hear which row the keys move";
    EXPECT_NE(likes->grab().toImage(), plain) << "the clicked row does not show it is the one the keys move";
    // The click selects a row but focuses no control in it, so the table itself must have the keys
    // for Alt+Up to arrive.
    ASSERT_TRUE(table->hasFocus()) << "the click leaves the keys elsewhere";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
    waitForMainQueue();
    // Likes (4) moves from the fourth place to the third, before Messages (2), and the selected
    // index goes from 3 to 2 with it.
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 1, 4, 2})) << "Alt+Up did not move the clicked row";
    EXPECT_EQ(table->selectedRow(), (nuvra::kit::IndexPath{Section::currentSection, 2}))
        << "the selection stays behind";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    waitForMainQueue();
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 1, 2, 4})) << "Alt+Down did not move it back";

    ColumnsEditorCell* mentions = row(Section::currentSection, QStringLiteral("Mentions"));
    ASSERT_TRUE(mentions);
    QPushButton* control = mentions->editControl();
    // Set before the reference picture is taken, so that the two pictures differ by the focus
    // alone and not by the window's keyboard mode.
    editor_->setAttribute(Qt::WA_KeyboardFocusChange);
    // Four pixels more on each side also catch a focus ring drawn outside the control.
    const QRect around = control->geometry().adjusted(-4, -4, 4, 4);
    const QImage unfocused = mentions->grab(around).toImage();
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_NE(mentions->grab(around).toImage(), unfocused) << "the row's control does not show the focus";
}

TEST_F(ColumnsEditorTest, TheLastColumnStays) {
    // Removing index 1 until one column is left keeps the first, Timeline: four columns take three
    // removals.
    write([&] {
        store::List columns = account_.columns().list();
        while (columns.count() > 1)
            columns.remove(1);
    });
    showEditor();
    ColumnsEditorCell* last = row(Section::currentSection, QStringLiteral("Timeline"));
    ASSERT_TRUE(last);
    // isVisibleTo() asks whether the control itself is hidden within its row, whatever the state
    // of the window.
    EXPECT_FALSE(last->editControl()->isVisibleTo(last));

    // Neither the control (were it pressed) nor a drag into "More Columns" removes it.
    editor_->commitDelete(0);
    drag(row(Section::currentSection, QStringLiteral("Timeline")), editor_->rows(Section::moreSection).front());
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0}));
    EXPECT_EQ(titles(Section::currentSection), (std::vector<QString>{"Timeline"}));
    // Both refused removals are silent: no write and no announcement.
    EXPECT_EQ(announcements_, 0);

    // With a second column both can be removed again, down to one.
    click(row(Section::moreSection, QStringLiteral("Likes"))->editControl());
    ColumnsEditorCell* first = row(Section::currentSection, QStringLiteral("Timeline"));
    // Adding a second column gives Timeline its control back, so the control depends on the count
    // and not on the kind of column.
    ASSERT_TRUE(first->editControl()->isVisibleTo(first));
    click(row(Section::currentSection, QStringLiteral("Timeline"))->editControl());
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{4}));
    // Once Timeline is gone, Likes is the last one and loses its control in turn.
    ColumnsEditorCell* remaining = row(Section::currentSection, QStringLiteral("Likes"));
    EXPECT_FALSE(remaining->editControl()->isVisibleTo(remaining));
}

TEST_F(ColumnsEditorTest, MediaTimelineAsksForItsSourceAndStaysOffered) {
    syncLists();
    showEditor();
    click(row(Section::moreSection, QStringLiteral("Media Timeline"))->editControl());
    // The picker does not have to be there when the click returns, so the test waits until it
    // exists and is visible.
    ASSERT_TRUE(waitFor([&] { return editor_->picker() && editor_->picker()->isVisible(); }));
    MediaTimelinePickerViewController* picker = editor_->picker();
    // One choice for the home timeline, then one for each list, then one for each saved search.
    ASSERT_EQ(picker->choices().size(), 1 + lists().count() + savedSearches().count());
    EXPECT_EQ(picker->choices()[0]->text(), QStringLiteral("Home Timeline"));
    click(picker->choices()[1]); // the first list
    ASSERT_TRUE(waitFor([&] { return !editor_->picker(); }));
    // 11 is the type id of a media column. Nothing is stored until a source has been picked.
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 1, 2, 4, 11}));
    // Brings the test's view of the store up to the latest write before the new column is read.
    realm_->refresh();
    EXPECT_EQ(account_.columns().at(4).twitterList().id(), lists().at(0).id());
    // The row stays because a media column is told apart by its source, so another one can be
    // added from it.
    EXPECT_TRUE(row(Section::moreSection, QStringLiteral("Media Timeline")));

    // Cancel writes nothing.
    click(row(Section::moreSection, QStringLiteral("Media Timeline"))->editControl());
    ASSERT_TRUE(waitFor([&] { return editor_->picker() && editor_->picker()->isVisible(); }));
    click(editor_->picker()->cancelButton());
    ASSERT_TRUE(waitFor([&] { return !editor_->picker(); }));
    EXPECT_EQ(storedTypeIds().size(), 5u);

    // A media column is removed without coming back under "More Columns" by its own name.
    const size_t offered = editor_->availableColumns().size();
    // The media column was added last, so it is the last current row.
    click(editor_->rows(Section::currentSection).back()->editControl());
    EXPECT_EQ(storedTypeIds(), (std::vector<qint64>{0, 1, 2, 4}));
    EXPECT_EQ(editor_->availableColumns().size(), offered);
}

TEST_F(ColumnsEditorTest, StripFollowsTheEditor) {
    syncLists();
    // The strip is built before the editor and never called by the test afterwards, so it has to
    // pick up the edits by itself.
    DesktopColumnLayoutViewController strip(account_);
    strip.resize(1400, 800);
    strip.show();
    showEditor();
    click(row(Section::moreSection, QStringLiteral("Bookmarks"))->editControl());
    click(row(Section::currentSection, QStringLiteral("Mentions"))->editControl());
    drag(row(Section::currentSection, QStringLiteral("Bookmarks")),
         row(Section::currentSection, QStringLiteral("Timeline")));
    ASSERT_TRUE(waitFor([&] { return strip.columnTypes().size() == 4; }));
    // One column added and one removed leave four, the same count as before the edits, so the
    // count alone does not show that the strip has caught up; the queue is drained before the
    // order is compared.
    waitForMainQueue();
    std::vector<Kind> kinds;
    for (const ColumnType& type : strip.columnTypes())
        kinds.push_back(type.kind());
    // 0, 1, 2, 4 gains 9, loses 1, and then 9 is dragged onto Timeline's place: 9, 0, 2, 4.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::bookmarks, Kind::hometimeline, Kind::messages, Kind::likes}));
}

TEST_F(ColumnsEditorTest, ShowColumnsLabelSwitchStoresAndAnnounces) {
    // Set before the editor is built, so that the switch starts from a known state and the first
    // click can only turn it on.
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kShowTabLabels), false);
    int changes = 0;
    const auto token = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        QString(kTabsAppearanceChangeNotification), [&](const nuvra::platform::Notification&) { ++changes; });
    showEditor();
    EXPECT_FALSE(editor_->labelSwitch()->isChecked());
    click(editor_->labelSwitch());
    EXPECT_EQ(
        nuvra::platform::UserDefaults::standard().boolValue(QString(nuvra::platform::SettingsKeys::kShowTabLabels)),
        true);
    EXPECT_EQ(changes, 1);

    // Space on the focused switch turns it off again.
    editor_->labelSwitch()->setFocus();
    QTest::keyClick(editor_->labelSwitch(), Qt::Key_Space);
    EXPECT_EQ(
        nuvra::platform::UserDefaults::standard().boolValue(QString(nuvra::platform::SettingsKeys::kShowTabLabels)),
        false);
    EXPECT_EQ(changes, 2);

    // The rows read again (an edit) set the switch from the setting without announcing anything.
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kShowTabLabels), true);
    click(row(Section::moreSection, QStringLiteral("Bookmarks"))->editControl());
    EXPECT_TRUE(editor_->labelSwitch()->isChecked());
    // Still two, because only the user's own change may be announced; a switch that announced each
    // programmatic update would report settings nobody touched here.
    EXPECT_EQ(changes, 2);
}

TEST_F(ColumnsEditorTest, DoneAndTheSwitchTakeTheDarkTheme) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kShowTabLabels), false);
    // The style is global, so it must be set before the editor draws and put back at the end for
    // the tests that follow.
    nuvra::app::Theme::setStyle(false, nuvra::app::ThemeStyle::Dark);
    showEditor();
    const auto lightness = [](const QColor& color) { return color.lightness(); };

    // "Done", on the editor's own window: no light button face, its title in the tint.
    QPushButton* done = editor_->doneButton();
    ASSERT_TRUE(done->isVisible());
    const QImage doneImage = done->grab().toImage();
    // The pixel lies near the corner, away from the title, so it shows the button's face.
    EXPECT_LT(lightness(doneImage.pixelColor(2, 2)), 80) << "a light face in the dark theme";
    QColor tint;
    // The most saturated pixel stands for the tint: the face and the blended edges of the letters
    // are weaker in colour, so the search needs no knowledge of where the title is drawn.
    for (int y = 0; y < doneImage.height(); ++y)
        for (int x = 0; x < doneImage.width(); ++x)
            if (doneImage.pixelColor(x, y).hsvSaturation() > tint.hsvSaturation())
                tint = doneImage.pixelColor(x, y);
    ASSERT_GT(tint.hsvSaturation(), 100) << "the title is drawn in the tint";

    // The switch: off, its track stands out from the dark row; on, the track takes the tint.
    nuvra::kit::Switch* toggle = editor_->labelSwitch();
    QWidget* switchRow = toggle->parentWidget();
    // Reads the track's colour 5 pixels in from one end. The picture is of the whole row, so the
    // track's rectangle is first shifted by the switch's position in it, and it is grabbed anew on
    // each call to show the present state.
    const auto trackPixel = [&](bool leadingEnd) {
        const QRectF track = toggle->trackRect().translated(toggle->pos());
        const QImage image = switchRow->grab().toImage();
        return image.pixelColor(
            QPointF(leadingEnd ? track.left() + 5 : track.right() - 5, track.center().y()).toPoint());
    };
    const QImage off = switchRow->grab().toImage();
    const QColor rowBackground = off.pixelColor(2, off.height() / 2);
    EXPECT_LT(lightness(rowBackground), 60);
    const QColor offTrack = trackPixel(false);
    // The difference may go either way; a track lighter or darker than the row passes, as long as
    // it differs by more than 25.
    EXPECT_GT(std::abs(lightness(offTrack) - lightness(rowBackground)), 25) << "the track is lost in the row";
    click(toggle);
    ASSERT_TRUE(toggle->isChecked());
    const QColor onTrack = trackPixel(true);
    // Compared with the tint found in the "Done" title, with some room for blending, so both
    // controls must use the same colour whatever it is.
    EXPECT_LT(std::abs(onTrack.hue() - tint.hue()), 10);
    EXPECT_GT(onTrack.hsvSaturation(), 100);

    nuvra::app::Theme::setStyle(false, nuvra::app::ThemeStyle::Light);
}

} // namespace
