/*
 * Runs one conversation screen on two stored lists: the messages, and the unsent messages, of
 * which those not being sent follow as extra rows. Store observers turn changes into table
 * updates, and row numbers from storedMessageCount() on index failedSends_. A send goes from the
 * compose bar or a failed row through startSend to MessageUpdate and comes back in sendEnded,
 * which either refills the bar or leaves the message to showUnsent. failedSends_ is a copy that
 * showUnsent alone replaces, together with the matching table update.
 */
#include "messages/ConversationViewController.h"
#include "app/TabBarNotifications.h"

#include "kit/FocusRing.h"
#include "kit/Icons.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "kit/TableViewChangeSet.h"
#include "model/AccountClient.h"
#include "model/DirectMessageEvent.h"
#include "model/UnsentDirectMessage.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"
#include "status/StatusFonts.h"
#include "timelines/MessagesUpdater.h"
#include "platform/Guarded.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace nuvra::messages {

namespace {
constexpr int kButtonSide = 32;
constexpr int kAttachmentSide = 100;
// Sets the row identifiers of unsent messages apart from those of stored ones, which are event
// keys.
const QString kFailedPrefix = QStringLiteral("failed-");
} // namespace

ConversationViewController::ConversationViewController(const model::Account& account, const model::User& user,
                                                       const std::optional<QString>& initialText, QWidget* parent)
    : QWidget(parent),
      account_(account),
      user_(user),
      client_(model::accountClient(account)),
      initialText_(initialText),
      tableView_(new kit::TableView(this)),
      composeSeparator_(new QWidget(this)),
      composeContainer_(new QWidget(this)),
      attachmentButton_(new QToolButton),
      composeView_(new kit::GrowingTextEdit),
      sendButton_(new QToolButton),
      attachmentView_(new ConversationAttachmentView),
      sendIndicator_(nullptr),
      errorView_(new kit::EmptyStateView(this)) {
    platform::assertMainThread("ConversationViewController");
    setObjectName(QStringLiteral("ConversationViewController"));
    // When the store cannot be opened, messages_ and unsent_ stay null. The methods below check
    // for that, and the screen still opens, with an error message in place of the messages.
    realm_ = store::Realm::openDefault();
    if (realm_) {
        messages_ = model::DirectMessageEvent::conversation(*realm_, account_.id(), user_.id());
        unsent_ = model::UnsentDirectMessage::ofConversation(*realm_, account_.id(), user_.id());
    } else {
        qCWarning(lcMessages) << "the store cannot be opened for a conversation";
    }
    messageUpdate_ = std::make_shared<MessageUpdate>(account_.id(), client_, user_);
    // Done before viewDidLoad starts observing, so this write is not reported to the screen as a
    // change.
    markRead();
    viewDidLoad();
}

ConversationViewController::~ConversationViewController() {
    // A write below would deliver the store's changes at once: none reaches a screen going.
    notificationToken_.invalidate();
    // Both tokens go before the table is deleted as well, because a late delivery would call into
    // it.
    unsentToken_.invalidate();
    // A screen dropped while in view leaves the tab bar as it found it.
    if (tabBarSeparatorHidden_)
        postTabBarSeparator(false);
    // The cells report to this screen; the table goes first.
    delete tableView_;
    // The table was a child of this widget. Deleting it takes it off the child list, so the
    // QWidget destructor does not delete it a second time.
    tableView_ = nullptr;
}

// The flag records what was last posted. Callers test it first, so a hide is followed by one show,
// whether hideEvent or the destructor comes first.
void ConversationViewController::postTabBarSeparator(bool hidden) {
    tabBarSeparatorHidden_ = hidden;
    platform::NotificationCenter::defaultCenter().post(
        QString(hidden ? app::kHideTabBarSeparatorNotification : app::kShowTabBarSeparatorNotification), nullptr, {});
}

