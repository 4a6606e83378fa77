/*
 * Exercises the composer through real keys, clicks, pastes and drops against the local service:
 * the text limit, themes, posting, replies, mention suggestions, drafts, account switching,
 * arriving files and the GIF sheet. A test stores the records it needs, calls open() for a
 * composer in a new window, feeds it input, and then checks widgets, stored objects or the
 * requests the service recorded. Effects that need the event loop or the network are polled with
 * waitFor, while checks placed straight after the input demand that the effect is already there.
 * Each open() deletes the window before it, so widget pointers from an earlier round of a loop are
 * dead.
 */
#include "ComposerFixture.h"
#include "support/AnnouncedTexts.h"
#include "support/DrawnContrast.h"

#include "app/DialogTheming.h"
#include "app/EventAlertView.h"
#include "app/Theme.h"
#include "compose/Attachment.h"
#include "compose/GifSearch.h"
#include "compose/GifSearchViewController.h"
#include "compose_screens/RecipientsViewController.h"
#include "compose_screens/ReplyingToView.h"
#include "compose_screens/UserSuggestionCellView.h"
#include "compose_screens/UserSuggestionView.h"
#include "status/AvatarView.h"
#include "kit/BottomSheet.h"
#include "kit/SearchBar.h"
#include "kit/Popover.h"
#include "kit/PopupTransitionDelegate.h"
#include "model/AccountRows.h"
#include "platform/BackgroundTasks.h"
#include "platform/TweetTextParser.h"
#include "support/QStringPrinter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

using namespace composertest;

namespace {

TEST_F(ComposerTest, TheCounterAndTheTweetButtonFollowTheTextRules) {
    // The sendable flag is written down by hand for each case, while the expected counter is
    // computed by the parser in the loop. The flags thus hold the rule itself, and the counter
    // check holds the composer to the parser's result.
    struct Case {
        const char* what;
        QString text;
        bool sendable;
    };
    const Case cases[] = {
        {"empty", QString(), false},
        {"plain", QStringLiteral("Hello"), true},
        {"only blanks", QStringLiteral("   \n  "), false},
        {"emoji sequences", QStringLiteral("👨‍👩‍👧‍👦 🏳️‍🌈 👍🏽"), true},
        {"a link counts as 23", QStringLiteral("see https://example.com/a/very/long/path/that/goes/on/and/on"), true},
        {"CJK counts double", QString(200, QChar(0x6F22)), false},
        {"combining marks", QStringLiteral("e\u0301\u0302 a\u0308"), true},
        {"exactly the limit", QString(280, QLatin1Char('a')), true},
        {"over by one", QString(281, QLatin1Char('a')), false},
    };
    ComposeViewController* composer = open();
    EXPECT_EQ(composer->charCounter()->text(), QStringLiteral("280"));
    EXPECT_FALSE(composer->tweetButton()->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole text, so the cases do not add up and one composer serves them all.
        composer->composeField()->setPlainText(c.text);
        // What is left may be negative: 281 letters give 280 - 281 = -1. The 200 CJK characters
        // are fewer than 280 but weigh 2 each, so they give 280 - 400 = -120 and cannot be sent.
        const int expected = 280 - platform::TweetTextParser::parse(c.text).weightedLength;
        EXPECT_EQ(composer->charCounter()->text(), QString::number(expected));
        EXPECT_EQ(composer->tweetButton()->isEnabled(), c.sendable);
        // The tooltip must be empty exactly when the button is enabled, so a leftover reason on an
        // enabled button fails as well as a missing one on a disabled button.
        EXPECT_EQ(composer->tweetButton()->toolTip().isEmpty(), c.sendable)
            << "a disabled button says why: " << composer->tweetButton()->toolTip().toStdString();
        // Blank texts also disable the button but leave the counter at zero or above, so the
        // wording about the limit is asked for just when the count is negative.
        if (expected < 0) {
            EXPECT_TRUE(composer->tweetButton()->accessibleDescription().contains(QStringLiteral("over the limit")));
        }
    }
    // Typed for real: the counter follows each key.
    composer->composeField()->clear();
    type(QStringLiteral("abc"));
    EXPECT_EQ(composer->charCounter()->text(), QStringLiteral("277"));
}

TEST_F(ComposerTest, TheTweetButtonReadsAsOffInBothThemesAndTheCounterSaysWhy) {
    for (const app::ThemeStyle style : {app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        // Set before open(), so the composer is built in the theme under test.
        app::Theme::setStyle(false, style);
        ComposeViewController* composer = open();
        QPushButton* button = composer->tweetButton();
        // The button's surface just inside its top edge, clear of the label.
        const auto drawn = [&] { return drawncontrast::drawnContrast(button, {button->width() / 2, 2}); };
        composer->composeField()->setPlainText(QStringLiteral("Hello"));
        ASSERT_TRUE(button->isEnabled());
        // The enabled look is measured first and kept as the baseline; both disabled states below
        // are compared with it in the same theme.
        const drawncontrast::Drawn enabled = drawn();
        EXPECT_GE(enabled.contrast, app::kReadableContrast) << "the label reads on the tint";

        struct Off {
            const char* what;
            QString text;
            const char* reason;
        };
        // 283 letters against a limit of 280 give the 3 in the expected reason.
        for (const Off& off : {Off{"empty", QString(), "Nothing to post"},
                               Off{"over the limit", QString(283, QLatin1Char('a')), "3 characters over the limit"}}) {
            SCOPED_TRACE(off.what);
            composer->composeField()->setPlainText(off.text);
            ASSERT_FALSE(button->isEnabled());
            const drawncontrast::Drawn disabled = drawn();
            // A ratio of 1 would mean the same colour. Asking for 1.5 between the two surfaces
            // makes the difference visible on the button itself, not just in its label.
            EXPECT_GE(app::contrastRatio(disabled.surface, enabled.surface), 1.5)
                << "off, the button is not drawn as it is on: " << disabled.surface.name().toStdString() << " and "
                << enabled.surface.name().toStdString();
            EXPECT_TRUE(composer->charCounter()->toolTip().contains(QLatin1String(off.reason)))
                << composer->charCounter()->toolTip().toStdString();
            EXPECT_TRUE(composer->charCounter()->accessibleDescription().contains(QLatin1String(off.reason)));
        }
    }
}

// Pick File opens a file dialog in the composer's theme: in the dark one Qt's own dialog, drawn in
// the theme's colours (the desktop's dialog would keep its light ones), its window and its list
// alike.
TEST_F(ComposerTest, PickFileOpensTheFileDialogInTheComposersTheme) {
    app::DialogTheming::install(); // as the application's launch does
    for (const app::ThemeStyle style : {app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        const bool dark = style == app::ThemeStyle::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        app::Theme::setStyle(false, style);
        ComposeViewController* composer = open();
        // The action is looked up and triggered directly, without opening the menu, so no menu
        // event loop stands between the test and the dialog.
        QAction* pickFile = nullptr;
        for (QAction* action : composer->attachButton()->menu()->actions())
            if (action->text() == QLatin1String("Pick File"))
                pickFile = action;
        ASSERT_NE(pickFile, nullptr);
        // trigger() has to return while the dialog is open. A dialog run with a blocking exec()
        // would hold the test here, as nobody would be there to close it.
        pickFile->trigger();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            dialog = window_->findChild<QFileDialog*>(QStringLiteral("composeFilePicker"));
            return dialog && dialog->isVisible();
        }));
        // The option is expected in the dark theme and must be absent in the light one, where the
        // desktop's dialog stays allowed.
        EXPECT_EQ(dialog->testOption(QFileDialog::DontUseNativeDialog), dark);
        const app::ThemePtr theme = app::Theme::current(app::InterfaceStyle::Unspecified);
        // This is the object name Qt's own widget dialog gives its file list.
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        const QImage window = dialog->grab().toImage();
        const QImage files = list->viewport()->grab().toImage();
        // A point near the dialog's corner, clear of its controls, so that the pixel shows the
        // window's background.
        const QColor drawnWindow = window.pixelColor(2, 2);
        const QColor drawnList = files.pixelColor(files.width() - 3, files.height() - 3); // below any file
        // Here the ratio is used the other way round: below 1.1 the drawn colour is practically
        // the theme's colour.
        EXPECT_LT(app::contrastRatio(drawnWindow, theme->alertBackground()), 1.1) << drawnWindow.name().toStdString();
        EXPECT_LT(app::contrastRatio(drawnList, theme->secondaryBackground()), 1.1) << drawnList.name().toStdString();
        dialog->reject();
    }
    // The style outlives this test's window, so it is put back to light at the end.
    app::Theme::setStyle(false, app::ThemeStyle::Light);
}

