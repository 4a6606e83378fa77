// The conversation screen against the local service: bubbles, signed media, sending with an
// attachment, failures that keep what was typed, and arrivals.
#include "MessagesFixture.h"
#include "support/FaultyDisk.h"
#include "support/RecordingRowRoutes.h"
#include "support/RowHeights.h"

#include "app/ThemeNotifications.h"
#include "compose/GifSearch.h"
#include "compose/GifSearchViewController.h"
#include "messages/MessageBubbleLayout.h"
#include "messages/MessageTableViewCell.h"
#include "status/MessageMediaRequest.h"
#include "status/StatusFonts.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <thread>

using namespace messagestest;
using messages::ConversationViewController;
using messages::MessageTableViewCell;

namespace {

// Every connection of this program goes through the wrapper, which notes the flushes' threads.
[[maybe_unused]] const bool kDiskWrapped = [] {
    faultydisk::install();
    return true;
}();

// Records what the bubbles ask; the rest opens nothing.
class Conversation : public MessagesTest {
protected:
    ConversationViewController* open(const QString& partner) {
        auto* screen = new ConversationViewController(account_, storedUser(partner));
        screen->setRoutes(&routes_);
        show(screen);
        return screen;
    }
    static MessageTableViewCell* cellAt(ConversationViewController* screen, int row) {
        return dynamic_cast<MessageTableViewCell*>(screen->tableView()->cellForRow({0, row}));
    }
    static int rows(ConversationViewController* screen) { return screen->tableView()->totalRowCount(); }
    // Types the text into the compose bar and clicks "Send".
    static void typeAndSend(ConversationViewController* screen, const QString& text) {
        screen->composeView()->setFocus();
        QTest::keyClicks(screen->composeView(), text);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    }
    static bool sendsEnded(ConversationViewController* screen) {
        return screen->pendingSends() == 0 && !screen->sendIndicator();
    }
    testsupport::RecordingRowRoutes routes_;
};

TEST_F(Conversation, OpeningMarksItReadAndShowsBubblesOldestFirstWithTheFirstMediumSigned) {
    syncMessages();
    // Zoë's conversation holds the sample photo; a message with a hashtag and a mention joins it.
    ASSERT_EQ(addMessages(1, QStringLiteral("zoe_writes"), QStringLiteral("Try #nuvra with @ada_lovelace")).size(), 1);
    syncMessages();
    const auto before = stored(kZoe);
    ASSERT_GE(before.size(), 4u);
    for (const auto& message : before)
        EXPECT_FALSE(message.read());
    ConversationViewController* screen = open(kZoe);
    for (const auto& message : stored(kZoe))
        EXPECT_TRUE(message.read()) << "opening marks every message of the conversation read";
    ASSERT_EQ(rows(screen), int(before.size()));
    for (int i = 0; i < rows(screen); ++i)
        EXPECT_EQ(screen->tableView()->identifierForRow({0, i}), before[size_t(i)].accountEventKey());

    // The newest message is at the bottom and in sight, with its links; a click on one goes to the
    // routes.
    const int last = rows(screen) - 1;
    ASSERT_TRUE(waitFor([&] { return cellAt(screen, last) != nullptr; }));
    MessageTableViewCell* newest = cellAt(screen, last);
    EXPECT_TRUE(newest->incoming());
    EXPECT_LT(newest->bubbleRect().right(), screen->width() / 2 + 200);
    EXPECT_EQ(newest->textView()->attributedText().links().runs().size(), 2u);
    EXPECT_TRUE(screen->tableView()->isAtBottom());

    // The photo message: its preview loads from the message-media host with the signature.
    int photoRow = -1;
    for (int i = 0; i < rows(screen); ++i)
        if (!before[size_t(i)].mediaEntities().isEmpty())
            photoRow = i;
    ASSERT_GE(photoRow, 0);
    screen->tableView()->scrollToRow({0, photoRow});
    ASSERT_TRUE(waitFor([&] { return cellAt(screen, photoRow) != nullptr; }));
    MessageTableViewCell* photo = cellAt(screen, photoRow);
    ASSERT_TRUE(photo->mediaPreview()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !photo->mediaPreview()->pixmap().isNull(); }));
    const QString mediaUrl = before[size_t(photoRow)].mediaEntities().at(0).mediaUrl();
    EXPECT_TRUE(mediaUrl.contains(QStringLiteral("/dm_media/")));
    bool signedFetch = false;
    for (const QJsonValue& entry : service->requests())
        if (entry["path"].toString().startsWith(QStringLiteral("/dm_media/")))
            signedFetch = signedFetch || (entry["signed"].toBool() && entry["status"].toInt() == 200);
    EXPECT_TRUE(signedFetch);
    // The same medium fetched without the signature is refused.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> unsignedReply(network.get(QNetworkRequest(QUrl(mediaUrl))));
    ASSERT_TRUE(waitFor([&] { return unsignedReply->isFinished(); }));
    const int refusal = unsignedReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    EXPECT_TRUE(refusal == 400 || refusal == 401) << refusal;

    QTest::mouseClick(photo->mediaPreview(), Qt::LeftButton, {}, photo->mediaPreview()->rect().center());
    ASSERT_TRUE(waitFor([&] { return !routes_.asked.isEmpty(); }));
    EXPECT_EQ(routes_.asked.value(0), QStringLiteral("media:") + mediaUrl);
}

