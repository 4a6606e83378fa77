/*
 * Tests bookmarks against a real store in a temporary folder: adding statuses and links, deleting
 * them, and fetching a link's page for its title and domain. Pages come from a small loopback
 * server that also logs the paths asked for, so a test can show that a request was never made. A
 * fetch test registers its pages, stores a link, waits for the fetch to complete and reads the
 * link's row again. The server runs on the test's own thread, so it answers only while the event
 * loop turns.
 */
#include "TimelinesFixture.h"

#include "model/Announcements.h"
#include "support/AnnouncedTexts.h"
#include "timelines/BookmarkStore.h"
#include "timelines/PageTitle.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace nuvra::api;

using namespace timelinestest;
using namespace nuvra;
using namespace nuvra::timelines;

namespace {

// A small web server on loopback: each path answers a fixed status and body. Over TLS when given a
// key and certificate.
class PageServer {
public:
    // Filled by position as status, body, location. An empty location leaves the Location header
    // out, so only redirects set it.
    struct Page {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };
    PageServer() : PageServer(new QTcpServer) {}
    PageServer(const QSslKey& key, const QSslCertificate& certificate) : PageServer(new QSslServer) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPrivateKey(key);
        configuration.setLocalCertificate(certificate);
        // The cast holds because this constructor passed in a QSslServer itself. The server is
        // already listening by now, but connections are taken up only when the event loop runs, so
        // the first one still gets this configuration.
        static_cast<QSslServer*>(server_.get())->setSslConfiguration(configuration);
        tls_ = true;
    }
    explicit PageServer(QTcpServer* server) : server_(server) {
        // With no port given the system picks a free one, and url() reads it back. A redirect to a
        // server can therefore be written only after that server exists.
        server_->listen(QHostAddress::LocalHost);
        // With QSslServer this signal comes once the handshake is done and the socket is queued;
        // newConnection can come earlier, when nextPendingConnection would still return null.
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                // A request may arrive in pieces, so its bytes are gathered across readyRead
                // calls. The buffer belongs to the connected lambda and goes with the socket.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // The blank line ends the request's headers. Nothing after it is waited for,
                    // which is enough for a GET.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // In "GET /ok HTTP/1.1" the item after the first space is /ok. The path is
                    // logged before the lookup, so requests for unknown pages are recorded too.
                    const QByteArray path = buffer->split(' ').value(1);
                    requests.append(QString::fromLatin1(path));
                    const Page page = pages.value(QString::fromLatin1(path), Page{404, "missing", {}});
                    QByteArray head = "HTTP/1.1 " + QByteArray::number(page.status) +
                                      " X\r\nContent-Type: text/html; charset=utf-8\r\n";
                    if (!page.location.isEmpty())
                        head += "Location: " + page.location + "\r\n";
                    head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n";
                    socket->write(head + page.body);
                    // The socket closes only after the written bytes have gone out, so the end of
                    // a large body is not lost here.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(server_->serverPort())
            .arg(path);
    }

    QHash<QString, Page> pages;
    QStringList requests;

private:
    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
};

// A key and a self-signed certificate for 127.0.0.1, made with the openssl tool; absent without it.
std::optional<std::pair<QSslKey, QSslCertificate>> loopbackCertificate(const QTemporaryDir& folder) {
    if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return std::nullopt;
    const QString keyPath = folder.filePath(QStringLiteral("key.pem"));
    const QString certPath = folder.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // The -nodes option leaves the key without a passphrase, so QSslKey can read it as it is. The
    // subjectAltName entry matters because clients connect by IP address and match that address
    // against the certificate.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyPath, "-out", certPath, "-days", "1",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // A tool that fails to start, runs over a minute or exits with an error gives no certificate,
    // and the caller skips its test instead of failing.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return std::nullopt;
    QFile key(keyPath);
    QFile certificate(certPath);
    if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly))
        return std::nullopt;
    return std::pair{QSslKey(key.readAll(), QSsl::Rsa), QSslCertificate(certificate.readAll())};
}

