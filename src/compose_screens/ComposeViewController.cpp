/*
 * Runs the composer, where a post, a reply or a quote is written, from its first text to its
 * sending or closing. textDidChange derives the counter and the send button's state from the text
 * and attachments_, while draftKeeper_ is told of changes and later fetches the content through
 * draftOfContent. The recipient lists depend on account_ and inReplyTo_, so a change of either
 * needs configure and then updateReplyQuoteViews. Sending, discarding and saving all end in close,
 * which sets closing_ so that the window's own close no longer asks.
 */
#include "compose_screens/ComposeViewController.h"

#include "app/DesktopBridge.h"
#include "app/ReadableColor.h"
#include "app/Theme.h"
#include "compose/AttachmentFiles.h"
#include "compose/StatusUpdate.h"
#include "compose_screens/AttachmentStripView.h"
#include "compose_screens/ComposeRecipients.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/DraftViewController.h"
#include "compose_screens/RecipientsViewController.h"
#include "compose_screens/ReplyingToView.h"
#include "compose_screens/SwitchAccountBadge.h"
#include "compose_screens/UserSuggestionView.h"
#include "kit/Alerts.h"
#include "kit/FocusRing.h"
#include "kit/Icons.h"
#include "kit/KitAccessibility.h"
#include "kit/NavigationItem.h"
#include "kit/PaletteColors.h"
#include "platform/MainThread.h"
#include "status/AvatarView.h"
#include "status/QuotedStatusView.h"
#include "store/Realm.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nuvra::compose_screens {

using compose::Attachment;
using compose::AttachmentType;

namespace {
// The composer's own recipients delegate, so the chooser holds it by a guarded pointer.
class RecipientsRelay : public QObject, public RecipientsViewControllerDelegate {
public:
    // As a child of the composer the relay is destroyed with it, so a plain pointer back is
    // enough.
    RecipientsRelay(ComposeViewController* composer) : QObject(composer), composer_(composer) {}
    void recipientsDidChange(const QList<model::User>& selected) override { composer_->recipientsDidChange(selected); }

private:
    ComposeViewController* composer_;
};
} // namespace

ComposeViewController::ComposeViewController(const model::Account& account, const std::optional<QString>& initialText,
                                             const model::Status& inReplyTo, const model::Status& quoting,
                                             const std::optional<QImage>& initialImage, QWidget* parent)
    : QWidget(parent),
      account_(account),
      initialText_(initialText),
      initialImage_(initialImage),
      // Both are told only by the keeper, a member that goes first.
      draftKeeper_([this] { return draftOfContent(); }, [this] { emit keptDraftChanged(); }) {
    platform::assertMainThread("ComposeViewController");
    setObjectName(QStringLiteral("ComposeViewController"));
    kit::NavigationItem::of(this)->setTitle(tr("New Tweet"));
    if (!inReplyTo.isNull())
        inReplyTo_ = inReplyTo.shownStatus();
    if (!quoting.isNull())
        quoting_ = quoting.shownStatus();
    // The full limit stands until textDidChange first counts the text, which happens within
    // buildView.
    remaining_ = parser_.config().maxWeightedTweetLength;
    // Has to come before buildView, which shows the reply line from the recipients chosen here.
    configure();
    buildView();
}

ComposeViewController::~ComposeViewController() {
    // close does this too, but a composer destroyed without it must not leave the bridge holding a
    // pointer to it.
    app::DesktopBridge::removeWindowDelegate(this);
}

QString ComposeViewController::text() const {
    return composeField_->toPlainText();
}

void ComposeViewController::configure() {
    // Both lists are set or both are absent. Absent means that this is no reply; a reply to a post
    // that mentions nobody else has two empty lists instead.
    if (inReplyTo_.isNull()) {
        recipients_.reset();
        selectedRecipients_.reset();
        return;
    }
    recipients_ = replyCandidates(inReplyTo_, account_);
    // A new reply starts with everyone selected; the writer then takes people out.
    selectedRecipients_ = recipients_;
}

