// Renders the UI kit's visible pieces to PNG files, light and dark, for the eye: a popover with its
// arrow, a bottom sheet, a collection grid and a waterfall, the growing input with its placeholder
// and with text, a table with section headers, a row being dragged into another section, the
// controls (switches, a segmented control, step sliders, progress), the search bar, the views a
// list shows instead of rows (loading, empty, failed) with its load-more footer, a sideways strip
// of tiles, a pager at rest and mid-swipe, a grid pulled to refresh, and a conversation kept at
// its bottom.
// Usage: nuvra-kit-screenshots [output folder]   (default: <build>/kit-screenshots)

#include "kit/BottomSheet.h"
#include "kit/EmptyStateView.h"
#include "kit/LoadingCover.h"
#include "kit/ProgressIndicator.h"
#include "kit/SearchBar.h"
#include "kit/SegmentedControl.h"
#include "kit/StepSlider.h"
#include "kit/Switch.h"
#include "kit/WaterfallLayout.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewGridLayout.h"
#include "kit/GrowingTextEdit.h"
#include "kit/Motion.h"
#include "kit/PagerView.h"
#include "kit/Popover.h"
#include "kit/RefreshControl.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TableViewHeaderFooterView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

using namespace nuvra::kit;

namespace {

// The output folder, set once in main before the first scene and read by save for each picture.
QString gOut;

// Window and Base share one colour, and AlternateBase and Button share a raised one. Scenes that
// need a visible edge between surfaces rely on this difference. The highlight is the same in both
// looks.
QPalette paletteFor(bool dark) {
    QPalette palette;
    const QColor window = dark ? QColor(0x15, 0x20, 0x2b) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xe7, 0xe9, 0xea) : QColor(0x0f, 0x14, 0x19);
    const QColor raised = dark ? QColor(0x22, 0x30, 0x3c) : QColor(0xf5, 0xf8, 0xfa);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::Button, raised);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Mid, dark ? QColor(0x38, 0x44, 0x4d) : QColor(0xcf, 0xd9, 0xde));
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(0x8b, 0x98, 0xa5) : QColor(0x53, 0x64, 0x71));
    palette.setColor(QPalette::Highlight, QColor(0x1d, 0x9b, 0xf0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Grabs the scene with its child widgets. Something shown in a window of its own is not part of
// that grab, so the caller passes its picture as the overlay with its position relative to the
// scene. A file that cannot be written is reported on stderr and the run goes on.
void save(QWidget& scene, const QString& name, bool dark, const QPixmap& overlay = {}, QPoint overlayAt = {}) {
    QPixmap shot = scene.grab();
    if (!overlay.isNull()) {
        // The painter lives only in this block, so painting on the pixmap has ended before it is
        // saved.
        QPainter painter(&shot);
        painter.drawPixmap(overlayAt, overlay);
    }
    const QString path =
        gOut + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    if (!shot.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// A tile painted in one colour with its number.
class ColourTile : public CollectionViewCell {
public:
    // The identifier has to be the one used in registerCell and in the dequeue call, or tiles and
    // requests do not meet.
    ColourTile() : CollectionViewCell(QStringLiteral("tile")) {}
    // Both fields are set again on each dequeue, since a recycled tile still holds the values of
    // its earlier item.
    QColor colour;
    int number = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        // No pen while the shape is filled, so it gets no outline; the pen is set to white
        // afterwards because the number needs one.
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number));
        // The base class paints last, over the tile, so that whatever it draws is not hidden by
        // the fill.
        CollectionViewCell::paintEvent(event);
    }
};

// One object answers for both the grid and the waterfall. The scenes declare it before their view,
// so it is destroyed after the view that points to it.
class Pictures : public CollectionViewDataSource, public CollectionViewDelegate, public WaterfallLayoutDelegate {
public:
    int numberOfItems(const CollectionView&, int) const override { return 24; }
    CollectionViewCell* cellForItem(CollectionView& view, IndexPath path) override {
        // The cast is valid because the scenes register a factory for "tile" that makes a
        // ColourTile.
        auto* tile = static_cast<ColourTile*>(view.dequeueReusableCell(QStringLiteral("tile")));
        // Steps of 37 degrees keep neighbours apart in hue, and the remainder keeps the value in
        // range: row 10 gives 370 % 360 = 10.
        tile->colour = QColor::fromHsv((path.row * 37) % 360, 120, 200);
        tile->number = path.row + 1;
        return tile;
    }
    // Gives a width of 1 and the height as a multiple of it, repeating after seven items: row 5 is
    // 1.8 times as high as wide, and row 7 is square again.
    QSizeF sizeForItemAtIndexPath(CollectionView&, WaterfallLayout&, IndexPath path) override {
        static const qreal kRatios[] = {1.0, 1.5, 0.6, 1.2, 0.8, 1.8, 0.7};
        return QSizeF(1, kRatios[path.row % 7]);
    }
};

void collections(bool dark) {
    Pictures pictures;
    for (const bool waterfall : {false, true}) {
        // Each branch sets up its concrete layout first and then moves it into this base pointer,
        // which has no access to the concrete setters. The view then takes ownership.
        std::unique_ptr<CollectionViewLayout> layout;
        if (waterfall) {
            auto cht = std::make_unique<WaterfallLayout>();
            cht->setColumnCount(2);
            cht->setSectionInset(QMarginsF(8, 8, 8, 8));
            layout = std::move(cht);
        } else {
            auto grid = std::make_unique<CollectionViewGridLayout>();
            // A width of 330 less the insets leaves 314. Three tiles with two gaps need 300 and
            // four would need 402, so at most three fit in a row.
            grid->setItemSize({96, 96});
            grid->setMinimumInteritemSpacing(6);
            grid->setMinimumLineSpacing(6);
            grid->setSectionInset(QMarginsF(8, 8, 8, 8));
            layout = std::move(grid);
        }
        CollectionView view(std::move(layout));
        view.setPalette(paletteFor(dark));
        // The factory is registered before the data source is set, so a cell can be made as soon
        // as the view asks for one.
        view.registerCell(QStringLiteral("tile"), [] { return new ColourTile; });
        view.setDelegate(&pictures);
        view.setDataSource(&pictures);
        view.resize(330, 480);
        view.show();
        // Lets pending layout and paint events run, so that the grab shows the settled view. The
        // other scenes do this for the same reason.
        QCoreApplication::processEvents();
        save(view, waterfall ? QStringLiteral("collection-waterfall") : QStringLiteral("collection-grid"), dark);
    }
}

// The panel's position is global and it is not part of the host's grab, so its picture is taken
// separately and drawn over the host's at the difference of the two origins.
void popover(bool dark) {
    QWidget host;
    host.setPalette(paletteFor(dark));
    host.setAutoFillBackground(true);
    host.resize(640, 300);
    auto* anchor = new QPushButton(QStringLiteral("Share"), &host);
    anchor->setGeometry(260, 30, 100, 32);
    host.show();
    QCoreApplication::processEvents();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (const char* title : {"Copy text", "Copy link", "Open in browser"})
        layout->addWidget(new QPushButton(QString::fromLatin1(title)));
    auto* panel = new Popover(content, &host);
    panel->setPalette(paletteFor(dark));
    // The anchor's rectangle is passed in global coordinates, so the button's own origin is mapped
    // first.
    panel->showAt(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
    QCoreApplication::processEvents();
    save(host, QStringLiteral("popover"), dark, panel->grab(), panel->pos() - host.mapToGlobal(QPoint(0, 0)));
    panel->close();
}

// Unlike the popover, the sheet lies inside its window, so one grab of the window shows both.
void sheet(bool dark) {
    QWidget window;
    window.setPalette(paletteFor(dark));
    window.setAutoFillBackground(true);
    window.resize(380, 560);
    auto* layout = new QVBoxLayout(&window);
    auto* body = new QLabel(QStringLiteral("A compact window: popovers come up from the bottom."));
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch();
    window.show();
    auto* content = new QWidget;
    auto* buttons = new QVBoxLayout(content);
    // One title holds a character outside ASCII, which is why these are read as UTF-8 and not as
    // Latin-1.
    for (const char* title : {"Copy text", "Copy link", "Save as…", "Open in browser"})
        buttons->addWidget(new QPushButton(QString::fromUtf8(title)));
    auto* bottom = new BottomSheet(content, &window);
    bottom->present();
    QCoreApplication::processEvents();
    save(window, QStringLiteral("bottom-sheet"), dark);
}

void editors(bool dark) {
    QWidget bar;
    bar.setPalette(paletteFor(dark));
    bar.setAutoFillBackground(true);
    bar.resize(380, 200);
    auto* layout = new QVBoxLayout(&bar);
    QFont font = bar.font();
    font.setPixelSize(17);
    // The placeholder is an attributed text with its own font and colour, so both are given here
    // although the editors get the same font through setFont.
    const TextAttributes placeholderAttributes{font, paletteFor(dark).color(QPalette::PlaceholderText), 0};
    auto* empty = new GrowingTextEdit;
    empty->setFont(font);
    empty->setPlaceholder(AttributedText(QStringLiteral("Direct message"), placeholderAttributes));
    empty->setMaximumLineCount(4);
    auto* typed = new GrowingTextEdit;
    typed->setFont(font);
    typed->setPlaceholder(AttributedText(QStringLiteral("Direct message"), placeholderAttributes));
    typed->setMaximumLineCount(4);
    // Three lines by its own breaks, one under the limit of four.
    typed->setPlainText(QStringLiteral("It grows with its text,\nline by line,\nup to four lines before it scrolls."));
    layout->addWidget(empty);
    layout->addWidget(typed);
    layout->addStretch();
    bar.show();
    QCoreApplication::processEvents();
    save(bar, QStringLiteral("growing-editor"), dark);
}

// A plain row with one label. The layout makes the label follow the cell's width, and the height
// is 44 whatever the width.
class SectionCell : public TableViewCell {
public:
    SectionCell() : TableViewCell(QStringLiteral("row")) {
        label = new QLabel(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(label);
    }
    int preferredHeight(int) const override { return 44; }
    QLabel* label;
};

// A section header the table recycles.
class HeaderBand : public TableViewHeaderFooterView {
public:
    HeaderBand() : TableViewHeaderFooterView(QStringLiteral("header")) {
        label = new QLabel(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(label);
        // The background role only picks the colour; without this flag Qt would not fill the band
        // with it.
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::AlternateBase);
    }
    QLabel* label;
};

// Holds the rows as text and serves as both data source and delegate. The text names the original
// row and section, so it stays unique and can double as the row's identifier, even after the row
// has moved to another section.
class Sections : public TableViewDataSource, public TableViewDelegate {
public:
    Sections() {
        for (int section = 0; section < 3; ++section) {
            rows.emplace_back();
            // Gives the sections 3, 4 and 5 rows.
            for (int row = 0; row < 3 + section; ++row)
                rows.back().append(QStringLiteral("Row %1 of section %2").arg(row + 1).arg(section + 1));
        }
    }
    std::vector<QStringList> rows;
    int numberOfSections(const TableView&) const override { return int(rows.size()); }
    int numberOfRows(const TableView&, int section) const override { return int(rows[size_t(section)].size()); }
    // The identifier travels with the row: it comes from the row's text and not from its position.
    QString identifierForRow(const TableView&, IndexPath path) const override {
        return rows[size_t(path.section)][path.row];
    }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        auto* cell = static_cast<SectionCell*>(table.dequeueReusableCell(QStringLiteral("row")));
        cell->label->setText(rows[size_t(path.section)][path.row]);
        return cell;
    }
    bool canMoveRow(const TableView&, IndexPath) const override { return true; }
    void moveRow(TableView&, IndexPath from, IndexPath to) override {
        // The row is taken out before it is inserted, so within one section the target index
        // counts the list without it. Moving row 0 of A, B, C to 2 gives B, C and then B, C, A.
        rows[size_t(to.section)].insert(to.row, rows[size_t(from.section)].takeAt(from.row));
    }
    int heightForHeaderInSection(const TableView&, int) const override { return 28; }
    QWidget* viewForHeaderInSection(TableView& table, int section) override {
        auto* band = static_cast<HeaderBand*>(table.dequeueReusableHeaderFooterView(QStringLiteral("header")));
        // Set on each request, since a recycled band still shows the title of its earlier section.
        band->label->setText(QStringLiteral("SECTION %1").arg(section + 1));
        return band;
    }
};

void sections(bool dark) {
    // Declared before the table, which keeps pointers to it as delegate and data source.
    Sections source;
    TableView table;
    table.setPalette(paletteFor(dark));
    table.registerCell(QStringLiteral("row"), [] { return new SectionCell; });
    table.registerHeaderFooterView(QStringLiteral("header"), [] { return new HeaderBand; });
    table.setDelegate(&source);
    table.setDataSource(&source);
    table.resize(360, 480);
    table.show();
    QCoreApplication::processEvents();
    // Indices start at 0, so this selects "Row 2 of section 2".
    table.selectRow(IndexPath{1, 1});
    save(table, QStringLiteral("table-sections"), dark);

    // The first row lifted and held over the third section: the drop line shows where it lands.
    table.selectRow(std::nullopt);
    table.setReorderingEnabled(true);
    // Rows are drawn in the viewport, so the mouse events go there and the points are in its
    // coordinates.
    QWidget* viewport = table.viewport();
    const QPoint from = table.rectForRow({0, 0}).center();
    // Eight pixels below the top of the third section's second row, which is in the upper half of
    // a row 44 high.
    const QPoint to(from.x(), table.rectForRow({2, 1}).top() + 8);
    // Press, move and release differ in their buttons as real ones do: the press names the left
    // button and holds it, a move names none but still holds it, and the release names it and
    // holds nothing.
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    // The pointer travels in eight equal steps instead of one jump, and the last step lands
    // exactly on the target, since step / 8 is then 1.
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (to - from) * step / 8;
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
    QCoreApplication::processEvents();
    // Saved while the button is still down, as the lifted row and the drop line belong to the
    // running drag.
    save(table, QStringLiteral("table-reorder"), dark);
    // Ends the drag before the table and its source go out of scope.
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &release);
}

// A titled row: a label and, at its trailing end, a control.
QWidget* labelled(const QString& title, QWidget* control) {
    // The row has no parent yet; it gets one when the caller adds it to a layout. The label's
    // stretch of 1 takes all spare width and so pushes the control to the trailing end. Adding the
    // control to the layout makes it a child of the row.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->addWidget(new QLabel(title), 1);
    layout->addWidget(control);
    return row;
}

void controls(bool dark) {
    QWidget page;
    page.setPalette(paletteFor(dark));
    page.setAutoFillBackground(true);
    page.resize(380, 470);
    auto* layout = new QVBoxLayout(&page);
    auto* on = new Switch;
    on->setChecked(true);
    layout->addWidget(labelled(QStringLiteral("Show Columns Label"), on));
    layout->addWidget(labelled(QStringLiteral("Show Retweets"), new Switch));
    auto* disabled = new Switch;
    disabled->setChecked(true);
    disabled->setEnabled(false);
    layout->addWidget(labelled(QStringLiteral("Disabled"), disabled));
    auto* style = new SegmentedControl({QStringLiteral("Light"), QStringLiteral("Dark")});
    style->setCurrentIndex(1);
    layout->addWidget(style);
    auto* tabs =
        new SegmentedControl({QStringLiteral("Tweets"), QStringLiteral("Tweets & Replies"), QStringLiteral("Media")});
    // Segments as wide as their titles, shown centred at the control's own width, in contrast to
    // the two-part control above, which fills the page.
    tabs->setSegmentWidthsFollowContent(true);
    tabs->setCurrentIndex(0);
    layout->addWidget(tabs, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Text Size")));
    auto* text = new StepSlider;
    // Thirteen whole values from -4 to 8, with 2 as the seventh.
    text->setRange(-4, 8);
    text->setValue(2);
    layout->addWidget(text);
    layout->addWidget(new QLabel(QStringLiteral("Column Size")));
    auto* columns = new StepSlider;
    columns->setRange(300, 600);
    // Steps of 30 from 300 to 600 give eleven positions, and 420 is the fifth: 300 + 4 * 30. The
    // dots are turned off for this slider and left at their default on the one above.
    columns->setSingleStep(30);
    columns->setValue(420);
    columns->setShowsStepDots(false);
    layout->addWidget(columns);
    auto* progress = new QHBoxLayout;
    auto* ring = new ProgressIndicator;
    // Progress is given as a fraction, so 0.6 is 60 percent.
    ring->setProgress(0.6);
    auto* bar = new ProgressIndicator(ProgressIndicator::Style::Bar);
    bar->setProgress(0.35);
    progress->addWidget(ring);
    progress->addSpacing(12);
    progress->addWidget(bar, 1);
    layout->addLayout(progress);
    layout->addStretch();
    page.show();
    QCoreApplication::processEvents();
    save(page, QStringLiteral("controls"), dark);
}

void searchBars(bool dark) {
    QWidget page;
    // The common palette gives Base and Window the same colour, which would make the field blend
    // into the bar. This scene therefore changes its own copy.
    QPalette palette = paletteFor(dark);
    // A bar on the window, its field raised.
    palette.setColor(QPalette::Base, palette.color(QPalette::AlternateBase));
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    page.resize(360, 130);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SearchBar);
    auto* typed = new SearchBar;
    typed->setText(QStringLiteral("nuvra"));
    layout->addWidget(typed);
    layout->addStretch();
    page.show();
    QCoreApplication::processEvents();
    save(page, QStringLiteral("search-bar"), dark);
}

void listStates(bool dark) {
    QWidget page;
    QPalette palette = paletteFor(dark);
    page.setPalette(palette);
    // Hairlines between the four.
    page.setAutoFillBackground(true);
    // The page is filled with the line colour and its layout leaves gaps one pixel wide, so the
    // page shows through between the columns. It works only as long as each column paints its own
    // background.
    page.setBackgroundRole(QPalette::Mid);
    page.resize(720, 320);
    auto* layout = new QHBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* cover = new LoadingCover;
    layout->addWidget(cover);
    auto* empty = new EmptyStateView;
    empty->showMessage(QStringLiteral("No Tweets"));
    layout->addWidget(empty);
    auto* failed = new EmptyStateView;
    failed->showError(QStringLiteral("The timeline could not be loaded."));
    layout->addWidget(failed);
    auto* footerColumn = new QWidget;
    // A plain widget lets its parent show through, so without its own fill this column would
    // appear in the line colour.
    footerColumn->setAutoFillBackground(true);
    footerColumn->setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(footerColumn);
    // The stretch above the footer keeps it at the bottom, where it would follow the last row of a
    // list.
    column->addStretch();
    auto* footer = new LoadMoreFooter;
    footer->startAnimating();
    column->addWidget(footer);
    layout->addWidget(footerColumn);
    page.show();
    QCoreApplication::processEvents();
    save(page, QStringLiteral("list-states"), dark);
}

// A strip one tile high, as attachment strips and media rows are, scrolled part way.
void strip(bool dark) {
    Pictures pictures;
    auto layout = std::make_unique<CollectionViewGridLayout>();
    layout->setScrollDirection(Qt::Horizontal);
    // The tile height and the two insets, 88 + 12 + 12, make exactly the view's height of 112, so
    // one row fits and the tiles go on sideways.
    layout->setItemSize({88, 88});
    layout->setMinimumInteritemSpacing(8);
    layout->setMinimumLineSpacing(8);
    layout->setSectionInset(QMarginsF(12, 12, 12, 12));
    CollectionView view(std::move(layout));
    view.setPalette(paletteFor(dark));
    view.registerCell(QStringLiteral("tile"), [] { return new ColourTile; });
    view.setDelegate(&pictures);
    view.setDataSource(&pictures);
    view.resize(360, 112);
    view.show();
    QCoreApplication::processEvents();
    // Set after the view has been shown and its events have run, so that there is laid-out content
    // to scroll. With tiles of 88 and gaps of 8 after an inset of 12, the second tile covers 108
    // to 196, so an offset of 150 cuts it at the left edge and shows that the strip scrolls.
    view.setContentOffset({150, 0});
    QCoreApplication::processEvents();
    save(view, QStringLiteral("collection-strip"), dark);
}

QPointingDevice* touchScreen() {
    // Created on the first call and kept for the process, so all touch scenes in both looks share
    // one device.
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// A grid pulled down past its top by a finger far enough to refresh: the control shows its spinner
// over the top of the tiles.
void pulled(bool dark) {
    Pictures pictures;
    auto layout = std::make_unique<CollectionViewGridLayout>();
    layout->setItemSize({96, 96});
    layout->setMinimumInteritemSpacing(6);
    layout->setMinimumLineSpacing(6);
    layout->setSectionInset(QMarginsF(8, 8, 8, 8));
    CollectionView view(std::move(layout));
    view.setPalette(paletteFor(dark));
    view.registerCell(QStringLiteral("tile"), [] { return new ColourTile; });
    view.setDelegate(&pictures);
    view.setDataSource(&pictures);
    view.resize(330, 360);
    view.show();
    auto* control = new RefreshControl;
    // Attached to a view that is already shown; the gesture below is sent only after the events
    // this causes have run.
    control->attach(&view);
    control->setTintColor(QColor(0x1d, 0x9b, 0xf0));
    QCoreApplication::processEvents();
    QWidget* viewport = view.viewport();
    // Each statement sends one touch event, because the temporary sequence commits when it is
    // destroyed at the end of the statement. Chained into one statement without a commit between
    // them, the press and moves would not arrive as separate steps.
    QTest::touchEvent(viewport, touchScreen()).press(0, {160, 60});
    QTest::touchEvent(viewport, touchScreen()).move(0, {160, 70});
    // The finger ends 90 pixels below where it went down: first 10 to start the movement, then 80
    // more.
    QTest::touchEvent(viewport, touchScreen()).move(0, {160, 150});
    QCoreApplication::processEvents();
    save(view, QStringLiteral("collection-pull-to-refresh"), dark);
    // Lifted only after the picture is saved, because the pulled state exists while the finger is
    // down. The touch is still ended before the view is destroyed.
    QTest::touchEvent(viewport, touchScreen()).release(0, {160, 150});
}

// Pages of one colour each with their number, as an image pager's.
class ColourPages : public PagerViewDataSource {
public:
    int numberOfPages(const PagerView&) const override { return 5; }
    // Makes a new page without a parent on each call and hands it to the pager.
    QWidget* pageAt(PagerView&, int index) override {
        auto* page = new QLabel(QStringLiteral("Page %1 of 5").arg(index + 1));
        page->setAlignment(Qt::AlignCenter);
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        // The hues are 67 degrees apart, 0 to 268 for the five pages. The page carries its own
        // palette, so it looks the same in light and dark.
        palette.setColor(QPalette::Window, QColor::fromHsv((index * 67) % 360, 110, 190));
        palette.setColor(QPalette::WindowText, Qt::white);
        page->setPalette(palette);
        QFont font = page->font();
        font.setPointSize(18);
        page->setFont(font);
        return page;
    }
};

void pager(bool dark) {
    ColourPages pages;
    PagerView pager;
    pager.setPalette(paletteFor(dark));
    pager.setAutoFillBackground(true);
    pager.setDataSource(&pages);
    // Set after the data source, so that there are pages to choose from. Index 1 is "Page 2 of 5"
    // and has a neighbour on either side.
    pager.setCurrentIndex(1);
    pager.resize(360, 240);
    pager.show();
    QCoreApplication::processEvents();
    save(pager, QStringLiteral("pager"), dark);
    // A finger half way through a swipe to the next page: both pages side by side.
    QTest::touchEvent(&pager, touchScreen()).press(0, {300, 120});
    // The finger moves left in two steps, 50 and then 90 pixels, 140 of the pager's 360 in all.
    // The slight downward drift of 4 pixels leaves the movement clearly sideways.
    QTest::touchEvent(&pager, touchScreen()).move(0, {250, 122});
    QTest::touchEvent(&pager, touchScreen()).move(0, {160, 124});
    QCoreApplication::processEvents();
    save(pager, QStringLiteral("pager-swipe"), dark);
    // Sent after the picture, since the release ends the swipe that the picture is meant to show.
    QTest::touchEvent(&pager, touchScreen()).release(0, {160, 124});
}

// A message bubble: the other person's on the left, one's own on the right in the tint.
class BubbleCell : public TableViewCell {
public:
    BubbleCell() : TableViewCell(QStringLiteral("bubble")) {}
    // Text and side must both be set before the height is asked for, because bubbleRect measures
    // with them. The data source sets them each time it hands out the cell.
    QString text;
    bool own = false;
    // The extra 8 pixels are the space around the bubble: painting moves it down by 4, which
    // leaves 4 below.
    int preferredHeight(int width) const override { return bubbleRect(width).height() + 8; }

protected:
    // Uses the same bubbleRect as the height does, so the picture and the row's height agree as
    // long as the cell is painted at the width it was measured for.
    void paintEvent(QPaintEvent* event) override {
        TableViewCell::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect bubble = bubbleRect(width()).translated(0, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(own ? palette().color(QPalette::Highlight) : palette().color(QPalette::AlternateBase));
        painter.drawRoundedRect(bubble, 14, 14);
        painter.setPen(own ? QColor(Qt::white) : palette().color(QPalette::Text));
        // Takes off exactly the padding that bubbleRect added, 24 across and 16 down, so the text
        // is drawn in a box of its measured size.
        painter.drawText(bubble.adjusted(12, 8, -12, -8), Qt::TextWordWrap, text);
    }

private:
    QRect bubbleRect(int width) const {
        // Text wraps at two thirds of the row: 240 pixels in a row 360 wide.
        const int textWidth = width * 2 / 3;
        // The height of 10000 is only room to measure in; the result is the size that the wrapped
        // text really takes.
        const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text);
        const int w = bounds.width() + 24;
        // Text 100 wide gives a bubble of 124. In a row of 360 one's own starts at 360 - 124 - 12
        // = 224 and ends 12 before the right edge, while the other person's starts at 12.
        return QRect(own ? width - w - 12 : 12, 0, w, bounds.height() + 16);
    }
};

// Rows are identified by their message text, so two equal messages would share an identifier. The
// scene avoids this by numbering them.
class Conversation : public TableViewDataSource {
public:
    QStringList messages;
    int numberOfRows(const TableView&, int) const override { return int(messages.size()); }
    QString identifierForRow(const TableView&, IndexPath path) const override { return messages[path.row]; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        auto* cell = static_cast<BubbleCell*>(table.dequeueReusableCell(QStringLiteral("bubble")));
        cell->text = messages[path.row];
        // Rows 1, 4, 7 and so on are one's own. The value is assigned for each row, so a recycled
        // cell does not keep the side of its earlier message.
        cell->own = path.row % 3 == 1;
        return cell;
    }
};

// A conversation opened at its newest message, with one more arrived while it was at the bottom.
void conversation(bool dark) {
    Conversation source;
    // Messages 4, 8 and 12 are long enough to wrap, which puts rows of different heights into the
    // table.
    for (int i = 1; i <= 14; ++i)
        source.messages.append(i % 4 == 0 ? QStringLiteral("Message %1, long enough to wrap onto a second line "
                                                           "inside its bubble.")
                                                .arg(i)
                                          : QStringLiteral("Message %1").arg(i));
    TableView table;
    table.setPalette(paletteFor(dark));
    table.registerCell(QStringLiteral("bubble"), [] { return new BubbleCell; });
    // Set before the data source, so the first rows are already loaded with the table anchored to
    // its bottom.
    table.setBottomAnchored(true);
    table.setDataSource(&source);
    table.resize(360, 480);
    table.show();
    QCoreApplication::processEvents();
    // The source grows first and the table is told afterwards, so that the row count it asks for
    // already includes the new row. With 15 messages the inserted path is section 0, row 14.
    source.messages.append(QStringLiteral("The newest message, just arrived"));
    table.insertRows({{0, int(source.messages.size()) - 1}});
    QCoreApplication::processEvents();
    save(table, QStringLiteral("table-bottom-anchored"), dark);
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this must come first.
    // With the offscreen platform the tool needs no display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    // The first argument names the folder; without one, the folder fixed at build time is used. It
    // is created if it does not exist, with its parents.
    gOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_KIT_SCREENSHOT_DIR);
    QDir().mkpath(gOut);
    setReducedMotionOverride(true); // everything at rest when grabbed
    for (const bool dark : {false, true}) {
        // The scenes also set palettes on their own widgets; this one reaches widgets that have
        // none set, so nothing keeps the colours of the previous round.
        QApplication::setPalette(paletteFor(dark));
        collections(dark);
        popover(dark);
        sheet(dark);
        editors(dark);
        sections(dark);
        controls(dark);
        searchBars(dark);
        listStates(dark);
        strip(dark);
        pulled(dark);
        pager(dark);
        conversation(dark);
    }
    return 0;
}
