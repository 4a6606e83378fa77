#pragma once

#include "app/ResponderTheme.h"
#include "compose/Attachment.h"
#include "compose_screens/ComposeDraftKeeper.h"
#include "kit/KeyboardObserver.h"
#include "kit/PopupTransitionDelegate.h"
#include "model/Account.h"
#include "model/Status.h"
#include "model/StatusUpdateDraft.h"
#include "model/User.h"
#include "platform/TweetTextParser.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QMessageBox;

namespace nuvra::status {
class AvatarView;
class QuotedStatusView;
} // namespace nuvra::status

namespace nuvra::compose_screens {

class AttachmentStripView;
class ComposeTextField;
class ReplyingToView;
class SwitchAccountBadge;
class UserSuggestionView;

// Where a tweet, a reply or a quote is written: the account's avatar, the text, the attachments,
// the replying-to line with its recipients, the quoted status, mention suggestions and the toolbar
// with the counter and the Tweet button. Sending hands a StatusUpdate the composition and closes;
// closing with content that could be sent asks "Save Draft?". It closes the window it is in (a
// sheet over a main window, or a compose window of its own). Main thread only.
class ComposeViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    ComposeViewController(const model::Account& account, const std::optional<QString>& initialText = std::nullopt,
                          const model::Status& inReplyTo = {}, const model::Status& quoting = {},
                          const std::optional<QImage>& initialImage = std::nullopt, QWidget* parent = nullptr);
    ~ComposeViewController() override;

    const model::Account& account() const { return account_; }
    const model::Status& inReplyTo() const { return inReplyTo_; }
    const model::Status& quoting() const { return quoting_; }
    const QList<compose::Attachment>& attachments() const { return attachments_; }
    const std::optional<QList<model::User>>& recipients() const { return recipients_; }
    const std::optional<QList<model::User>>& selectedRecipients() const { return selectedRecipients_; }
    QString text() const;

    // Widgets, for tests and screenshots.
    ComposeTextField* composeField() const { return composeField_; }
    status::AvatarView* avatarView() const { return avatarView_; }
    QPushButton* tweetButton() const { return tweetButton_; }
    QPushButton* charCounter() const { return charCounter_; }
    QToolButton* attachButton() const { return attachButton_; }
    QToolButton* draftsButton() const { return draftsButton_; }
    QToolButton* mentionButton() const { return mentionButton_; }
    QToolButton* hashtagButton() const { return hashtagButton_; }
    ReplyingToView* replyingToView() const { return replyingToView_; }
    UserSuggestionView* userSuggestionView() const { return userSuggestionView_; }
    AttachmentStripView* attachmentView() const { return attachmentView_; }
    status::QuotedStatusView* quotedStatusView() const { return quotedStatusView_; }
    kit::PopupTransitionDelegate* popupTransitionDelegate() { return &popupTransitionDelegate_; }
    kit::KeyboardObserver* keyboardObserver() { return &keyboardObserver_; }
    int remainingCount() const { return remaining_; }

    void configure();
    // With more than one stored account: a menu of them; choosing one makes it the writer.
    void showAccountPicker();
    void selectAccount(const model::Account& account);
    void updateReplyQuoteViews();
    void restoreDraft(const model::StatusUpdateDraft& draft);
    // Shows a stored draft that this composer kept before (its window comes back after a crash)
    // and goes on keeping it; the draft stays in the store.
    void resumeDraft(const model::StatusUpdateDraft& draft);
    // When the draft kept for this composer was made; none while there is nothing to keep.
    const std::optional<QDateTime>& keptDraftCreatedAt() const { return draftKeeper_.createdAt(); }
    void confirmClose();
    void close(bool removeFiles);
    // Whether closing asks "Save Draft?" first: the content could be sent, or holds text or an
    // attachment.
    bool hasContentToKeep() const;
    void showRecipients();
    void showDrafts();
    void updateAttachMenu();
    bool canSend() const;

