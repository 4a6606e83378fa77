/*
 * Shows an account's columns as a table in three sections and turns taps, drags and key presses
 * into store writes. Rows are drawn from two in-memory lists: currentRows_, a snapshot taken again
 * from the stored columns, and availableColumns_, which each edit adjusts by hand. An edit goes
 * through write(), and its result reaches the screen through reloadTable(), which takes the
 * snapshot before the table asks for rows. Row indexes in the current section are used directly as
 * indexes into the stored column list, so the two must stay the same length and order.
 */
#include "layout/ColumnsEditorViewController.h"

#include "kit/Icons.h"
#include "kit/Switch.h"
#include "layout/AvailableColumns.h"
#include "layout/ColumnsEditorCells.h"
#include "layout/LayoutNotifications.h"
#include "layout/MediaTimelinePickerViewController.h"
#include "model/StoreAccess.h"
#include "platform/NotificationCenter.h"
#include "settings/Default.h"
#include "status/StatusFonts.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nuvra::layout {

using model::ColumnType;

namespace {

constexpr int kRowHeight = 44;
constexpr int kTitleBandHeight = 44;
constexpr int kTopBandHeight = 16;

// Media kinds share one title here whatever their source, so several rows can read the same;
// rowId() tells them apart by count.
QString editorTitle(const ColumnType& type) {
    return isMediaKind(type) ? QStringLiteral("Media Timeline") : type.title();
}

// Row ids name the row's content, so a moved row keeps its id: the title and how many rows of the
// section above it have the same title.
QString rowId(const char* section, const QString& title, int sameTitleAbove) {
    // Two current rows both titled "Search" get "current:Search#0" and "current:Search#1". The
    // section prefix keeps an equal title in the other section from clashing.
    return QString::fromLatin1(section) + QLatin1Char(':') + title + QLatin1Char('#') + QString::number(sameTitleAbove);
}

// `titles` maps a row index to its title. For titles A, B, A, row 2 gives 1 and rows 0 and 1 give
// 0; row 0 never calls `titles` at all.
template <class Titles>
int sameTitleAbove(const Titles& titles, int row) {
    int count = 0;
    for (int i = 0; i < row; ++i)
        if (titles(i) == titles(row))
            ++count;
    return count;
}

bool showsTabLabels() {
    return settings::Default::kShowTabLabels.get();
}

} // namespace