// Sets the flag on all matching messages in one write. With nothing unread it returns before
// opening a write, which matters because this runs again each time the screen is shown. A failed
// write is logged and the messages stay unread until the next call.
void ConversationViewController::markRead(bool receivedOnly) {
    if (!realm_ || messages_.isNull())
        return;
    const store::Results unread = model::DirectMessageEvent::unreadAmong(messages_, receivedOnly);
    if (unread.isEmpty())
        return;
    const store::MaybeError error = realm_->safeWrite([&] { unread.setValue(QStringLiteral("read"), true); });
    if (error)
        qCWarning(lcMessages) << "marking the conversation read failed:" << error->message;
}

void ConversationViewController::viewDidLoad() {
    // A user with an empty name is titled by screen name, with "@" in front.
    kit::NavigationItem::of(this)->setTitle(user_.name().isEmpty() ? QLatin1Char('@') + user_.screenName()
                                                                   : user_.name());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tableView_, 1);
    layout->addWidget(composeSeparator_);
    layout->addWidget(composeContainer_);
    composeSeparator_->setFixedHeight(1);
    composeSeparator_->setAutoFillBackground(true);
    composeContainer_->setAutoFillBackground(true);
    composeContainer_->setMinimumHeight(48);

    // The attachment view, both buttons and the input were created without a parent. Adding them
    // to this layout and its nested row makes them children of composeContainer_, which then owns
    // them.
    auto* bar = new QVBoxLayout(composeContainer_);
    bar->setContentsMargins(12, 12, 12, 12);
    bar->setSpacing(12);
    bar->addWidget(attachmentView_, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(attachmentButton_, 0, Qt::AlignVCenter);
    row->addWidget(composeView_, 1);
    row->addWidget(sendButton_, 0, Qt::AlignVCenter);
    bar->addLayout(row);

    sendButton_->setFixedSize(kButtonSide, kButtonSide);
    sendButton_->setIconSize(QSize(20, 20));
    sendButton_->setAccessibleName(tr("Send"));
    sendButton_->setToolTip(tr("Send (Ctrl+Return)"));
    connect(sendButton_, &QToolButton::clicked, this, &ConversationViewController::send);
    attachmentButton_->setFixedSize(kButtonSide, kButtonSide);
    attachmentButton_->setIconSize(QSize(22, 22));
    attachmentButton_->setAccessibleName(tr("Attach"));
    attachmentButton_->setAutoRaise(true);
    kit::FocusRing::attach(attachmentButton_);
    // Half of 32 gives 16, the same radius as the round button has in onThemeChange's style sheet.
    kit::FocusRing::attach(sendButton_)->setRadius(kButtonSide / 2.0);
    connect(attachmentButton_, &QToolButton::clicked, this, &ConversationViewController::pickMedia);
    composeView_->setMaximumLineCount(4);
    composeView_->setAccessibleName(tr("Direct message"));
    attachmentView_->setFixedSize(kAttachmentSide, kAttachmentSide);
    attachmentView_->hide();
    attachmentView_->onRemove = platform::guarded(this, [this] { removeCurrentAttachment(); });

    auto* sendAction = new QAction(tr("Send"), this);
    // Qt tells the main Return key from the Enter key of the number pad, so both are listed. The
    // context below lets the shortcut work while the input or another child has the focus.
    sendAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    sendAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(sendAction, &QAction::triggered, this, &ConversationViewController::send);
    addAction(sendAction);

    tableView_->setAccessibleName(tr("Messages"));
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // cellForRow casts what it dequeues to MessageTableViewCell, so the factories for these two
    // identifiers must go on making that type.
    tableView_->registerCell(QString(MessageTableViewCell::kReceivedIdentifier),
                             [] { return new MessageTableViewCell(true); });
    tableView_->registerCell(QString(MessageTableViewCell::kSentIdentifier),
                             [] { return new MessageTableViewCell(false); });
    tableView_->setEstimatedRowHeight(kEstimatedRowHeight);
    tableView_->setBottomAnchored(true);
    errorView_->hide();

    // Registered after the views are built, since the theme and text size handlers use them
    // without null checks, save for the send indicator.
    registerForThemeChanges();
    registerForTextSizeChanges();
    if (!messages_.isNull()) {
        notificationToken_ = messages_.observe(platform::guarded(this, [this](const store::CollectionChange& change) {
            if (change.kind == store::CollectionChange::Kind::Error) {
                qCWarning(lcMessages) << "the conversation's messages cannot be followed:" << change.error;
                // The error view is in no layout, so it is given the table's area by hand and
                // raised above it.
                errorView_->setGeometry(tableView_->geometry());
                errorView_->showMessage(tr("Messages cannot be read: %1").arg(change.error));
                errorView_->show();
                errorView_->raise();
                return;
            }
            if (change.kind == store::CollectionChange::Kind::Update)
                apply(change);
            else
                reload();
            // A message that comes in while the reader has the conversation in front of them is read.
            if (!change.insertions.isEmpty() && isVisible())
                QMetaObject::invokeMethod(
                    this, [this] { markRead(true); }, Qt::QueuedConnection);
        }));
    } else {
        errorView_->showMessage(tr("Messages cannot be read"));
        errorView_->show();
    }
    // An error here is passed over: the unsent bubbles already on screen stay as they are.
    if (!unsent_.isNull()) {
        unsentToken_ = unsent_.observe(platform::guarded(this, [this](const store::CollectionChange& change) {
            if (change.kind != store::CollectionChange::Kind::Error)
                showUnsent();
        }));
        showUnsent();
    }
    // Fills the table now instead of waiting for the observer's first delivery, and also covers a
    // null messages_, where no observer exists.
    reload();
    if (initialText_)
        composeView_->setPlainText(*initialText_);
}

void ConversationViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The compose bar sits on the tab bar: no line between them while the conversation shows.
    if (!tabBarSeparatorHidden_)
        postTabBarSeparator(true);
    // The table may have been laid out since the error view last got its place, so its area is
    // copied again.
    if (errorView_->isVisible())
        errorView_->setGeometry(tableView_->geometry());
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They do not count as opening the conversation.
    if (!event->spontaneous())
        markRead(); // back on top of its stack, after what arrived meanwhile
    // The first real showing alone asks for a refresh and takes the focus; coming back to the
    // screen does neither. The focus call is queued so that it runs after the show has been dealt
    // with.
    if (!appeared_ && !event->spontaneous()) {
        appeared_ = true;
        timelines::MessagesUpdater::updater(account_)->update(true);
        // The reader came to write: typing goes to the compose bar.
        QMetaObject::invokeMethod(
            this, [this] { composeView_->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

void ConversationViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (tabBarSeparatorHidden_)
        postTabBarSeparator(false);
}

void ConversationViewController::reload() {
    tableView_->reloadData();
    emit messagesReloaded();
}

void ConversationViewController::apply(const store::CollectionChange& change) {
    // Only the rows named change: a message arriving in a long conversation reads no other row.
    tableView_->performBatchUpdates(
        kit::tableUpdatesFromChangeSet(change.deletions, change.insertions, change.modifications));
    emit messagesReloaded();
}

int ConversationViewController::storedMessageCount() const {
    return messages_.isNull() ? 0 : int(messages_.count());
}

// ---- rows

int ConversationViewController::numberOfRows(const kit::TableView&, int) const {
    // With 20 stored messages and 2 unsent ones there are 22 rows: 0 to 19 are stored, 20 and 21
    // are failedSends_ 0 and 1. The other row methods split the rows at the same point.
    return storedMessageCount() + int(failedSends_.size());
}

// The identifier follows the message and not its position, so a row can be recognised after others
// were inserted above it.
QString ConversationViewController::identifierForRow(const kit::TableView&, kit::IndexPath path) const {
    const int stored = storedMessageCount();
    if (path.row < stored)
        return model::DirectMessageEvent(messages_.at(path.row)).accountEventKey();
    return kFailedPrefix + failedSends_.value(path.row - stored).key;
}

kit::TableViewCell* ConversationViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
    const int stored = storedMessageCount();
    if (path.row >= stored) {
        // A stored unsent message is drawn in a sent cell, with its text and the attachment's URL
        // passed separately because there is no event to configure from.
        const FailedSend& failed = failedSends_.at(path.row - stored);
        auto* cell = static_cast<MessageTableViewCell*>(
            table.dequeueReusableCell(QString(MessageTableViewCell::kSentIdentifier)));
        cell->setDelegate(this);
        cell->setClient(client_);
        cell->configureFailed(failed.text,
                              failed.attachment ? std::optional<QUrl>(failed.attachment->url) : std::nullopt, account_);
        return cell;
    }
    const model::DirectMessageEvent message(messages_.at(path.row));
    auto* cell = static_cast<MessageTableViewCell*>(table.dequeueReusableCell(QString(
        message.incoming() ? MessageTableViewCell::kReceivedIdentifier : MessageTableViewCell::kSentIdentifier)));
    // Cells are used again for other rows, so delegate and client are set on each use, and the
    // client before configure, which may need it for media.
    cell->setDelegate(this);
    cell->setClient(client_);
    cell->configure(message, account_);
    return cell;
}

bool ConversationViewController::shouldSelectRow(const kit::TableView&, kit::IndexPath path) const {
    return path.row >= storedMessageCount();
}

void ConversationViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
    // The click acts as a button, so no row is left selected. This comes before retry, which can
    // take the row out of the table.
    table.selectRow(std::nullopt);
    const int index = path.row - storedMessageCount();
    if (index >= 0 && index < failedSends_.size())
        retry(index);
}