TEST_F(ComposerTest, CtrlReturnPostsTheTextAndClosesTheWindow) {
    ComposeViewController* composer = open();
    type(QStringLiteral("Hello from the composer"));
    send();
    const QUrlQuery post = waitForPost();
    EXPECT_EQ(post.queryItemValue(QStringLiteral("status")), QStringLiteral("Hello from the composer"));
    // A post that is no reply says false here, and the reply and media parameters must be missing
    // altogether, not sent empty.
    EXPECT_EQ(post.queryItemValue(QStringLiteral("auto_populate_reply_metadata")), QStringLiteral("false"));
    EXPECT_FALSE(post.hasQueryItem(QStringLiteral("in_reply_to_status_id")));
    EXPECT_FALSE(post.hasQueryItem(QStringLiteral("media_ids")));
    // The window can still be asked after closing because the fixture turns off deletion on close;
    // it is hidden, not destroyed.
    EXPECT_TRUE(waitFor([&] { return !window_->isVisible(); })) << "sending closes the composer's window";
    (void)composer;
}

// What the composer lets go, the service takes: pasted in and sent with Ctrl+Return, each post is
// answered with success, the window closes and nothing waits in Drafts.
TEST_F(ComposerTest, TheServiceTakesEveryPostTheComposerAllows) {
    // The quoted status is built in memory and given to the composer directly. Its webLink() is
    // what the post must carry as attachment_url further down.
    model::Status adasStatus = model::Status::make();
    adasStatus.setId(QStringLiteral("1720000000000000000"));
    adasStatus.setAccountId(kDemo);
    adasStatus.setUser(user(kAda, QStringLiteral("ada_lovelace")));
    adasStatus.setText(QStringLiteral("A status of the service's"));
    struct Case {
        const char* what;
        QString text;
        model::Status quoting;
    };
    // Two cases fill the limit exactly. 253 letters, a space, a link counted as 23, a space and an
    // emoji counted as 2 make 253 + 1 + 23 + 1 + 2 = 280; 140 wide letters at 2 each make 280 as
    // well. If the composer and the service counted differently, these would show it.
    const Case cases[] = {
        {"a quote, linked on the service's own root", QStringLiteral("Worth a read"), adasStatus},
        {"a long link and an emoji, at the limit",
         QString(253, QLatin1Char('z')) +
             QStringLiteral(" https://example.com/a/very/long/path/that/is/much/longer/than/twenty-three 😀"),
         {}},
        {"wide letters, at the limit", QString(140, QChar(0x6F22)), {}},
    };
    store::Results drafts = realm().objects(QStringLiteral("StatusUpdateDraft"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded requests have to start afresh for each case, or the search below would take
        // the previous case's post for this one's.
        ASSERT_TRUE(service->reset());
        ComposeViewController* composer = open(std::nullopt, {}, c.quoting);
        // The text comes in through the clipboard and Ctrl+V, the way a user brings in a long
        // text. The comparison after it makes sure the paste changed nothing, as otherwise the
        // limit would not be met exactly.
        QApplication::clipboard()->setText(c.text);
        composer->composeField()->setFocus();
        QTest::keyClick(composer->composeField(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(composer->text(), c.text);
        ASSERT_TRUE(composer->tweetButton()->isEnabled()) << composer->charCounter()->text().toStdString();
        send();
        QJsonObject answered;
        // The whole recorded entry is kept and not just its parameters, because the service's
        // answer stands in it as well.
        ASSERT_TRUE(waitFor([&] {
            for (const QJsonValue& entry : service->requests())
                if (entry[QLatin1String("path")].toString() == kUpdatePath)
                    answered = entry.toObject();
            return !answered.isEmpty();
        }));
        EXPECT_EQ(answered[QLatin1String("status")].toInt(), 200);
        if (!c.quoting.isNull()) {
            EXPECT_EQ(answered[QLatin1String("params")][QLatin1String("attachment_url")].toString(),
                      c.quoting.webLink());
        }
        EXPECT_TRUE(waitFor([&] { return !window_->isVisible(); })) << "a post that went out closes the window";
        EXPECT_EQ(drafts.count(), 0);
    }
}

TEST_F(ComposerTest, ATextOverTheLimitIsNeverSentEvenWithAPicture) {
    // 290 letters leave 280 - 290 = -10. A picture alone would be enough to send, so the case
    // shows that the length rule wins over it.
    ComposeViewController* composer = open(QString(290, QLatin1Char('x')));
    composer->addPickedFile(pictureFile(100, QStringLiteral("one.png")));
    ASSERT_EQ(composer->attachments().size(), 1);
    EXPECT_FALSE(composer->tweetButton()->isEnabled());
    EXPECT_EQ(composer->charCounter()->text(), QStringLiteral("-10"));
    // The key shortcut does not go through the disabled button, so the sending path has to check
    // the limit itself.
    send();
    // A post, once begun, holds its task until its end, which comes after the picture's upload.
    ASSERT_TRUE(waitForPoolWork());
    EXPECT_FALSE(platform::BackgroundTasks::runningNames().contains(QStringLiteral("tweet-task")));
    EXPECT_TRUE(requestsTo(kUpdatePath).isEmpty());
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(ComposerTest, AReplyLeavesOutTheRecipientsUntickedInTheChooser) {
    // Five users are mentioned and one of them is the writing account, which leaves four
    // recipients. The author of the status, @anna, is not in that list; the title names her
    // separately.
    const QList<model::User> mentioned{
        user(kDemo, QStringLiteral("nuvra_demo")), user(QStringLiteral("11"), QStringLiteral("bea")),
        user(QStringLiteral("12"), QStringLiteral("carl")), user(QStringLiteral("13"), QStringLiteral("dora")),
        user(QStringLiteral("14"), QStringLiteral("emil"))};
    ComposeViewController* composer = open(std::nullopt, statusMentioning(QStringLiteral("900"), mentioned));
    ASSERT_TRUE(composer->recipients().has_value());
    ASSERT_EQ(composer->recipients()->size(), 4) << "the account itself is no recipient (by its id)";
    EXPECT_EQ(composer->replyingToView()->title(), QStringLiteral("Replying to @anna and 4 others"));

    // The click uses a fixed point near the left edge of the view instead of its centre.
    QTest::mouseClick(composer->replyingToView(), Qt::LeftButton, {}, QPoint(30, 8));
    kit::PopupTransitionDelegate* popup = composer->popupTransitionDelegate();
    ASSERT_TRUE(waitFor([&] { return popup->isPresented(); }));
    auto* chooser = qobject_cast<compose_screens::RecipientsViewController*>(popup->content());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitFor([&] { return chooser->isVisible(); }));
    QListWidget* table = chooser->tableView();
    ASSERT_EQ(table->count(), 4);
    // The rows start ticked, so clicking 0, 2 and 3 unticks bea, dora and emil and leaves carl.
    // The same choice has to appear three times: in the flags, in the title, and as the ids 11, 13
    // and 14 in the post. Item views take mouse events on their viewport, hence the click there.
    for (int row : {0, 2, 3}) {
        const QRect rect = table->visualItemRect(table->item(row));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    EXPECT_EQ(chooser->selectedRecipients(), (QList<bool>{false, true, false, false}));
    EXPECT_EQ(composer->replyingToView()->title(), QStringLiteral("Replying to @anna and @carl"));
    // Closed before typing goes on, so that the popup does not stand between the keys and the text
    // field.
    popup->dismiss();

    composer->composeField()->setFocus();
    type(QStringLiteral("Agreed"));
    send();
    const QUrlQuery post = waitForPost();
    EXPECT_EQ(post.queryItemValue(QStringLiteral("in_reply_to_status_id")), QStringLiteral("900"));
    EXPECT_EQ(post.queryItemValue(QStringLiteral("auto_populate_reply_metadata")), QStringLiteral("true"));
    // The ids are those of the unticked users, in the order of the mentions and joined by commas;
    // carl's 12 must not be among them.
    EXPECT_EQ(post.queryItemValue(QStringLiteral("exclude_reply_user_ids")), QStringLiteral("11,13,14"));
}

TEST_F(ComposerTest, TheRecipientsPopupBecomesASheetWhenTheWindowNarrowsAcross600) {
    ComposeViewController* composer = open(
        std::nullopt, statusMentioning(QStringLiteral("901"), {user(QStringLiteral("11"), QStringLiteral("bea")),
                                                               user(QStringLiteral("12"), QStringLiteral("carl"))}));
    // 700 is on the wide side of 600, so the chooser opens as a popover. The test then goes to
    // 500, 720 and 500 again, crossing the limit in both directions with the popup open.
    window_->resize(700, 480);
    QTest::mouseClick(composer->replyingToView(), Qt::LeftButton, {}, QPoint(30, 8));
    kit::PopupTransitionDelegate* popup = composer->popupTransitionDelegate();
    ASSERT_TRUE(waitFor([&] { return popup->isPresented(); }));
    EXPECT_NE(qobject_cast<kit::Popover*>(popup->presenter()), nullptr);
    auto* chooser = qobject_cast<compose_screens::RecipientsViewController*>(popup->content());
    ASSERT_NE(chooser, nullptr);
    // Unticks the second recipient, which gives the flags true and false. This is the state that
    // has to survive the moves below.
    chooser->toggle(1);

    window_->resize(500, 480);
    ASSERT_TRUE(waitFor([&] { return popup->isSheet(); }));
    // The same pointer is expected: the chooser moves from one presenter to the other. A newly
    // built chooser would start with its default ticks and lose the choice.
    EXPECT_EQ(popup->content(), chooser) << "the same chooser, with its choice";
    EXPECT_EQ(chooser->selectedRecipients(), (QList<bool>{true, false}));
    // The sheet is reached from the chooser, two parents up. If the nesting changes, the cast
    // gives null and the assertion below reports it.
    auto* wrapper = qobject_cast<kit::ModalAlertView*>(chooser->parentWidget()->parentWidget());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->cancelButton()->text(), QStringLiteral("Done"));

    window_->resize(720, 480);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<kit::Popover*>(popup->presenter()) != nullptr; }));
    EXPECT_EQ(popup->content(), chooser);

    window_->resize(500, 480);
    ASSERT_TRUE(waitFor([&] { return popup->isSheet(); }));
    // Looked up again because the wrapper found earlier belonged to the first sheet, which was
    // given up when the window became wide. A QPointer is used since the click below closes this
    // one.
    QPointer<kit::ModalAlertView> sheetWrapper =
        qobject_cast<kit::ModalAlertView*>(chooser->parentWidget()->parentWidget());
    ASSERT_TRUE(sheetWrapper);
    QTest::mouseClick(sheetWrapper->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !popup->isPresented(); }));
    // Unlike the flags of the chooser, this list holds just the chosen users: one of the two is
    // left.
    EXPECT_EQ(composer->selectedRecipients()->size(), 1) << "the choice made in the popup stays";
}