// The signature goes only to the message-media host: any other host, scheme or port gets a plain
// request.
TEST(MessageMediaRequest, SignsOnlyTheMessageMediaHost) {
    api::ApiSettings settings = api::ApiSettings::defaults();
    settings.messageMediaBase = QUrl(QStringLiteral("https://ton.example/"));
    const struct {
        const char* url;
        bool signs;
    } cases[] = {
        {"https://ton.example/1.1/ton/data/dm/1/2/a.jpg", true},
        {"https://TON.example/a.jpg", true},
        {"https://ton.example:443/a.jpg", true},
        {"http://ton.example/a.jpg", false},
        {"https://ton.example:8443/a.jpg", false},
        {"https://pbs.example/a.jpg", false},
        {"https://ton.example.evil/a.jpg", false},
        {"https://user@ton.example/a.jpg", false},
        {"file:///tmp/a.jpg", false},
    };
    const auto client = serviceAccountClient(0);
    for (const auto& c : cases) {
        const std::optional<QByteArray> header =
            status::messageMediaAuthorization(QUrl(QString::fromLatin1(c.url)), *client, settings);
        EXPECT_EQ(header.has_value(), c.signs) << c.url;
        if (header) {
            EXPECT_TRUE(header->startsWith("OAuth ")) << c.url;
        }
    }
    // The local service: plain http to the loopback host is its message-media host.
    settings.messageMediaBase = QUrl(QStringLiteral("http://127.0.0.1:4000/"));
    EXPECT_TRUE(status::isMessageMediaAddress(QUrl(QStringLiteral("http://127.0.0.1:4000/dm_media/a.jpg")), settings));
    EXPECT_FALSE(status::isMessageMediaAddress(QUrl(QStringLiteral("http://127.0.0.1:4001/dm_media/a.jpg")), settings));
}

// A medium of a message over its bound fails unread, whether its length is announced or it keeps
// coming; one under the bound is handed over whole.
TEST_F(Conversation, AMessageMediumOverItsBoundFailsUnread) {
    const QUrl url = service->baseUrl().resolved(QUrl(QStringLiteral("dm_media/dm-1-600x400.jpg")));
    const kit::ImageRequest request = status::messageMediaRequest(url, serviceAccountClient(0));
    ASSERT_TRUE(request.loader);
    const struct {
        const char* name;
        qint64 bytes;
        bool announced;
        bool fails;
    } cases[] = {
        {"announced over the bound", status::kMaxMessageMediaBytes + 1, true, true},
        {"unannounced over the bound", status::kMaxMessageMediaBytes + 1, false, true},
        {"under the bound", 64 * 1024, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service->setFault(QJsonObject{{"route", "/dm_media/*"},
                                                  {"status", 200},
                                                  {"body", "huge"},
                                                  {"bytes", double(c.bytes)},
                                                  {"contentLength", c.announced},
                                                  {"count", 1}}));
        std::optional<std::pair<QByteArray, QString>> fetched;
        request.loader->fetch(url, [&](const QByteArray& data, const QString& error) { fetched.emplace(data, error); });
        ASSERT_TRUE(waitFor([&] { return fetched.has_value(); }));
        if (c.fails) {
            EXPECT_TRUE(fetched->first.isEmpty());
            EXPECT_EQ(fetched->second, QStringLiteral("The medium is larger than 20 MB"));
        } else {
            EXPECT_EQ(fetched->first.size(), c.bytes) << fetched->second.toStdString();
        }
    }
}

