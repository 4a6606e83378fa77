#include "TimelinesFixture.h"

#include "model/EventObserver.h"
#include "platform/NotificationCenter.h"
#include "timelines/BookmarkStore.h"
#include "timelines/PageTitle.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace nuvra::api;

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

// A small web server on loopback: each path answers a fixed status and body.
class PageServer {
public:
    struct Page {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };
    PageServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray path = buffer->split(' ').value(1);
                    requests.append(QString::fromLatin1(path));
                    const Page page = pages.value(QString::fromLatin1(path), Page{404, "missing", {}});
                    QByteArray head = "HTTP/1.1 " + QByteArray::number(page.status) +
                                      " X\r\nContent-Type: text/html; charset=utf-8\r\n";
                    if (!page.location.isEmpty())
                        head += "Location: " + page.location + "\r\n";
                    head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n";
                    socket->write(head + page.body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    QHash<QString, Page> pages;
    QStringList requests;

private:
    QTcpServer server_;
};

class Bookmarks : public ::testing::Test {
protected:
    store::Realm& realm() { return *store_.realm(); }
    qsizetype count(const QString& className) {
        realm().refresh();
        return realm().objects(className).count();
    }
    std::vector<model::Bookmark> bookmarks() {
        realm().refresh();
        std::vector<model::Bookmark> out;
        for (const store::Object& o : realm().objects(QStringLiteral("Bookmark")))
            out.emplace_back(o);
        return out;
    }
    // A timeline status of the demo account with its author and a hashtag.
    model::Status storedStatus() {
        const JSON tweet = JSON::fromData(
            R"({"id_str": "500", "full_text": "#qt rocks", "created_at": "Wed Mar 14 09:12:00 +0000 2012",
            "source": "web", "entities": {"hashtags": [{"text": "qt", "indices": [0, 3]}]},
            "user": {"id_str": "7", "name": "Ada", "screen_name": "ada"}})");
        model::HomeTimeline home = model::HomeTimeline::make(kDemo);
        EXPECT_FALSE(realm().safeWrite([&] {
            store::List list = home.statuses().list();
            list.append(model::Status::fromJson(tweet, kDemo)->object());
            realm().add(home.object());
        }));
        return model::HomeTimeline::find(realm(), kDemo).statuses().at(0);
    }
    model::BookmarkUrl link(const QString& url, const std::optional<QString>& domain = std::nullopt) {
        EXPECT_FALSE(bookmarks::addLink(kDemo, QUrl(url)));
        model::BookmarkUrl made = bookmarks().back().url();
        if (domain) {
            EXPECT_FALSE(realm().safeWrite([&] {
                store::Object o = made.object();
                o.setValue(model::BookmarkUrl::Prop::domain, *domain);
            }));
        }
        return made;
    }
    model::BookmarkUrl fetched(const model::BookmarkUrl& url) {
        bool done = false;
        bookmarks::fetchPageDetails(url, [&] { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        realm().refresh();
        return url;
    }

    StoreFolder store_;
};

TEST_F(Bookmarks, EachBookmarkOwnsItsCopy) {
    int banners = 0;
    auto token = nuvra::platform::NotificationCenter::defaultCenter().addObserver(
        model::EventObserver::successNotification, [&](const nuvra::platform::Notification& n) {
            EXPECT_EQ(n.userInfo.value(model::EventObserver::messageKey).toString(), QStringLiteral("Bookmarked"));
            ++banners;
        });
    const model::Status status = storedStatus();
    ASSERT_FALSE(bookmarks::addStatus(kDemo, status));
    ASSERT_FALSE(bookmarks::addStatus(kDemo, status));
    EXPECT_EQ(banners, 2);
    auto rows = bookmarks();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].status().object(), status.object());
    EXPECT_EQ(count(QStringLiteral("Status")), 3);
    EXPECT_EQ(count(QStringLiteral("HashtagEntity")), 3);

    ASSERT_FALSE(bookmarks::deleteBookmark(rows[0]));
    EXPECT_EQ(bookmarks().size(), 1u);
    EXPECT_EQ(count(QStringLiteral("Status")), 2) << "the copy goes, the timeline's status stays";
    EXPECT_EQ(count(QStringLiteral("HashtagEntity")), 2);
    EXPECT_EQ(count(QStringLiteral("User")), 2);
    EXPECT_EQ(model::HomeTimeline::find(realm(), kDemo).statuses().count(), 1);
}

// A status held only in memory (a search or user-timeline row) stays the row's own: the bookmark
// stores a copy, and deleting the bookmark leaves the row as it was.
TEST_F(Bookmarks, BookmarkOfAnInMemoryRowLeavesTheRowAlone) {
    const JSON tweet = JSON::fromData(
        R"({"id_str": "600", "full_text": "#qt in memory", "created_at": "Wed Mar 14 09:12:00 +0000 2012",
        "source": "web", "entities": {"hashtags": [{"text": "qt", "indices": [0, 3]}]},
        "user": {"id_str": "7", "name": "Ada", "screen_name": "ada"}})");
    const model::Status row = *model::Status::fromJson(tweet, kDemo);
    ASSERT_FALSE(bookmarks::addStatus(kDemo, row));
    EXPECT_FALSE(row.isManaged());
    auto rows = bookmarks();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].status().object(), row.object());

    ASSERT_FALSE(bookmarks::deleteBookmark(rows[0]));
    EXPECT_EQ(count(QStringLiteral("Status")), 0);
    EXPECT_EQ(row.id(), QStringLiteral("600"));
    EXPECT_EQ(row.displayText(), QStringLiteral("#qt in memory"));
    EXPECT_EQ(row.user().screenName(), QStringLiteral("ada"));
    EXPECT_EQ(row.hashtagEntities().count(), 1);
}