TEST_F(ComposerTest, MentionSuggestionsComeFromStoredUsersAsTheCaretMoves) {
    model::AccountFollowing following = model::AccountFollowing::getOrCreate(realm(), kDemo);
    ASSERT_FALSE(following.isNull());
    // The test expects a false value back from safeWrite, which is how a write without an error is
    // read here. The followed user is appended inside the same write, since the list belongs to a
    // stored object.
    ASSERT_FALSE(realm().safeWrite([&] {
        for (const auto& [id, name] : {std::pair{"21", "grace_hopper"}, {"22", "grete"}, {"23", "ada_lovelace"}})
            realm().add(user(QString::fromLatin1(id), QString::fromLatin1(name)).object(),
                        store::UpdatePolicy::Modified);
        following.following().append(user(QStringLiteral("31"), QStringLiteral("GRETA_followed")));
    }));
    ComposeViewController* composer = open();
    compose_screens::UserSuggestionView* bar = composer->userSuggestionView();
    type(QStringLiteral("hi @gr"));
    ASSERT_TRUE(bar->isVisible());
    // Three stored names begin with these letters, yet just the followed one is offered. It is
    // written in capitals, so this also shows that case does not matter.
    ASSERT_EQ(bar->suggestions().size(), 1) << "followed users come first";
    EXPECT_EQ(bar->suggestions()[0].screenName(), QStringLiteral("GRETA_followed"));
    type(QStringLiteral("a"));
    // With the third letter the text is "@gra". GRETA_followed no longer fits, so the search falls
    // back to the stored users, of which grace_hopper alone matches.
    ASSERT_TRUE(bar->isVisible()) << "no followed user matches: any stored user";
    ASSERT_EQ(bar->suggestions().size(), 1);
    EXPECT_EQ(bar->suggestions()[0].screenName(), QStringLiteral("grace_hopper"));

    // The caret leaves the mention, and comes back.
    QTest::keyClick(composer->composeField(), Qt::Key_Home);
    EXPECT_FALSE(bar->isVisible());
    QTest::keyClick(composer->composeField(), Qt::Key_End);
    EXPECT_TRUE(bar->isVisible());

    QListWidget* list = bar;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // The pick replaces the typed "@gra" with the full name and a space, and puts the caret behind
    // that space. The letter typed next shows where the caret is.
    EXPECT_EQ(composer->text(), QStringLiteral("hi @grace_hopper "));
    EXPECT_FALSE(bar->isVisible());
    type(QStringLiteral("x"));
    EXPECT_EQ(composer->text(), QStringLiteral("hi @grace_hopper x"));
}