TEST_F(Conversation, SendingTextAndAPictureStoresTheSentEventOnce) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    const int before = rows(screen);
    screen->attachFile(pictureFile());
    ASSERT_TRUE(screen->currentAttachment());
    EXPECT_TRUE(screen->attachmentView()->isVisible());
    EXPECT_FALSE(screen->attachmentButton()->isVisible());
    typeAndSend(screen, QStringLiteral("A picture for you"));
    // The bar empties at once; the sending indicator shows until the send ends.
    EXPECT_TRUE(screen->composeView()->text().isEmpty());
    EXPECT_FALSE(screen->attachmentView()->isVisible());
    EXPECT_TRUE(screen->sendIndicator());
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen); }));
    // The stored message reaches the table with the store's next notification.
    ASSERT_TRUE(waitFor([&] { return rows(screen) == before + 1; }));
    EXPECT_TRUE(screen->failedSends().isEmpty());
    EXPECT_TRUE(messageErrors_.isEmpty());
    const auto messages = stored(kGrace);
    const model::DirectMessageEvent sent = messages.back();
    EXPECT_FALSE(sent.incoming());
    EXPECT_TRUE(sent.read());
    EXPECT_EQ(sent.displayText().trimmed(), QStringLiteral("A picture for you"));
    ASSERT_EQ(sent.mediaEntities().size(), 1);
    EXPECT_FALSE(sent.user().isNull());
    EXPECT_EQ(sent.user().id(), kGrace);
    EXPECT_EQ(requestCount(kNewEventPath), 1);
    // The newest bubble is the sent one, at the trailing side, with its picture.
    ASSERT_TRUE(waitFor([&] { return cellAt(screen, before) != nullptr; }));
    MessageTableViewCell* cell = cellAt(screen, before);
    EXPECT_FALSE(cell->incoming());
    EXPECT_TRUE(cell->mediaPreview()->isVisible());
    EXPECT_GT(cell->bubbleRect().left(), screen->width() / 4);
}

// A send's reply stores the sent event, and the commit waits for the disk to flush it: on a worker,
// never in a turn of the main thread.
TEST_F(Conversation, TheSentEventIsFlushedToTheDiskOffTheMainThread) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    ASSERT_TRUE(waitForQueuedWork()) << "the opening's own writes (the read marks) are done";
    const int before = rows(screen);
    faultydisk::noteFlushesUnder(QFileInfo(realm().configuration().path).absolutePath());
    typeAndSend(screen, QStringLiteral("Flushed elsewhere"));
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen) && rows(screen) == before + 1; }));
    const std::vector<std::thread::id> flushes = faultydisk::takeFlushingThreads();
    EXPECT_FALSE(flushes.empty()) << "the sent event was written";
    EXPECT_EQ(std::count(flushes.begin(), flushes.end(), std::this_thread::get_id()), 0)
        << "flushed in a turn of the main thread";
    EXPECT_EQ(stored(kGrace).back().displayText().trimmed(), QStringLiteral("Flushed elsewhere"));
    EXPECT_TRUE(screen->failedSends().isEmpty());
}

TEST_F(Conversation, AGifFromTheSearchIsDownloadedAndSent) {
    compose::GifSearchSettings::setCurrent(compose::GifSearchSettings{
        service->baseUrl().resolved(QUrl(QStringLiteral("gifs/"))), QStringLiteral("nuvra-gif-key")});
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    const int before = rows(screen);
    QTest::mouseClick(screen->attachmentButton(), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        menu = screen->findChild<QMenu*>(QStringLiteral("attachMenu"));
        return menu && menu->isVisible();
    }));
    QAction* searchGif = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Search Gif"))
            searchGif = action;
    ASSERT_NE(searchGif, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(searchGif).center());
    compose::GifSearchViewController* search = nullptr;
    ASSERT_TRUE(waitFor([&] {
        search = stack_->window()->findChild<compose::GifSearchViewController*>();
        return search && !search->cells().isEmpty();
    })) << "trending fills the grid";
    QTest::mouseClick(search->cells().first(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->currentAttachment().has_value(); })) << "the GIF downloaded";
    EXPECT_EQ(screen->currentAttachment()->type, compose::AttachmentType::gif);
    EXPECT_TRUE(screen->currentAttachment()->url.isLocalFile());
    typeAndSend(screen, QStringLiteral("a gif"));
    // The service processes a GIF: its status is asked for after the wait it names.
    ASSERT_TRUE(waitFor([&] {
        clock_.advance(std::chrono::seconds(1));
        return sendsEnded(screen);
    }));
    EXPECT_TRUE(screen->failedSends().isEmpty());
    EXPECT_TRUE(messageErrors_.isEmpty()) << messageErrors_.texts().join(u", ").toStdString();
    EXPECT_GT(requestCount(kUploadPath), 0);
    ASSERT_TRUE(waitFor([&] { return rows(screen) == before + 1; }));
    const model::DirectMessageEvent sent = stored(kGrace).back();
    EXPECT_EQ(sent.displayText().trimmed(), QStringLiteral("a gif"));
    EXPECT_EQ(sent.mediaEntities().size(), 1);
    compose::GifSearchSettings::setCurrent(std::nullopt);
}

