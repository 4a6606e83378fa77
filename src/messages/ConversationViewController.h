#pragma once

#include "api/TwitterClient.h"
#include "app/ResponderTheme.h"
#include "compose/Attachment.h"
#include "kit/EmptyStateView.h"
#include "kit/GrowingTextEdit.h"
#include "kit/LoadingCover.h"
#include "kit/TableView.h"
#include "messages/ConversationAttachmentView.h"
#include "messages/MessageTableViewCell.h"
#include "messages/MessageUpdate.h"
#include "model/Account.h"
#include "model/User.h"
#include "status/RowRoutes.h"
#include "status/WeakDelegate.h"
#include "store/Realm.h"

#include <QImage>
#include <QToolButton>
#include <QWidget>

#include <memory>
#include <optional>

namespace nuvra::messages {

// One direct-message conversation: the stored messages with the other user, oldest at the top and
// newest at the bottom (the table stays at its bottom while it is there, and keeps the reader's
// bubble in place when older messages arrive above), and a compose bar with an attach button, a
// growing text input and a send button. Creating the screen marks the conversation read, and so
// does showing it again; a received message that comes in while it is shown is read at once.
// Showing it first asks the account's messages updater for a refresh. Sending goes through MessageUpdate; a
// message the service refuses goes back into the compose bar with its attachment (when the bar is
// still empty), and a send that fails otherwise stays at the bottom as a "Not sent" bubble holding
// its text and attachment, which a click sends again and whose menu also deletes it. Those bubbles
// are the conversation's stored unsent messages, so they are there again after leaving the
// conversation or a restart, and nothing typed is lost. A line break Return left at the end of the
// text is not sent. Main thread only.
class ConversationViewController : public QWidget,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public MessageTableViewCellDelegate,
                                   public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kEstimatedRowHeight = 140;

    ConversationViewController(const model::Account& account, const model::User& user,
                               const std::optional<QString>& initialText = std::nullopt, QWidget* parent = nullptr);
    ~ConversationViewController() override;

    // Where the links and media of its bubbles open; held weakly when a QObject.
    status::RowRoutes* routes() const { return routes_.get(); }
    void setRoutes(status::RowRoutes* routes) { routes_.set(routes); }

    const model::Account& account() const { return account_; }
    const model::User& user() const { return user_; }
    kit::TableView* tableView() const { return tableView_; }
    kit::GrowingTextEdit* composeView() const { return composeView_; }
    QToolButton* sendButton() const { return sendButton_; }
    QToolButton* attachmentButton() const { return attachmentButton_; }
    ConversationAttachmentView* attachmentView() const { return attachmentView_; }
    kit::LoadMoreFooter* sendIndicator() const { return sendIndicator_; }
    kit::EmptyStateView* errorView() const { return errorView_; }
    const std::optional<compose::Attachment>& currentAttachment() const { return currentAttachment_; }
    int storedMessageCount() const;
    // Sends that failed, shown as "Not sent" bubbles after the stored messages: the stored unsent
    // messages of the conversation, oldest first, but those being sent again.
    struct FailedSend {
        QString text;
        std::optional<compose::Attachment> attachment;
        QString key; // of the stored unsent message
        std::optional<QDateTime> failedAt;
        bool operator==(const FailedSend&) const = default;
    };
    const QList<FailedSend>& failedSends() const { return failedSends_; }
    int pendingSends() const { return pendingSends_; }