void ComposeViewController::buildView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 12, 0, 0);
    top->setSpacing(0);
    avatarView_ = new status::AvatarView(this);
    avatarView_->setFixedSize(56, 56);
    avatarView_->setImage(account_.profileImageUrl());
    avatarView_->setAccessibleName(QLatin1Char('@') + account_.screenName());
    avatarView_->setCursor(Qt::PointingHandCursor);
    // eventFilter turns the avatar's clicks and keys into the account picker, and its moves into
    // new places for the badge.
    avatarView_->installEventFilter(this);
    // The writer's avatar picks the account: by a click, by Return or Space, by its press.
    avatarView_->setFocusPolicy(Qt::TabFocus);
    kit::FocusRing::attach(avatarView_);
    kit::setAccessiblePress(avatarView_, QAccessible::ButtonMenu, [this] { showAccountPicker(); });
    top->addWidget(avatarView_, 0, Qt::AlignTop);
    // With a single account there is nothing to switch, so no badge is made and
    // switchAccountBadge_ stays null; the code that uses it tests for that.
    if (storedAccounts().size() > 1) {
        switchAccountBadge_ = new SwitchAccountBadge(this);
        switchAccountBadge_->installEventFilter(this);
    }

    scrollView_ = new QScrollArea(this);
    // Only a holder: it follows the text's cursor, the Tab key goes to what it holds.
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->setWidgetResizable(true);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scrollView_);
    column->setObjectName(QStringLiteral("composeColumn"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(12, 0, 12, 12);
    stack->setSpacing(12);
    composeField_ = new ComposeTextField(column);
    composeField_->setPlaceholder(kit::AttributedText(tr("What's happening?"), {}));
    composeField_->setFrameShape(QFrame::NoFrame);
    composeField_->setMinimumHeight(60);
    composeField_->didPasteImage = [this](const QImage& image) {
        addImage(image, AttachmentType::image, std::nullopt);
    };
    composeField_->didReceiveFiles = [this](const QStringList& paths) { addReceivedFiles(paths); };
    stack->addWidget(composeField_);
    composeSeparator_ = new QWidget(column);
    composeSeparator_->setFixedHeight(1);
    composeSeparator_->setAutoFillBackground(true);
    stack->addWidget(composeSeparator_);
    attachmentView_ = new AttachmentStripView(column);
    attachmentView_->setVisible(false);
    attachmentView_->didRemove = [this](const QUrl& url) {
        // The cell knows its url and not its index, so the index is looked up at the press. The
        // return matters as well: removing an item changes the list being walked.
        for (int i = 0; i < attachments_.size(); ++i)
            if (attachments_[i].url == url) {
                removeAttachment(i);
                return;
            }
    };
    stack->addWidget(attachmentView_);
    replyingToView_ = new ReplyingToView(column);
    replyingToView_->setVisible(false);
    connect(replyingToView_, &QPushButton::clicked, this, &ComposeViewController::showRecipients);
    stack->addWidget(replyingToView_);
    quotedStatusView_ = new status::QuotedStatusView(column);
    quotedStatusView_->setVisible(false);
    stack->addWidget(quotedStatusView_);
    stack->addStretch(1);
    scrollView_->setWidget(column);
    top->addWidget(scrollView_, 1);
    layout->addLayout(top, 1);

    userSuggestionView_ = new UserSuggestionView(this);
    userSuggestionView_->setVisible(false);
    userSuggestionView_->didSelectSuggestion = [this](const model::User& user, int start, int length) {
        insertSuggestion(user, start, length);
    };
    layout->addWidget(userSuggestionView_);
    // Must be built before the text signals are connected, since textDidChange writes to the
    // counter and the button made in it.
    toolbar_ = buildToolbar();
    layout->addWidget(toolbar_);

    // Connected ahead of the initial text, so that text is counted like typed text. The draft
    // keeper's connection comes after it, so opening a composer with a prepared text does not by
    // itself ask for a draft.
    connect(composeField_, &QTextEdit::textChanged, this, &ComposeViewController::textDidChange);
    connect(composeField_, &QTextEdit::cursorPositionChanged, this, &ComposeViewController::updateUserSuggestions);

    // insertPlainText leaves the caret behind the text, ready for typing on; setPlainText would
    // put it at the start.
    if (initialText_)
        composeField_->insertPlainText(*initialText_);
    if (initialImage_ && !initialImage_->isNull())
        addImage(*initialImage_, AttachmentType::image, std::nullopt);
    // From here on what is written is kept in the store as it is written.
    connect(composeField_, &QTextEdit::textChanged, this, [this] { draftKeeper_.contentChanged(); });

    keyboardObserver_.watch(composeField_);
    keyboardObserver_.observe(platform::guarded(this, [this](const kit::KeyboardEvent& event) {
        if (event.type != kit::KeyboardEventType::willShow && event.type != kit::KeyboardEventType::willChangeFrame &&
            event.type != kit::KeyboardEventType::willHide)
            return;
        const int inset =
            event.type == kit::KeyboardEventType::willHide ? 0 : kit::KeyboardObserver::bottomInset(this, event);
        // An inset of -300 becomes a bottom margin of 300, which lifts the toolbar by as much;
        // zero, a positive inset or a hidden keyboard gives no margin.
        this->layout()->setContentsMargins(0, 0, 0, std::max(0, -inset));
    }));
    registerForThemeChanges();
    registerForTextSizeChanges();
    QTimer::singleShot(100, this, &ComposeViewController::updateReplyQuoteViews);
    updateReplyQuoteViews();

    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut acts while the focus is on the composer or a widget inside it, so keys pressed
    // in another window do not post.
    send->setContext(Qt::WidgetWithChildrenShortcut);
    connect(send, &QShortcut::activated, this, &ComposeViewController::tweet);
    // Qt treats the keypad's Enter as a key of its own, apart from Return.
    auto* sendEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    sendEnter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sendEnter, &QShortcut::activated, this, &ComposeViewController::tweet);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &ComposeViewController::done);
    // Without an initial text no signal has come yet, and the counter would stay blank and the
    // button without its reason.
    textDidChange();
    setMinimumSize(360, 300);
}

