/*
 * Shows and edits the actions of the two swipe directions as a table with one section per side.
 * The rows come from gestures_, a copy of the stored setting taken at creation. An edit changes
 * that copy through side(), writes it back with save() and only then has the table catch up,
 * either by a reload or by a reload deferred to the event loop. Theme colours are kept in members,
 * from which cells and footers read them when the table builds them again.
 */
#include "settings_screens/GestureSettingViewController.h"

#include "kit/Alerts.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/TableViewCell.h"
#include "platform/Guarded.h"
#include "settings/Default.h"
#include "settings/StatusAction.h"
#include "status/StatusFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace nuvra::settings_screens {

using settings::StatusAction;

namespace {

const QString kActionCell = QStringLiteral("action");
// The add sheet lists its choices in this order. An action missing here can't be added from the
// sheet, yet one already stored still gets its row.
constexpr StatusAction kAllActions[] = {StatusAction::reply,      StatusAction::quote,    StatusAction::like,
                                        StatusAction::retweet,    StatusAction::bookmark, StatusAction::viewOnTwitter,
                                        StatusAction::showThread, StatusAction::share};

// One action's row: its icon (18 by 18) and title, and in editing mode a delete control.
class ActionViewCell : public kit::TableViewCell {
public:
    ActionViewCell()
        : kit::TableViewCell(kActionCell),
          image_(new QLabel(this)),
          title_(new QLabel(this)),
          delete_(new kit::RowDeleteControl(22, this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        layout->setSpacing(12);
        image_->setFixedSize(18, 18);
        layout->addWidget(image_);
        title_->setFont(status::systemFont(15));
        layout->addWidget(title_, 1);
        auto* grip = new QLabel(QStringLiteral("≡"), this);
        // Lets presses on the grip pass to the widget beneath, so the label doesn't stand between
        // the pointer and a drag of the row.
        grip->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(grip);
        // Added last but inserted at index 0, which puts the delete control before the icon.
        layout->insertWidget(0, delete_);
    }
    // Runs each time a cell is handed out, also for a recycled one, so whatever differs between
    // rows or with the editing state must be set here; otherwise the previous row's content would
    // remain.
    void configure(StatusAction action, bool editing, const QColor& tint, const QColor& text) {
        title_->setText(settings::statusActionTitle(action));
        status::setTextColor(title_, text);
        image_->setPixmap(
            kit::Icons::pixmap(settings::statusActionSymbol(action), QSize(18, 18), tint, devicePixelRatioF()));
        delete_->configure(title_->text(), editing);
        setAccessibleName(title_->text());
    }

private:
    QLabel* image_;
    QLabel* title_;
    kit::RowDeleteControl* delete_;
};

} // namespace

// tableView_ is taken from list_, so list_ must stay declared before it in the class. Registering
// for theme changes comes last because onThemeChange() uses both the list and the table.
GestureSettingViewController::GestureSettingViewController(QWidget* parent)
    : QWidget(parent),
      gestures_(settings::Default::kSwipeGestures.get()),
      list_(new kit::EditableList(this, QStringLiteral("Swipe Gestures"),
                                  [this](kit::IndexPath path) { deleteRow(path); })),
      tableView_(list_->tableView()) {
    kit::NavigationItem::of(this)->setTitle(QStringLiteral("Swipe Gestures"));
    setAccessibleName(QStringLiteral("Swipe Gestures"));
    tableView_->setReorderingEnabled(true);
    list_->registerRow(kActionCell, [] { return new ActionViewCell; });
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    registerForThemeChanges();
}

// A section other than rightSection means the left list. The reference points into gestures_, so a
// change made through it is what the next save() stores.
QList<StatusAction>& GestureSettingViewController::side(int section) {
    return section == rightSection ? gestures_.rightSwipeActions : gestures_.leftSwipeActions;
}

const QList<StatusAction>& GestureSettingViewController::side(int section) const {
    return section == rightSection ? gestures_.rightSwipeActions : gestures_.leftSwipeActions;
}

// Writes both sides as one value, so a move across sides needs a single call, made after both
// lists have changed.
void GestureSettingViewController::save() {
    settings::Default::kSwipeGestures.set(gestures_);
}

// Looks at this side only, so an action used on the other side is still offered. With reply and
// like on the side, the remaining six of the eight are returned.
QList<StatusAction> GestureSettingViewController::addableActions(int section) const {
    QList<StatusAction> out;
    for (StatusAction action : kAllActions)
        if (!side(section).contains(action))
            out.append(action);
    return out;
}

// Repeats the sheet's conditions, because its choices were worked out when it opened and the side
// may have changed since. A duplicate or a full side leaves both the store and the table
// untouched.
void GestureSettingViewController::addAction(int section, StatusAction action) {
    if (side(section).contains(action) || side(section).size() >= kMaximumActions)
        return;
    side(section).append(action);
    save();
    tableView_->reloadData();
}

void GestureSettingViewController::deleteRow(kit::IndexPath path) {
    if (path.row < 0 || path.row >= side(path.section).size())
        return;
    side(path.section).removeAt(path.row);
    save();
    // The list is already shorter here, so numberOfRows() agrees with the deletion being
    // announced, while path still names the row's position before it.
    tableView_->performBatchUpdates({.deletions = {path}});
    // The footer's add button comes back once a side holds fewer than three.
    QTimer::singleShot(0, this, [this] { tableView_->reloadData(); });
}

void GestureSettingViewController::showAddSheet(int section) {
    QPushButton* button = addButton(section);
    QList<kit::AlertAction> actions;
    // Each choice captures its section and action by value, so it stays usable after this loop and
    // this call have ended.
    for (StatusAction action : addableActions(section))
        actions.append({settings::statusActionTitle(action), kit::AlertActionStyle::Default,
                        platform::guarded(this, [this, section, action] { addAction(section, action); })});
    actions.append({QStringLiteral("Cancel"), kit::AlertActionStyle::Cancel, {}});
    kit::showActionSheet(button, button->rect(), QString(), actions);
}

int GestureSettingViewController::numberOfRows(const kit::TableView&, int section) const {
    return int(side(section).size());
}

// The section prefix separates an action that sits on both sides: its identifier starts with "0:"
// on the right and "1:" on the left.
QString GestureSettingViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    return QString::number(path.section) + QLatin1Char(':') + settings::statusActionName(side(path.section)[path.row]);
}

