/*
 * Shows the account at the top of the sidebar and, below it, a scrolling list of rows for the
 * column kinds, lists and saved searches. Store observers and the first show both lead to
 * snapshot(), which turns the stored data into sections, and to apply(), which turns the sections
 * into cells. A cell's callbacks go through select() and add() to the delegate, so this class
 * opens and stores no columns itself. The first rows wait for the window's first frame.
 */
#include "layout/ExtendedSidebarViewController.h"

#include "app/FirstFrame.h"
#include "layout/AccountChooser.h"
#include "layout/AccountView.h"
#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/SidebarCells.h"
#include "model/AccountSync.h"
#include "model/StoreAccess.h"
#include "platform/Guarded.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace nuvra::layout {

using model::ColumnType;
using Kind = model::ColumnType::Kind;

namespace {

// A row without a type is a title that select() and add() ignore. isColumn also serves to take
// away the add button, so rows that can't be added pass true.
SidebarItem kindRow(const QString& label, const QString& icon, std::optional<ColumnType> type, bool isColumn) {
    SidebarItem item;
    item.kind = SidebarItem::Case::row;
    item.label = label;
    item.icon = icon;
    item.type = std::move(type);
    item.isColumn = isColumn;
    return item;
}

} // namespace

ExtendedSidebarViewController::ExtendedSidebarViewController(const model::Account& account, bool canAddColumns,
                                                             QWidget* parent)
    : SidebarBase(account, parent),
      canAddColumns_(canAddColumns),
      accountView_(new AccountView(account, this)),
      collectionView_(new QScrollArea(this)),
      rowsView_(new QWidget),
      rowsLayout_(new QVBoxLayout(rowsView_)) {
    // When the store does not open, both collections keep their default state; the observers below
    // are therefore set up only for lists that are not null.
    if (const store::RealmRef realm = model::openStore()) {
        lists_ = model::AccountLists::getOrCreate(*realm, account_.id()).lists();
        savedSearches_ = model::AccountSavedSearches::getOrCreate(*realm, account_.id()).searches();
    }

    rowsLayout_->setContentsMargins(0, 12, 0, 12);
    rowsLayout_->setSpacing(0);
    // The stretch takes up the spare height and keeps the rows at the top. apply() removes it with
    // the rows and adds a new one at the end.
    rowsLayout_->addStretch(1);
    collectionView_->setWidget(rowsView_);
    // Only a holder: the Tab key goes to what it holds, and it scrolls to show that.
    collectionView_->setFocusPolicy(Qt::NoFocus);
    collectionView_->setWidgetResizable(true);
    collectionView_->setFrameShape(QFrame::NoFrame);
    collectionView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows lie on the sidebar's own background: nothing between paints one. The scroll bar
    // alone takes a style sheet, as one on the scroll area would style (and polish) every row too.
    rowsView_->setAutoFillBackground(false); // after setWidget, which turns it on
    collectionView_->viewport()->setAutoFillBackground(false);
    collectionView_->setAutoFillBackground(false);
    collectionView_->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar { background: transparent; }"));
    collectionView_->setAccessibleName(tr("Columns"));

    accountView_->onTap = [this] { showAccountSelector(); };

    if (!account_.isNull() && account_.object().isValid()) {
        // Only a change asks for new rows. Any other kind of report, such as a deletion, leaves
        // the present ones standing.
        tokens_.push_back(account_.object().observe(platform::guarded(this, [this](const store::ObjectChange& change) {
            if (change.kind == store::ObjectChange::Kind::Change)
                updateSnapshot();
        })));
    }
    if (!lists_.list().isNull())
        tokens_.push_back(lists_.list().observe(
            platform::guarded(this, [this](const store::CollectionChange&) { updateSnapshot(); })));
    if (!savedSearches_.list().isNull())
        tokens_.push_back(savedSearches_.list().observe(
            platform::guarded(this, [this](const store::CollectionChange&) { updateSnapshot(); })));
    if (!account_.isNull()) {
        // A due sync builds its requests and commits its stamp (a disk sync) right away: a launch's
        // first frame does not wait for that, nor do the home column's first rows.
        app::runAfterFirstFrame(window(), [accountId = account_.id()] {
            // Waits a second time, now for the held-back columns. The work carries just the
            // account's id, so it needs nothing of this sidebar, which may be gone when it runs.
            DesktopColumnLayoutViewController::runAfterHeldBackColumns(
                [accountId] { model::AccountSync::sync(accountId); });
        });
    }
    registerForThemeChanges();
}

ExtendedSidebarViewController::~ExtendedSidebarViewController() {
    for (store::NotificationToken& token : tokens_)
        token.invalidate();
}

