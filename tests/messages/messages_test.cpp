// The conversation list and the people picker against the local service, driven by real input.
#include "MessagesFixture.h"
#include "support/LaterAnswer.h"
#include "support/QuietScreenRoutes.h"
#include "support/RowHeights.h"
#include "support/RowPixels.h"

#include "app/SystemAppearance.h"
#include "app/Theme.h"
#include "app/ThemeNotifications.h"
#include "messages/ConversationTableViewCell.h"
#include "messages/MessageTableViewCell.h"
#include "messages/UserPickerViewController.h"
#include "model/AccountRows.h"
#include "platform/ManualScheduler.h"
#include "status/StatusReplyTableViewCell.h"
#include "status/StatusTableViewCell.h"
#include "status/StatusFonts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <sqlite3.h>

using namespace messagestest;
using messages::ConversationTableViewCell;
using messages::MessagesView;
using messages::UserPickerViewController;

namespace {

struct RecordingRoutes : testsupport::QuietScreenRoutes {
    QStringList calls;
    void showMenu() override { calls.append(QStringLiteral("avatar")); }
    void didSelectConversation(const model::DirectMessageEvent& message) override {
        calls.append(QStringLiteral("select:") + message.userId());
    }
    void showConversation(const model::User& user) override {
        calls.append(QStringLiteral("conversation:") + user.id());
    }
    void showUser(const model::User& user) override { calls.append(QStringLiteral("user:") + user.id()); }
};

class ConversationList : public MessagesTest {
protected:
    MessagesView* showList(bool docked = true) {
        auto* view = new MessagesView(account_, docked, false);
        view->setScreenRoutes(&routes_);
        show(view);
        return view;
    }
    static ConversationTableViewCell* rowAt(MessagesView* view, int row) {
        return dynamic_cast<ConversationTableViewCell*>(view->tableView()->cellForRow({0, row}));
    }
    RecordingRoutes routes_;
};

TEST_F(ConversationList, GroupsTheNewestMessagePerPartnerNewestFirstAndMarksUnread) {
    MessagesView* view = showList();
    // A never-synced account shows the loading cover until its first sync has stored the messages.
    ASSERT_TRUE(waitFor([&] { return view->controller()->conversations().size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return view->cover()->isHidden(); }));
    EXPECT_TRUE(view->stateView()->isHidden());

    const auto& rows = view->controller()->conversations();
    QSet<QString> partners;
    for (size_t i = 0; i < rows.size(); ++i) {
        partners.insert(rows[i].userId());
        // Each row is its partner's newest message, and the rows go newest first.
        const auto all = stored(rows[i].userId());
        EXPECT_EQ(rows[i].accountEventKey(), all.back().accountEventKey());
        if (i > 0) {
            EXPECT_GE(*rows[i - 1].timestamp(), *rows[i].timestamp());
        }
        ConversationTableViewCell* cell = rowAt(view, int(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->name()->text(), rows[i].user().name());
        EXPECT_EQ(cell->screenName()->text(), QLatin1Char('@') + rows[i].user().screenName());
        // Messages stored by a sync are unread.
        EXPECT_EQ(cell->unreadBadge()->isVisible(), !rows[i].read());
        EXPECT_TRUE(cell->unreadBadge()->isVisible());
    }
    EXPECT_EQ(partners.size(), 3);

    // A newer message from the last partner moves that partner's row to the top.
    const QString last = rows.back().userId();
    const QString lastScreenName = rows.back().user().screenName();
    ASSERT_EQ(addMessages(1, lastScreenName, QStringLiteral("Newest of all")).size(), 1);
    clock_.advance(std::chrono::seconds(121));
    timelines::MessagesUpdater::updater(account_)->update(true);
    ASSERT_TRUE(waitFor([&] {
        return !view->controller()->conversations().empty() && view->controller()->conversations()[0].userId() == last;
    }));
    EXPECT_EQ(view->controller()->conversations().size(), 3u);
    ASSERT_TRUE(waitFor([&] { return rowAt(view, 0) && rowAt(view, 0)->text()->text() == "Newest of all"; }));

    // "Mark all messages as read" hides every dot.
    QMenu* menu = view->markAllRead();
    ASSERT_TRUE(menu);
    QAction* markAll = menu->actions().value(0);
    ASSERT_TRUE(markAll);
    EXPECT_EQ(markAll->text(), QStringLiteral("Mark all messages as read"));
    markAll->trigger();
    menu->close();
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < 3; ++i)
            if (!rowAt(view, i) || rowAt(view, i)->unreadBadge()->isVisible())
                return false;
        return true;
    }));
    for (const auto& message : stored())
        EXPECT_TRUE(message.read());
}