// Links and media are handed on to the routes object. It is held weakly and may be null, in which
// case the tap does nothing.
void ConversationViewController::messageCellDidSelectLink(const status::StatusLink& link) {
    if (status::RowRoutes* r = routes())
        r->didSelectLink(link);
}

void ConversationViewController::messageCellDidLongPressLink(const status::StatusLink& link, QWidget* view,
                                                             const QPoint& point) {
    if (status::RowRoutes* r = routes())
        r->didLongPressLink(link, view, point);
}

void ConversationViewController::messageCellDidSelectMedia(const model::MediaEntity& entity) {
    if (status::RowRoutes* r = routes())
        r->didSelectMedia(entity, std::nullopt);
}

// ---- sending

void ConversationViewController::contextMenuRequested(kit::TableView&, kit::IndexPath path,
                                                      const QPoint& globalPosition) {
    const int index = path.row - storedMessageCount();
    if (index < 0 || index >= failedSends_.size())
        return;
    const QString key = failedSends_.at(index).key;
    // Gives -1 when the message has left the list meanwhile, which retry and deleteFailed turn
    // away in their range checks.
    const auto indexOfKey = [this, key] {
        for (int i = 0; i < failedSends_.size(); ++i)
            if (failedSends_.at(i).key == key)
                return i;
        return -1;
    };
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("unsentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The rows may have moved while the menu was open: the message is found again by its key.
    menu->addAction(tr("Send Again"), this, [this, indexOfKey] { retry(indexOfKey()); });
    menu->addAction(tr("Delete Message"), this, [this, indexOfKey] { deleteFailed(indexOfKey()); });
    menu->popup(globalPosition);
}

// ---- sending

QString ConversationViewController::textToSend(const QString& typed) {
    qsizetype end = typed.size();
    qsizetype kept = end;
    while (end > 0 && typed.at(end - 1).isSpace()) {
        --end;
        const QChar c = typed.at(end);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
            c == QChar::LineSeparator)
            kept = end;
    }
    return typed.left(kept);
}

void ConversationViewController::send() {
    const QString text = textToSend(composeView_->text());
    // The trimmed text is used for this test alone. Blank text may go out with an attachment;
    // without one, the bar is left as it is.
    if (text.trimmed().isEmpty() && !currentAttachment_)
        return;
    // Copied before the bar is emptied, because the reset below would otherwise take the
    // attachment away from the send.
    const std::optional<compose::Attachment> attachment = currentAttachment_;
    composeView_->clear();
    currentAttachment_.reset();
    attachmentView_->image()->clear();
    attachmentView_->hide();
    attachmentButton_->show();
    startSend(text, attachment);
}

void ConversationViewController::retry(int failedIndex) {
    if (failedIndex < 0 || failedIndex >= failedSends_.size())
        return;
    // A copy, not a reference: startSend calls showUnsent, which replaces failedSends_ while the
    // message is still in use.
    const FailedSend failed = failedSends_.at(failedIndex);
    startSend(failed.text, failed.attachment, failed.key);
}

