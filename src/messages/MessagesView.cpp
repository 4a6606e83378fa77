/*
 * Shows an account's conversations in a table and passes clicks on to the screen routes. The rows
 * live in the controller, which calls back to reload the table, choose between error, cover, empty
 * message and list, or end the refresh indicator; the table in turn reads the controller's rows
 * through the data source methods. The controller can be replaced after a store error, so delayed
 * callbacks look it up when they run instead of keeping a pointer. The people picker is tracked by
 * weak pointers and leads to a conversation once a user is chosen.
 */
#include "messages/MessagesView.h"

#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "kit/PopoverPresentation.h"
#include "messages/ConversationTableViewCell.h"
#include "messages/UserPickerViewController.h"
#include "model/AccountClient.h"
#include "platform/MainThread.h"
#include "status/TapRecognizer.h"
#include "platform/Guarded.h"

#include <QMenu>
#include <QShowEvent>

namespace nuvra::messages {

MessagesView::MessagesView(const model::Account& account, bool docked, bool startNewConversationOnLaunch,
                           QWidget* parent)
    : kit::LoadingContainer(parent),
      account_(account),
      client_(model::accountClient(account)),
      docked_(docked),
      startNewConversationOnLaunch_(startNewConversationOnLaunch),
      tableView_(new kit::TableView(this)),
      refreshControl_(new kit::RefreshControl(this)),
      newConversationButton_(new QToolButton(this)),
      markAllReadButton_(new QToolButton(this)) {
    platform::assertMainThread("MessagesView");
    setObjectName(QStringLiteral("MessagesView"));
    tableView_->setAccessibleName(tr("Messages"));
    // The controller does not exist yet, so numberOfRows() has to answer 0 without one.
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->registerCell(QString(ConversationTableViewCell::kIdentifier),
                             [] { return new ConversationTableViewCell(); });
    tableView_->setEstimatedRowHeight(100);
    refreshControl_->attach(tableView_);
    connect(refreshControl_, &kit::RefreshControl::valueChanged, this, &MessagesView::refresh);
    tableView_->hide(); // until there is a list to show

    kit::NavigationItem* item = kit::NavigationItem::of(this);
    item->setTitle(tr("Messages"));
    if (docked_)
        item->setBackTitle(QString());
    newConversationButton_->setAccessibleName(tr("New conversation"));
    newConversationButton_->setToolTip(tr("New conversation"));
    newConversationButton_->setAutoRaise(true);
    connect(newConversationButton_, &QToolButton::clicked, this, &MessagesView::startConversation);
    markAllReadButton_->setAccessibleName(tr("Mark All Read"));
    markAllReadButton_->setToolTip(tr("Mark all messages as read"));
    markAllReadButton_->setAutoRaise(true);
    connect(markAllReadButton_, &QToolButton::clicked, this, &MessagesView::markAllRead);
    // The items stand in order from the leading side: the plus ends the bar.
    item->setRightItems({markAllReadButton_, newConversationButton_});
    // Only an undocked list has this button; avatarButton_ stays null in a docked one.
    if (!docked_) {
        avatarButton_ = new status::AvatarView(this);
        avatarButton_->setFixedSize(30, 30);
        avatarButton_->setAccessibleName(tr("Accounts"));
        avatarButton_->setImage(account_.profileImageUrl());
        // The routes are looked up at the tap, since setScreenRoutes() can only be called once
        // construction is over.
        new status::TapRecognizer(avatarButton_, [this] {
            if (status::ScreenRoutes* r = screenRoutes())
                r->showMenu();
        });
        item->setLeftItems({avatarButton_});
    }
    registerForThemeChanges();
    registerForTextSizeChanges();
    // Comes after the widgets are made, and is assigned before refresh() is called: without a
    // store, refresh() calls updateEmptyState() at once, which reads both controller_ and the
    // widgets.
    controller_ = std::make_unique<MessagesController>(account_, this);
    controller_->refresh();
}

MessagesView::~MessagesView() {
    // The controller goes first, so that no sync or store callback reaches a half-destroyed view.
    controller_.reset();
    if (pickerPresentation_)
        pickerPresentation_->deleteLater();
    // The table uses this object as its data source and delegate. Left to the base class, it would
    // be deleted only after those parts of the view are gone.
    delete tableView_;
    tableView_ = nullptr;
}

// The controller opens the store only in its constructor, so trying again after an error takes a
// new one. Without an error the present controller and its rows are kept.
void MessagesView::load() {
    if (controller_ && controller_->error()) {
        controller_ = std::make_unique<MessagesController>(account_, this);
        controller_->refresh();
    }
    updateEmptyState();
}

// The opened row is remembered by partner, not by position: opened at row 3, it may stand at row 0
// after a new message. The exchange empties the identifier, so the selection is restored once and
// later shows leave it alone.
void MessagesView::showEvent(QShowEvent* event) {
    kit::LoadingContainer::showEvent(event);
    // Back from the conversation a row opened, that row is the selected one again, where the
    // keyboard goes on from.
    if (const auto opened = tableView_->indexPathForIdentifier(std::exchange(openedRowId_, QString())))
        tableView_->selectRow(*opened);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and do not count as the launch. The flag is cleared first so that the picker opens
    // by itself only once.
    if (startNewConversationOnLaunch_ && !event->spontaneous()) {
        startNewConversationOnLaunch_ = false;
        // After the column has laid out, so the picker finds its anchor on screen.
        QMetaObject::invokeMethod(this, &MessagesView::startConversation, Qt::QueuedConnection);
    }
}

// Goes straight to the updater instead of the controller's refresh(), so the store is not observed
// anew on each pull. The controller is looked up when the sync ends, because load() may have
// replaced it meanwhile.
void MessagesView::refresh() {
    controller_->updater()->update(false, platform::guarded(this, [this] {
                                       if (controller_)
                                           controller_->updateCompleted();
                                   }));
}

// popup() returns without waiting for a choice, and the menu deletes itself on closing, so the
// returned pointer is good only while the menu is open.
QMenu* MessagesView::markAllRead() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("markAllReadMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Mark all messages as read"), this, [this] { controller_->markAllRead(); });
    menu->addAction(tr("Cancel"));
    // The menu's corner goes to the button's lower left: for a button 24 high, the local point (0,
    // 24), turned into screen coordinates.
    menu->popup(markAllReadButton_->mapToGlobal(QPoint(0, markAllReadButton_->height())));
    return menu;
}