// The lists and saved searches must be read before reloadAvailableColumns(), which builds the
// offered columns from them. If the store does not open, both stay as default-constructed and the
// editor is still built.
ColumnsEditorViewController::ColumnsEditorViewController(const model::Account& account, QWidget* parent)
    : QWidget(parent),
      account_(account),
      tableView_(new kit::TableView(this)),
      doneButton_(new QPushButton(QStringLiteral("Done"), this)) {
    if (const store::RealmRef realm = model::openStore()) {
        lists_ = model::AccountLists::getOrCreate(*realm, account_.id()).lists();
        savedSearches_ = model::AccountSavedSearches::getOrCreate(*realm, account_.id()).searches();
    }
    setWindowTitle(QStringLiteral("@") + account_.screenName() + QStringLiteral(" - Columns"));

    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setAccessibleName(tr("Columns"));
    // The lambda holds the cell, not a row: cells are reused and rows move, so editTapped() looks
    // the row up at the moment of the tap.
    tableView_->registerCell(QString::fromLatin1(ColumnsEditorCell::kIdentifier), [this] {
        auto* cell = new ColumnsEditorCell;
        connect(cell, &ColumnsEditorCell::editTapped, this, [this, cell] { editTapped(cell); });
        return cell;
    });
    tableView_->registerCell(QString::fromLatin1(ColumnsEditorSwitchCell::kIdentifier), [] {
        auto* cell = new ColumnsEditorSwitchCell;
        // Only the user's change is stored: configuring the row sets the switch too.
        connect(cell->toggle(), &kit::Switch::clicked, cell, [](bool on) {
            // The setting is stored before the notification goes out, so an observer that reads it
            // back gets the new value.
            settings::Default::kShowTabLabels.set(on);
            platform::NotificationCenter::defaultCenter().post(QString(kTabsAppearanceChangeNotification));
        });
        return cell;
    });
    tableView_->registerHeaderFooterView(QString::fromLatin1(ColumnsEditorHeader::kIdentifier),
                                         [] { return new ColumnsEditorHeader; });
    // This turns dragging on for the table as a whole; canMoveRow() then decides row by row.
    tableView_->setReorderingEnabled(true);
    // The keyboard's drag: the current column whose control has the focus moves up or down a row.
    new QShortcut(
        QKeySequence(Qt::ALT | Qt::Key_Up), tableView_, this, [this] { moveFocusedColumn(-1); },
        Qt::WidgetWithChildrenShortcut);
    // The focus is usually on a button inside a cell, so the shortcut has to cover the table's
    // children as well as the table.
    new QShortcut(
        QKeySequence(Qt::ALT | Qt::Key_Down), tableView_, this, [this] { moveFocusedColumn(1); },
        Qt::WidgetWithChildrenShortcut);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    bar->addWidget(doneButton_);
    bar->addStretch(1);
    // A bar button in the done style: bold, in the tint, no frame.
    doneButton_->setFlat(true);
    doneButton_->setFont(status::systemFont(14, QFont::DemiBold));
    doneButton_->setCursor(Qt::PointingHandCursor);
    doneButton_->setDefault(true);
    // Stays hidden until showEvent() knows whether the editor is a window of its own.
    doneButton_->hide();
    connect(doneButton_, &QPushButton::clicked, this, [this] { window()->close(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    // Inset rows on the grouped background.
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(16, 0, 16, 0);
    inset->addWidget(tableView_);
    layout->addLayout(inset, 1);

    // Both row lists are filled before the table gets its data source, so its first questions find
    // them ready. Until a data source is set, reloadTable() only takes the snapshot.
    reloadAvailableColumns();
    registerForThemeChanges();
    reloadTable();
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
}

// Decided on each show, not in the constructor, because a widget can be given another parent in
// between.
void ColumnsEditorViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On its own (the root of its window) it offers a way to close.
    doneButton_->setVisible(isWindow());
}

// Rebuilds the list from the stored columns, which drops the order that deletes and drags gave it
// in memory.
void ColumnsEditorViewController::reloadAvailableColumns() {
    availableColumns_ = layout::availableColumns(storedColumnTypes(account_), savedSearches_, lists_);
}

// The null and validity checks must come first, as columns() is read from the account's object.
// With two columns both can be edited; once one is gone this turns false, and the reload hides the
// remaining delete control.
bool ColumnsEditorViewController::canEditCurrentColumns() const {
    return !account_.isNull() && account_.object().isValid() && account_.columns().count() > 1;
}

// A row for which the table returns no cell is skipped, so a position in the result need not equal
// the row number. The settings section gives an empty result because its cell is of another type.
std::vector<ColumnsEditorCell*> ColumnsEditorViewController::rows(Section section) const {
    std::vector<ColumnsEditorCell*> out;
    if (section == settingsSection)
        return out;
    for (int row = 0; row < tableView_->numberOfRows(section); ++row)
        if (auto* cell = qobject_cast<ColumnsEditorCell*>(tableView_->cellForRow({section, row})))
            out.push_back(cell);
    return out;
}

kit::Switch* ColumnsEditorViewController::labelSwitch() const {
    auto* cell = qobject_cast<ColumnsEditorSwitchCell*>(tableView_->cellForRow({settingsSection, 0}));
    return cell ? cell->toggle() : nullptr;
}

// The snapshot comes first: reloadData() makes the table ask for counts, ids and cells, which are
// answered from currentRows_.
void ColumnsEditorViewController::reloadTable() {
    readCurrentRows();
    if (tableView_->dataSource())
        tableView_->reloadData();
}

// A column whose type cannot be read still gets an entry, with a substitute title and an empty
// icon name. Skipping it would shift the rows after it, and a delete or move would then hit the
// wrong stored column. An invalid account leaves the list empty.
void ColumnsEditorViewController::readCurrentRows() {
    currentRows_.clear();
    if (!account_.isNull() && account_.object().isValid()) {
        for (const model::Column& column : account_.columns()) {
            const std::optional<ColumnType> type = column.columnType();
            currentRows_.push_back(
                {type ? type->title() : tr("Unavailable Column"), type ? type->icon().name : QString()});
        }
    }
}

int ColumnsEditorViewController::numberOfRows(const kit::TableView&, int section) const {
    switch (section) {
    case settingsSection: return 1;
    case currentSection: return int(currentRows_.size());
    case moreSection: return int(availableColumns_.size());
    default: return 0;
    }
}

// Expects a path within the current counts, since the lists are indexed without a check. The
// settings section has one row, so a fixed id is enough.
QString ColumnsEditorViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    if (path.section == currentSection)
        return rowId("current", currentRows_[size_t(path.row)].title,
                     sameTitleAbove([this](int i) { return currentRows_[size_t(i)].title; }, path.row));
    if (path.section == moreSection)
        return rowId("more", editorTitle(availableColumns_[size_t(path.row)]),
                     sameTitleAbove([this](int i) { return editorTitle(availableColumns_[size_t(i)]); }, path.row));
    return QStringLiteral("settings");
}

// The static casts hold because each identifier is registered in the constructor with a factory
// for exactly that cell class.
kit::TableViewCell* ColumnsEditorViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    if (path.section == settingsSection) {
        auto* cell = static_cast<ColumnsEditorSwitchCell*>(
            table.dequeueReusableCell(QString::fromLatin1(ColumnsEditorSwitchCell::kIdentifier)));
        cell->toggle()->setChecked(showsTabLabels());
        cell->setBackgroundColor(rowBackground_);
        cell->setSelectionColor(rowSelection_);
        return cell;
    }
    auto* cell =
        static_cast<ColumnsEditorCell*>(table.dequeueReusableCell(QString::fromLatin1(ColumnsEditorCell::kIdentifier)));
    // The settings row has already returned, so a row that is not current belongs to "More
    // Columns".
    const bool current = path.section == currentSection;
    const QString title =
        current ? currentRows_[size_t(path.row)].title : editorTitle(availableColumns_[size_t(path.row)]);
    const QString icon =
        current ? currentRows_[size_t(path.row)].icon : availableColumns_[size_t(path.row)].icon().name;
    // Insert controls are always shown, while delete controls need more than one current column.
    // As cells are reused, everything that depends on the row is set again here.
    cell->configure(title, kit::Icons::pixmap(icon, QSize(22, 22), tint_, devicePixelRatioF()), current,
                    !current || canEditCurrentColumns());
    cell->setBackgroundColor(rowBackground_);
    cell->setSelectionColor(rowSelection_);
    return cell;
}