// Each suggestion shows its user's avatar, fetched from the service as other avatars are, at the
// cell's leading edge and centred in it, beside the name and screen name readable in both themes.
TEST_F(ComposerTest, EachMentionSuggestionShowsItsUsersAvatar) {
    const QStringList names{QStringLiteral("grace_hopper"), QStringLiteral("greta_t")};
    ASSERT_FALSE(realm().safeWrite([&] {
        for (int i = 0; i < names.size(); ++i) {
            model::User made = user(QString::number(40 + i), names[i]);
            // The picture's address is built on the running service's base URL, so that the fetch
            // ends there and is recorded.
            made.setProfileImageUrl(service->baseUrl()
                                        .resolved(QUrl(QStringLiteral("media/avatar-%1_normal.png").arg(names[i])))
                                        .toString());
            realm().add(made.object(), store::UpdatePolicy::Modified);
        }
    }));
    for (const app::ThemeStyle style : {app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        app::Theme::setStyle(false, style);
        ComposeViewController* composer = open();
        compose_screens::UserSuggestionView* bar = composer->userSuggestionView();
        type(QStringLiteral("hi @gr"));
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(bar->count(), names.size());
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->suggestions()[i].screenName().toStdString());
            QWidget* cell = bar->itemWidget(bar->item(i));
            ASSERT_NE(cell, nullptr);
            auto* avatar = cell->findChild<status::AvatarView*>();
            ASSERT_NE(avatar, nullptr);
            // The address is compared before the picture is waited for, so a cell that shows
            // another user's avatar fails even if some picture arrives.
            EXPECT_EQ(avatar->imageUrl().toString(), bar->suggestions()[i].profileImageUrl());
            EXPECT_TRUE(waitFor([&] { return !avatar->pixmap().isNull(); })) << "the avatar never came";
            EXPECT_TRUE(avatar->isVisible());
            EXPECT_EQ(avatar->size(), QSize(32, 32));
            EXPECT_EQ(avatar->x(), 8);
            // The vertical centres are compared in the cell's own coordinates, so the check holds
            // for whatever height the cell has.
            EXPECT_EQ(avatar->geometry().center().y(), cell->rect().center().y());
            // The texts, right of the avatar, on the cell's own background.
            const QRect item = bar->visualItemRect(bar->item(i));
            // The avatar covers 8 to 40, so the texts are looked for from 48 on and up to 8 before
            // the right edge. In a cell 200 wide that is 48 to 192, as 200 - 56 = 144. The
            // background is sampled 3 in from the right edge, at 196, outside the texts.
            const QRect texts(item.left() + 48, item.top() + 2, item.width() - 56, item.height() - 4);
            const drawncontrast::Drawn drawn =
                drawncontrast::drawnContrast(bar->viewport(), {item.right() - 3, item.center().y()}, texts);
            EXPECT_GE(drawn.contrast, app::kReadableContrast) << "the names read on the cell";
        }
    }
    app::Theme::setStyle(false, app::ThemeStyle::Light);
    // The service's own list of media requests shows that the pictures came from it. It is read
    // once after both themes and searched for presence, not count, so a picture reused in the
    // second round is no failure.
    QStringList fetched;
    for (const QJsonValue& request : service->control("GET", QStringLiteral("/__control/media-requests")).toArray())
        fetched.append(request[QLatin1String("path")].toString());
    for (const QString& name : names)
        EXPECT_TRUE(fetched.contains(QStringLiteral("/media/avatar-%1_normal.png").arg(name))) << name.toStdString();
}