// Looks the record up again by key inside the write, since it may be gone by then; in that case
// the file list stays empty. Without a store nothing is done.
void ConversationViewController::deleteFailed(int failedIndex) {
    if (failedIndex < 0 || failedIndex >= failedSends_.size() || !realm_)
        return;
    const QString key = failedSends_.at(failedIndex).key;
    QStringList files;
    const store::MaybeError error = realm_->safeWrite([&] {
        const model::UnsentDirectMessage stored = model::UnsentDirectMessage::find(*realm_, key);
        if (!stored.isNull())
            files = model::UnsentDirectMessage::remove(stored, *realm_);
    });
    if (error) {
        qCWarning(lcMessages) << "deleting the unsent message failed:" << error->message;
        return;
    }
    // The files go only after the write has succeeded. If it fails, the record stays, and so does
    // the attachment it refers to.
    model::StatusUpdateDraft::deleteAttachmentFiles(files);
    showUnsent();
}

void ConversationViewController::startSend(const QString& text, const std::optional<compose::Attachment>& attachment,
                                           const std::optional<QString>& unsentKey) {
    // Counted, and the indicator set up, before the message is handed over, so an outcome
    // delivered during the call would still find both in place.
    ++pendingSends_;
    // Sends that overlap share one indicator, and the list scrolls to the bottom only when it
    // first appears.
    if (!sendIndicator_) {
        sendIndicator_ = new kit::LoadMoreFooter;
        sendIndicator_->setObjectName(QStringLiteral("sendIndicator"));
        sendIndicator_->setFixedHeight(48);
        tableView_->setFooterView(sendIndicator_);
        sendIndicator_->startAnimating();
        tableView_->scrollToBottom();
    }
    // The callback carries its own copies of text and attachment, because the bar has already been
    // emptied and may hold something new when the outcome arrives. unsentKey is set for a retry
    // and tells MessageUpdate which stored message is being sent.
    messageUpdate_->send(
        text, attachment,
        platform::guarded(this,
                          [this, text, attachment](MessageUpdate::Outcome outcome, const std::optional<QString>& key) {
                              sendEnded(outcome, key, text, attachment);
                          }),
        unsentKey);
    // A message sent again leaves its "Not sent" bubble while it is on its way.
    if (unsentKey)
        showUnsent();
}

void ConversationViewController::sendEnded(MessageUpdate::Outcome outcome, const std::optional<QString>& unsentKey,
                                           const QString& text, const std::optional<compose::Attachment>& attachment) {
    // The footer goes with the last outcome: of two sends, the first brings the count to 1 and
    // leaves it, the second to 0 and removes it. Clearing the pointer makes the next startSend
    // build a new one.
    if (--pendingSends_ == 0 && sendIndicator_) {
        sendIndicator_->stopAnimating();
        tableView_->setFooterView(nullptr);
        sendIndicator_ = nullptr;
    }
    // A message the service refused would be refused again as it is: it goes back into the compose
    // bar to be changed, unless the bar holds something new by now, which it never replaces. So
    // does one the store could not keep.
    if (outcome != MessageUpdate::Outcome::sent && (outcome == MessageUpdate::Outcome::refused || !unsentKey) &&
        composeView_->text().isEmpty() && !currentAttachment_) {
        // The bar is filled before the stored copy is removed, so the text is in at least one of
        // the two places throughout.
        composeView_->setPlainText(text);
        composeView_->moveCursor(QTextCursor::End);
        if (attachment)
            showAttachment(*attachment);
        // With the message back in the bar, its stored copy would show as a second one. The list
        // of files that remove returns is dropped on purpose: the attachment in the bar still uses
        // its file. deleteFailed, by contrast, deletes them.
        if (unsentKey && realm_) {
            const store::MaybeError error = realm_->safeWrite([&] {
                const model::UnsentDirectMessage stored = model::UnsentDirectMessage::find(*realm_, *unsentKey);
                if (!stored.isNull())
                    static_cast<void>(model::UnsentDirectMessage::remove(stored, *realm_));
            });
            if (error)
                qCWarning(lcMessages) << "the refused message stays unsent as well:" << error->message;
        }
    }
    // Runs for each outcome, because the list also depends on MessageUpdate::isSending: a message
    // whose retry has ended may have to appear again.
    showUnsent();
}