kit::TableViewCell* GestureSettingViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast relies on the factory registered under kActionCell creating nothing but
    // ActionViewCell.
    auto* cell = static_cast<ActionViewCell*>(table.dequeueReusableCell(kActionCell));
    cell->configure(side(path.section)[path.row], list_->isEditing(), tint_, primaryText_);
    // Until a theme has arrived the colour is invalid, and the cell keeps the background it has.
    if (rowBackground_.isValid())
        cell->setBackgroundColor(rowBackground_);
    cell->setSelectionColor(rowSelection_);
    return cell;
}

void GestureSettingViewController::moveRow(kit::TableView&, kit::IndexPath from, kit::IndexPath to) {
    if (from.row < 0 || from.row >= side(from.section).size())
        return;
    const StatusAction action = side(from.section).takeAt(from.row);
    QList<StatusAction>& destination = side(to.section);
    // The action has been taken out before this, so to.row counts positions in the shortened list,
    // and a value equal to its size appends. Moving row 0 to row 2 in a side of three leaves two
    // entries and inserts at 2, the end.
    destination.insert(std::clamp(to.row, 0, int(destination.size())), action);
    save();
    // The footers follow the new counts once the table has shown the move.
    QTimer::singleShot(0, this, [this] { tableView_->reloadData(); });
}

// Must agree with viewForFooterInSection(), which returns no band under the opposite condition.
// Both compare with the limit rather than test for equality, since a drag can bring a side to
// four.
int GestureSettingViewController::heightForFooterInSection(const kit::TableView&, int section) const {
    return side(section).size() < kMaximumActions ? 44 : 0;
}

QWidget* GestureSettingViewController::viewForHeaderInSection(kit::TableView&, int section) {
    return list_->sectionHeader(section == rightSection ? QStringLiteral("Right swipe") : QStringLiteral("Left swipe"));
}

QWidget* GestureSettingViewController::viewForFooterInSection(kit::TableView&, int section) {
    if (side(section).size() >= kMaximumActions)
        return nullptr;
    // The table owns the band and deletes it when it leaves; its button goes with it.
    auto* band = new QWidget;
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(8, 12, 8, 0);
    auto* button = new QPushButton(QStringLiteral("Add Gesture"), band);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(12, 12));
    if (tint_.isValid()) {
        button->setIcon(kit::Icons::icon(QStringLiteral("plus"), tint_));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(tint_.name()));
    }
    connect(button, &QPushButton::clicked, this, [this, section] { showAddSheet(section); });
    layout->addWidget(button, 0, Qt::AlignLeft);
    // The QPointer turns null when the band is deleted with its button, so addButton() doesn't
    // return a dangling pointer.
    addButtons_[section == rightSection ? 0 : 1] = button;
    return band;
}

// The colours are stored before the reload because the cells and footers it rebuilds read them.
void GestureSettingViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    tint_ = tint;
    rowBackground_ = theme.mainBackground();
    rowSelection_ = theme.tableCellSelection();
    primaryText_ = theme.primaryTextColor();
    list_->setColors(theme.secondaryBackground(), tint, theme.secondaryTextColor());
    tableView_->reloadData();
}

} // namespace nuvra::settings_screens