// Each key typed in a mention asks for suggestions again: the bar keeps its cells and shows the new
// users in them (names, what a screen reader reads, the avatar of each or none), follows a theme
// change and picks what is clicked.
TEST_F(ComposerTest, TypingOnInAMentionShowsTheNewSuggestionsInTheCellsAlreadyThere) {
    ASSERT_FALSE(realm().safeWrite([&] {
        // The four names share "gr", and "gre" leaves greta_t and grete. One of these has a
        // picture and the other has none, so both kinds of user land in cells that were used
        // before.
        for (const auto& [id, name, avatar] : {std::tuple{"41", "grace_hopper", true},
                                               {"42", "greta_t", true},
                                               {"43", "grete", false},
                                               {"44", "grace_kelly", false}}) {
            model::User made = user(QString::fromLatin1(id), QString::fromLatin1(name));
            if (avatar)
                made.setProfileImageUrl(
                    service->baseUrl()
                        .resolved(QUrl(QStringLiteral("media/avatar-%1_normal.png").arg(made.screenName())))
                        .toString());
            realm().add(made.object(), store::UpdatePolicy::Modified);
        }
    }));
    ComposeViewController* composer = open();
    compose_screens::UserSuggestionView* bar = composer->userSuggestionView();
    type(QStringLiteral("hi @gr"));
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->count(), 4);
    // Held as QPointers so that a deleted cell turns into null. A plain pointer could by chance
    // equal a new widget made at the same address.
    QList<QPointer<QWidget>> cells;
    for (int i = 0; i < bar->count(); ++i)
        cells.append(bar->itemWidget(bar->item(i)));
    // The first pictures must have arrived before the next key. Otherwise the later check that no
    // old picture is left could pass simply because none had been loaded yet.
    for (const QPointer<QWidget>& cell : cells)
        ASSERT_TRUE(waitFor([&] {
            auto* avatar = cell->findChild<status::AvatarView*>();
            return avatar->imageUrl().isEmpty() || !avatar->pixmap().isNull();
        })) << "an avatar never came";

    type(QStringLiteral("e"));
    // Gives work queued by the key its turn before the cells are compared.
    ASSERT_TRUE(waitForQueuedWork());
    ASSERT_EQ(bar->count(), 2) << "greta_t and grete";
    for (int i = 0; i < bar->count(); ++i) {
        const model::User shown = bar->suggestions()[i];
        SCOPED_TRACE(shown.screenName().toStdString());
        QWidget* cell = bar->itemWidget(bar->item(i));
        EXPECT_EQ(cell, cells[i].data()) << "the cell is kept for the next user";
        ASSERT_NE(cell, nullptr);
        // The item's accessible text is stored apart from the labels in the cell, so both are
        // checked: reusing a cell could update one and leave the other with the previous user.
        EXPECT_EQ(bar->item(i)->data(Qt::AccessibleTextRole).toString(),
                  shown.name() + QStringLiteral(" @") + shown.screenName());
        QStringList texts;
        for (const QLabel* label : cell->findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(shown.name()) && texts.contains(QLatin1Char('@') + shown.screenName()))
            << texts.join(QLatin1Char('|')).toStdString();
        auto* avatar = cell->findChild<status::AvatarView*>();
        EXPECT_EQ(avatar->imageUrl().toString(), shown.profileImageUrl());
        // A user without a picture must clear the cell, while one with a picture may need a moment
        // to load it.
        if (shown.profileImageUrl().isEmpty())
            EXPECT_TRUE(avatar->pixmap().isNull()) << "no picture left from the cell's last user";
        else
            EXPECT_TRUE(waitFor([&] { return !avatar->pixmap().isNull(); })) << "the avatar never came";
    }

    for (const app::ThemeStyle style : {app::ThemeStyle::Dark, app::ThemeStyle::Light}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        // Here the style changes while the bar is on screen, so the existing cells have to repaint
        // themselves. The order ends with light, which leaves the theme as later tests expect it.
        app::Theme::setStyle(false, style);
        const QRect item = bar->visualItemRect(bar->item(1));
        const QRect texts(item.left() + 48, item.top() + 2, item.width() - 56, item.height() - 4);
        EXPECT_GE(drawncontrast::drawnContrast(bar->viewport(), {item.right() - 3, item.center().y()}, texts).contrast,
                  app::kReadableContrast)
            << "the names read on the cell";
    }

    // Read before the click, because the pick changes what the bar holds.
    const QString picked = bar->suggestions()[1].screenName();
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(1)).center());
    EXPECT_EQ(composer->text(), QStringLiteral("hi @%1 ").arg(picked));
}