QWidget* ComposeViewController::buildToolbar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("composeToolbar"));
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    const auto toolButton = [bar](const QString& accessibleName) {
        auto* button = new QToolButton(bar);
        button->setAutoRaise(true);
        button->setIconSize(QSize(22, 22));
        button->setAccessibleName(accessibleName);
        button->setToolTip(accessibleName);
        return button;
    };
    attachButton_ = toolButton(tr("Attach media"));
    attachButton_->setPopupMode(QToolButton::InstantPopup);
    attachButton_->setMenu(new QMenu(attachButton_));
    updateAttachMenu();
    mentionButton_ = toolButton(tr("Insert mention"));
    connect(mentionButton_, &QToolButton::clicked, this, [this] { insertAtCaret(QStringLiteral("@")); });
    hashtagButton_ = toolButton(tr("Insert hashtag"));
    connect(hashtagButton_, &QToolButton::clicked, this, [this] { insertAtCaret(QStringLiteral("#")); });
    emojiButton_ = toolButton(tr("Emoji"));
    connect(emojiButton_, &QToolButton::clicked, this,
            [this] { app::DesktopBridge::openCharacterPalette(composeField_); });
    draftsButton_ = toolButton(tr("Drafts"));
    connect(draftsButton_, &QToolButton::clicked, this, &ComposeViewController::showDrafts);
    charCounter_ = new QPushButton(bar);
    charCounter_->setFlat(true);
    charCounter_->setEnabled(false);
    charCounter_->setFocusPolicy(Qt::NoFocus);
    tweetButton_ = new QPushButton(tr("Tweet"), bar);
    tweetButton_->setEnabled(false);
    // Neither default nor auto-default, so that a plain Return does not press the button when the
    // composer sits in a dialog.
    tweetButton_->setDefault(false);
    tweetButton_->setAutoDefault(false);
    tweetButton_->setObjectName(QStringLiteral("tweetButton"));
    connect(tweetButton_, &QPushButton::clicked, this, &ComposeViewController::tweet);
    row->addWidget(attachButton_);
    row->addWidget(mentionButton_);
    row->addWidget(hashtagButton_);
    row->addWidget(emojiButton_);
    row->addStretch(1);
    row->addWidget(draftsButton_);
    row->addSpacing(4);
    row->addWidget(charCounter_);
    row->addWidget(tweetButton_);
    return bar;
}