void MessagesView::startConversation() {
    // One picker at a time. The weak pointer also becomes null if the picker is destroyed without
    // closePicker(), so a new one can then be opened.
    if (picker_)
        return;
    auto* picker = new UserPickerViewController(account_);
    picker_ = picker;
    // The user is copied out detached before didPickUser() closes the picker, so the conversation
    // does not depend on the picker's own objects.
    picker->didSelectUser = platform::guarded(
        this, [this](const model::User& user) { didPickUser(model::User(user.object().detached())); });
    connect(picker, &UserPickerViewController::closeRequested, this, &MessagesView::closePicker);
    // If the button is not on screen, the view itself serves as the anchor.
    QWidget* anchor = newConversationButton_->isVisible() ? static_cast<QWidget*>(newConversationButton_) : this;
    pickerPresentation_ = kit::presentPopover(picker, anchor, anchor->rect());
    picker->searchBar()->lineEdit()->setFocus();
}

// Both pointers are cleared at once, so startConversation() can open another picker even if the
// closed one has not been deleted yet.
void MessagesView::closePicker() {
    if (pickerPresentation_)
        pickerPresentation_->close();
    pickerPresentation_.clear();
    picker_.clear();
}

void MessagesView::didPickUser(const model::User& user) {
    closePicker();
    if (status::ScreenRoutes* r = screenRoutes())
        r->showConversation(user);
}

void MessagesView::reloadConversations() {
    tableView_->reloadData();
    updateEmptyState();
}