// Fifty users match: the key shows the suggestions the bar's width holds, each in a cell of its
// own, and the others at the event loop's next turn, before the bar is laid out and painted, so the
// first mention typed does not make fifty cells' widgets within its key. Scrolled to its end, the
// bar shows the last of them.
TEST_F(ComposerTest, AMentionWithMoreSuggestionsThanTheBarHoldsShowsTheRestTheTurnAfterTheKey) {
    ASSERT_FALSE(realm().safeWrite([&] {
        // Sixty users are stored, ten more than the bar is to offer, so the count of 50 below is a
        // cap and not just the number of matches. The index is padded to two digits, which gives
        // sam_00 to sam_59.
        for (int i = 0; i < 60; ++i)
            realm().add(
                user(QString::number(700 + i), QStringLiteral("sam_%1").arg(i, 2, 10, QLatin1Char('0'))).object(),
                store::UpdatePolicy::Modified);
    }));
    ComposeViewController* composer = open();
    compose_screens::UserSuggestionView* bar = composer->userSuggestionView();
    type(QStringLiteral("hi @sa"));
    ASSERT_EQ(bar->count(), 50);
    // A suggestion counts as shown when its cell exists, has both names in its labels, and the
    // item's width equals what the cell asks for. A placeholder item without a widget, or one
    // whose width is still a guess, does not count.
    const auto shows = [&](int i) {
        const QWidget* cell = bar->itemWidget(bar->item(i));
        if (!cell)
            return false;
        QStringList texts;
        for (const QLabel* label : cell->findChildren<QLabel*>())
            texts.append(label->text());
        const model::User& user = bar->suggestions()[i];
        return texts.contains(user.name()) && texts.contains(QLatin1Char('@') + user.screenName()) &&
               bar->item(i)->sizeHint().width() ==
                   static_cast<const compose_screens::UserSuggestionCellView*>(cell)->preferredWidth();
    };
    // Counts from the front and stops at the first suggestion without a finished cell. No event
    // loop turn lies between the typing and this loop, so it sees what the key itself did.
    int shownAtOnce = 0, widthShown = 0;
    while (shownAtOnce < bar->count() && shows(shownAtOnce))
        widthShown += bar->item(shownAtOnce++)->sizeHint().width();
    // The finished cells must at least fill the view. With cells 150 wide in a bar of 680, four
    // reach 600 and are too few, while five reach 750 and are enough.
    EXPECT_GE(widthShown, bar->viewport()->width()) << "the key shows what the bar's width holds";
    EXPECT_LT(shownAtOnce, bar->count()) << "and not every suggestion within the key";
    // The accessible text must be there for all the items at once, including those whose cells
    // come later.
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_EQ(bar->item(i)->data(Qt::AccessibleTextRole).toString(),
                  bar->suggestions()[i].name() + QStringLiteral(" @") + bar->suggestions()[i].screenName());

    ASSERT_TRUE(waitForQueuedWork());
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(shows(i)) << "suggestion " << i << " in its cell after the key's turn";
    // Scrolled to its end once the bar is laid out, it shows the last in its cell.
    QListWidgetItem* lastItem = bar->item(bar->count() - 1);
    QWidget* lastCell = bar->itemWidget(lastItem);
    // The list is laid out with a delay, so scrolling once could act on old positions. Each
    // attempt scrolls again and then compares the cell's place with the row's.
    EXPECT_TRUE(waitFor([&] {
        bar->scrollToItem(lastItem);
        const QRect last = bar->visualItemRect(lastItem);
        return bar->viewport()->rect().intersects(last) && lastCell->isVisible() && lastCell->geometry() == last;
    })) << "the last cell at "
        << lastCell->x() << ", its row at " << bar->visualItemRect(lastItem).x();
}

// At the start of the text the caret the pick leaves is in the new mention, whose own suggestions
// would replace the list under the click that picked from it.
TEST_F(ComposerTest, ASuggestionPickedForAMentionAtTheStartReplacesWhatWasTyped) {
    // One stored user is enough: "@ad" matches nobody else, and the picked name matches the same
    // user again.
    ASSERT_FALSE(realm().safeWrite(
        [&] { realm().add(user(kAda, QStringLiteral("ada_lovelace")).object(), store::UpdatePolicy::Modified); }));
    ComposeViewController* composer = open();
    compose_screens::UserSuggestionView* bar = composer->userSuggestionView();
    type(QStringLiteral("@ad"));
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->suggestions().size(), 1);
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(0)).center());
    EXPECT_EQ(composer->text(), QStringLiteral("@ada_lovelace "));
    EXPECT_FALSE(bar->isVisible());
    type(QStringLiteral("hi"));
    EXPECT_EQ(composer->text(), QStringLiteral("@ada_lovelace hi"));
}