    // Sends when the composition can be sent.
    void tweet();
    // The close command: asks when the content could be sent, else closes discarding it.
    void done();
    // Asked by the desktop bridge when the user closes the window.
    Q_INVOKABLE bool windowShouldClose();

    void recipientsDidChange(const QList<model::User>& selected);

    // Attachments.
    void addAttachment(const QUrl& url, const std::optional<QString>& assetId, compose::AttachmentType type,
                       const std::optional<QUrl>& videoLocalUrl = std::nullopt);
    void addImage(const QImage& image, compose::AttachmentType type, const std::optional<QString>& assetId);
    void removeAttachment(int index);
    void removeAllAttachments();
    bool canAddAttachment() const;
    // A picked file: a movie becomes a video, anything that decodes as a picture an image.
    void addPickedFile(const QString& path);
    // Files dropped or pasted on the text: each picture or video is attached as a picked file
    // would be; any other, or one there is no room for, is refused with a message naming it.
    void addReceivedFiles(const QStringList& paths);
    void showFilePicker();
    void showPicturePicker();
    void showGifSearch();
    // The camera sheet; its photo is attached as an image file. Offered only where a camera is.
    void showCamera();
    // A GIF of the GIF service: attached at once as loading, ready once its file is downloaded.
    void addRemoteGif(const QUrl& url);

    // Mentions.
    void updateUserSuggestions();
    // By value: the user comes from the suggestions, which a change of the text may replace.
    void insertSuggestion(model::User user, int start, int length);

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;
    void onTextSizeChange(double size) override;

signals:
    // The composer has closed its window (sent, discarded or saved).
    void closed();
    // "Save Draft?" went away with the composer still open (Cancel, or a draft that could not be
    // saved): whatever asked for the close does not go on.
    void closeDeclined();
    // The draft kept as the user writes was made, replaced by a new one or removed.
    void keptDraftChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    static std::vector<store::Object> storedAccounts();
    void placeSwitchAccountBadge();
    QWidget* buildToolbar();
    void textDidChange();
    void attachmentsDidChange();
    void insertAtCaret(const QString& text);
    void saveDraft();
    void showDraftContent(const model::StatusUpdateDraft& draft);
    model::StatusUpdateDraft draftOfContent() const;

    model::Account account_;
    platform::TweetTextParser parser_;
    kit::KeyboardObserver keyboardObserver_;
    kit::PopupTransitionDelegate popupTransitionDelegate_;
    model::Status inReplyTo_;
    model::Status quoting_;
    std::optional<QString> initialText_;
    std::optional<QImage> initialImage_;
    QList<compose::Attachment> attachments_;
    std::optional<QList<model::User>> recipients_;
    std::optional<QList<model::User>> selectedRecipients_;
    int remaining_ = 0;
    bool closing_ = false;
    bool insertingSuggestion_ = false; // the text changes by the picked suggestion, not by typing
    QPointer<QWidget> observedWindow_;
    QPointer<QMessageBox> saveDraftAlert_;
    ComposeDraftKeeper draftKeeper_;

    status::AvatarView* avatarView_ = nullptr;
    SwitchAccountBadge* switchAccountBadge_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    ComposeTextField* composeField_ = nullptr;
    QWidget* composeSeparator_ = nullptr;
    AttachmentStripView* attachmentView_ = nullptr;
    ReplyingToView* replyingToView_ = nullptr;
    status::QuotedStatusView* quotedStatusView_ = nullptr;
    UserSuggestionView* userSuggestionView_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QToolButton* attachButton_ = nullptr;
    QToolButton* mentionButton_ = nullptr;
    QToolButton* hashtagButton_ = nullptr;
    QToolButton* emojiButton_ = nullptr;
    QToolButton* draftsButton_ = nullptr;
    QPushButton* charCounter_ = nullptr;
    QPushButton* tweetButton_ = nullptr;
};

} // namespace nuvra::compose_screens
