#include "status/WebPagePeekController.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QJsonObject>
#include <QLabel>

#include <memory>

using nuvra::status::WebPagePeekController;

namespace {

using State = WebPagePeekController::State;

class WebPageCard : public ServiceSuite {
protected:
    static QUrl page(const QString& name) { return service->baseUrl().resolved(QUrl(QStringLiteral("pages/") + name)); }

    // How many times the service was asked for the path.
    static int requestsTo(const QString& path) {
        int count = 0;
        for (const QJsonValue& request : service->requests())
            if (request.toObject().value(QStringLiteral("path")).toString() == path)
                ++count;
        return count;
    }
};

// Each page the service serves, as the card ends up: the title once loaded; the address alone, and
// no title, for a page that failed, has no title or is not HTML.
TEST_F(WebPageCard, ShowsThePagesTitleAndAddressOrTheAddressAloneWhenThereIsNoTitle) {
    struct Case {
        const char* page;
        State state;
        const char* title; // the page's title once loaded
    };
    const Case cases[] = {
        {"article.html", State::loaded, "How Lists Stay Fast"},
        {"cafe.html", State::loaded, "Caf\xc3\xa9 & Cr\xc3\xa8me \xe2\x80\x94 the menu"},
        {"failing.html", State::failed, ""},
        {"untitled.html", State::failed, ""},
        {"picture.png", State::failed, ""},
        {"missing.html", State::failed, ""},
    };
    for (const Case& c : cases) {
        const QUrl url = page(QString::fromLatin1(c.page));
        WebPagePeekController card(url);
        card.show();
        EXPECT_EQ(card.addressLabel()->text(), url.toString()) << c.page;
        ASSERT_TRUE(waitFor([&] { return card.state() != State::loading; }, 10000)) << c.page;
        EXPECT_EQ(card.state(), c.state) << c.page;
        EXPECT_EQ(card.pageTitle(), QString::fromUtf8(c.title)) << c.page;
        if (c.state == State::loaded) {
            EXPECT_EQ(card.titleLabel()->text(), QString::fromUtf8(c.title)) << c.page;
        } else {
            EXPECT_NE(card.titleLabel()->text(), QStringLiteral("Loading…")) << c.page;
        }
        EXPECT_TRUE(card.addressLabel()->isVisible()) << c.page << ": the address stays on the card";
        EXPECT_EQ(card.addressLabel()->text(), url.toString()) << c.page;
        EXPECT_EQ(requestsTo(QStringLiteral("/pages/") + QString::fromLatin1(c.page)), 1) << c.page;
    }
}

// A slow page shows the loading state with its address first, then its title.
TEST_F(WebPageCard, SaysItIsLoadingUntilASlowPageAnswers) {
    const QUrl url = page(QStringLiteral("slow.html"));
    WebPagePeekController card(url);
    card.show();
    EXPECT_EQ(card.state(), State::loading);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("Loading…"));
    EXPECT_EQ(card.addressLabel()->text(), url.toString());
    ASSERT_TRUE(waitFor([&] { return card.state() == State::loaded; }, 10000));
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("A Page That Takes Its Time"));
}

// An address that is neither https nor http to this machine is not fetched at all; a card closed
// while its page loads goes without its answer ever reaching it; a password in the address is not
// shown.
TEST_F(WebPageCard, FetchesOnlyWebAddressesAndStopsWhenClosed) {
    for (const QString& address :
         {QStringLiteral("ftp://127.0.0.1:%1/pages/article.html"), QStringLiteral("file:///etc/hostname")}) {
        WebPagePeekController card(QUrl(address.arg(service->port())));
        ASSERT_TRUE(waitFor([&] { return card.state() != State::loading; }, 10000)) << address.toStdString();
        EXPECT_EQ(card.state(), State::failed);
    }
    EXPECT_EQ(requestsTo(QStringLiteral("/pages/article.html")), 0);

    QUrl secret = page(QStringLiteral("slow.html"));
    secret.setUserName(QStringLiteral("anna"));
    secret.setPassword(QStringLiteral("hunter2"));
    auto card = std::make_unique<WebPagePeekController>(secret);
    EXPECT_FALSE(card->addressLabel()->text().contains(QStringLiteral("hunter2")));
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/pages/slow.html")) == 1; }, 10000));
    card.reset(); // closed before the page answers: the answer must find nothing to touch
    // The same page asked for again is answered after the first one's answer was due.
    WebPagePeekController again(page(QStringLiteral("slow.html")));
    ASSERT_TRUE(waitFor([&] { return again.state() != State::loading; }, 10000));
    EXPECT_EQ(again.state(), State::loaded);
}

} // namespace