void ComposeViewController::insertAtCaret(const QString& text) {
    // textCursor gives a copy, but inserting through it edits the document itself. A selection is
    // replaced, and the text change reaches the counter and the draft keeper by the usual signal.
    composeField_->textCursor().insertText(text);
    composeField_->setFocus();
}

void ComposeViewController::textDidChange() {
    const platform::TweetTextParseResult parsed = parser_.parseTweet(text());
    // Counted in the parser's weights, not in characters. The result goes below zero when the text
    // is too long: a limit of 280 and a weight of 285 leave -5.
    remaining_ = parser_.config().maxWeightedTweetLength - parsed.weightedLength;
    charCounter_->setText(QString::number(remaining_));
    // The spoken name says by its words which side of the limit the text is on, so the number
    // loses its sign: -5 is spoken as "5 characters too many".
    const int counted = remaining_ < 0 ? -remaining_ : remaining_;
    if (remaining_ < 0)
        charCounter_->setAccessibleName(counted == 1 ? tr("1 character too many")
                                                     : tr("%n characters too many", nullptr, counted));
    else
        charCounter_->setAccessibleName(counted == 1 ? tr("1 character left")
                                                     : tr("%n characters left", nullptr, counted));
    charCounter_->setProperty("over", remaining_ < 0);
    QPalette counter = charCounter_->palette();
    // The counter is built as a disabled button, so the colour has to go into the Disabled group
    // to be seen.
    counter.setColor(QPalette::Disabled, QPalette::ButtonText,
                     remaining_ < 0 ? QColor(Qt::red) : palette().color(QPalette::PlaceholderText));
    charCounter_->setPalette(counter);
    const bool sendable = canSend();
    tweetButton_->setEnabled(sendable);
    QString why;
    if (!sendable) {
        // Asked in the order of canSend, so the reason given is the first one in the way: a text
        // that is too long while a video is loading reports the loading.
        if (compose::anyLoading(attachments_))
            why = tr("Attachments are still loading");
        else if (remaining_ < 0)
            why = tr("The text is %n characters over the limit", nullptr, -remaining_);
        else
            why = tr("Nothing to post: write something or attach media");
    }
    tweetButton_->setToolTip(why);
    tweetButton_->setAccessibleDescription(why);
    // The counter says why the button is off as well, where the eye is when the count turns red.
    const QString left = remaining_ < 0 ? tr("%n characters over the limit", nullptr, -remaining_)
                                        : tr("%n characters left", nullptr, remaining_);
    charCounter_->setAccessibleDescription(why.isEmpty() ? left : left + QStringLiteral(". ") + why);
    charCounter_->setToolTip(why.isEmpty() ? left : why);
    // The separator lies just below the text field, so keeping it in view with a margin of 24
    // pixels keeps the end of a long text in view while it is written. Without the focus the
    // scroll position is left alone.
    if (composeSeparator_ && scrollView_ && composeField_->hasFocus())
        scrollView_->ensureWidgetVisible(composeSeparator_, 0, 24);
}

bool ComposeViewController::canSend() const {
    if (compose::anyLoading(attachments_))
        return false;
    // The trimmed text tells whether there is anything to send: three spaces weigh nothing, so
    // without an attachment they are refused. The limit is held against the untrimmed text as
    // well, because tweet passes on text() as it stands.
    const platform::TweetTextParseResult trimmed = parser_.parseTweet(text().trimmed());
    const bool withinLimit = trimmed.weightedLength <= parser_.config().maxWeightedTweetLength &&
                             parser_.parseTweet(text()).weightedLength <= parser_.config().maxWeightedTweetLength;
    if (!withinLimit)
        return false;
    // One attachment is enough to send without text.
    return trimmed.weightedLength > 0 || !attachments_.isEmpty();
}

void ComposeViewController::updateReplyQuoteViews() {
    // A reply goes before a quote if both are set. The quoted view then shows the post being
    // answered, so the same widget serves both cases.
    if (!inReplyTo_.isNull() && selectedRecipients_) {
        replyingToView_->configure(inReplyTo_, *selectedRecipients_);
        replyingToView_->setVisible(true);
        quotedStatusView_->configure(inReplyTo_);
        quotedStatusView_->setVisible(true);
    } else if (!quoting_.isNull()) {
        replyingToView_->setVisible(false);
        quotedStatusView_->configure(quoting_);
        quotedStatusView_->setVisible(true);
    } else {
        replyingToView_->setVisible(false);
        quotedStatusView_->setVisible(false);
    }
}