TEST_F(ComposerTest, ClosingWithUnsentTextAsksToSaveADraft) {
    struct Case {
        const char* what;
        QString text;
        bool asks;
    };
    // Blank text counts as nothing to save, like an empty one. A text over the limit cannot be
    // sent but can still be kept, so closing has to ask about it.
    const Case cases[] = {{"empty", QString(), false},
                          {"blanks", QStringLiteral("  "), false},
                          {"text", QStringLiteral("Almost done"), true},
                          {"over the limit", QString(300, QLatin1Char('z')), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComposeViewController* composer = open(c.text);
        // close() must return while the question is open, so the close is refused first and the
        // box shown without blocking. The window being still visible shows the refusal.
        window_->close();
        if (!c.asks) {
            EXPECT_FALSE(window_->isVisible());
            continue;
        }
        EXPECT_TRUE(window_->isVisible()) << "the window stays while it asks";
        QMessageBox* box = nullptr;
        ASSERT_TRUE(waitFor([&] {
            box = composer->findChild<QMessageBox*>();
            return box && box->isVisible();
        }));
        EXPECT_EQ(box->text(), QStringLiteral("Save Draft?"));
        QAbstractButton* save = nullptr;
        // Found by its label, because the order of a message box's buttons depends on the
        // platform.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Save draft"))
                save = button;
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !window_->isVisible(); }));
        const store::Results drafts = realm().objects(QStringLiteral("StatusUpdateDraft"));
        ASSERT_EQ(drafts.count(), 1);
        // The draft keeps the text in full, including the 300 letters that could not be posted.
        EXPECT_EQ(model::StatusUpdateDraft(drafts.first()).text(), c.text);
        // Removed so that the next case starts without drafts and can expect exactly one again.
        ASSERT_FALSE(realm().safeWrite([&] { realm().remove(drafts); }));
    }
}

} // namespace

namespace {

TEST_F(ComposerTest, TheAvatarSwitchesTheWritingAccountWhenThereAreSeveral) {
    ComposeViewController* composer = open();
    // With a single account the click must have no visible effect. The same composer is used after
    // the second account is stored, so it has to notice the change without being reopened.
    QTest::mouseClick(composer->avatarView(), Qt::LeftButton);
    waitForQueuedWork(); // not an outcome: a menu that should not open gets its chance
    for (QMenu* menu : composer->findChildren<QMenu*>())
        EXPECT_FALSE(menu->isVisible()) << "one account: nothing to choose";

    storeAccount(1);
    QTest::mouseClick(composer->avatarView(), Qt::LeftButton);
    QMenu* menu = nullptr;
    // The click returns with the menu open, so it can be looked for afterwards. The composer may
    // own several menus, which is why the visible one is taken and not the first.
    ASSERT_TRUE(waitFor([&] {
        for (QMenu* candidate : composer->findChildren<QMenu*>())
            if (candidate->isVisible())
                menu = candidate;
        return menu != nullptr;
    }));
    QAction* ada = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1Char('@') + ServiceProcess::account(1).screenName)
            ada = action;
    ASSERT_NE(ada, nullptr);
    menu->setActiveAction(ada);
    QTest::keyClick(menu, Qt::Key_Return);
    // Account 1 of the service is the one with the id kAda, so the switch is read from the
    // composer's account itself.
    ASSERT_TRUE(waitFor([&] { return composer->account().id() == kAda; }));
}

// With a second account to write as, a badge in the tint at the avatar's corner says so, its arrows
// readable on the tint in both themes, and a click on it picks the account as the avatar does.
TEST_F(ComposerTest, ASecondAccountPutsTheSwitchBadgeAtTheAvatarsCorner) {
    const auto badgeOf = [](ComposeViewController* composer) {
        return composer->findChild<QWidget*>(QStringLiteral("switchAccountBadge"));
    };
    // With one account the badge must not exist at all, so a hidden one fails too.
    EXPECT_EQ(badgeOf(open()), nullptr) << "one account: no badge";

    storeAccount(1);
    for (const app::ThemeStyle style : {app::ThemeStyle::Light, app::ThemeStyle::Dark}) {
        SCOPED_TRACE(style == app::ThemeStyle::Dark ? "dark" : "light");
        app::Theme::setStyle(false, style);
        ComposeViewController* composer = open();
        QWidget* badge = badgeOf(composer);
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->isVisible());
        EXPECT_EQ(badge->size(), QSize(16, 16));
        // The badge sticks out by 4 to the right and below. With the avatar's corner at 47, the
        // badge ends at 51 and, being 16 wide, starts at 36. The two rectangles are compared
        // directly, which needs both widgets to have the same parent.
        EXPECT_EQ(badge->geometry().bottomRight(), composer->avatarView()->geometry().bottomRight() + QPoint(4, 4));
        // Beside the arrows, inside the rim: the tint.
        const drawncontrast::Drawn drawn = drawncontrast::drawnContrast(badge, {3, 8});
        EXPECT_LT(
            app::contrastRatio(drawn.surface, app::Theme::current(app::InterfaceStyle::Unspecified)->resolvedTint()),
            1.1)
            << drawn.surface.name().toStdString();
        EXPECT_GE(drawn.contrast, app::kSymbolContrast) << "the arrows read on the tint";
    }
    app::Theme::setStyle(false, app::ThemeStyle::Light);

    // composer_ is the one opened last in the loop; the one from the light round was deleted with
    // its window.
    QTest::mouseClick(badgeOf(composer_), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        for (QMenu* menu : composer_->findChildren<QMenu*>())
            if (menu->isVisible())
                return true;
        return false;
    })) << "the badge picks the account";
}

// Files from a file manager, dropped on the text (enter, move, drop) or pasted into it.
enum class Arrival { dropped, pasted };