// Also the test behind selection and the keyboard move, so a row that cannot be dragged cannot be
// moved by keys either.
bool ColumnsEditorViewController::canMoveRow(const kit::TableView&, kit::IndexPath path) const {
    return path.section == currentSection && canEditCurrentColumns();
}

void ColumnsEditorViewController::moveRow(kit::TableView&, kit::IndexPath from, kit::IndexPath to) {
    // The table moves its row once this returns; all rows are read again after that, as a drop
    // outside the current columns is not the move the table makes, and the last column's controls
    // may have changed.
    moveColumn(from.row, Section(to.section), to.row);
    // With the editor as the timer's context, the call is dropped if the editor is destroyed
    // first. Until it runs, the counts are already right, because a successful moveColumn() takes
    // the snapshot again.
    QTimer::singleShot(0, this, [this] { reloadTable(); });
}

int ColumnsEditorViewController::heightForRow(const kit::TableView&, kit::IndexPath) const {
    return kRowHeight;
}

int ColumnsEditorViewController::heightForHeaderInSection(const kit::TableView&, int section) const {
    return section == settingsSection ? kTopBandHeight : kTitleBandHeight;
}

// Returning null leaves the settings section with just an empty band, whose height comes from
// heightForHeaderInSection().
QWidget* ColumnsEditorViewController::viewForHeaderInSection(kit::TableView& table, int section) {
    if (section == settingsSection)
        return nullptr;
    auto* header = static_cast<ColumnsEditorHeader*>(
        table.dequeueReusableHeaderFooterView(QString::fromLatin1(ColumnsEditorHeader::kIdentifier)));
    header->setTitle(section == currentSection ? QStringLiteral("Current Columns") : QStringLiteral("More Columns"));
    return header;
}

