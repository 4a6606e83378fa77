/*
 * Runs the kit's widgets through Qt's accessibility interfaces and through key events, the two
 * ways in for someone who uses no mouse. The two sources near the top feed a table and a grid, and
 * record what was opened or selected, so a test can press a node and then read the effect from the
 * source. The two helper functions find a node by its role and press it by its action's name.
 * Other tests send keys to widgets and check who has the focus, what is painted in the highlight
 * colour and what the accessibility tree says about it. Widgets are shown and pending events
 * handled before a table's or grid's tree is read, since the rows have to be laid out first.
 */
#include "support/EventLoopWaits.h"
#include "support/RowPixels.h"
#include "TableViewTestSource.h"

#include "kit/BottomSheet.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewGridLayout.h"
#include "kit/GrowingTextEdit.h"
#include "kit/ImageView.h"
#include "kit/KitAccessibility.h"
#include "kit/Motion.h"
#include "kit/Popover.h"
#include "kit/RichTextView.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// A status-like row: a text with a link and a reply button.
class StatusRow : public TableViewCell {
public:
    // The layout puts both widgets under the row as its children, so the row deletes them and the
    // raw pointers stay valid as long as the row does. The text is empty until cellForRow fills
    // it.
    StatusRow() : TableViewCell(QStringLiteral("status")) {
        auto* layout = new QHBoxLayout(this);
        text = new RichTextView;
        reply = new QPushButton(QStringLiteral("Reply"));
        layout->addWidget(text);
        layout->addWidget(reply);
    }
    int preferredHeight(int) const override { return 50; }
    RichTextView* text;
    QPushButton* reply;
};

// Data source and delegate in one object. Its methods record the opened rows, while the replies
// are counted by a handler that the first test connects to the reply button.
class Statuses : public TableViewDataSource, public TableViewDelegate {
public:
    QStringList texts{QStringLiteral("Hello @alice"), QStringLiteral("Second status"), QStringLiteral("Third")};
    QList<IndexPath> opened;
    int replies = 0;
    // The section is ignored, so a table that asked about a second section would be given the same
    // rows again.
    int numberOfRows(const TableView&, int) const override { return int(texts.size()); }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        // The cast holds because the tests register a factory for "status" that makes a StatusRow.
        // A table given this source with another kind of cell under that name would break here.
        auto* row = static_cast<StatusRow*>(table.dequeueReusableCell(QStringLiteral("status")));
        AttributedText text(texts[path.row], {});
        // The link covers the characters from 6 up to but not including 12: "Hello " takes 0 to 5
        // and "@alice" 6 to 11. The text is built anew on each call, so a reused row that showed
        // the link before does not carry it to another status.
        if (path.row == 0)
            text.addLink(6, 12, QStringLiteral("nuvra://user/alice"));
        row->text->setAttributedText(text);
        return row;
    }
    void didSelectRow(TableView&, IndexPath path) override { opened.append(path); }
};

// Searches depth first in child order, and tests a child before going into its own children. The
// parent's own role is not looked at, and the result is null when nothing below it matches, so
// callers check it before use.
QAccessibleInterface* childWithRole(QAccessibleInterface* parent, QAccessible::Role role) {
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        // An interface may answer null for a child it cannot give, and reading its role would
        // crash the test.
        if (!child)
            continue;
        if (child->role() == role)
            return child;
        if (QAccessibleInterface* deeper = childWithRole(child, role))
            return deeper;
    }
    return nullptr;
}