void ComposeViewController::recipientsDidChange(const QList<model::User>& selected) {
    selectedRecipients_ = selected;
    if (!inReplyTo_.isNull())
        replyingToView_->configure(inReplyTo_, selected);
    // The people left out are stored with the draft, so a new selection counts as a change of
    // content.
    draftKeeper_.contentChanged();
}

void ComposeViewController::showRecipients() {
    // Outside a reply, or in one without candidates, there is nobody to choose and the press does
    // nothing.
    if (inReplyTo_.isNull() || !selectedRecipients_ || !recipients_ || recipients_->isEmpty())
        return;
    // The chooser gets all candidates besides the current selection, so a person taken out earlier
    // can be put back.
    auto* chooser = new RecipientsViewController(inReplyTo_, *recipients_, *selectedRecipients_);
    chooser->setDelegate(new RecipientsRelay(this), this);
    popupTransitionDelegate_.setSourceView(replyingToView_);
    popupTransitionDelegate_.present(chooser, true);
}

void ComposeViewController::tweet() {
    // The shortcuts call this directly, past the button's disabled state, so the check is made
    // again.
    if (!canSend())
        return;
    const std::optional<QStringList> excluded = excludedRecipientIds(recipients_, selectedRecipients_);
    compose::StatusUpdate::make(account_, text(), attachments_, inReplyTo_, excluded, quoting_)->post();
    // The files stay on disk, because the update just posted was given the same attachments.
    close(false);
}

bool ComposeViewController::hasContentToKeep() const {
    // Wider than canSend on purpose: a text over the limit or an attachment still loading cannot
    // be sent, yet would be lost by closing without a question.
    return canSend() || !text().trimmed().isEmpty() || !attachments_.isEmpty();
}

void ComposeViewController::done() {
    composeField_->clearFocus();
    if (hasContentToKeep())
        confirmClose();
    else
        close(true);
}

bool ComposeViewController::windowShouldClose() {
    // Once close has run, the window may go without a second question. Until then content to keep
    // makes the answer no, and the alert's chosen action does the closing later.
    if (closing_)
        return true;
    if (hasContentToKeep()) {
        confirmClose();
        return false;
    }
    // Reached with neither text nor attachments, so a draft still kept here is of content that has
    // since been erased.
    draftKeeper_.discard();
    return true;
}

void ComposeViewController::confirmClose() {
    // While the alert is up, another Escape or another try at closing the window does not open a
    // second one.
    if (saveDraftAlert_)
        return;
    saveDraftAlert_ = kit::showAlert(this, tr("Save Draft?"), tr("You can save this Tweet and send it later."),
                                     {{tr("Discard"), kit::AlertActionStyle::Destructive, [this] { close(true); }},
                                      {tr("Cancel"), kit::AlertActionStyle::Cancel, {}},
                                      {tr("Save draft"), kit::AlertActionStyle::Default, [this] { saveDraft(); }}});
    // Queued behind the chosen action, which the alert queues as it closes.
    QObject::connect(
        saveDraftAlert_, &QDialog::finished, this,
        [this] {
            // By now the chosen action has run. Discard and a successful save have gone through
            // close and set closing_; after Cancel or a refused save it is still false, and
            // whoever asked for the close is told that it will not happen.
            if (!closing_)
                emit closeDeclined();
        },
        Qt::QueuedConnection);
}

model::StatusUpdateDraft ComposeViewController::draftOfContent() const {
    // A null draft tells the keeper that there is nothing to keep, and it then removes the one it
    // had. The test is on the trimmed text, but the draft takes the text with its spaces.
    if (text().trimmed().isEmpty() && attachments_.isEmpty())
        return {};
    QList<model::DraftAttachment> media;
    for (const Attachment& attachment : attachments_)
        media.append(attachment.toDraft());
    return model::StatusUpdateDraft::make(account_.id(), text(), inReplyTo_, quoting_, media,
                                          excludedRecipientIds(recipients_, selectedRecipients_));
}

