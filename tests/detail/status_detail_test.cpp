#include "DetailFixture.h"
#include "support/RowHeights.h"

#include "app/ColourLayoutHelpers.h"
#include "app/ThemeNotifications.h"
#include "model/Bookmark.h"
#include "status/CounterButton.h"
#include "timelines/BookmarkStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

using namespace detailtest;

namespace {

// The conversation's deepest reply, stored nowhere: fetched, then its five ancestors one after the
// other, oldest first above it, while the focused row keeps the top of the screen.
TEST_F(DetailTest, AReplyStoredNowhereIsFetchedWithItsAncestorsAboveIt) {
    detail::StatusDetailView* view = openLoaded(kDeep3);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->status().isManaged());
    QStringList ancestors;
    for (const model::Status& status : view->inReplyTo())
        ancestors.append(status.id());
    EXPECT_EQ(ancestors, (QStringList{kRoot, kFirst, kSecond, kDeep1, kDeep2}));
    EXPECT_EQ(view->focusedPath(), (kit::IndexPath{0, 5}));
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    EXPECT_EQ(view->tableView()->rectForRow(view->focusedPath()).top(), 0) << "the focused row stays in place";
    EXPECT_EQ(logged(QStringLiteral("/1.1/statuses/show.json")).size(), 6);

    // Scrolled up, the chain shows; a tap on an ancestor opens it.
    view->tableView()->scrollToTop();
    ASSERT_TRUE(waitFor([&] { return view->tableView()->cellForRow({0, 0}) != nullptr; }));
    auto* first = dynamic_cast<status::StatusReplyTableViewCell*>(view->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->inReplyToIndicator()->isVisible()) << "nothing above the oldest ancestor";
    EXPECT_TRUE(first->replyIndicator()->isVisible());
    click(first->name());
    EXPECT_EQ(routes_.askedFor(QStringLiteral("status")), QStringList{kRoot});
    routes_.asked.clear();
    // The focused row itself opens nothing.
    view->tableView()->scrollToRow(view->focusedPath());
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    click(view->focusedCell()->name());
    EXPECT_TRUE(routes_.askedFor(QStringLiteral("status")).isEmpty());
}

// Under a chain the detail ends where the screen does: scrolled to its end with the wheel, the
// focused status sits at the top with the chain above it, and below it only what it and its replies
// leave of that screen, never a screen of nothing.
TEST_F(DetailTest, UnderAChainTheEndLeavesTheFocusedStatusAtTheTop) {
    for (const int replies : {0, 2}) {
        SCOPED_TRACE(replies);
        if (replies > 0) {
            ASSERT_EQ(addTweets(QStringLiteral("grace_hopper"), replies, kDeep3).size(), replies);
        }
        detail::StatusDetailView* view = openLoaded(kDeep3);
        ASSERT_TRUE(view);
        ASSERT_EQ(int(view->replies().size()), replies);
        ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
        kit::TableView* table = view->tableView();
        const auto wheelDown = [&] {
            const QPointF at = table->viewport()->rect().center();
            QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(table->viewport(), &wheel);
        };
        int offset = -1;
        ASSERT_TRUE(waitFor([&] {
            const int before = table->contentOffset();
            wheelDown();
            const bool stopped = table->contentOffset() == before && before == offset;
            offset = table->contentOffset();
            return stopped;
        })) << "the wheel never reached the end";
        EXPECT_EQ(table->rectForRow(view->focusedPath()).top(), 0) << "the focused status keeps the top";
    }
}

// After each text-size change every row of the detail has the height of what it then shows.
TEST_F(DetailTest, RowsTakeTheHeightOfEachNewTextSizeAtOnce) {
    detail::StatusDetailView* view = openLoaded(kDeep3);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    const auto rowsFit = [&] { return testsupport::shownRowsFitTheirContent(view->tableView()); };
    for (const int size : {8, -4, 3, 0}) {
        app::ThemeNotifications::setTextSize(size);
        EXPECT_TRUE(waitFor(rowsFit)) << "text size " << size;
    }
}