TEST_F(Conversation, BlankTextSendsNothingAndCtrlReturnSendsFromTheKeyboard) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return screen->composeView()->hasFocus(); })) << "typing goes to the compose bar";
    service->clearRequests();
    QTest::keyClicks(screen->composeView(), QStringLiteral("   "));
    QTest::keyClick(screen->composeView(), Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    EXPECT_EQ(screen->pendingSends(), 0);
    EXPECT_FALSE(screen->composeView()->text().isEmpty()) << "blank text stays where it is";
    screen->composeView()->clear();
    QTest::keyClicks(screen->composeView(), QStringLiteral(" Spaced out "));
    QTest::keyClick(screen->composeView(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen) && requestCount(kNewEventPath) == 1; }));
    const QJsonArray logged = service->requests();
    QString sentText;
    for (const QJsonValue& entry : logged)
        if (entry["path"].toString() == kNewEventPath)
            sentText = entry["json"]["event"]["message_create"]["message_data"]["text"].toString();
    EXPECT_EQ(sentText, QStringLiteral(" Spaced out ")) << "the text goes as typed";
}

TEST_F(Conversation, ASentEventARefreshStoredFirstIsStoredOnce) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    const qsizetype before = stored(kGrace).size();
    // The service takes the message at once but answers late; a refresh stores it meanwhile.
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kNewEventPath}, {"delayMs", 1500}, {"count", 1}}));
    typeAndSend(screen, QStringLiteral("Raced"));
    ASSERT_TRUE(waitFor([&] { return requestCount(kNewEventPath) == 1; }));
    clock_.advance(std::chrono::seconds(121));
    syncMessages();
    ASSERT_EQ(stored(kGrace).size(), before + 1) << "the refresh stored the sent message";
    EXPECT_FALSE(stored(kGrace).back().read());
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen); }));
    EXPECT_EQ(stored(kGrace).size(), before + 1);
    EXPECT_TRUE(stored(kGrace).back().read()) << "the sent copy replaced the stored one";
    EXPECT_TRUE(screen->failedSends().isEmpty());
    EXPECT_TRUE(messageErrors_.isEmpty());
}