TEST_F(Bookmarks, ClearingRemovesHiddenBookmarksOfTheAccountOnly) {
    ASSERT_FALSE(bookmarks::addLink(kDemo, QUrl(QStringLiteral("https://example.org/a"))));
    ASSERT_FALSE(bookmarks::addStatus(kDemo, storedStatus()));
    ASSERT_FALSE(bookmarks::addLink(QStringLiteral("other"), QUrl(QStringLiteral("https://example.org/b"))));
    // A bookmark left with neither status nor link (its status was deleted by a mute).
    ASSERT_FALSE(realm().safeWrite([&] {
        store::Object hidden(model::Bookmark::classRef());
        hidden.setValue(model::Bookmark::Prop::accountId, kDemo);
        realm().add(hidden);
    }));
    ASSERT_FALSE(bookmarks::deleteAllBookmarks(kDemo));
    const auto left = bookmarks();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].accountId(), QStringLiteral("other"));
    EXPECT_EQ(count(QStringLiteral("BookmarkUrl")), 1);
    EXPECT_EQ(count(QStringLiteral("Status")), 1);
}

TEST_F(Bookmarks, PageDetails) {
    PageServer server;
    QByteArray big = "<html><head><title>Big page</title></head><body>";
    big += QByteArray(3 * 1024 * 1024, 'x');
    server.pages.insert(
        QStringLiteral("/ok"),
        {200,
         "<html><head><title>\n  Hello \xc3\xa9 world </title></head><body><img src=\"/image\"></body></html>",
         {}});
    server.pages.insert(QStringLiteral("/untitled"), {200, "<html><body>no title</body></html>", {}});
    server.pages.insert(QStringLiteral("/latin1"), {200, "<title>caf\xe9</title>", {}});
    server.pages.insert(QStringLiteral("/big"), {200, big, {}});
    server.pages.insert(QStringLiteral("/moved"), {302, "", server.url(QStringLiteral("/gone")).toLatin1()});
    server.pages.insert(QStringLiteral("/elsewhere"), {302, "", "file:///etc/passwd"});

    struct Case {
        QString url;
        bool loaded;
        std::optional<QString> title;
        std::optional<QString> domain;
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/ok")), true, QStringLiteral("Hello é world"), QStringLiteral("127.0.0.1")},
        {server.url(QStringLiteral("/untitled")), false, std::nullopt, std::nullopt},
        {server.url(QStringLiteral("/latin1")), false, std::nullopt, std::nullopt},
        {server.url(QStringLiteral("/big")), true, QStringLiteral("Big page"), QStringLiteral("127.0.0.1")},
        {server.url(QStringLiteral("/moved")), false, std::nullopt, std::nullopt}, // the target answers 404
        {server.url(QStringLiteral("/elsewhere")), false, std::nullopt, std::nullopt},
        {QStringLiteral("ftp://127.0.0.1/file"), false, std::nullopt, std::nullopt},
        {QStringLiteral("not a link"), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const model::BookmarkUrl result = fetched(link(c.url));
        EXPECT_EQ(result.loaded(), c.loaded);
        EXPECT_EQ(result.failed(), !c.loaded);
        EXPECT_EQ(result.title(), c.title);
        EXPECT_EQ(result.domain(), c.domain);
    }
    EXPECT_FALSE(server.requests.contains(QStringLiteral("/image"))) << "nothing the page refers to is loaded";
    EXPECT_EQ(server.requests.count(QStringLiteral("/ok")), 1);

    // A link that already has a domain keeps it.
    const model::BookmarkUrl named = fetched(link(server.url(QStringLiteral("/ok")), QStringLiteral("example.org")));
    EXPECT_TRUE(named.loaded());
    EXPECT_EQ(named.domain(), QStringLiteral("example.org"));
}

TEST(PageTitle, FirstTitleTextAndUtf8Decoding) {
    EXPECT_EQ(pageTitle("<title>One</title><title>Two</title>"), QStringLiteral("One"));
    EXPECT_EQ(pageTitle("<svg><title>Icon</title></svg><title>Page</title>"), QStringLiteral("Icon"));
    EXPECT_EQ(pageTitle("<title>   </title>"), std::nullopt);
    EXPECT_EQ(pageTitle("<p>none</p>"), std::nullopt);
    EXPECT_EQ(decodeUtf8("caf\xc3", true), QStringLiteral("caf"));
    EXPECT_EQ(decodeUtf8("caf\xc3", false), std::nullopt);
    EXPECT_EQ(decodeUtf8("caf\xc3\xa9", true), QStringLiteral("café"));
}

} // namespace