// Compares whole types, so a list's row counts as a column only when that same list is in the
// strip. Stored columns whose type can't be made are passed over, and an account that is gone has
// no columns.
bool ExtendedSidebarViewController::hasColumn(const ColumnType& type) const {
    if (account_.isNull() || !account_.object().isValid())
        return false;
    for (const model::Column& column : account_.columns()) {
        if (const std::optional<ColumnType> stored = column.columnType(); stored && *stored == type)
            return true;
    }
    return false;
}

// The data is read at once, but the cells change a turn later. Several changes in one turn each
// queue an apply(), and those that bring equal sections do nothing. With this as the timer's
// context, a destroyed sidebar drops what is still queued.
void ExtendedSidebarViewController::updateSnapshot() {
    std::optional<std::vector<SidebarSection>> sections = snapshot();
    if (!sections)
        return;
    // Applied on the next turn, after the store notification that asked for it has returned.
    QTimer::singleShot(0, this, [this, sections = std::move(*sections)]() mutable { apply(std::move(sections)); });
}

// None means that the account can't be read, and callers then leave the rows alone. It is not the
// same as a snapshot with few rows, which would replace them.
std::optional<std::vector<SidebarSection>> ExtendedSidebarViewController::snapshot() const {
    if (account_.isNull() || !account_.object().isValid())
        return std::nullopt;
    std::vector<SidebarSection> sections;
    SidebarSection main{SidebarSection::Id::main, {}};
    // The order here is the order of the rows.
    for (const Kind kind : {Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes, Kind::bookmarks}) {
        const ColumnType type = ColumnType::plain(kind);
        main.items.push_back(kindRow(type.title(), type.icon().name, type, hasColumn(type)));
    }
    sections.push_back(std::move(main));

    SidebarSection accountSection{SidebarSection::Id::account, {}};
    const ColumnType profile = ColumnType::plain(Kind::profile);
    accountSection.items.push_back(
        kindRow(QStringLiteral("Profile"), QStringLiteral("person.crop.circle"), profile, hasColumn(profile)));
    // Passes true without asking hasColumn(), so Filters never offers an add button.
    accountSection.items.push_back(kindRow(QStringLiteral("Filters"), QStringLiteral("line.horizontal.3.decrease"),
                                           ColumnType::plain(Kind::filters), true));
    sections.push_back(std::move(accountSection));

    // With no lists the whole section is left out, its title too, while the search section below
    // is made even without saved searches.
    if (!lists_.isEmpty()) {
        SidebarSection listSection{SidebarSection::Id::lists, {}};
        listSection.items.push_back(
            kindRow(QStringLiteral("Lists"), QStringLiteral("list.triangle"), std::nullopt, true));
        for (const model::TwitterList& stored : lists_) {
            SidebarItem item;
            item.kind = SidebarItem::Case::list;
            // Takes the detached object because the item lives on in sections_ and in the cells'
            // callbacks, long after this pass over the store.
            item.list = model::TwitterList(stored.object().detached());
            item.label = item.list.name();
            item.isColumn = hasColumn(ColumnType::ofList(item.list));
            listSection.items.push_back(std::move(item));
        }
        sections.push_back(std::move(listSection));
    }

    SidebarSection searchSection{SidebarSection::Id::savedSearches, {}};
    const ColumnType search = ColumnType::plain(Kind::search);
    searchSection.items.push_back(
        kindRow(QStringLiteral("Search"), QStringLiteral("magnifyingglass"), search, hasColumn(search)));
    for (const model::TwitterSavedSearch& stored : savedSearches_) {
        SidebarItem item;
        item.kind = SidebarItem::Case::search;
        item.search = model::TwitterSavedSearch(stored.object().detached());
        item.label = item.search.name();
        item.isColumn = hasColumn(ColumnType::ofSavedSearch(item.search));
        searchSection.items.push_back(std::move(item));
    }
    sections.push_back(std::move(searchSection));
    return sections;
}