TEST_F(Conversation, FailuresKeepWhatWasTypedOrReportSuccessAsTheServiceAnswered) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    const int before = rows(screen);
    const qsizetype storedBefore = stored(kGrace).size();
    struct Case {
        const char* what;
        QJsonObject fault;
        bool withPicture;
        const char* banner; // empty: none, and the send counts as done
    };
    const Case cases[] = {
        {"upload refused", {{"route", kUploadPath}, {"status", 500}, {"count", 1}}, true, "Cannot upload the picture"},
        {"send refused", {{"route", kNewEventPath}, {"status", 500}, {"count", 1}}, false, "Cannot send message"},
        {"connection lost",
         {{"route", kNewEventPath}, {"status", 200}, {"body", "truncated"}, {"count", 1}},
         true,
         "Cannot send message"},
        {"reply without event", {{"route", kNewEventPath}, {"status", 200}, {"body", "x"}, {"count", 1}}, false, ""},
    };
    int failed = 0;
    for (const Case& c : cases) {
        messageErrors_.clear();
        ASSERT_TRUE(service->setFault(c.fault)) << c.what;
        if (c.withPicture)
            screen->attachFile(pictureFile());
        const QString text = QStringLiteral("Keep me: ") + QString::fromLatin1(c.what);
        typeAndSend(screen, text);
        ASSERT_TRUE(waitFor([&] { return sendsEnded(screen); })) << c.what;
        if (QString::fromLatin1(c.banner).isEmpty()) {
            EXPECT_TRUE(messageErrors_.isEmpty()) << c.what;
            EXPECT_EQ(screen->failedSends().size(), failed) << c.what;
            continue;
        }
        EXPECT_EQ(messageErrors_.texts(), QStringList{QString::fromLatin1(c.banner)}) << c.what;
        ++failed;
        ASSERT_EQ(screen->failedSends().size(), failed) << c.what;
        EXPECT_EQ(screen->failedSends().last().text, text) << c.what;
        EXPECT_EQ(screen->failedSends().last().attachment.has_value(), c.withPicture) << c.what;
        // The failed message stays as the newest bubble, marked as not sent.
        const int row = rows(screen) - 1;
        ASSERT_TRUE(waitFor([&] { return cellAt(screen, row) != nullptr; })) << c.what;
        EXPECT_TRUE(cellAt(screen, row)->isFailed()) << c.what;
    }
    EXPECT_EQ(stored(kGrace).size(), storedBefore) << "nothing refused is stored; the event-less reply comes later";
    EXPECT_EQ(rows(screen), before + failed);

    // A click on the first failed bubble sends it again, with its picture.
    service->clearFaults();
    const int firstFailed = before;
    screen->tableView()->scrollToRow({0, firstFailed});
    ASSERT_TRUE(waitFor([&] { return cellAt(screen, firstFailed) != nullptr; }));
    const QRect bubble = screen->tableView()->rectForRow({0, firstFailed});
    QTest::mouseClick(screen->tableView()->viewport(), Qt::LeftButton, {}, bubble.center());
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen) && screen->failedSends().size() == failed - 1; }));
    const auto messages = stored(kGrace);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const model::DirectMessageEvent& m) {
        return m.text().startsWith(QStringLiteral("Keep me: upload refused")) && m.mediaEntities().size() == 1;
    }));
}

// The picture of a message being written is shown from its file: in the compose bar before it
// is sent, and in the bubble of a send that failed.
TEST_F(Conversation, APictureNotYetSentShowsInTheBarAndInItsFailedBubble) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    const QColor blue(40, 120, 200);
    const auto showsPicture = [&blue](const kit::ImageView* view) {
        const QImage image = view->pixmap().toImage();
        return !image.isNull() && image.pixelColor(image.rect().center()) == blue;
    };
    screen->attachFile(pictureFile());
    ASSERT_TRUE(screen->currentAttachment());
    ASSERT_TRUE(screen->currentAttachment()->url.isLocalFile());
    EXPECT_TRUE(waitFor([&] { return showsPicture(screen->attachmentView()->image()); }))
        << "the bar shows the picture";

    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kUploadPath}, {"status", 503}, {"count", 1}}));
    typeAndSend(screen, QStringLiteral("pic fails"));
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen) && screen->failedSends().size() == 1; }));
    const int row = rows(screen) - 1;
    ASSERT_TRUE(waitFor([&] { return cellAt(screen, row) != nullptr; }));
    MessageTableViewCell* bubble = cellAt(screen, row);
    EXPECT_TRUE(bubble->isFailed());
    EXPECT_TRUE(bubble->mediaPreview()->isVisible());
    EXPECT_TRUE(waitFor([&] { return showsPicture(cellAt(screen, row)->mediaPreview()); }))
        << "the failed bubble shows its picture";
}

// After each text-size change every bubble shows its text at the new size, at the height it then
// takes.
TEST_F(Conversation, BubblesTakeTheHeightOfEachNewTextSizeAtOnce) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0 && cellAt(screen, rows(screen) - 1) != nullptr; }));
    const auto bubblesFit = [&] { return testsupport::shownRowsFitTheirContent(screen->tableView()); };
    for (const int size : {8, -4, 3, 0}) {
        app::ThemeNotifications::setTextSize(size);
        EXPECT_TRUE(waitFor(bubblesFit)) << "text size " << size;
        MessageTableViewCell* newest = cellAt(screen, rows(screen) - 1);
        ASSERT_TRUE(newest);
        EXPECT_EQ(newest->textView()->attributedText().attributes().font, status::systemFont(17 + size))
            << "the bubbles show the new size";
    }
}