// A cell that the table no longer places has no path, and its tap is ignored.
void ColumnsEditorViewController::editTapped(ColumnsEditorCell* cell) {
    const std::optional<kit::IndexPath> path = tableView_->indexPathForCell(cell);
    if (!path)
        return;
    if (path->section == currentSection)
        commitDelete(path->row);
    else if (path->section == moreSection)
        commitInsert(path->row);
}

bool ColumnsEditorViewController::shouldSelectRow(const kit::TableView& table, kit::IndexPath path) const {
    return canMoveRow(table, path);
}

void ColumnsEditorViewController::moveFocusedColumn(int step) {
    ColumnsEditorCell* cell = nullptr;
    // Climbs from the focused widget through its parents, so focus on the edit button finds the
    // cell around it. It ends with null when the focus is outside any column cell.
    for (QWidget* widget = QApplication::focusWidget(); widget && !cell; widget = widget->parentWidget())
        cell = qobject_cast<ColumnsEditorCell*>(widget);
    // The row whose control has the focus, else the selected one while the list has it (a click
    // on a row selects it and gives the list the focus).
    const bool bySelection = !cell && QApplication::focusWidget() == tableView_;
    const std::optional<kit::IndexPath> path = cell          ? tableView_->indexPathForCell(cell)
                                               : bySelection ? tableView_->selectedRow()
                                                             : std::nullopt;
    // canMoveRow() also turns away a focused row in "More Columns" and a sole current column.
    if (!path || !canMoveRow(*tableView_, *path))
        return;
    // Moves do not wrap around: with three columns, stepping down from row 2 gives 3 and nothing
    // happens.
    const int destination = path->row + step;
    if (destination < 0 || destination >= int(currentRows_.size()))
        return;
    moveColumn(path->row, currentSection, destination);
    // Unlike in moveRow(), the table is not in the middle of a move of its own, so the reload can
    // happen at once.
    reloadTable();
    // The focus goes with the moved row, so the next key moves it on.
    const kit::IndexPath moved{currentSection, destination};
    // The row is scrolled into view before its cell is asked for, as the focus can only be set on
    // a cell that exists.
    tableView_->scrollToRowIfNeeded(moved);
    if (bySelection)
        tableView_->selectRow(moved);
    else if (auto* shown = qobject_cast<ColumnsEditorCell*>(tableView_->cellForRow(moved)))
        shown->editControl()->setFocus(Qt::TabFocusReason);
}

// Returns false when the store does not open, in which case the block is not run, or when the
// write itself reports failure. Callers rely on this to keep the in-memory lists in step with the
// store.
bool ColumnsEditorViewController::write(const char* what, const std::function<void()>& block) {
    const store::RealmRef realm = model::openStore();
    return realm && model::writeOrLog(*realm, what, block);
}

// The object passed along differs by edit: moveColumn() names this editor, while deletes and
// inserts pass null.
void ColumnsEditorViewController::announce(const QObject* object) {
    platform::NotificationCenter::defaultCenter().post(QString(kColumnsUpdatedNotification), object);
}

void ColumnsEditorViewController::commitDelete(int row) {
    // The last column stays: a window always has one.
    if (!canEditCurrentColumns() || row < 0 || row >= account_.columns().count())
        return;
    // Read before the removal, because afterwards this index belongs to the next column or to
    // none.
    const std::optional<ColumnType> type = account_.columns().at(row).columnType();
    if (!write("removing a column", [&] { store::List(account_.columns().list()).remove(row); }))
        return;
    // The removed type is offered again at the top of "More Columns". A media column is not,
    // because adding one through the picker does not take the media entry out of
    // availableColumns_.
    if (type && !isMediaKind(*type))
        availableColumns_.insert(availableColumns_.begin(), *type);
    reloadTable();
    announce(nullptr);
}