// Replaces all rows at once when anything differs; there is no row-by-row update. The test for
// empty cells_ lets the first call through whatever sections_ holds.
void ExtendedSidebarViewController::apply(std::vector<SidebarSection> sections) {
    // Rows that would look the same are kept, with their hover state.
    if (!cells_.empty() && sections == sections_)
        return;
    // takeAt() hands over the layout item, which must be deleted here, but the widget remains a
    // child of rowsView_. It is hidden at once so that it does not show among the new rows before
    // deleteLater() takes effect.
    while (QLayoutItem* layoutItem = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = layoutItem->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete layoutItem;
    }
    // These are plain pointers to the cells just given up, so they must go before cell() can read
    // them again.
    cells_.clear();
    sections_ = std::move(sections);
    for (const SidebarSection& section : sections_) {
        // Compares addresses to find the first section: four sections get three gaps.
        if (&section != &sections_.front())
            rowsLayout_->addSpacing(12);
        for (const SidebarItem& item : section.items) {
            // The cast gives both branches one pointer type, as the two cell classes do not
            // convert to each other.
            SidebarAddCell* cell = item.kind == SidebarItem::Case::row
                                       ? static_cast<SidebarAddCell*>(new SidebarViewCell)
                                       : new SidebarSecondaryViewCell;
            cell->label()->setText(item.label);
            cell->setAccessibleName(item.label);
            if (item.kind == SidebarItem::Case::row)
                cell->setIconName(item.icon);
            // Both must hold: the layout accepts new columns, and this kind is not in the strip
            // yet.
            cell->setAddEnabled(canAddColumns_ && !item.isColumn);
            // The Lists header is a title, not a choice.
            cell->setHighlightable(!(item.kind == SidebarItem::Case::row && !item.type));
            // The callbacks copy the item, since the loop's reference points into sections_, which
            // the next apply() replaces.
            cell->onAdd = [this, item] { add(item); };
            cell->onSelect = [this, item] { select(item); };
            rowsLayout_->addWidget(cell);
            cells_.push_back(cell);
        }
    }
    rowsLayout_->addStretch(1);
}

// The first match in row order wins: for a list named "Profile" this returns the account section's
// row. Null when no row has the label.
SidebarAddCell* ExtendedSidebarViewController::cell(const QString& label) const {
    for (SidebarAddCell* cell : cells_) {
        if (cell->label()->text() == label)
            return cell;
    }
    return nullptr;
}

// Without a delegate a click does nothing, and neither does one on a row without a type, the Lists
// title.
void ExtendedSidebarViewController::select(const SidebarItem& item) {
    SidebarViewControllerDelegate* delegate = this->delegate();
    if (!delegate)
        return;
    switch (item.kind) {
    case SidebarItem::Case::list: delegate->didSelectList(this, item.list); break;
    case SidebarItem::Case::search: delegate->didSelectSavedSearch(this, item.search); break;
    case SidebarItem::Case::row:
        if (item.type)
            delegate->didSelectColumnType(this, *item.type);
        break;
    }
}

// Leaves the rows as they are: the add button goes away only when a later snapshot finds the
// column in the account.
void ExtendedSidebarViewController::add(const SidebarItem& item) {
    SidebarViewControllerDelegate* delegate = this->delegate();
    if (!delegate)
        return;
    switch (item.kind) {
    case SidebarItem::Case::list: delegate->didAddList(this, item.list); break;
    case SidebarItem::Case::search: delegate->didAddSavedSearch(this, item.search); break;
    case SidebarItem::Case::row:
        if (item.type)
            delegate->didAddColumnType(this, *item.type);
        break;
    }
}

void ExtendedSidebarViewController::showAccountSelector() {
    // The qualified name is needed because this method hides the free function it calls. The
    // delegate is looked up when the chooser asks for it, so one set in the meantime is used.
    layout::showAccountSelector(accountView_, account_, platform::guarded(this, [this]() -> app::AccountDelegate* {
                                    return accountDelegate();
                                }));
}

void ExtendedSidebarViewController::showEvent(QShowEvent* event) {
    SidebarBase::showEvent(event);
    // A sidebar can be shown many times, but the first rows are asked for once; later changes come
    // through the observers.
    if (std::exchange(firstRowsAsked_, true))
        return;
    // A window's first frame shows its home column's first rows; the sidebar's rows come right
    // after that frame. A sidebar shown in a window already on screen makes them at once.
    QWidget* shownIn = window();
    if (app::hasShownFirstFrame(shownIn)) {
        makeFirstRows();
        return;
    }
    app::runAfterFirstFrame(shownIn, platform::guarded(this, [this] { makeFirstRows(); }));
}

void ExtendedSidebarViewController::makeFirstRows() {
    if (!cells_.empty())
        return; // a store change made them already
    if (std::optional<std::vector<SidebarSection>> sections = snapshot())
        apply(std::move(*sections));
}

void ExtendedSidebarViewController::resizeEvent(QResizeEvent* event) {
    SidebarBase::resizeEvent(event);
    // The account view's height decides where the list starts, so it is placed first.
    const int accountHeight = accountView_->sizeHint().height();
    accountView_->setGeometry(18, 16, std::max(0, width() - 36), accountHeight);
    // bottom() is the last row of pixels inside the rectangle, hence the 1. An account view 40
    // high at 16 ends at 55, so the list starts at 68, leaving a gap of 12.
    const int top = accountView_->geometry().bottom() + 1 + 12;
    const int bottom = composeButton()->geometry().top() - 12;
    // With the compose button at 500, a list starting at 68 ends at 488 and is 420 high. In a
    // window too short for both, the height stops at 0 instead of going negative.
    collectionView_->setGeometry(0, top, width(), std::max(0, bottom - top));
}

} // namespace nuvra::layout