// Builds the list anew from the store, leaving out messages being sent, and swaps the whole block
// of rows after the stored messages. It can be called at will, since an unchanged list returns
// before the table is touched.
void ConversationViewController::showUnsent() {
    QList<FailedSend> shown;
    if (!unsent_.isNull())
        for (const store::Object& object : unsent_.objects()) {
            const model::UnsentDirectMessage message(object);
            if (MessageUpdate::isSending(message.key()))
                continue;
            const model::DraftAttachment attachment = message.attachment();
            shown.append({message.text(),
                          attachment.isNull() ? std::nullopt : compose::Attachment::fromDraft(attachment),
                          message.key(), message.failedAt()});
        }
    if (shown == failedSends_)
        return;
    const int stored = storedMessageCount();
    kit::TableViewUpdates updates;
    // Deletions use positions in the old list and insertions those in the new one. With 20 stored
    // messages, going from 2 unsent to 1 deletes rows 20 and 21 and inserts row 20.
    for (int i = 0; i < failedSends_.size(); ++i)
        updates.deletions.append({0, stored + i});
    for (int i = 0; i < shown.size(); ++i)
        updates.insertions.append({0, stored + i});
    // Replaced before the table updates, because numberOfRows and cellForRow read this list when
    // the table asks for its rows.
    failedSends_ = shown;
    tableView_->performBatchUpdates(updates);
}

// ---- appearance

void ConversationViewController::updatePlaceholder() {
    composeView_->setPlaceholder(kit::AttributedText(tr("Direct message"), {placeholderFont_, secondaryTextColor_}));
}

void ConversationViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    kit::setPaletteColors(this, {{QPalette::Window, theme.mainBackground()}});
    kit::setPaletteColors(tableView_->viewport(),
                          {{QPalette::Base, theme.mainBackground()}, {QPalette::Window, theme.mainBackground()}});
    tableView_->viewport()->setAutoFillBackground(true);
    // The strip the scroll indicator lies in takes the list's colour too.
    kit::setPaletteColors(tableView_,
                          {{QPalette::Base, theme.mainBackground()}, {QPalette::Window, theme.mainBackground()}});
    kit::setPaletteColors(composeContainer_, {{QPalette::Window, theme.toolbarBackground()}});
    kit::setPaletteColors(composeSeparator_, {{QPalette::Window, theme.inactiveTabTintColor()}});
    // The field's general palette goes first; the call after it then sets background and text
    // colour for this screen.
    theme.applyTextFieldPalette(composeView_, tint);
    kit::setPaletteColors(composeView_,
                          {{QPalette::Base, theme.mainBackground()}, {QPalette::Text, theme.primaryTextColor()}});
    sendButton_->setIcon(kit::Icons::icon(QStringLiteral("Send"), Qt::white));
    sendButton_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }").arg(tint.name()));
    attachmentButton_->setIcon(kit::Icons::icon(QStringLiteral("photo"), tint));
    kit::setPaletteColors(errorView_, {{QPalette::WindowText, theme.secondaryTextColor()},
                                       {QPalette::Window, theme.mainBackground()},
                                       {QPalette::Highlight, tint}});
    // The indicator exists only while a send is pending.
    if (sendIndicator_)
        kit::setPaletteColors(sendIndicator_, {{QPalette::Highlight, tint}});
    secondaryTextColor_ = theme.secondaryTextColor();
    updatePlaceholder();
}

void ConversationViewController::onTextSizeChange(double size) {
    // The input follows the text size but does not go below 16: an offset of 2 gives 19, while -3
    // would give 14 and is raised to 16.
    placeholderFont_ = status::systemFont(std::max(16.0, 17 + size));
    composeView_->setFont(placeholderFont_);
    updatePlaceholder();
    // Bubble heights depend on the text size, so the rows have to be measured again and not just
    // redrawn.
    tableView_->reloadDataRemeasuredSoon();
}

} // namespace nuvra::messages