// The order of the cases matters. An error wins over everything, and a first sync still under way
// comes before the empty check, so an account never synced, with 0 rows, keeps the cover instead
// of showing "No messages".
void MessagesView::updateEmptyState() {
    if (controller_ && controller_->error())
        showError(*controller_->error());
    else if (controller_ && controller_->firstRefresh())
        return; // the cover stays until the first sync has stored what there is
    else if (!controller_ || controller_->conversations().empty())
        showMessage(tr("No messages"));
    else
        embed(tableView_);
}

void MessagesView::crossDissolveEmptyState() {
    updateEmptyState();
}

void MessagesView::endRefreshing() {
    refreshControl_->endRefreshing();
}

int MessagesView::numberOfRows(const kit::TableView&, int) const {
    return controller_ ? int(controller_->conversations().size()) : 0;
}

// The partner's id identifies the row, so it stays the same when a newer message replaces the one
// shown. A path past the end gives an empty string.
QString MessagesView::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    const auto& rows = controller_->conversations();
    return path.row < int(rows.size()) ? rows[path.row].userId() : QString();
}

kit::TableViewCell* MessagesView::cellForRow(kit::TableView& table, kit::IndexPath path) {
    // The cast holds because the constructor registered this identifier with a factory that makes
    // this cell type.
    auto* cell = static_cast<ConversationTableViewCell*>(
        table.dequeueReusableCell(QString(ConversationTableViewCell::kIdentifier)));
    const int row = path.row;
    cell->userAvatarTapped = platform::guarded(this, [this, row] { avatarTapped(row); });
    cell->setClient(client_);
    cell->configure(controller_->conversations().at(path.row));
    return cell;
}

// The row number was captured when the cell was configured and the list may have become shorter
// since, so it is checked again. A message stored without its partner has no user to show.
void MessagesView::avatarTapped(int row) {
    const auto& rows = controller_->conversations();
    if (row < 0 || row >= int(rows.size()))
        return;
    const model::User user = rows[row].user();
    if (!user.isNull())
        if (status::ScreenRoutes* r = screenRoutes())
            r->showUser(user);
}

// The identifier is kept before the selection is cleared, so the row is not left highlighted while
// showEvent() can still find it on return.
void MessagesView::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    const auto& rows = controller_->conversations();
    if (path.row < int(rows.size()))
        if (status::ScreenRoutes* r = screenRoutes())
            r->didSelectConversation(rows[path.row]);
    openedRowId_ = table.identifierForRow(path);
    table.selectRow(std::nullopt);
}

void MessagesView::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(tableView_->viewport(), {{QPalette::Base, theme.secondaryBackground()},
                                                   {QPalette::Window, theme.secondaryBackground()}});
    tableView_->viewport()->setAutoFillBackground(true);
    // The strip the scroll indicator lies in takes the list's colour too.
    kit::setPaletteColors(
        tableView_, {{QPalette::Base, theme.secondaryBackground()}, {QPalette::Window, theme.secondaryBackground()}});
    kit::setPaletteColors(stateView(), {{QPalette::WindowText, theme.secondaryTextColor()},
                                        {QPalette::Window, theme.secondaryBackground()},
                                        {QPalette::Highlight, tint}});
    kit::setPaletteColors(cover(), {{QPalette::Window, theme.secondaryBackground()}});
    // The palette is copied from the viewport, so this must follow the viewport's own colours
    // being set above.
    refreshControl_->setTintColor(tint);
    refreshControl_->setPalette(tableView_->viewport()->palette());
    newConversationButton_->setIcon(kit::Icons::icon(QStringLiteral("plus"), tint));
    markAllReadButton_->setIcon(kit::Icons::icon(QStringLiteral("Mark All Read"), tint));
    tint_ = tint;
}

// Row heights depend on the text size, so the rows are measured again and not merely redrawn.
void MessagesView::onTextSizeChange(double) {
    tableView_->reloadDataRemeasuredSoon();
}

} // namespace nuvra::messages