// After each text-size change every row has the height of what it then shows: none keeps the
// height of the size before (a preview cut off, or a gap under it).
TEST_F(ConversationList, RowsTakeTheHeightOfEachNewTextSizeAtOnce) {
    syncMessages();
    MessagesView* view = showList();
    ASSERT_TRUE(waitFor([&] { return rowAt(view, 2) != nullptr; }));
    const auto rowsFit = [&] { return testsupport::shownRowsFitTheirContent(view->tableView()); };
    for (const int size : {8, -4, 3, 0}) {
        app::ThemeNotifications::setTextSize(size);
        EXPECT_TRUE(waitFor(rowsFit)) << "text size " << size;
        EXPECT_EQ(rowAt(view, 0)->text()->attributedText().attributes().font, status::systemFont(17 + size))
            << "the rows show the new size";
    }
}

TEST_F(ConversationList, ClicksOnARowAndItsAvatarAskTheHost) {
    syncMessages();
    MessagesView* view = showList();
    ASSERT_TRUE(waitFor([&] { return rowAt(view, 0) != nullptr; }));
    const QString first = view->controller()->conversations()[0].userId();
    QWidget* viewport = view->tableView()->viewport();
    const QRect row = view->tableView()->rectForRow({0, 0});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(row.center().x() + 80, row.center().y()));
    ASSERT_TRUE(waitFor([&] { return !routes_.calls.isEmpty(); }));
    EXPECT_EQ(routes_.calls.value(0), QStringLiteral("select:") + first);
    EXPECT_FALSE(view->tableView()->selectedRow());

    ConversationTableViewCell* cell = rowAt(view, 0);
    QTest::mouseClick(cell->avatar(), Qt::LeftButton, {}, cell->avatar()->rect().center());
    ASSERT_TRUE(waitFor([&] { return routes_.calls.size() == 2; }));
    EXPECT_EQ(routes_.calls.value(1), QStringLiteral("user:") + first);
}