// At every text size, in a narrow column too, the focused status's header shows its parts whole:
// the name, the screen name above the text, and the date (on a line of its own when the name leaves
// it too little room).
TEST_F(DetailTest, TheHeaderKeepsNameScreenNameAndDateWholeAtLargeText) {
    stack_->resize(360, 700);
    detail::StatusDetailView* view = openLoaded(kDeep3);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    for (const int size : {0, 8}) {
        SCOPED_TRACE(size);
        app::ThemeNotifications::setTextSize(size);
        ASSERT_TRUE(waitFor([&] { return testsupport::shownRowsFitTheirContent(view->tableView()); }));
        const status::StatusDetailTableViewCell* cell = view->focusedCell();
        ASSERT_TRUE(cell);
        EXPECT_GE(cell->name()->width(), cell->name()->naturalWidth());
        EXPECT_GE(cell->timestamp()->width(), cell->timestamp()->naturalWidth()) << "the date is not cut";
        EXPECT_GE(cell->timestamp()->x(), 0);
        EXPECT_LE(cell->timestamp()->geometry().right(), cell->width());
        EXPECT_LE(cell->screenName()->geometry().bottom(), cell->text()->geometry().top())
            << "the text below covers none of the screen name";
        EXPECT_LE(cell->timestamp()->geometry().bottom(), cell->text()->geometry().top());
    }
    app::ThemeNotifications::setTextSize(0);
}

// Replies come in as discovery finds them: the author's thread first, then other people's replies
// page by page, newest first, and the row the reader looks at stays where it is.
TEST_F(DetailTest, RepliesAppearAsDiscoveryFindsThemWithoutMovingTheFocusedRow) {
    const QStringList late = addTweets(QStringLiteral("grace_hopper"), 3, kFirst);
    ASSERT_EQ(late.size(), 3);
    ASSERT_TRUE(service->setFault(
        QJsonObject{{"route", "/1.1/search/tweets.json"}, {"method", "GET"}, {"delayMs", 1500}, {"count", 1}}));
    detail::LoadStatusDetailView* screen = open(kFirst);
    ASSERT_TRUE(waitFor([&] { return screen->detailView() != nullptr; }));
    detail::StatusDetailView* view = screen->detailView();
    ASSERT_TRUE(waitFor([&] { return view->inReplyTo().size() == 1 && view->replies().size() == 1; }));
    ASSERT_TRUE(view->isLoading()) << "the search is still out";
    EXPECT_EQ(view->replies()[0].status.id(), kSecond) << "the author's own thread";
    EXPECT_TRUE(screen->repliesIndicator()->isAnimating());

    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    // Scrolled so that the chain's last lines show above the focused row.
    ASSERT_TRUE(waitFor([&] {
        view->tableView()->scrollToRow(view->focusedPath(), 50);
        return view->tableView()->rectForRow(view->focusedPath()).top() == 50;
    }));
    ASSERT_TRUE(view->isLoading());

    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    QStringList replies;
    for (const status::StatusReply& reply : view->replies())
        replies.append(reply.status.id());
    EXPECT_EQ(replies, (QStringList{kSecond, late[2], late[1], late[0]}));
    EXPECT_EQ(view->tableView()->rectForRow(view->focusedPath()).top(), 50) << "the focused row did not move";
    ASSERT_TRUE(waitFor([&] { return !screen->repliesIndicator()->isAnimating(); }));

    const QJsonArray searches = logged(QStringLiteral("/1.1/search/tweets.json"));
    ASSERT_FALSE(searches.isEmpty());
    const QJsonObject params = searches[0][QLatin1String("params")].toObject();
    EXPECT_EQ(params[QLatin1String("q")].toString(),
              QStringLiteral("to:ada_lovelace AND filter:replies -filter:retweets"));
    EXPECT_EQ(params[QLatin1String("since_id")].toString(), kFirst);
    EXPECT_EQ(params[QLatin1String("result_type")].toString(), QStringLiteral("recent"));
}