// Delivers the files the way a file manager does, as a list of local URLs, through one of two
// routes. Both run synchronously up to the end of the key or the drop, so callers can check the
// result directly.
void deliverFiles(ComposeViewController* composer, const QStringList& paths, Arrival arrival) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    auto* data = new QMimeData;
    data->setUrls(urls);
    QWidget* text = composer->composeField();
    if (arrival == Arrival::pasted) {
        // The clipboard takes ownership of the data, so this branch must not delete it. The drag
        // events merely borrow it, which is why the other branch does so at its end.
        QApplication::clipboard()->setMimeData(data);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    // A scrolling text field gets its drag events on the viewport, and the point is in the
    // viewport's coordinates.
    QWidget* target = composer->composeField()->viewport();
    const QPointF at(target->width() / 2.0, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    delete data;
}

TEST_F(ComposerTest, FilesDroppedOrPastedOnTheTextAreAttachedOrRefusedAndNeverBecomeText) {
    QFile notes(temp_.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("private notes\n");
    notes.close();
    const QString picture = pictureFile(120, QStringLiteral("holiday.png"));
    struct Case {
        const char* what;
        QStringList files;
        int attached;
        QStringList refusals;
    };
    // The limit shows in the last case: of five pictures four are attached and one is refused. In
    // the mixed case the text file must not keep the picture after it from being attached.
    const Case cases[] = {
        {"a picture", {picture}, 1, {}},
        {"a text file", {notes.fileName()}, 0, {QStringLiteral("notes.txt")}},
        {"both", {notes.fileName(), picture}, 1, {QStringLiteral("notes.txt")}},
        {"five pictures", QStringList(5, picture), 4, {QStringLiteral("holiday.png")}},
    };
    for (const Arrival arrival : {Arrival::dropped, Arrival::pasted})
        for (const Case& c : cases) {
            const char* how = arrival == Arrival::dropped ? "dropped" : "pasted";
            ComposeViewController* composer = open(QStringLiteral("A picture for you"));
            // Made anew for each case and before the delivery, so that the messages counted below
            // belong to this case.
            const testsupport::AnnouncedTexts errors;
            // With the caret in the text, a path or a file's content pasted by mistake would end
            // up behind the existing words and fail the comparison.
            composer->composeField()->moveCursor(QTextCursor::End);
            deliverFiles(composer, c.files, arrival);
            EXPECT_EQ(composer->text(), QStringLiteral("A picture for you")) << c.what << ", " << how;
            EXPECT_EQ(composer->attachments().size(), c.attached) << c.what << ", " << how;
            for (const compose::Attachment& attachment : composer->attachments())
                EXPECT_NE(attachment.url.toLocalFile(), picture) << "attached as a copy, as a picked file is";
            const QStringList messages = errors.texts();
            // The number of messages is asserted first because the loop below uses the same index
            // for both lists.
            ASSERT_EQ(messages.size(), c.refusals.size())
                << c.what << ", " << how << ": " << messages.join(" | ").toStdString();
            for (int i = 0; i < messages.size(); ++i)
                EXPECT_TRUE(messages[i].contains(c.refusals[i])) << messages[i].toStdString();
        }
    EXPECT_TRUE(QFile::exists(picture)) << "the dropped original is left alone";
}

TEST_F(ComposerTest, ReturnInTheGifSearchSearchesAndOnlyCloseOrEscapeCloseTheSheet) {
    // Points the search at the local service before the sheet opens. The setting is shared by the
    // whole process, so it is taken back at the end of the test.
    compose::GifSearchSettings::setCurrent(compose::GifSearchSettings{
        service->baseUrl().resolved(QUrl(QStringLiteral("gifs/"))), QStringLiteral("nuvra-gif-key")});
    ComposeViewController* composer = open(QStringLiteral("A GIF"));
    composer->showGifSearch();
    QPointer<QDialog> sheet;
    compose::GifSearchViewController* search = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = window_->findChild<QDialog*>(QStringLiteral("gifSheet"));
        search = sheet ? sheet->findChild<compose::GifSearchViewController*>() : nullptr;
        return search && search->cells().size() == 30;
    })) << "trending fills the grid";
    // The keys below need a window that is really on screen, and the grid being filled does not
    // guarantee that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // Counts the recorded searches for exactly this word. Searches for "c" or "ca" made on the way
    // are not counted, and the number grows over the test: one after typing, two after Return.
    const auto searchesFor = [](const QString& word) {
        int count = 0;
        for (const QUrlQuery& query : requestsTo(QStringLiteral("/gifs/v1/gifs/search")))
            count += query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded) == word ? 1 : 0;
        return count;
    };
    QLineEdit* field = search->searchBar()->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("cat"));
    ASSERT_TRUE(waitFor([&] { return searchesFor(QStringLiteral("cat")) == 1; }));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return searchesFor(QStringLiteral("cat")) == 2; })) << "Return searches";
    waitForQueuedWork(); // not an outcome: a close would be queued behind the key
    // The sheet may have been deleted by a wrong close, so the pointer is checked before it is
    // used.
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open with its search";
    EXPECT_EQ(field->text(), QStringLiteral("cat"));
    // Return again, the field no longer editing: still nothing closes.
    QTest::keyClick(sheet, Qt::Key_Return);
    waitForQueuedWork(); // a close would be queued behind the key
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(composer->attachments().isEmpty());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // A closed sheet may be hidden or already deleted; both count.
    EXPECT_TRUE(waitFor([&] { return sheet.isNull() || !sheet->isVisible(); })) << "Escape closes";

    // Close closes it too.
    composer->showGifSearch();
    // Looked up again on each attempt, and visibility is part of the condition, since a hidden
    // sheet from the first round must not be taken for the new one.
    ASSERT_TRUE(waitFor([&] {
        sheet = window_->findChild<QDialog*>(QStringLiteral("gifSheet"));
        return sheet && sheet->isVisible();
    }));
    QTest::mouseClick(sheet->findChild<compose::GifSearchViewController*>()->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    compose::GifSearchSettings::setCurrent(std::nullopt);
}

} // namespace