// The age of each conversation moves on with the minute tick the bubbles and status rows share,
// while the list is in view; a list shown again after a conversation on top of it is right at once.
TEST_F(ConversationList, TheAgesOfTheRowsFollowTheClockAndAreRightWhenTheListIsShownAgain) {
    syncMessages();
    clock_.setNow(QDateTime::currentDateTimeUtc()); // the service dates its messages by the wall clock
    MessagesView* view = showList();
    ASSERT_TRUE(waitFor([&] { return view->controller()->conversations().size() == 3 && rowAt(view, 2); }));
    const auto agesShownRight = [&] {
        for (int row = 0; row < 3; ++row) {
            const QString expected = messages::MessageTableViewCell::ageText(
                view->controller()->conversations()[size_t(row)].timestamp(), clock_.now());
            const QString shown = rowAt(view, row)->timestamp()->text();
            if (shown != expected) {
                ADD_FAILURE() << "row " << row << " shows " << shown.toStdString() << ", not "
                              << expected.toStdString();
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(agesShownRight());
    const QString first = rowAt(view, 0)->timestamp()->text();
    for (int minutes : {1, 9, 50}) {
        SCOPED_TRACE(minutes);
        clock_.advance(std::chrono::minutes(minutes));
        EXPECT_TRUE(agesShownRight());
    }
    EXPECT_NE(rowAt(view, 0)->timestamp()->text(), first);

    // Hidden under a conversation while the hours pass, the rows tick no more; back, they are right.
    auto* conversation = new QWidget;
    stack_->push(conversation, false);
    ASSERT_TRUE(waitFor([&] { return !view->isVisible(); }));
    clock_.advance(std::chrono::hours(3));
    stack_->pop(false);
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(agesShownRight()) << "back on the list, the ages are those of three hours before";
}

// Every kind of row that shows an age (a status, a reply under a status, a message bubble, a
// conversation) moves on with the minute tick while shown, ticks no more while hidden, and is right
// at once when shown again.
TEST(RowAges, EveryKindOfRowFollowsTheTickWhileShownAndIsRightWhenShownAgain) {
    platform::ManualScheduler clock;
    platform::ScopedScheduler installed(clock);
    const QDateTime sent = clock.now().addSecs(-90);
    model::Status status = model::Status::make();
    status.setId(QStringLiteral("100"));
    status.setText(QStringLiteral("An age to follow"));
    status.setDisplayText(status.text());
    status.setTimestamp(sent);
    model::DirectMessageEvent message = model::DirectMessageEvent::make();
    message.setText(QStringLiteral("An age to follow"));
    message.setDisplayText(message.text());
    message.setTimestamp(sent);
    const model::Account account = model::Account::make();

    status::StatusTableViewCell statusRow;
    statusRow.configure(status);
    status::StatusReplyTableViewCell replyRow;
    replyRow.configure(status);
    messages::MessageTableViewCell bubble(true);
    bubble.configure(message, account);
    ConversationTableViewCell conversation;
    conversation.configure(message);
    struct Row {
        const char* kind;
        QWidget* widget;
        std::function<QString()> age;
    };
    const Row rows[] = {
        {"status", &statusRow, [&] { return statusRow.timestamp()->text(); }},
        {"reply", &replyRow, [&] { return replyRow.timestamp()->text(); }},
        {"bubble", &bubble, [&] { return bubble.timestamp()->text(); }},
        {"conversation", &conversation, [&] { return conversation.timestamp()->text(); }},
    };
    for (const Row& row : rows) {
        row.widget->resize(420, 160);
        row.widget->show();
    }
    const auto agesRight = [&] {
        bool right = true;
        for (const Row& row : rows)
            if (row.age() != messages::MessageTableViewCell::ageText(sent, clock.now())) {
                ADD_FAILURE() << row.kind << " shows " << row.age().toStdString();
                right = false;
            }
        return right;
    };
    ASSERT_TRUE(agesRight());
    for (int minutes : {1, 7, 60}) {
        SCOPED_TRACE(minutes);
        clock.advance(std::chrono::minutes(minutes));
        EXPECT_TRUE(agesRight());
    }
    for (const Row& row : rows)
        row.widget->hide();
    clock.advance(std::chrono::hours(5));
    for (const Row& row : rows)
        row.widget->show();
    EXPECT_TRUE(agesRight()) << "shown again, a row is right before the next tick";
}

// The bar's "New Message" plus stands at the trailing end, "Mark All Read" before it.
TEST_F(ConversationList, TheNewMessageButtonStandsAtTheBarsTrailingEnd) {
    MessagesView* view = showList();
    QToolButton* plus = view->newConversationButton();
    QToolButton* markAll = view->markAllReadButton();
    ASSERT_TRUE(waitFor([&] { return plus->isVisible() && markAll->isVisible(); }));
    const QWidget* top = view->window();
    EXPECT_GT(plus->mapTo(top, QPoint(0, 0)).x(), markAll->mapTo(top, QPoint(markAll->width(), 0)).x() - 1);
}

TEST_F(ConversationList, AnAccountThatSyncedBeforeWithNoMessagesShowsNoMessagesAtOnce) {
    ASSERT_FALSE(realm().safeWrite([&] {
        model::DirectMessageUpdate update = model::DirectMessageUpdate::make();
        update.setAccountId(kDemo);
        update.setLastUpdate(clock_.now());
        realm().add(update.object(), store::UpdatePolicy::Modified);
    }));
    MessagesView* view = showList(false);
    EXPECT_FALSE(view->controller()->firstRefresh());
    ASSERT_TRUE(waitFor([&] { return view->stateView()->isVisible(); }));
    EXPECT_TRUE(view->cover()->isHidden());
    // Undocked: the account avatar goes to the host's account menu.
    ASSERT_TRUE(view->avatarButton());
    QTest::mouseClick(view->avatarButton(), Qt::LeftButton, {}, view->avatarButton()->rect().center());
    EXPECT_EQ(routes_.calls, QStringList{QStringLiteral("avatar")});
}

// The default store moved under a plain file, where no store can be opened, while it lives.
class UnopenableStore {
public:
    UnopenableStore() : saved_(store::Realm::defaultConfiguration()) {
        QFile blocker(folder_.filePath(QStringLiteral("blocker")));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        store::Configuration moved = saved_;
        moved.path = folder_.filePath(QStringLiteral("blocker/default.realm"));
        store::Realm::setDefaultConfiguration(moved);
    }
    ~UnopenableStore() { store::Realm::setDefaultConfiguration(saved_); }

private:
    QTemporaryDir folder_;
    store::Configuration saved_;
};

TEST_F(ConversationList, AFirstSyncThatFailsOverStoredMessagesShowsThemAndStopsTheSpinner) {
    // Messages stored, but no sync of the account ever finished: the first one fails.
    syncMessages();
    ASSERT_FALSE(realm().safeWrite([&] { realm().remove(realm().objects(QStringLiteral("DirectMessageUpdate"))); }));
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/direct_messages/events/list.json"), 500));
    MessagesView* view = showList();
    EXPECT_TRUE(view->controller()->firstRefresh());
    ASSERT_TRUE(waitFor([&] { return view->tableView()->isVisible(); }, 15000)) << "no spinner turns for ever";
    EXPECT_TRUE(view->cover()->isHidden());
    EXPECT_EQ(view->controller()->conversations().size(), 3u);
}

TEST_F(ConversationList, AStoreThatCannotBeOpenedOrReadShowsTheErrorInPlaceOfTheList) {
    {
        UnopenableStore unopenable;
        MessagesView* view = showList();
        ASSERT_TRUE(waitFor([&] { return view->stateView()->isVisible(); }));
        EXPECT_TRUE(view->stateView()->isError());
        EXPECT_EQ(view->stateView()->message(), QStringLiteral("Messages cannot be read"));
        EXPECT_TRUE(view->cover()->isHidden()) << "no spinner turns for ever";
        delete stack_;
        stack_ = nullptr;
    }

    // The messages' table gone from under the store: following them fails, and says so.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store::Realm::defaultConfiguration().path).constData(), &db), SQLITE_OK);
    char* failure = nullptr;
    const int dropped = sqlite3_exec(db, "DROP TABLE \"c_DirectMessageEvent\"", nullptr, nullptr, &failure);
    sqlite3_free(failure);
    sqlite3_close(db);
    ASSERT_EQ(dropped, SQLITE_OK);
    MessagesView* view = showList();
    ASSERT_TRUE(waitFor([&] { return view->stateView()->isVisible(); }));
    EXPECT_TRUE(view->stateView()->isError());
    EXPECT_TRUE(view->stateView()->message().startsWith(QStringLiteral("Messages cannot be read: ")))
        << view->stateView()->message().toStdString();
    EXPECT_TRUE(view->cover()->isHidden());
}

TEST_F(ConversationList, TryAgainReadsTheStoreAnewOnceItOpens) {
    auto unopenable = std::make_unique<UnopenableStore>();
    MessagesView* view = showList();
    ASSERT_TRUE(waitFor([&] { return view->stateView()->isVisible(); }));
    ASSERT_TRUE(view->stateView()->isError());
    unopenable.reset();
    QTest::mouseClick(view->stateView()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view->controller()->conversations().size() == 3 && view->cover()->isHidden(); }));
    EXPECT_TRUE(view->stateView()->isHidden());
    EXPECT_TRUE(view->tableView()->isVisible());
}

class PeoplePicker : public MessagesTest {};

TEST_F(PeoplePicker, AStoreThatCannotBeOpenedShowsTheErrorInPlaceOfThePeople) {
    UnopenableStore unopenable;
    UserPickerViewController picker(account_);
    picker.show();
    ASSERT_TRUE(waitFor([&] { return picker.emptyView()->isVisible(); }));
    EXPECT_EQ(picker.emptyView()->message(), QStringLiteral("People cannot be read"));
    EXPECT_FALSE(picker.tableView()->isVisible());
    // A search still works: the people come from the service.
    QTest::keyClicks(picker.searchBar()->lineEdit(), QStringLiteral("ada"));
    ASSERT_TRUE(waitFor([&] { return !picker.users().empty(); }));
}

TEST_F(PeoplePicker, OpensWithTheFollowedUsersAndSearchesAsTheUserTypes) {
    syncMessages();
    // The account follows Grace and Zoë, as stored.
    model::AccountFollowing following = model::AccountFollowing::getOrCreate(realm(), kDemo);
    ASSERT_FALSE(following.isNull());
    ASSERT_FALSE(realm().safeWrite([&] {
        following.following().append(model::User(storedUser(kGrace).object().detached()));
        following.following().append(model::User(storedUser(kZoe).object().detached()));
    }));
    RecordingRoutes routes;
    auto* list = new MessagesView(account_, true, true);
    list->setScreenRoutes(&routes);
    show(list);
    // The column opened to start a conversation shows the picker by itself, once.
    ASSERT_TRUE(waitFor([&] { return list->picker() != nullptr; }));
    UserPickerViewController* picker = list->picker();
    ASSERT_EQ(picker->users().size(), 2u);
    EXPECT_EQ(picker->users()[0].id(), kGrace);
    EXPECT_EQ(picker->users()[1].id(), kZoe);

    // Blank text starts no request; each letter starts one and cancels the one before, so only
    // the reply to the whole text is shown.
    service->clearRequests();
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/1.1/users/search.json"}, {"delayMs", 400}, {"count", 2}}));
    QTest::keyClicks(picker->searchBar()->lineEdit(), QStringLiteral("  "));
    waitForQueuedWork(); // not an outcome: a request that should not exist would have started by now
    EXPECT_EQ(requestCount(QStringLiteral("/1.1/users/search.json")), 0);
    picker->searchBar()->lineEdit()->clear();
    int changes = 0;
    QObject::connect(picker, &UserPickerViewController::usersChanged, picker, [&] { ++changes; });
    QTest::keyClicks(picker->searchBar()->lineEdit(), QStringLiteral("ada"));
    ASSERT_TRUE(waitFor([&] { return changes >= 1; }));
    // No reply cancelled must come: the service holds those 400 ms, and a request sent after them
    // and held as long is answered after they would have been.
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/1.1/statuses/show.json"}, {"delayMs", 400}, {"count", 1}}));
    ASSERT_TRUE(waitForALaterRequestsAnswer());
    EXPECT_EQ(changes, 1);
    int adaRow = -1;
    for (size_t i = 0; i < picker->users().size(); ++i)
        if (picker->users()[i].screenName() == QStringLiteral("ada_lovelace"))
            adaRow = int(i);
    ASSERT_GE(adaRow, 0);
    const auto searches = requestsTo(QStringLiteral("/1.1/users/search.json"));
    ASSERT_FALSE(searches.isEmpty());
    EXPECT_EQ(searches.last().queryItemValue("q"), QStringLiteral("ada"));
    EXPECT_EQ(searches.last().queryItemValue("count"), QStringLiteral("100"));

    // Picking the row closes the picker and has the host open the conversation.
    picker->tableView()->scrollToRow({0, adaRow});
    ASSERT_TRUE(waitFor([&] { return picker->tableView()->cellForRow({0, adaRow}) != nullptr; }));
    const QRect row = picker->tableView()->rectForRow({0, adaRow});
    QTest::mouseClick(picker->tableView()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(waitFor([&] { return !routes.calls.isEmpty(); }));
    EXPECT_EQ(routes.calls.value(0), QStringLiteral("conversation:1000000002"));
    EXPECT_TRUE(waitFor([&] { return list->picker() == nullptr; }));
}

TEST_F(PeoplePicker, AFailedSearchShowsItsErrorAndCancelClosesWithoutAPick) {
    RecordingRoutes routes;
    auto* list = new MessagesView(account_, true, false);
    list->setScreenRoutes(&routes);
    show(list);
    QTest::mouseClick(list->newConversationButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->picker() != nullptr; }));
    UserPickerViewController* picker = list->picker();
    EXPECT_TRUE(picker->users().empty()) << "no stored followings";
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/users/search.json"), 500, QString(), 1));
    QTest::keyClicks(picker->searchBar()->lineEdit(), QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return picker->emptyView()->isVisible(); }));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->picker() == nullptr; }));
    EXPECT_TRUE(routes.calls.isEmpty());
}

} // namespace