// The root's 130 direct replies take two search pages; the author's own replies are the thread.
TEST_F(DetailTest, ALongConversationPagesItsSearch) {
    detail::StatusDetailView* view = openLoaded(kRoot);
    ASSERT_TRUE(view);
    ASSERT_GE(view->replies().size(), 3u);
    EXPECT_EQ(view->replies()[0].status.id(), kFirst);
    EXPECT_EQ(view->replies()[1].status.id(), kSecond);
    EXPECT_EQ(view->replies()[2].status.id(), kSide);
    EXPECT_FALSE(view->replies()[0].isReply);
    EXPECT_TRUE(view->replies()[0].hasReply);
    EXPECT_EQ(view->replies().size(), 3u + 130u);
    for (size_t i = 4; i < view->replies().size(); ++i)
        EXPECT_TRUE(detail::idLess(view->replies()[i].status.id(), view->replies()[i - 1].status.id())) << i;
    EXPECT_EQ(logged(QStringLiteral("/1.1/search/tweets.json")).size(), 2);
    const QJsonArray timeline = logged(QStringLiteral("/1.1/statuses/user_timeline.json"));
    ASSERT_GE(timeline.size(), 2);
    const QJsonObject first = timeline[0][QLatin1String("params")].toObject();
    EXPECT_EQ(first[QLatin1String("since_id")].toString(), kRoot);
    EXPECT_EQ(first[QLatin1String("include_rts")].toString(), QStringLiteral("false"));
    EXPECT_EQ(first[QLatin1String("count")].toString(), QStringLiteral("200"));
}

// Like and retweet on the focused row: the mark shows at once, the count follows the service, and
// a request that fails puts the mark and the flag back and says so.
TEST_F(DetailTest, LikeAndRetweetFromTheDetailScreenAndTheirFailures) {
    const QString id = addTweets(QStringLiteral("zoe_writes"), 1).value(0);
    detail::StatusDetailView* view = openLoaded(id);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    status::CounterButton* like = view->focusedCell()->likeButton();
    EXPECT_FALSE(like->isHighlighted());
    // The icon pulses as the mark turns on: up to half as large again and back.
    double largest = 1.0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { largest = std::max(largest, nuvra::app::pulseScale(view->focusedCell()->likeButton())); });
    sampler.start(5);
    click(like->button());
    ASSERT_TRUE(waitFor([&] { return view->focusedCell()->likeButton()->isHighlighted(); }));
    EXPECT_TRUE(waitFor([&] { return largest > 1.3; }, 3000)) << "it pulsed to " << largest;
    sampler.stop();
    EXPECT_LE(largest, 1.5);
    ASSERT_TRUE(waitFor([&] { return view->status().likedByMe() && view->status().likeCount() == 1; }));
    // The mark is shown before the request reaches the service.
    ASSERT_TRUE(waitFor([&] { return !logged(QStringLiteral("/1.1/favorites/create.json")).isEmpty(); }));
    const QJsonArray likes = logged(QStringLiteral("/1.1/favorites/create.json"));
    ASSERT_EQ(likes.size(), 1);
    EXPECT_EQ(likes[0][QLatin1String("params")][QLatin1String("id")].toString(), id);

    struct Failing {
        const char* what;
        const char* route;
        std::function<status::CounterButton*()> button;
        std::function<bool()> flag;
        bool before;
    };
    const QList<Failing> failing = {
        {"unlike", "/1.1/favorites/destroy.json", [&] { return view->focusedCell()->likeButton(); },
         [&] { return view->status().likedByMe(); }, true},
        {"retweet", "/1.1/statuses/retweet/*", [&] { return view->focusedCell()->retweetButton(); },
         [&] { return view->status().retweetedByMe(); }, false},
    };
    for (const Failing& f : failing) {
        SCOPED_TRACE(f.what);
        errors.clear();
        ASSERT_TRUE(service->setFault(QString::fromLatin1(f.route), 500, QString(), 1));
        click(f.button()->button());
        ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
        EXPECT_EQ(f.flag(), f.before) << "the flag is put back";
        ASSERT_TRUE(waitFor([&] { return f.button()->isHighlighted() == f.before; })) << "and the button";
        EXPECT_EQ(view->status().likeCount(), 1);
    }
}