// A message whose send failed stays in its conversation, marked, with its text and picture: after
// the conversation is left and opened again (the store keeps it, as it does across a restart),
// also when the failure came after the screen had gone, until it is sent again or deleted. A line
// break Return left at the end of the text is not sent.
TEST_F(Conversation, AFailedMessageStaysInItsConversationUntilSentOrDeleted) {
    syncMessages();
    const auto leaveAndOpenAgain = [&] {
        delete stack_;
        stack_ = nullptr;
        return open(kGrace);
    };
    const auto unsentTexts = [](ConversationViewController* screen) {
        QStringList texts;
        for (const ConversationViewController::FailedSend& failed : screen->failedSends())
            texts << failed.text + (failed.attachment ? QStringLiteral(" +picture") : QString());
        return texts;
    };
    const auto sentTexts = [] {
        QStringList texts;
        for (const QJsonValue& entry : service->requests())
            if (entry["path"].toString() == kNewEventPath)
                texts << entry["json"]["event"]["message_create"]["message_data"]["text"].toString();
        return texts;
    };
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0 && screen->composeView()->hasFocus(); }));
    service->clearRequests();

    // Failed while in view, typed with a Return at the end and a picture.
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kNewEventPath}, {"status", 500}, {"count", 1}}));
    screen->attachFile(pictureFile());
    QTest::keyClicks(screen->composeView(), QStringLiteral("text fails"));
    QTest::keyClick(screen->composeView(), Qt::Key_Return);
    QTest::keyClick(screen->composeView(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen) && !screen->failedSends().isEmpty(); }));
    EXPECT_EQ(unsentTexts(screen), QStringList{QStringLiteral("text fails +picture")})
        << "the line break Return left is not part of the message";
    // Failing once its screen has gone.
    ASSERT_TRUE(
        service->setFault(QJsonObject{{"route", kNewEventPath}, {"status", 500}, {"count", 1}, {"delayMs", 400}}));
    typeAndSend(screen, QStringLiteral("fails when gone"));
    ASSERT_TRUE(waitFor([&] { return sentTexts().size() == 2; }));
    screen = leaveAndOpenAgain();
    ASSERT_TRUE(waitFor([&] { return unsentTexts(screen).size() == 2; }))
        << unsentTexts(screen).join(u", ").toStdString();
    EXPECT_EQ(unsentTexts(screen),
              (QStringList{QStringLiteral("text fails +picture"), QStringLiteral("fails when gone")}));
    const int storedRows = int(stored(kGrace).size());
    EXPECT_EQ(rows(screen), storedRows + 2);
    for (const int row : {storedRows, storedRows + 1}) {
        screen->tableView()->scrollToRow({0, row});
        ASSERT_TRUE(waitFor([&] { return cellAt(screen, row) != nullptr; }));
        EXPECT_TRUE(cellAt(screen, row)->isFailed()) << row;
    }
    EXPECT_TRUE(screen->composeView()->text().isEmpty());

    // Deleted from its menu: gone, also after leaving.
    service->clearFaults();
    const QRect second = screen->tableView()->rectForRow({0, storedRows + 1});
    QContextMenuEvent press(QContextMenuEvent::Mouse, second.center(),
                            screen->tableView()->viewport()->mapToGlobal(second.center()));
    QApplication::sendEvent(screen->tableView()->viewport(), &press);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        menu = screen->findChild<QMenu*>(QStringLiteral("unsentMenu"));
        return menu && menu->isVisible();
    }));
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Delete Message"))
            remove = action;
    ASSERT_TRUE(remove);
    remove->trigger();
    menu->close();
    EXPECT_EQ(unsentTexts(screen), QStringList{QStringLiteral("text fails +picture")});

    // Sent again by a click: stored as sent, and no longer unsent anywhere.
    screen->tableView()->scrollToRow({0, storedRows});
    ASSERT_TRUE(waitFor([&] { return cellAt(screen, storedRows) != nullptr; }));
    const QRect first = screen->tableView()->rectForRow({0, storedRows});
    QTest::mouseClick(screen->tableView()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen) && int(stored(kGrace).size()) == storedRows + 1; }));
    EXPECT_EQ(sentTexts().size(), 3);
    EXPECT_EQ(sentTexts().last(), QStringLiteral("text fails")) << "sent as typed, less the line break";
    EXPECT_EQ(stored(kGrace).back().mediaEntities().size(), 1);
    screen = leaveAndOpenAgain();
    ASSERT_TRUE(waitFor([&] { return rows(screen) == storedRows + 1; }));
    EXPECT_TRUE(screen->failedSends().isEmpty());
}