// By keyboard: the arrows select a conversation, drawn on the theme's selection colour; Return opens
// it (the row is let go, as a click lets it go); back from the conversation, the keyboard is on the
// list again with the opened row selected, and the arrows go on from there.
TEST_F(ConversationList, TheKeyboardSeesTheRowItSelectsAndComesBackToTheRowItOpened) {
    syncMessages();
    MessagesView* view = showList();
    ASSERT_TRUE(waitFor([&] { return view->controller()->conversations().size() == 3 && rowAt(view, 2); }));
    kit::TableView* table = view->tableView();
    stack_->activateWindow();
    QApplication::setActiveWindow(stack_);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(table->selectedRow(), (kit::IndexPath{0, 1}));

    QApplication::processEvents();
    const QImage picture = table->viewport()->grab().toImage();
    const QColor plain = testsupport::mostCommonColour(picture, table->rectForRow({0, 0}).adjusted(0, 0, 0, -2));
    const app::ThemePtr theme = app::Theme::current(app::interfaceStyleOf(view));
    EXPECT_EQ(testsupport::mostCommonColour(picture, table->rectForRow({0, 1}).adjusted(0, 0, 0, -2)),
              testsupport::laidOver(theme->tableCellSelection(), plain))
        << "the selected conversation is not drawn as selected";

    const QString opened = view->controller()->conversations()[1].userId();
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(routes_.calls.value(0), QStringLiteral("select:") + opened);
    EXPECT_FALSE(table->selectedRow());
    auto* conversation = new QWidget;
    auto* reply = new QLineEdit(conversation);
    stack_->push(conversation, false);
    reply->setFocus();
    QTest::keyClick(reply, Qt::Key_Escape);
    ASSERT_EQ(stack_->topScreen(), view);
    EXPECT_EQ(QApplication::focusWidget(), table) << "back from the conversation the focus is lost";
    EXPECT_EQ(table->selectedRow(), (kit::IndexPath{0, 1})) << "the opened row is not the selected one";
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->selectedRow(), (kit::IndexPath{0, 2}));
}