// The ASSERT macros return from this function alone, not from the test that calls it. After a
// failure here the caller runs on, so it still has to check the effect of the press itself.
void press(QAccessibleInterface* iface) {
    ASSERT_NE(iface->actionInterface(), nullptr);
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The action is asked for by name through the interface, as a screen reader does it, so no
    // mouse or key event takes part.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// Follows one table from the list down to a link: the list's role and name, its rows in order,
// then a press on a row, on a button inside a row and on a link inside a text. Each press is
// checked by what reached the source or the text view's signal.
TEST(KitAccessibility, AScreenReaderReadsATableColumnAndPressesItsRowsLinksAndButtons) {
    Statuses source;
    TableView table;
    table.setAccessibleName(QStringLiteral("Home"));
    // The connection is made where the row is made, not where it is filled. A reused row is filled
    // again, and connecting there would count one click several times.
    table.registerCell(QStringLiteral("status"), [&source] {
        auto* row = new StatusRow;
        QObject::connect(row->reply, &QPushButton::clicked, [&source] { ++source.replies; });
        return row;
    });
    table.setDelegate(&source);
    table.setDataSource(&source);
    table.resize(320, 300);
    table.show();
    // Lets the table handle its show and layout events before its children are counted.
    QCoreApplication::processEvents();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&table);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Home"));
    // An ASSERT, because the steps below take children 1 and 2 by index.
    ASSERT_EQ(list->childCount(), 3);
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        // The tree must agree in both directions: from the list to the row by index, and from the
        // row back to its parent and its index. A screen reader walks it both ways.
        EXPECT_EQ(row->parent(), list);
        EXPECT_EQ(list->indexOfChild(row), i);
        read.append(row->text(QAccessible::Name));
    }
    EXPECT_EQ(read, source.texts) << "rows read their texts in order";

    QAccessibleInterface* second = list->child(1);
    press(second);
    ASSERT_EQ(source.opened.size(), 1);
    EXPECT_EQ(source.opened.first(), (IndexPath{0, 1}));
    EXPECT_TRUE(second->state().selected);

    QAccessibleInterface* button = childWithRole(list->child(2), QAccessible::Button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Reply"));
    press(button);
    // Qt's press action on a button animates the click, so the clicked signal comes after doAction
    // has returned. Checking the count at once would fail, and the wait lets the event loop run.
    EXPECT_TRUE(waitFor([&] { return source.replies == 1; })) << "a pressed button clicks (animated)";

    QAccessibleInterface* text = childWithRole(list->child(0), QAccessible::StaticText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Hello @alice"));
    ASSERT_EQ(text->childCount(), 1);
    QAccessibleInterface* link = text->child(0);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("@alice"));
    // Accessible rectangles are in screen coordinates, so the two can be compared without mapping
    // one into the other's widget.
    EXPECT_TRUE(text->rect().contains(link->rect().center()));
    auto* view = static_cast<RichTextView*>(text->object());
    // The spy has to exist before the press, since it records just the signals sent after it was
    // made.
    QSignalSpy taps(view, &RichTextView::linkTapped);
    press(link);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.first().first().toString(), QStringLiteral("nuvra://user/alice"));
}

// A table's header view (a column's search field on a bar) is in the list before the rows, and a
// bar that only places the field gives way to it.
TEST(KitAccessibility, ATablesHeaderIsReadBeforeItsRowsWithoutItsBar) {
    Statuses source;
    TableView table;
    table.registerCell(QStringLiteral("status"), [] { return new StatusRow; });
    table.setDelegate(&source);
    table.setDataSource(&source);
    // The bar has neither a name nor a role set and holds nothing but the field, which makes it
    // the plain container that should drop out of the tree.
    auto* bar = new QWidget;
    auto* field = new QLineEdit(bar);
    field->setAccessibleName(QStringLiteral("Search in column"));
    bar->resize(320, 30);
    table.setHeaderView(bar);
    table.resize(320, 300);
    table.show();
    QCoreApplication::processEvents();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&table);
    // Three rows and the field. With the bar as a node the count could still be four, so the role
    // of the first child is checked as well.
    ASSERT_EQ(list->childCount(), 4);
    QAccessibleInterface* first = list->child(0);
    EXPECT_EQ(first->role(), QAccessible::EditableText);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Search in column"));
    EXPECT_EQ(list->indexOfChild(first), 0);
    EXPECT_EQ(list->child(1)->role(), QAccessible::ListItem);
}

namespace {

class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    QList<IndexPath> selected;
    int numberOfItems(const CollectionView&, int) const override { return 4; }
    CollectionViewCell* cellForItem(CollectionView& view, IndexPath path) override {
        // A dequeued cell may have shown another item before, so its name is set on each call.
        // Names count from 1: the item at row 2 is "Photo 3".
        auto* cell = view.dequeueReusableCell(QStringLiteral("tile"));
        cell->setAccessibleName(QStringLiteral("Photo %1").arg(path.row + 1));
        return cell;
    }
    void didSelectItem(CollectionView&, IndexPath path) override { selected.append(path); }
};

} // namespace