// A message the service refuses (a client error) goes back into the empty compose bar with its
// picture, to be changed; the bar is never overwritten when something new was put in meanwhile.
TEST_F(Conversation, ARefusedMessageGoesBackIntoTheComposeBarWithItsPicture) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    const int before = rows(screen);
    const qsizetype storedBefore = stored(kGrace).size();
    const QJsonObject refusal{
        {"route", kNewEventPath}, {"status", 403}, {"errorCode", 150}, {"count", 1}, {"delayMs", 300}};

    ASSERT_TRUE(service->setFault(refusal));
    screen->attachFile(pictureFile());
    ASSERT_TRUE(screen->currentAttachment());
    const QUrl picture = screen->currentAttachment()->url;
    typeAndSend(screen, QStringLiteral("Refused as it is"));
    EXPECT_TRUE(screen->composeView()->text().isEmpty()) << "the bar empties while it is on its way";
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen); }));
    EXPECT_EQ(messageErrors_.texts(), QStringList{QStringLiteral("You cannot message @grace_hopper")});
    EXPECT_EQ(screen->composeView()->text(), QStringLiteral("Refused as it is"));
    ASSERT_TRUE(screen->currentAttachment());
    EXPECT_EQ(screen->currentAttachment()->url, picture);
    EXPECT_TRUE(screen->attachmentView()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(picture.toLocalFile()));
    EXPECT_TRUE(screen->failedSends().isEmpty());
    EXPECT_EQ(rows(screen), before);

    // Typed into while the refusal was on its way: the new text stays, the refused one is a bubble.
    messageErrors_.clear();
    screen->composeView()->clear();
    screen->removeCurrentAttachment();
    ASSERT_TRUE(service->setFault(refusal));
    typeAndSend(screen, QStringLiteral("First"));
    QTest::keyClicks(screen->composeView(), QStringLiteral("Second"));
    ASSERT_TRUE(waitFor([&] { return sendsEnded(screen); }));
    EXPECT_EQ(messageErrors_.texts(), QStringList{QStringLiteral("You cannot message @grace_hopper")});
    EXPECT_EQ(screen->composeView()->text(), QStringLiteral("Second"));
    ASSERT_EQ(screen->failedSends().size(), 1);
    EXPECT_EQ(screen->failedSends().first().text, QStringLiteral("First"));
    EXPECT_EQ(stored(kGrace).size(), storedBefore);
}

TEST_F(Conversation, MoreThanAPageOfNewMessagesAllArriveAndOlderOnesMoveNothingOnScreen) {
    syncMessages();
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    // The refresh the screen asked for has ended (a request queued behind it ends after it).
    bool synced = false;
    timelines::MessagesUpdater::updater(account_)->update(false, [&] { synced = true; });
    ASSERT_TRUE(waitFor([&] { return synced; }));
    const int before = rows(screen);
    ASSERT_EQ(addMessages(120).size(), 120);
    clock_.advance(std::chrono::seconds(121));
    // The screen's refresh follows the cursor through every new message.
    auto* reopened = new ConversationViewController(account_, storedUser(kGrace));
    stack_->push(reopened, false);
    ASSERT_TRUE(waitFor([&] { return rows(screen) == before + 120; }));
    EXPECT_TRUE(waitFor([&] { return rows(reopened) == before + 120; }));
    stack_->pop(false);

    // Scrolled up into the middle: older messages stored above keep the bubbles where they are.
    const int middle = rows(screen) / 2;
    screen->tableView()->scrollToRow({0, middle}, 40);
    QCoreApplication::processEvents();
    const QString anchorId = screen->tableView()->identifierForRow({0, middle});
    const int topBefore = screen->tableView()->rectForRow({0, middle}).top();
    const model::User grace = storedUser(kGrace);
    ASSERT_FALSE(realm().safeWrite([&] {
        for (int i = 0; i < 30; ++i) {
            model::DirectMessageEvent old = model::DirectMessageEvent::make();
            old.setAccountId(kDemo);
            old.setId(QString::number(100 + i));
            old.setText(QStringLiteral("Old %1").arg(i));
            old.setDisplayText(QStringLiteral("Old %1").arg(i));
            old.setTimestamp(QDateTime(QDate(2001, 1, 1), QTime(9, i), Qt::UTC));
            old.setIncoming(true);
            old.setRead(true);
            old.setUserId(kGrace);
            old.setUser(model::User(grace.object().detached()));
            realm().add(old.object());
        }
    }));
    ASSERT_TRUE(waitFor([&] { return rows(screen) == before + 150; }));
    const auto moved = screen->tableView()->indexPathForIdentifier(anchorId);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->row, middle + 30);
    EXPECT_EQ(screen->tableView()->rectForRow(*moved).top(), topBefore);
}