void ColumnsEditorViewController::commitInsert(int row) {
    if (row < 0 || size_t(row) >= availableColumns_.size())
        return;
    // A copy, not a reference: the erase below would leave a reference pointing at another entry.
    const ColumnType type = availableColumns_[size_t(row)];
    // This entry has no source chosen yet, so nothing is written here; the picker's answer arrives
    // later in addMediaColumn().
    if (isMediaKind(type) && type.mediaTimeline().kind() == model::MediaTimeline::Kind::timeline) {
        picker_ = new MediaTimelinePickerViewController(
            account_, platform::guarded(this, [this](const ColumnType& chosen) { addMediaColumn(chosen); }), this);
        // Closing deletes the picker, and picker_, being a QPointer, then becomes null by itself.
        picker_->setAttribute(Qt::WA_DeleteOnClose);
        picker_->open();
    } else {
        // The entry is taken out before the write and put back at the same index if the write
        // fails. The table is reloaded only on success, since after a failure its rows still match
        // the list.
        availableColumns_.erase(availableColumns_.begin() + row);
        if (write("adding a column", [&] { account_.columns().append(model::Column::make(type)); }))
            reloadTable();
        else
            availableColumns_.insert(availableColumns_.begin() + row, type);
    }
    announce(nullptr);
}

// The new column goes to the end, and availableColumns_ is left alone so that further media
// columns can be added.
void ColumnsEditorViewController::addMediaColumn(const ColumnType& type) {
    if (!write("adding a media column", [&] { account_.columns().append(model::Column::make(type)); }))
        return;
    reloadTable();
    announce(nullptr);
}

// Serves both drags and keys. It updates the store and the lists but leaves the table's reload to
// its callers, because moveRow() runs while the table is still carrying out its own move.
void ColumnsEditorViewController::moveColumn(int sourceRow, Section section, int row) {
    if (account_.isNull() || !account_.object().isValid())
        return;
    store::List columns = account_.columns().list();
    const int count = int(columns.count());
    if (sourceRow < 0 || sourceRow >= count)
        return;
    // A drop on the switch's section is treated as a move to the first row.
    if (section == settingsSection) {
        section = currentSection;
        row = 0;
    }
    if (section == currentSection) {
        // A drop past the end lands on the last place: row 5 among three columns becomes 2. A drop
        // in place returns without a write or a notification.
        const int destination = std::clamp(row, 0, count - 1);
        if (destination == sourceRow)
            return;
        // `destination` is the final index, so the removal comes first. Moving A from 0 to 2 in A
        // B C D leaves B C D, and inserting at 2 gives B C A D.
        const bool written = write("moving a column", [&] {
            const store::Object column = columns.at(sourceRow);
            columns.remove(sourceRow);
            columns.insert(destination, column);
        });
        if (!written)
            return;
    } else {
        // Dragging the last column away would leave the window without any.
        if (count <= 1)
            return;
        const std::optional<ColumnType> type = model::Column(columns.at(sourceRow)).columnType();
        if (!write("removing a column", [&] { columns.remove(sourceRow); }))
            return;
        if (type) {
            // The upper bound is the size itself, not size minus one, because inserting at the end
            // is valid.
            const int at = std::clamp(row, 0, int(availableColumns_.size()));
            availableColumns_.insert(availableColumns_.begin() + at, *type);
        }
    }
    announce(this);
    readCurrentRows();
}

// cellForRow() reads the stored colours, and icons are drawn in the tint, so existing rows change
// only through the reload at the end.
void ColumnsEditorViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    rowBackground_ = theme.mainBackground();
    rowSelection_ = theme.tableCellSelection();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    palette.setColor(QPalette::Base, theme.secondaryBackground());
    palette.setColor(QPalette::WindowText, theme.primaryTextColor());
    palette.setColor(QPalette::Text, theme.primaryTextColor());
    palette.setColor(QPalette::ButtonText, theme.primaryTextColor());
    palette.setColor(QPalette::Button, theme.secondaryBackground());
    palette.setColor(QPalette::PlaceholderText, theme.secondaryTextColor());
    palette.setColor(QPalette::Highlight, tint);
    palette.setColor(QPalette::Mid, theme.quotedBorder());
    setPalette(palette);
    // Without this, a plain QWidget inside another widget does not paint its own Window colour.
    setAutoFillBackground(true);
    // The button's own ButtonText overrides the one set for the whole editor above, which keeps
    // its text in the tint.
    QPalette done = doneButton_->palette();
    done.setColor(QPalette::ButtonText, tint);
    doneButton_->setPalette(done);
    reloadTable();
}

} // namespace nuvra::layout