// Checks that a grid offers its tiles as a list of pressable items, and that an image inside a
// tile can be found as a node of its own.
TEST(KitAccessibility, CollectionTilesAreItemsThatCanBePressed) {
    Tiles tiles;
    auto layout = std::make_unique<CollectionViewGridLayout>();
    layout->setItemSize({80, 80});
    CollectionView view(std::move(layout));
    view.registerCell(QStringLiteral("tile"), [] {
        auto* tile = new CollectionViewCell(QStringLiteral("tile"));
        // The tile is the image's parent and deletes it, so no pointer to it is kept.
        new ImageView(tile);
        return tile;
    });
    view.setDelegate(&tiles);
    view.setDataSource(&tiles);
    view.resize(300, 300);
    view.show();
    QCoreApplication::processEvents();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&view);
    EXPECT_EQ(grid->role(), QAccessible::List);
    ASSERT_EQ(grid->childCount(), 4);
    QAccessibleInterface* third = grid->child(2);
    EXPECT_EQ(third->role(), QAccessible::ListItem);
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("Photo 3"));
    press(third);
    ASSERT_EQ(tiles.selected.size(), 1);
    EXPECT_EQ(tiles.selected.first(), (IndexPath{0, 2}));
    QAccessibleInterface* image = childWithRole(third, QAccessible::Graphic);
    ASSERT_NE(image, nullptr);
    // The test names the tile but not the image, and still expects the image to have something to
    // read out.
    EXPECT_FALSE(image->text(QAccessible::Name).isEmpty());
}

// A control that acts on its keys as the pressable widgets of the screens do; a key it leaves goes
// on to its parent.
class KeyControl : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> press;

protected:
    // pressOnKey says whether it took the key. QWidget's own handler ignores the event, which is
    // what makes Qt offer it to the parent. Without that call the event would stay accepted and
    // end here.
    void keyPressEvent(QKeyEvent* event) override {
        if (!pressOnKey(event, press))
            QWidget::keyPressEvent(event);
    }
};

// The parent in the key test. It does not call the base handler, so a key that reaches it is
// recorded and stops there.
class KeysReached : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// Sends keys to a control inside a recording parent. A key must have one effect or the other: it
// presses the control once and the parent sees nothing, or it presses nothing and the parent sees
// it once.
TEST(KitAccessibility, ReturnEnterAndSpacePressAControlAndOtherKeysGoOn) {
    struct Case {
        Qt::Key key;
        bool presses;
    };
    const Case cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true},   {Qt::Key_Space, true},
                          {Qt::Key_A, false},     {Qt::Key_Escape, false}, {Qt::Key_Down, false}};
    KeysReached window;
    auto* control = new KeyControl(&window);
    window.show();
    int presses = 0;
    control->press = [&] { ++presses; };
    for (const Case& c : cases) {
        presses = 0;
        window.keys.clear();
        QTest::keyClick(control, c.key);
        EXPECT_EQ(presses, c.presses ? 1 : 0) << c.key;
        EXPECT_EQ(window.keys, c.presses ? QList<int>{} : QList<int>{c.key}) << c.key;
    }
    // A control with nothing to do yet leaves them to its parent too.
    control->press = {};
    // The last case, Key_Down, went on to the parent and is still in its list. Without this the
    // list would hold Down and Return.
    window.keys.clear();
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_EQ(window.keys, QList<int>{Qt::Key_Return});
}