// While the conversation is open, a message that arrives is read at once, and the ages of the
// bubbles in view move on with the clock.
TEST_F(Conversation, WhileOpenArrivalsAreReadAndBubbleAgesMoveOn) {
    syncMessages();
    clock_.setNow(QDateTime::currentDateTimeUtc()); // the service dates its messages by the wall clock
    ConversationViewController* screen = open(kGrace);
    ASSERT_TRUE(waitFor([&] { return rows(screen) > 0; }));
    bool synced = false;
    timelines::MessagesUpdater::updater(account_)->update(false, [&] { synced = true; });
    ASSERT_TRUE(waitFor([&] { return synced; }));
    const int before = rows(screen);

    ASSERT_EQ(addMessages(1, QStringLiteral("grace_hopper"), QStringLiteral("Incoming while open")).size(), 1);
    clock_.advance(std::chrono::seconds(121));
    synced = false;
    timelines::MessagesUpdater::updater(account_)->update(false, [&] { synced = true; });
    ASSERT_TRUE(waitFor([&] { return synced && rows(screen) == before + 1; }));
    EXPECT_TRUE(waitFor([&] { return stored(kGrace).back().read(); })) << "an arrival in view is read";
    for (const auto& message : stored(kGrace))
        EXPECT_TRUE(message.read()) << message.text().toStdString();

    ASSERT_TRUE(waitFor([&] { return cellAt(screen, before) != nullptr; }));
    const std::optional<QDateTime> arrived = stored(kGrace).back().timestamp();
    ASSERT_TRUE(arrived);
    const QString first = cellAt(screen, before)->timestamp()->text();
    EXPECT_EQ(first, MessageTableViewCell::ageText(arrived, clock_.now()));
    // One tick a minute for every bubble: an age is at most a minute behind.
    const auto ageShown = [&] {
        const QString shown = cellAt(screen, before)->timestamp()->text();
        return shown == MessageTableViewCell::ageText(arrived, clock_.now()) ||
               shown == MessageTableViewCell::ageText(arrived, clock_.now().addSecs(-60));
    };
    for (int minutes : {1, 9, 50}) {
        SCOPED_TRACE(minutes);
        clock_.advance(std::chrono::minutes(minutes));
        EXPECT_TRUE(ageShown()) << cellAt(screen, before)->timestamp()->text().toStdString();
    }
    EXPECT_NE(cellAt(screen, before)->timestamp()->text(), first);
}

// The bubble layout, in numbers a reader can check: a 400-wide cell, text of 100 x 40.
TEST(MessageBubbleLayout, PlacesReceivedAndSentBubblesAtTheirSides) {
    messages::MessageBubbleInput input;
    input.textSize = [](int) { return QSize(100, 40); };
    input.timestampSize = QSize(30, 17);
    const auto received = messages::layoutMessageBubble(input, 400);
    EXPECT_EQ(received.avatar, QRect(12, 32, 32, 32)); // bottom on the bubble's bottom
    EXPECT_EQ(received.bubble, QRect(56, 12, 112, 52));
    EXPECT_EQ(received.text, QRect(62, 18, 100, 40));
    EXPECT_EQ(received.timestamp, QRect(56, 72, 30, 17));
    EXPECT_EQ(received.height, 101);
    input.incoming = false;
    input.showMedia = true;
    const auto sent = messages::layoutMessageBubble(input, 400);
    EXPECT_EQ(sent.avatar, QRect(356, 204, 32, 32));
    EXPECT_EQ(sent.bubble, QRect(232, 12, 112, 52));
    EXPECT_EQ(sent.media, QRect(12, 70, 332, 166));
    EXPECT_EQ(sent.timestamp, QRect(314, 244, 30, 17));
    EXPECT_EQ(sent.height, 273);
    // Media alone: no bubble.
    input.showText = false;
    const auto mediaOnly = messages::layoutMessageBubble(input, 400);
    EXPECT_TRUE(mediaOnly.bubble.isNull());
    EXPECT_EQ(mediaOnly.media.top(), 12);
}

} // namespace