void ComposeViewController::saveDraft() {
    if (!draftKeeper_.save())
        return; // nothing is lost: the composer stays open with its content
    // The files are left in place for the saved draft, which refers to them. The discard in close
    // does not touch that draft either, as save has already let go of it.
    close(false);
}

void ComposeViewController::close(bool removeFiles) {
    // Sent, discarded or saved: what was kept as it was written is not needed any more.
    draftKeeper_.discard();
    if (removeFiles)
        for (const Attachment& attachment : attachments_)
            compose::deleteAttachmentFile(attachment);
    app::DesktopBridge::removeWindowDelegate(this);
    popupTransitionDelegate_.dismiss();
    // Has to be set before the window is closed below: that sends a Close event through
    // eventFilter, which would otherwise ask about the same content again.
    closing_ = true;
    emit closed();
    // A composer that is itself the window is not closed here; the closed signal is then what its
    // owner has to act on.
    if (QWidget* w = window(); w && w != this)
        w->close();
}

void ComposeViewController::showDrafts() {
    composeField_->clearFocus();
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("draftsSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(tr("Drafts"));
    // The list leaves out the draft kept of this very composition.
    draftKeeper_.writeNow();
    // Comes after the write, so the time passed on is that of the draft as it now stands, even if
    // the timer had not yet made one. With an empty composition there is no time, and nothing to
    // leave out.
    auto* drafts = new DraftViewController(account_, draftKeeper_.createdAt(), sheet);
    drafts->didSelectDraft =
        platform::guarded(this, [this](const model::StatusUpdateDraft& draft) { restoreDraft(draft); });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drafts);
    // Each side is at least that of the minimum: a window of 600 by 400 gives a sheet of 600 by
    // 480.
    sheet->resize(window()->size().expandedTo(QSize(420, 480)));
    sheet->open();
}

void ComposeViewController::restoreDraft(const model::StatusUpdateDraft& draft) {
    // What was kept of the content it replaces goes; the restored content is kept in its place.
    draftKeeper_.discard();
    // The content is read before the stored draft is removed below, since it comes from that
    // draft.
    showDraftContent(draft);
    store::RealmRef realm = store::Realm::openDefault();
    if (realm)
        realm->safeWrite([&] {
            (void)model::StatusUpdateDraft::remove(draft, *realm); // the restored attachments keep the files
        });
    // The earlier discard cleared the kept time, so this write, due within a second, makes a new
    // draft with a creation time of its own.
    draftKeeper_.contentChanged();
}

void ComposeViewController::resumeDraft(const model::StatusUpdateDraft& draft) {
    // Unlike restoreDraft this leaves the stored draft where it is and goes on keeping it under
    // the same creation time. adopt has to follow: setting the text starts the keeper's timer, and
    // adopt stops it, so nothing is rewritten until the next change.
    showDraftContent(draft);
    draftKeeper_.adopt(draft);
}

void ComposeViewController::showDraftContent(const model::StatusUpdateDraft& draft) {
    // Detached copies are taken of both posts, because restoreDraft goes on to remove the draft
    // they were read from.
    quoting_ = draft.quoting().isNull() ? model::Status() : model::Status(draft.quoting().object().detached());
    inReplyTo_ = draft.inReplyTo().isNull() ? model::Status() : model::Status(draft.inReplyTo().object().detached());
    // Needs the new inReplyTo_ and selects every candidate again, so the draft's exclusions are
    // applied after it.
    configure();
    if (selectedRecipients_) {
        const QStringList excluded = draft.excludeRecipients();
        QList<model::User> kept;
        // A draft stores who was left out, not who was chosen: candidates 1, 2, 3 with 2 excluded
        // leave 1 and 3 selected.
        for (const model::User& user : *selectedRecipients_)
            if (!excluded.contains(user.id()))
                kept.append(user);
        selectedRecipients_ = kept;
    }
    updateReplyQuoteViews();
    removeAllAttachments();
    // A stored attachment that fromDraft cannot turn back into one is skipped, and the rest keep
    // their order.
    for (const model::DraftAttachment& stored : draft.media())
        if (const auto attachment = Attachment::fromDraft(stored))
            attachments_.append(*attachment);
    attachmentsDidChange();
    const QString text = draft.text();
    composeField_->setPlainText(text);
    textDidChange();
}

void ComposeViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Put off until control is back in the event loop, after the show is done. The field is the
    // timer's context object, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, composeField_, [this] { composeField_->setFocus(); });
    // The composer can be shown again in another window, so the filter is taken off the old one
    // and the new window gets the filter and the delegate. A repeated show in the same window
    // changes nothing.
    if (observedWindow_ != window()) {
        if (observedWindow_)
            observedWindow_->removeEventFilter(this);
        observedWindow_ = window();
        if (observedWindow_ != this)
            observedWindow_->installEventFilter(this);
        app::DesktopBridge::setWindowDelegate(window(), this);
    }
}

std::vector<store::Object> ComposeViewController::storedAccounts() {
    store::RealmRef realm = store::Realm::openDefault();
    // A store that does not open counts as no accounts, so the callers offer no switch instead of
    // failing.
    if (!realm)
        return {};
    return model::Account::all(*realm).objects();
}

void ComposeViewController::placeSwitchAccountBadge() {
    if (!switchAccountBadge_)
        return;
    const QRect avatar = avatarView_->geometry();
    const int reach = SwitchAccountBadge::kOverhang;
    // QRect's right and bottom are the last pixels inside it, hence the 1: an avatar at x 12 and
    // 56 wide has its right at 67 and its edge at 68. The badge ends kOverhang beyond that edge,
    // and likewise at the bottom.
    switchAccountBadge_->move(avatar.right() + 1 + reach - SwitchAccountBadge::kSize,
                              avatar.bottom() + 1 + reach - SwitchAccountBadge::kSize);
    switchAccountBadge_->raise();
}

void ComposeViewController::showAccountPicker() {
    // Read anew at each press, so accounts added or removed since the composer opened are taken
    // into account.
    const std::vector<store::Object> accounts = storedAccounts();
    if (accounts.size() < 2)
        return;
    QList<kit::AlertAction> actions{{tr("Cancel"), kit::AlertActionStyle::Cancel, {}}};
    for (const store::Object& object : accounts) {
        const model::Account account(object);
        // The action holds its own copy of the account and does not depend on the local list.
        actions.append({QLatin1Char('@') + account.screenName(), kit::AlertActionStyle::Default,
                        [this, account] { selectAccount(account); }});
    }
    kit::showActionSheet(avatarView_, avatarView_->rect(), tr("Select account"), actions);
}

void ComposeViewController::selectAccount(const model::Account& account) {
    account_ = account;
    // The candidates leave out the writing account, so they are built again for the new one, with
    // everyone selected. The reply line is refreshed after that and the draft is due for a rewrite
    // under the new account.
    configure();
    updateReplyQuoteViews();
    draftKeeper_.contentChanged();
    avatarView_->setImage(account_.profileImageUrl());
    avatarView_->setAccessibleName(QLatin1Char('@') + account_.screenName());
}

bool ComposeViewController::eventFilter(QObject* watched, QEvent* event) {
    // The badge belongs to no layout, so it has to be moved by hand whenever the avatar moves or
    // changes size.
    if (watched == avatarView_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeSwitchAccountBadge();
    // Without a badge the pointer is null, and the test of watched keeps a null object from
    // matching it.
    if ((watched == avatarView_ || (watched && watched == switchAccountBadge_)) &&
        event->type() == QEvent::MouseButtonRelease) {
        showAccountPicker();
        return true;
    }
    if (watched == avatarView_ && event->type() == QEvent::KeyPress &&
        kit::pressOnKey(static_cast<QKeyEvent*>(event), [this] { showAccountPicker(); }))
        return true;
    // The text has the keyboard whenever the window gets it with the focus nowhere in the composer.
    if (watched == observedWindow_ && event->type() == QEvent::WindowActivate) {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus))
            composeField_->setFocus(Qt::ActiveWindowFocusReason);
    }
    // A window without the desktop bridge asks here: a close with content to keep asks first.
    if (watched == observedWindow_ && event->type() == QEvent::Close && !closing_) {
        if (!windowShouldClose()) {
            // Ignoring alone would not do: passed on, the event would reach the window's
            // closeEvent, which by default accepts it. Returning true stops it here.
            event->ignore();
            return true;
        }
        closing_ = true;
        draftKeeper_.discard(); // nothing worth keeping: the window closes without asking
    }
    return QWidget::eventFilter(watched, event);
}

void ComposeViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) {
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.mainBackground());
    p.setColor(QPalette::Base, theme.mainBackground());
    p.setColor(QPalette::Text, theme.primaryTextColor());
    p.setColor(QPalette::WindowText, theme.primaryTextColor());
    p.setColor(QPalette::PlaceholderText, theme.secondaryTextColor());
    p.setColor(QPalette::ButtonText, theme.primaryTextColor());
    setPalette(p);
    setAutoFillBackground(true);
    theme.applyTextFieldPalette(composeField_, tint);
    // Taken after applyTextFieldPalette, so these three roles override what it set and its others
    // stay.
    QPalette field = composeField_->palette();
    field.setColor(QPalette::Base, theme.mainBackground());
    field.setColor(QPalette::Text, theme.primaryTextColor());
    field.setColor(QPalette::PlaceholderText, theme.secondaryTextColor());
    composeField_->setPalette(field);
    // The viewport and the column are left unfilled, so the composer's own background shows
    // through behind the text.
    scrollView_->viewport()->setAutoFillBackground(false);
    scrollView_->widget()->setAutoFillBackground(false);
    QPalette separator = composeSeparator_->palette();
    // The separator is an empty widget filled with its Window colour, so this colour is the line
    // itself.
    separator.setColor(QPalette::Window, tint);
    composeSeparator_->setPalette(separator);
    QPalette bar = toolbar_->palette();
    bar.setColor(QPalette::Window, theme.toolbarBackground());
    toolbar_->setPalette(bar);
    attachmentView_->setBackground(theme.mainBackground());
    replyingToView_->setColors(theme.secondaryTextColor(), tint, mutedTint);
    userSuggestionView_->setColors(theme.secondaryBackground(), theme.primaryTextColor(), theme.secondaryTextColor());
    const QColor icon = theme.toolbarForeground().isValid() ? tint : tint;
    attachButton_->setIcon(kit::Icons::icon(QStringLiteral("photo"), icon));
    mentionButton_->setIcon(kit::Icons::icon(QStringLiteral("at"), icon));
    hashtagButton_->setIcon(kit::Icons::icon(QStringLiteral("number"), icon));
    emojiButton_->setIcon(kit::Icons::icon(QStringLiteral("Emoji"), icon));
    draftsButton_->setIcon(kit::Icons::icon(QStringLiteral("tray.full"), icon));
    if (switchAccountBadge_)
        switchAccountBadge_->setColors(tint, theme.toolbarBackground());
    // Disabled, the button fades into the bar: the tint at a third of its strength and its text
    // dimmed, so it does not read as a button that would post. The muted tint, made of the tint
    // with alpha, is the tint itself once a style sheet drops the alpha.
    const QColor toolbarColor = theme.toolbarBackground();
    QColor opaqueTint = tint;
    opaqueTint.setAlphaF(1);
    const QColor enabledText = app::readableTextOn(opaqueTint);
    const QColor disabledBackground = kit::blend(toolbarColor, opaqueTint, 0.3);
    const QColor disabledText = kit::blend(disabledBackground, theme.primaryTextColor(), 0.45);
    tweetButton_->setStyleSheet(
        QStringLiteral("QPushButton#tweetButton { background: %1; color: %2; border: none; border-radius: 15px; "
                       "padding: 6px 16px; font-weight: 600; } "
                       "QPushButton#tweetButton:disabled { background: %3; color: %4; }")
            .arg(opaqueTint.name(), enabledText.name(), disabledBackground.name(), disabledText.name()));
    // Run again because the counter takes its colour from the composer's palette, which has just
    // changed.
    textDidChange();
}

void ComposeViewController::onTextSizeChange(double size) {
    QFont font = composeField_->font();
    // A size of 0 gives 18 * 0.75 = 13.5 points; below -1 the floor of 17 holds, so the text never
    // gets smaller than 12.75 points.
    font.setPointSizeF(std::max(size + 18.0, 17.0) * 0.75);
    composeField_->setFont(font);
    replyingToView_->setTextSize(size);
}

} // namespace nuvra::compose_screens