TEST(KitAccessibility, PopoverSheetAndEditorHaveRolesAndNames) {
    // With reduced motion the popover and the sheet can be looked at right after they are opened.
    // The override belongs to no object that would undo it, so the last line of the test lifts it
    // with nullopt.
    setReducedMotionOverride(true);
    QWidget window;
    window.resize(400, 500);
    window.show();
    auto* popover = new Popover(new QPushButton(QStringLiteral("Copy link")));
    popover->setAccessibleName(QStringLiteral("Share"));
    popover->showAt(QRect(100, 100, 20, 20));
    QAccessibleInterface* popoverIface = QAccessible::queryAccessibleInterface(popover);
    EXPECT_EQ(popoverIface->role(), QAccessible::Dialog);
    EXPECT_EQ(popoverIface->text(QAccessible::Name), QStringLiteral("Share"));
    QAccessibleInterface* copy = childWithRole(popoverIface, QAccessible::Button);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(QAccessible::Name), QStringLiteral("Copy link"));
    popover->close();

    auto* sheet = new BottomSheet(new QPushButton(QStringLiteral("Mute")), &window);
    sheet->present();
    QAccessibleInterface* sheetIface = QAccessible::queryAccessibleInterface(sheet);
    EXPECT_EQ(sheetIface->role(), QAccessible::Dialog);
    // No name was set on the sheet, unlike the popover, so this asks for a name that comes without
    // the caller's help.
    EXPECT_FALSE(sheetIface->text(QAccessible::Name).isEmpty());
    EXPECT_NE(childWithRole(sheetIface, QAccessible::Button), nullptr);

    // Declared after the window and so destroyed before it. In the other order the window would
    // delete its child, which lives on the stack.
    GrowingTextEdit editor(&window);
    // The editor gets no accessible name here, so the placeholder has to serve as one.
    editor.setPlaceholder(AttributedText(QStringLiteral("Direct message"), {}));
    QAccessibleInterface* editorIface = QAccessible::queryAccessibleInterface(&editor);
    EXPECT_EQ(editorIface->role(), QAccessible::EditableText);
    EXPECT_EQ(editorIface->text(QAccessible::Name), QStringLiteral("Direct message"));
    setReducedMotionOverride(std::nullopt);
}

// The keyboard's place in a list with no selected row: a ring over the list and over what covers it
// (an empty list's message), only when the keyboard moved the focus there, gone while a row is
// selected (the row is its own mark); a screen reader finds no node of it.
TEST(KitAccessibility, AListTheKeyboardFocusedIsRingedWhileNoRowIsSelectedAndTheRingIsNoNode) {
    QWidget holder;
    holder.resize(300, 300);
    auto* table = new TableView(&holder);
    table->setGeometry(0, 0, 300, 300);
    table->registerCell(QStringLiteral("status"), [] { return new StatusRow; });
    Statuses statuses;
    table->setDataSource(&statuses);
    table->setDelegate(&statuses);
    // Made after the table, so it lies above it, over the lower half. It must fill its background:
    // a see-through cover would let a ring painted beneath it show, and the check for the covered
    // half would prove nothing.
    auto* cover = new QWidget(&holder);
    cover->setGeometry(0, 150, 300, 150);
    cover->setAutoFillBackground(true);
    holder.show();
    holder.activateWindow();
    // A widget has keyboard focus only in an active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
    const QColor ring = table->palette().color(QPalette::Highlight);
    // Handles pending events first, so a repaint or a change of the ring is done, then grabs the
    // holder with all its children. The holder and not the table is grabbed because the cover is
    // the holder's child.
    const auto ringed = [&](const QRect& area) {
        QApplication::processEvents();
        return nuvra::testsupport::pixelsOfColour(holder.grab().toImage(), area, ring) > 0;
    };
    const QRect list(0, 0, 300, 150);
    const QRect covered(0, 150, 300, 150);

    table->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(ringed(holder.rect())) << "a click's focus is not ringed";
    // With no focus anywhere in the holder, Tab starts from the beginning and reaches the table,
    // as the cover is a plain widget that takes no focus.
    table->clearFocus();
    QTest::keyClick(&holder, Qt::Key_Tab);
    ASSERT_TRUE(table->hasFocus());
    EXPECT_TRUE(ringed(list));
    EXPECT_TRUE(ringed(covered)) << "the ring is under what covers the list";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&holder);
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        ASSERT_NE(child, nullptr);
        // A node other than the table and the cover passes only if it says it is invisible, which
        // is how a ring made as a child of the holder may stay in the tree.
        EXPECT_TRUE(child->object() == table || child->object() == cover || child->state().invisible)
            << "a screen reader finds a " << child->object()->metaObject()->className();
    }

    table->selectRow(IndexPath{0, 1});
    EXPECT_FALSE(ringed(holder.rect())) << "a selected row is its own mark";
    // The focus has not moved since the Tab key, so taking the selection away is enough to bring
    // the ring back.
    table->selectRow(std::nullopt);
    EXPECT_TRUE(ringed(list));
    table->clearFocus();
    EXPECT_FALSE(ringed(holder.rect()));
}