// Each test gets a new fixture and so an empty store. The reading helpers refresh the realm first,
// so that they see what was committed since the last read.
class Bookmarks : public ::testing::Test {
protected:
    store::Realm& realm() { return *store_.realm(); }
    // Counts the rows of the whole store, whichever account, timeline or bookmark they belong to.
    // This is how the tests notice copies made or rows left behind.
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
        // Reads the status back from the store, so callers get the timeline's stored row and not
        // the object built from the JSON.
        return model::HomeTimeline::find(realm(), kDemo).statuses().at(0);
    }
    model::BookmarkUrl link(const QString& url, const std::optional<QString>& domain = std::nullopt) {
        EXPECT_FALSE(bookmarks::addLink(kDemo, QUrl(url)));
        // Takes the last bookmark in the store's order as the one just added. The domain is
        // written in a second step because addLink takes only an account and a link.
        model::BookmarkUrl made = bookmarks().back().url();
        if (domain) {
            EXPECT_FALSE(realm().safeWrite([&] {
                store::Object o = made.object();
                o.setValue(model::BookmarkUrl::Prop::domain, *domain);
            }));
        }
        return made;
    }
    // The argument is a handle on the stored row, not a snapshot: after the refresh the same
    // handle shows what the fetch recorded, so it can simply be returned.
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
    const testsupport::AnnouncedTexts banners(model::Announcements::kSuccessNotification);
    const model::Status status = storedStatus();
    ASSERT_FALSE(bookmarks::addStatus(kDemo, status));
    ASSERT_FALSE(bookmarks::addStatus(kDemo, status));
    // Bookmarking the same status twice is not treated as a duplicate: both calls succeed, and
    // each announces itself.
    EXPECT_EQ(banners.texts(), QStringList(2, QStringLiteral("Bookmarked")));
    auto rows = bookmarks();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].status().object(), status.object());
    // Three rows are the timeline's status plus one copy for each bookmark. Hashtags follow the
    // same sum, since a copy brings its own entities; deleting one bookmark then takes both counts
    // to two.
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
    // Had the row itself been added to the store it would now be managed, and deleting the
    // bookmark would take it away.
    EXPECT_FALSE(row.isManaged());
    auto rows = bookmarks();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].status().object(), row.object());

    ASSERT_FALSE(bookmarks::deleteBookmark(rows[0]));
    EXPECT_EQ(count(QStringLiteral("Status")), 0);
    // These reads reach into the row's user and hashtags after the delete, so they would fail if
    // the bookmark had shared those objects instead of copying them.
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
        // Only the account id is set. Such a row has nothing to show, yet clearing must find it,
        // so the deletion has to go by account and not by content.
        store::Object hidden(model::Bookmark::classRef());
        hidden.setValue(model::Bookmark::Prop::accountId, kDemo);
        realm().add(hidden);
    }));
    ASSERT_FALSE(bookmarks::deleteAllBookmarks(kDemo));
    const auto left = bookmarks();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].accountId(), QStringLiteral("other"));
    // The link that remains is the other account's, and the status that remains is the home
    // timeline's own, as the bookmark held a copy.
    EXPECT_EQ(count(QStringLiteral("BookmarkUrl")), 1);
    EXPECT_EQ(count(QStringLiteral("Status")), 1);
}

TEST_F(Bookmarks, PageDetails) {
    PageServer server;
    QByteArray big = "<html><head><title>Big page</title></head><body>";
    // The title stands at the very start of a body of more than three megabytes, so this page
    // checks that size alone does not make a fetch fail.
    big += QByteArray(3 * 1024 * 1024, 'x');
    server.pages.insert(
        QStringLiteral("/ok"),
        {200,
         "<html><head><title>\n  Hello \xc3\xa9 world </title></head><body><img src=\"/image\"></body></html>",
         {}});
    server.pages.insert(QStringLiteral("/untitled"), {200, "<html><body>no title</body></html>", {}});
    // The single byte e9 is é in Latin-1 but an incomplete sequence in UTF-8, which the server
    // declares. The page is expected to fail, not to give a garbled title.
    server.pages.insert(QStringLiteral("/latin1"), {200, "<title>caf\xe9</title>", {}});
    server.pages.insert(QStringLiteral("/big"), {200, big, {}});
    server.pages.insert(QStringLiteral("/moved"), {302, "", server.url(QStringLiteral("/gone")).toLatin1()});
    // A redirect out of the web to a local file must end as a failure, with no title or domain
    // recorded.
    server.pages.insert(QStringLiteral("/elsewhere"), {302, "", "file:///etc/passwd"});

    struct Case {
        QString url;
        bool loaded;
        std::optional<QString> title;
        std::optional<QString> domain;
    };
    // A failed fetch leaves both title and domain unset, even where the server answered 200, as
    // for /untitled.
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
    // Checked before the fetch below, which asks for the same path again and would raise the count
    // to two.
    EXPECT_EQ(server.requests.count(QStringLiteral("/ok")), 1);

    // A link that already has a domain keeps it.
    const model::BookmarkUrl named = fetched(link(server.url(QStringLiteral("/ok")), QStringLiteral("example.org")));
    EXPECT_TRUE(named.loaded());
    EXPECT_EQ(named.domain(), QStringLiteral("example.org"));
}