    // Sends the input's text and the current attachment (Ctrl+Return does the same).
    void send();
    // Sends a failed message again.
    void retry(int failedIndex);
    // Deletes a failed message for good, with its attachment's file.
    void deleteFailed(int failedIndex);
    // The text a send takes from the input: the text typed, less the line breaks (and blanks among
    // them) that end it.
    static QString textToSend(const QString& typed);
    // The attach menu: "Search Gif", "Pick File"; nothing while an attachment is set.
    void pickMedia();
    void showGifSearch();
    // Downloads a GIF of the GIF service and attaches the file once it is here.
    void attachRemoteGif(const QUrl& url);
    void showFilePicker();
    // Takes a picked file: a video as a video (with its preview), anything else as a picture.
    void attachFile(const QString& path);
    // A picture as JPEG of at most 3 MiB, written to a new attachment file and attached.
    void attachImage(const QImage& image, const std::optional<QString>& assetId, compose::AttachmentType type);
    void setAttachment(const QUrl& url, const std::optional<QString>& assetId, compose::AttachmentType type,
                       const std::optional<QUrl>& videoLocalUrl);
    void removeCurrentAttachment();

    // TableViewDataSource
    int numberOfRows(const kit::TableView& table, int section) const override;
    kit::TableViewCell* cellForRow(kit::TableView& table, kit::IndexPath path) override;
    QString identifierForRow(const kit::TableView& table, kit::IndexPath path) const override;
    // TableViewDelegate: only "Not sent" bubbles can be clicked (they send again).
    bool shouldSelectRow(const kit::TableView& table, kit::IndexPath path) const override;
    void didSelectRow(kit::TableView& table, kit::IndexPath path) override;
    // A "Not sent" bubble's menu: "Send Again", "Delete Message".
    void contextMenuRequested(kit::TableView& table, kit::IndexPath path, const QPoint& globalPosition) override;
    // MessageTableViewCellDelegate
    void messageCellDidSelectLink(const status::StatusLink& link) override;
    void messageCellDidLongPressLink(const status::StatusLink& link, QWidget* view, const QPoint& point) override;
    void messageCellDidSelectMedia(const model::MediaEntity& entity) override;

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

signals:
    // The stored messages were read again and the table reloaded.
    void messagesReloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void viewDidLoad();
    // Every unread message of the conversation, or only the received ones, marked read.
    void markRead(bool receivedOnly = false);
    void reload();
    void apply(const store::CollectionChange& change);
    void sendEnded(MessageUpdate::Outcome outcome, const std::optional<QString>& unsentKey, const QString& text,
                   const std::optional<compose::Attachment>& attachment);
    // Reads the stored unsent messages again and shows those not being sent.
    void showUnsent();
    // The attachment in the compose bar (the file stays where it is).
    void showAttachment(const compose::Attachment& attachment);
    void startSend(const QString& text, const std::optional<compose::Attachment>& attachment,
                   const std::optional<QString>& unsentKey = std::nullopt);
    void updatePlaceholder();
    // Posts "hideTabBarSeparator" or "showTabBarSeparator".
    void postTabBarSeparator(bool hidden);

    status::WeakDelegate<status::RowRoutes> routes_;
    model::Account account_;
    model::User user_;
    std::shared_ptr<api::TwitterClient> client_;
    store::RealmRef realm_;
    store::Results messages_;
    store::NotificationToken notificationToken_;
    std::shared_ptr<MessageUpdate> messageUpdate_;
    std::optional<QString> initialText_;
    kit::TableView* tableView_;
    QWidget* composeSeparator_;
    QWidget* composeContainer_;
    QToolButton* attachmentButton_;
    kit::GrowingTextEdit* composeView_;
    QToolButton* sendButton_;
    ConversationAttachmentView* attachmentView_;
    kit::LoadMoreFooter* sendIndicator_;
    kit::EmptyStateView* errorView_;
    std::optional<compose::Attachment> currentAttachment_;
    store::Results unsent_;
    QList<FailedSend> failedSends_;
    int pendingSends_ = 0;
    bool appeared_ = false;
    bool tabBarSeparatorHidden_ = false;
    QColor secondaryTextColor_;
    QFont placeholderFont_;
    // Last: the store's deliveries reach this screen no more before any member they read goes.
    store::NotificationToken unsentToken_;
};

} // namespace nuvra::messages