// With no other row selected, the keyboard reaches the focused status: the menu key lists its
// author with its actions, and the actions' keys act on it as its buttons do.
TEST_F(DetailTest, TheKeyboardReachesTheFocusedStatusAuthorAndActions) {
    const QString id = addTweets(QStringLiteral("zoe_writes"), 1).value(0);
    detail::StatusDetailView* view = openLoaded(id);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    stack_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack_));
    view->tableView()->setFocus(Qt::OtherFocusReason);

    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view->tableView(), &key);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    EXPECT_EQ(titles(menu), (QStringList{"Profile of @zoe_writes", "Reply", "Quote", "Retweet", "Like"}));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(routes_.askedFor(QStringLiteral("user")), QStringList{QStringLiteral("zoe_writes")});

    // From one of its buttons too: the keys belong to the whole list.
    view->focusedCell()->replyButton()->button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    EXPECT_EQ(routes_.askedFor(QStringLiteral("action")), (QStringList{"reply:" + id, "quote:" + id}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
    ASSERT_TRUE(waitFor([&] { return view->focusedCell()->likeButton()->isHighlighted(); }));
    ASSERT_TRUE(waitFor([&] { return view->status().likedByMe(); }));
    // The mark is shown before the request reaches the service.
    ASSERT_TRUE(waitFor([&] { return !logged(QStringLiteral("/1.1/favorites/create.json")).isEmpty(); }));
    const QJsonArray likes = logged(QStringLiteral("/1.1/favorites/create.json"));
    ASSERT_EQ(likes.size(), 1);
    EXPECT_EQ(likes[0][QLatin1String("params")][QLatin1String("id")].toString(), id);
}

// "Like from" another account sends what that account's own state calls for, signed by it.
TEST_F(DetailTest, LikeFromAnotherAccountFollowsThatAccountsOwnState) {
    storeAccount(1);
    const QString id = addTweets(QStringLiteral("zoe_writes"), 1).value(0);
    detail::StatusDetailView* view = openLoaded(id);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    click(view->focusedCell()->likeButton()->button());
    ASSERT_TRUE(waitFor([&] { return logged(QStringLiteral("/1.1/favorites/create.json")).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return view->status().likeCount() == 1; }));

    QWidget* likeButton = view->focusedCell()->likeButton()->button();
    QContextMenuEvent press(QContextMenuEvent::Mouse, likeButton->rect().center(),
                            likeButton->mapToGlobal(likeButton->rect().center()));
    QApplication::sendEvent(likeButton, &press);
    auto* sheet = view->findChild<QMenu*>(QStringLiteral("likeFromSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titles(sheet), (QStringList{"Like from", "@ada_lovelace"})) << "dismissing it is the cancel";
    service->clearRequests();
    choose(sheet, QStringLiteral("@ada_lovelace"));
    ASSERT_TRUE(waitFor([&] { return !logged(QStringLiteral("/1.1/favorites/*")).isEmpty(); }));
    const QJsonArray sent = logged(QStringLiteral("/1.1/favorites/*"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][QLatin1String("path")].toString(), QStringLiteral("/1.1/favorites/create.json"))
        << "ada has not liked it, whatever the demo account did";
    EXPECT_EQ(sent[0][QLatin1String("oauth")][QLatin1String("oauth_token")].toString(),
              ServiceProcess::account(1).token);
    EXPECT_TRUE(errors.isEmpty());
}

// "Retweet from" another account sends what that account's own view of the status calls for,
// asked of the service when the account has no stored copy, signed by that account: a retweet
// where it has not retweeted, an unretweet where it has, whatever the screen's account did.
TEST_F(DetailTest, RetweetFromAnotherAccountFollowsThatAccountsOwnState) {
    storeAccount(1);
    struct Case {
        const char* what;
        bool demoRetweeted;
        bool adaRetweeted;
        QString sent;
    };
    const Case cases[] = {
        {"the demo account retweeted, ada not", true, false, QStringLiteral("/1.1/statuses/retweet/")},
        {"ada retweeted, the demo account not", false, true, QStringLiteral("/1.1/statuses/unretweet/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = addTweets(QStringLiteral("zoe_writes"), 1).value(0);
        for (const auto& [index, retweeted] : {std::pair{0, c.demoRetweeted}, std::pair{1, c.adaRetweeted}}) {
            if (!retweeted)
                continue;
            bool done = false;
            serviceAccountClient(index)->retweetStatus(
                id, std::nullopt, [&](const api::JSON&, const api::HTTPResponse&) { done = true; },
                [&](const api::RequestError& error) { ADD_FAILURE() << error.description().toStdString(); });
            ASSERT_TRUE(waitFor([&] { return done; }));
        }
        detail::StatusDetailView* view = openLoaded(id);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
        EXPECT_EQ(view->status().retweetedByMe(), c.demoRetweeted);

        QWidget* retweetButton = view->focusedCell()->retweetButton()->button();
        QContextMenuEvent press(QContextMenuEvent::Mouse, retweetButton->rect().center(),
                                retweetButton->mapToGlobal(retweetButton->rect().center()));
        QApplication::sendEvent(retweetButton, &press);
        auto* sheet = view->findChild<QMenu*>(QStringLiteral("retweetFromSheet"));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(titles(sheet), (QStringList{"Retweet from", "@ada_lovelace"}));
        service->clearRequests();
        choose(sheet, QStringLiteral("@ada_lovelace"));
        const auto toggles = [] {
            QJsonArray both = logged(QStringLiteral("/1.1/statuses/retweet/*"));
            for (const QJsonValue& entry : logged(QStringLiteral("/1.1/statuses/unretweet/*")))
                both.append(entry);
            return both;
        };
        ASSERT_TRUE(waitFor([&] { return !toggles().isEmpty(); }));
        const QJsonArray sent = toggles();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0][QLatin1String("path")].toString(), c.sent + id + QStringLiteral(".json"));
        EXPECT_EQ(sent[0][QLatin1String("oauth")][QLatin1String("oauth_token")].toString(),
                  ServiceProcess::account(1).token);
        EXPECT_TRUE(errors.isEmpty()) << errors.texts().value(0).toStdString();
        stack_->pop(false);
    }
}

// The more-menu's entries follow the status: its author's mute and report, a retweeter's too, and
// Delete only for the account's own status.
TEST_F(DetailTest, TheMoreMenuOffersWhatTheStatusAllows) {
    const QString retweetId = QStringLiteral("1730000000013000039");
    const QStringList common{"Share Tweet Text", "Share Tweet Link", "Add to Bookmarks",
                             "Show Thread",      "Translate",        "View on Twitter"};
    for (const QString& id : {kRoot, kDemoReply, retweetId}) {
        SCOPED_TRACE(id.toStdString());
        detail::StatusDetailView* view = openLoaded(id);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
        click(view->focusedCell()->moreButton()->button());
        auto* menu = view->findChild<QMenu*>(QStringLiteral("moreMenu"));
        ASSERT_TRUE(menu);
        QStringList expected = common;
        const model::User author = view->status().shownStatus().user();
        expected << "Mute @" + author.screenName() << "Report @" + author.screenName() + " for spam";
        if (id == retweetId) {
            ASSERT_FALSE(view->status().retweetedStatus().isNull());
            const QString retweeter = view->status().user().screenName();
            expected << "Mute @" + retweeter << "Report @" + retweeter + " for spam";
        }
        if (author.id() == kDemo)
            expected << "Delete";
        EXPECT_EQ(id == kDemoReply, author.id() == kDemo);
        EXPECT_EQ(titles(menu), expected);
        if (id == kRoot) {
            choose(menu, QStringLiteral("Show Thread"));
            ASSERT_TRUE(waitFor([&] { return !routes_.askedFor(QStringLiteral("action")).isEmpty(); }));
            EXPECT_EQ(routes_.askedFor(QStringLiteral("action")), QStringList{"showThread:" + kRoot});
        } else {
            menu->close();
        }
        stack_->pop(false);
    }
}

// A delete the service refuses shows in the banner and keeps everything; one it takes closes the
// screen and takes the status out of the store, while a bookmark keeps its copy.
TEST_F(DetailTest, AFailedDeleteShowsAndKeepsTheRow) {
    const QString id = addTweets(QStringLiteral("nuvra_demo"), 1).value(0);
    const model::Status own = fetched(id);
    ASSERT_FALSE(own.isNull());
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(own.object(), store::UpdatePolicy::Modified); }));
    ASSERT_FALSE(timelines::bookmarks::addStatus(kDemo, own));
    const auto storedCopies = [&] {
        return realm().objects(QStringLiteral("Status")).filter(QStringLiteral("id == %@"), {id}).count();
    };
    ASSERT_EQ(storedCopies(), 2) << "the timeline's and the bookmark's";

    detail::StatusDetailView* view = openLoaded(id);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->status().isManaged());
    QWidget* screen = stack_->topScreen();
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/statuses/destroy/*"), 500, QString(), 1));
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    click(view->focusedCell()->moreButton()->button());
    choose(view->findChild<QMenu*>(QStringLiteral("moreMenu")), QStringLiteral("Delete"));
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.texts()[0].startsWith(QStringLiteral("Could not delete the tweet")))
        << errors.texts()[0].toStdString();
    EXPECT_EQ(stack_->topScreen(), screen);
    EXPECT_EQ(storedCopies(), 2);
    EXPECT_TRUE(focusedShown(view));

    click(view->focusedCell()->moreButton()->button());
    choose(view->findChild<QMenu*>(QStringLiteral("moreMenu")), QStringLiteral("Delete"));
    ASSERT_TRUE(waitFor([&] { return stack_->count() == 1; }));
    ASSERT_TRUE(waitFor([&] { return storedCopies() == 1; }));
    const store::Object bookmark = realm().objects(QString::fromLatin1(model::Bookmark::kClassName)).first();
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(model::Bookmark(bookmark).status().id(), id) << "the bookmark still holds its copy";
}

// A deleted status leaves the store the way a muted one does: a retweet that wraps it goes along,
// rather than staying behind with nothing to show.
TEST_F(DetailTest, ADeleteTakesTheRetweetWrappingTheStatusAlong) {
    const QString id = addTweets(QStringLiteral("nuvra_demo"), 1).value(0);
    const model::Status own = fetched(id);
    ASSERT_FALSE(own.isNull());
    const QString wrapperId = QStringLiteral("1790000000000000001");
    ASSERT_FALSE(realm().safeWrite([&] {
        realm().add(own.object(), store::UpdatePolicy::Modified);
        model::Status wrapper = model::Status::make();
        wrapper.setId(wrapperId);
        wrapper.setAccountId(kDemo);
        wrapper.setDisplayText(QStringLiteral("RT"));
        wrapper.setRetweetedStatus(own);
        realm().add(wrapper.object(), store::UpdatePolicy::Modified);
    }));
    const auto stored = [&](const QString& statusId) {
        realm().refresh();
        return realm().objects(QStringLiteral("Status")).filter(QStringLiteral("id == %@"), {statusId}).count();
    };
    ASSERT_EQ(stored(id), 1);
    ASSERT_EQ(stored(wrapperId), 1);

    detail::StatusDetailView* view = openLoaded(id);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    click(view->focusedCell()->moreButton()->button());
    choose(view->findChild<QMenu*>(QStringLiteral("moreMenu")), QStringLiteral("Delete"));
    ASSERT_TRUE(waitFor([&] { return stack_->count() == 1; }));
    ASSERT_TRUE(waitFor([&] { return stored(id) == 0; }));
    EXPECT_EQ(stored(wrapperId), 0) << "the retweet goes with the status it wraps";
    EXPECT_TRUE(errors.isEmpty()) << errors.texts().value(0).toStdString();
}

// A status the service no longer has shows its state, not a spinner; another failure shows its
// message, and "Try Again" then finds the status.
TEST_F(DetailTest, AStatusTheServiceDoesNotHaveShowsNotAvailable) {
    detail::LoadStatusDetailView* gone = open(QStringLiteral("1234"));
    ASSERT_TRUE(waitFor([&] { return gone->isNotAvailable(); }));
    EXPECT_TRUE(gone->stateView()->isVisible());
    EXPECT_EQ(gone->stateView()->message(), QStringLiteral("This Tweet is not available."));
    EXPECT_FALSE(gone->stateView()->isError());
    EXPECT_FALSE(gone->cover()->isVisible());
    EXPECT_FALSE(gone->repliesIndicator()->isAnimating());
    stack_->pop(false);

    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/statuses/show.json"), 500, QString(), 1));
    detail::LoadStatusDetailView* failing = open(kRoot);
    ASSERT_TRUE(waitFor([&] { return failing->stateView()->isVisible(); }));
    EXPECT_TRUE(failing->stateView()->isError());
    EXPECT_FALSE(failing->isNotAvailable());
    click(failing->stateView()->tryAgainButton());
    ASSERT_TRUE(waitFor([&] { return failing->detailView() != nullptr; }));
    EXPECT_EQ(failing->detailView()->status().id(), kRoot);
    EXPECT_FALSE(failing->stateView()->isVisible());
}

// The service's other answers for a tweet it may not show, not-found (144), not allowed (179) or a
// suspended author (63), show the same state; a refusal of another kind shows its message.
TEST_F(DetailTest, NotAllowedAndSuspendedAreNotAvailableToo) {
    struct Case {
        int status;
        int code;
        bool notAvailable;
    };
    const Case cases[] = {{404, 144, true}, {403, 179, true}, {403, 63, true}, {403, 261, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(service->setFault(QJsonObject{{QStringLiteral("route"), QStringLiteral("/1.1/statuses/show.json")},
                                                  {QStringLiteral("method"), QStringLiteral("GET")},
                                                  {QStringLiteral("status"), c.status},
                                                  {QStringLiteral("errorCode"), c.code},
                                                  {QStringLiteral("errorMessage"), QStringLiteral("Refused here.")},
                                                  {QStringLiteral("count"), 1}}));
        detail::LoadStatusDetailView* screen = open(kRoot);
        ASSERT_TRUE(waitFor([&] { return screen->stateView()->isVisible(); }));
        EXPECT_EQ(screen->isNotAvailable(), c.notAvailable);
        EXPECT_EQ(screen->stateView()->isError(), !c.notAvailable);
        EXPECT_EQ(screen->stateView()->message(),
                  c.notAvailable ? QStringLiteral("This Tweet is not available.") : QStringLiteral("Refused here."));
        EXPECT_FALSE(screen->cover()->isVisible());
        stack_->pop(false);
    }
}

// A stored status opens from the store and follows it: a like written elsewhere shows on its row.
// One whose quoted status was never stored is asked for again.
TEST_F(DetailTest, AStoredStatusOpensFromTheStoreAndFollowsIt) {
    model::Status stored = fetched(kSide);
    ASSERT_FALSE(stored.isNull());
    ASSERT_FALSE(realm().safeWrite([&] { realm().add(stored.object(), store::UpdatePolicy::Modified); }));
    service->clearRequests();
    detail::StatusDetailView* view = openLoaded(kSide);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->status().isManaged());
    for (const QJsonValue& shown : logged(QStringLiteral("/1.1/statuses/show.json")))
        EXPECT_NE(shown[QLatin1String("params")][QLatin1String("id")].toString(), kSide) << "not fetched again";
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    EXPECT_FALSE(view->focusedCell()->likeButton()->isHighlighted());
    ASSERT_FALSE(realm().safeWrite([&] { stored.setLikedByMe(true); }));
    ASSERT_TRUE(waitFor([&] { return focusedShown(view) && view->focusedCell()->likeButton()->isHighlighted(); }));
    stack_->pop(false);

    ASSERT_FALSE(realm().safeWrite([&] { stored.setQuotedStatusId(QStringLiteral("1720000000000009999")); }));
    service->clearRequests();
    view = openLoaded(kSide);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->status().isManaged()) << "the service's copy is shown";
    const QJsonArray shows = logged(QStringLiteral("/1.1/statuses/show.json"));
    ASSERT_FALSE(shows.isEmpty());
    EXPECT_EQ(shows[0][QLatin1String("params")][QLatin1String("id")].toString(), kSide);
}

// A failed search (rate-limited, or the service failing) ends discovery with what the thread gave,
// quietly: no banner, and the bar's spinner stops.
TEST_F(DetailTest, AFailedReplySearchQuietlyKeepsTheThread) {
    for (const int status : {429, 500}) {
        SCOPED_TRACE(status);
        // A reset already passed: the next screen asks the service again.
        ASSERT_TRUE(service->setFault(QJsonObject{
            {"route", "/1.1/search/tweets.json"}, {"status", status}, {"count", 1}, {"rateLimitReset", 1}}));
        errors.clear();
        detail::LoadStatusDetailView* screen = open(kFirst);
        ASSERT_TRUE(waitFor([&] { return screen->detailView() && !screen->detailView()->isLoading(); }));
        ASSERT_EQ(screen->detailView()->replies().size(), 1u);
        EXPECT_EQ(screen->detailView()->replies()[0].status.id(), kSecond);
        ASSERT_TRUE(waitFor([&] { return !screen->repliesIndicator()->isAnimating(); }));
        EXPECT_TRUE(errors.isEmpty()) << errors.texts().join(QLatin1Char('\n')).toStdString();
        stack_->pop(false);
    }
}

// The retweet counter and the source menu: the retweeters go to the delegate; "View" opens only a
// web address, through the routes.
TEST_F(DetailTest, TheRetweetCounterAndTheClientMenu) {
    const QString retweetId = QStringLiteral("1730000000013000039");
    detail::StatusDetailView* view = openLoaded(retweetId);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    ASSERT_TRUE(view->focusedCell()->retweetButton()->label()->isVisible());
    click(view->focusedCell()->retweetButton()->label());
    EXPECT_EQ(screenRoutes_.retweeters, QStringList{retweetId});
    // The keys reach what the pointer does: Tab from More to the count, Return opens the retweeters.
    stack_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack_));
    view->focusedCell()->moreButton()->button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->focusedCell()->retweetButton()->label());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(screenRoutes_.retweeters, (QStringList{retweetId, retweetId}));
    stack_->pop(false);
    view = openLoaded(kRoot);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return focusedShown(view); }));
    click(view->focusedCell()->sourceView());
    auto* menu = view->findChild<QMenu*>(QStringLiteral("sourceMenu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList{"Nuvra", "View", "Mute"}));
    choose(menu, QStringLiteral("View"));
    ASSERT_TRUE(waitFor([&] { return !routes_.askedFor(QStringLiteral("link")).isEmpty(); }));
    EXPECT_EQ(routes_.askedFor(QStringLiteral("link")), QStringList{QStringLiteral("https://nuvra.example/")});

    // The client's name by its keys, as by a click.
    stack_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack_));
    view->focusedCell()->sourceView()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), view->focusedCell()->sourceView()) << "the Tab key cannot reach it";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] {
        auto* shown = view->findChild<QMenu*>(QStringLiteral("sourceMenu"));
        return shown && shown->isVisible();
    })) << "Space does not open the client's menu";
}

} // namespace