// A text whose links are Tab stops (a profile's bio): Tab and Shift+Tab go from link to link in
// the text's order before they leave it, the link the keys are on is ringed and is the one node a
// screen reader hears focused, and Return or Space taps it.
TEST(KitAccessibility, ATextsLinksAreTabStopsInItsOrderRingedAndTappedByTheKeys) {
    // Qt's Tab order follows the order in which the widgets are made: the button before, the text,
    // the button after.
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Following"), &window);
    auto* text = new RichTextView(&window);
    auto* after = new QPushButton(QStringLiteral("Website"), &window);
    AttributedText bio(QStringLiteral("C++ and Qt #cpp with @ada at example.com"), {});
    // Ends are exclusive here too: "#cpp" is 11 to 14, "@ada" 21 to 24 and "example.com" 29 to 39.
    bio.addLink(11, 15, QStringLiteral("hashtag://cpp"));
    bio.addLink(21, 25, QStringLiteral("user://2/ada"));
    bio.addLink(29, 40, QStringLiteral("https://example.com"));
    text->setAttributedText(bio);
    text->setLinksTakeFocus(true);
    before->setGeometry(0, 0, 100, 30);
    text->setGeometry(0, 40, 400, text->heightForWidth(400));
    after->setGeometry(0, 120, 100, 30);
    window.resize(420, 160);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy taps(text, &RichTextView::linkTapped);

    before->setFocus(Qt::TabFocusReason);
    // Taken while the focus is on the button before the text. It is the proof that the highlight
    // colour found later comes from the ring and not from the link's own colour.
    const QImage unfocused = window.grab().toImage();
    QList<int> visited;
    for (int i = 0; i < 3; ++i) {
        // The key goes to whatever has the focus: the button in the first round, the text in the
        // next two.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), text) << "Tab left the text after " << i << " links";
        // With no focused link this records -1, so the comparison below shows it as a wrong entry.
        visited << text->focusedLink().value_or(-1);
    }
    EXPECT_EQ(visited, QList<int>({0, 1, 2}));
    QApplication::processEvents();
    const QColor ring = text->palette().color(QPalette::Highlight);
    // The link's rectangle is in the text's coordinates, so it is moved by the text's place in the
    // window. It is widened by 4 and 2 pixels because a ring lies around the words, not on them.
    const QRect linkArea = text->linkRects(2).value(0).translated(text->pos()).adjusted(-4, -2, 4, 2);
    EXPECT_GT(nuvra::testsupport::pixelsOfColour(window.grab().toImage(), linkArea, ring), 0)
        << "the link the keys are on is not ringed";
    EXPECT_EQ(nuvra::testsupport::pixelsOfColour(unfocused, linkArea, ring), 0);

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(text);
    ASSERT_EQ(face->childCount(), 3);
    // Link and text must not both claim the focus, or a screen reader would have two focused nodes
    // to choose from.
    EXPECT_FALSE(face->state().focused) << "the text says it is focused besides its link";
    EXPECT_TRUE(face->child(2)->state().focusable);
    EXPECT_TRUE(face->child(2)->state().focused);
    EXPECT_FALSE(face->child(0)->state().focused);
    EXPECT_EQ(face->focusChild(), face->child(2));

    // Return taps link 2, Shift+Tab steps back to link 1 and Space taps that, so the two taps
    // arrive in the order 2, 1.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Backtab);
    EXPECT_EQ(text->focusedLink(), 1);
    QTest::keyClick(text, Qt::Key_Space);
    ASSERT_EQ(taps.size(), 2);
    EXPECT_EQ(taps.at(0).at(0).toString(), QStringLiteral("https://example.com"));
    EXPECT_EQ(taps.at(1).at(0).toString(), QStringLiteral("user://2/ada"));

    // From link 1 the first Tab goes to link 2 and the second leaves the text.
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "Tab does not leave the text after its last link";
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_EQ(text->focusedLink(), 2) << "Shift+Tab comes back to the last link";

    // A text without links, or whose owner's keys reach them, is no stop.
    text->setLinksTakeFocus(false);
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
    // Turned on again first, so that the missing links alone are the reason for the next NoFocus.
    text->setLinksTakeFocus(true);
    text->setAttributedText(AttributedText(QStringLiteral("No links here"), {}));
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
}