// A page asked for over https is never read over plain http, not even from this machine; https to
// https is followed.
TEST_F(Bookmarks, PageDetailsNeverFollowHttpsToHttp) {
    QTemporaryDir folder;
    const auto credentials = loopbackCertificate(folder);
    if (!credentials)
        GTEST_SKIP() << "no TLS backend or openssl tool";
    // The default configuration is shared by the whole process, so it is saved here and put back
    // at the end; otherwise later tests would go on trusting this certificate.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(credentials->second);
    QSslConfiguration::setDefaultConfiguration(trusting);

    PageServer plain;
    PageServer secure(credentials->first, credentials->second);
    plain.pages.insert(QStringLiteral("/page"), {200, "<title>Plain page</title>", {}});
    secure.pages.insert(QStringLiteral("/page"), {200, "<title>Secure page</title>", {}});
    secure.pages.insert(QStringLiteral("/down"), {302, "", plain.url(QStringLiteral("/page")).toLatin1()});
    secure.pages.insert(QStringLiteral("/across"), {302, "", secure.url(QStringLiteral("/page")).toLatin1()});

    // The direct fetch comes first to show that TLS to this server works. Only then does the
    // failure of /down point to the redirect and not to the certificate.
    const model::BookmarkUrl direct = fetched(link(secure.url(QStringLiteral("/page"))));
    EXPECT_EQ(direct.title(), QStringLiteral("Secure page")) << "the local TLS server is trusted";
    const model::BookmarkUrl across = fetched(link(secure.url(QStringLiteral("/across"))));
    EXPECT_EQ(across.title(), QStringLiteral("Secure page"));

    const model::BookmarkUrl down = fetched(link(secure.url(QStringLiteral("/down"))));
    EXPECT_TRUE(down.failed());
    EXPECT_EQ(down.title(), std::nullopt);
    // A failed fetch alone could still have contacted the plain server; its empty request log
    // shows that the redirect was not even tried.
    EXPECT_TRUE(plain.requests.isEmpty()) << "the plain http page was asked for";
    QSslConfiguration::setDefaultConfiguration(saved);
}

// Plain http goes only to this machine, as every other request of the application.
TEST_F(Bookmarks, PageDetailsKeepToTheAddressPolicy) {
    PageServer server;
    server.pages.insert(QStringLiteral("/page"), {200, "<title>Local page</title>", {}});
    // The target lies in a block reserved for documentation, so no real host is meant. It is tried
    // both as a redirect and as the link itself.
    server.pages.insert(QStringLiteral("/away"), {302, "", "http://192.0.2.1/page"});
    EXPECT_EQ(fetched(link(server.url(QStringLiteral("/page")))).title(), QStringLiteral("Local page"));
    EXPECT_TRUE(fetched(link(server.url(QStringLiteral("/away")))).failed());
    EXPECT_TRUE(fetched(link(QStringLiteral("http://192.0.2.1/page"))).failed());
}

TEST(PageTitle, FirstTitleTextAndUtf8Decoding) {
    EXPECT_EQ(pageTitle("<title>One</title><title>Two</title>"), QStringLiteral("One"));
    // The first title element wins wherever it stands, even inside an svg before the page's own
    // title.
    EXPECT_EQ(pageTitle("<svg><title>Icon</title></svg><title>Page</title>"), QStringLiteral("Icon"));
    EXPECT_EQ(pageTitle("<title>   </title>"), std::nullopt);
    EXPECT_EQ(pageTitle("<p>none</p>"), std::nullopt);
    // The byte c3 opens a two-byte character whose second byte is missing. With true the
    // unfinished end is dropped and "caf" remains; with false the same bytes give no text at all.
    EXPECT_EQ(decodeUtf8("caf\xc3", true), QStringLiteral("caf"));
    EXPECT_EQ(decodeUtf8("caf\xc3", false), std::nullopt);
    EXPECT_EQ(decodeUtf8("caf\xc3\xa9", true), QStringLiteral("café"));
}

} // namespace

namespace {

TEST_F(Bookmarks, ACancelledPageFetchRecordsNothingAndDoesNotComplete) {
    PageServer server;
    server.pages.insert(QStringLiteral("/titled"), {200, "<html><head><title>Titled</title></head></html>", {}});
    const model::BookmarkUrl url = link(server.url(QStringLiteral("/titled")));
    bool completed = false;
    const bookmarks::PageFetch fetch = bookmarks::fetchPageDetails(url, [&] { completed = true; });
    EXPECT_FALSE(fetch.isCancelled());
    // The event loop has not turned since the fetch began, so the server has not answered yet and
    // the cancel comes before any result.
    fetch.cancel();
    fetch.cancel(); // a second cancel does nothing
    // Lets events that were already queued run, so a completion that got past the cancel would
    // show in the checks below.
    QCoreApplication::processEvents();
    realm().refresh();
    EXPECT_TRUE(fetch.isCancelled());
    EXPECT_FALSE(completed);
    EXPECT_FALSE(url.loaded());
    EXPECT_FALSE(url.failed()) << "a cancelled fetch leaves the link new, to be asked for again";
    // The next fetch of the link is a whole one.
    EXPECT_EQ(fetched(url).title(), QStringLiteral("Titled"));
}

} // namespace
