#include "compose/GifSearch.h"
#include "compose/GifSearchViewController.h"
#include "kit/SearchBar.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace nuvra::compose;

namespace {

const GifSearchSettings kSettings{QUrl(QStringLiteral("https://gifs.example/")), QStringLiteral("k&y")};

TEST(GifSearchRequests, TrendingAndSearchAddresses) {
    EXPECT_EQ(trendingGifsUrl(kSettings).toString(QUrl::FullyEncoded),
              QStringLiteral("https://gifs.example/v1/gifs/trending?api_key=k%26y&limit=30"));
    struct Case {
        QString typed;
        const char* sent; // none: no request
    };
    const Case cases[] = {
        {QStringLiteral("cat"), "q=cat"},
        {QStringLiteral(" cat "), "q=%20cat%20"},
        {QStringLiteral("cats & dogs"), "q=cats%20%26%20dogs"},
        {QStringLiteral("[x]"), "q=%5Bx%5D"},
        {QStringLiteral("a+b#c"), "q=a%2Bb%23c"},
        {QStringLiteral("   "), nullptr},
        {QStringLiteral("\n"), nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = searchGifsUrl(kSettings, c.typed);
        if (!c.sent) {
            EXPECT_FALSE(url.has_value()) << c.typed.toStdString();
            continue;
        }
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(QUrl::FullyEncoded),
                  QStringLiteral("https://gifs.example/v1/gifs/search?api_key=k%26y&limit=40&") +
                      QLatin1String(c.sent));
    }
    EXPECT_FALSE(GifSearchSettings{}.isAvailable()) << "no key, no search";
}

TEST(GifSearchReplies, ParsesWhatItCanAndSkipsTheRest) {
    const QByteArray reply = R"json({"data": [
        {"images": {"downsized_medium": {"url": "https://m.example/1.gif", "width": "200", "height": "100"},
                    "fixed_width": {"mp4": "https://m.example/1.mp4"}}},
        {"images": {"downsized_medium": {"url": "https://m.example/2.gif", "width": 200, "height": "100"},
                    "fixed_width": {"mp4": "https://m.example/2.mp4"}}},
        {"images": {"downsized_medium": {"url": "https://m.example/3.gif", "width": "10", "height": "10"},
                    "fixed_width": {}}},
        {"images": {"downsized_medium": {"url": "javascript:alert(1)", "width": "10", "height": "10"},
                    "fixed_width": {"mp4": "https://m.example/4.mp4"}}},
        {"nothing": true}
    ]})json";
    const auto gifs = parseGifReply(reply);
    ASSERT_TRUE(gifs.has_value());
    ASSERT_EQ(gifs->size(), 1);
    EXPECT_EQ(gifs->at(0).url, QUrl(QStringLiteral("https://m.example/1.gif")));
    EXPECT_EQ(gifs->at(0).size, QSize(200, 100));
    EXPECT_EQ(gifs->at(0).previewUrl, QUrl(QStringLiteral("https://m.example/1.mp4")));

    EXPECT_EQ(parseGifReply(R"({"data": []})"), QList<Gif>{});
    for (const QByteArray& bad : {QByteArray(), QByteArray("not json"), QByteArray(R"({"meta": 1})"),
                                  QByteArray(R"({"data": {}})"), QByteArray("[1,2]")})
        EXPECT_FALSE(parseGifReply(bad).has_value()) << bad.constData();
}

// The picker against the local service's stand-in of the GIF service.
class GifSearchScreen : public ServiceSuite {
protected:
    void SetUp() override {
        ServiceSuite::SetUp();
        GifSearchSettings::setCurrent(GifSearchSettings{service->baseUrl().resolved(QUrl(QStringLiteral("gifs/"))),
                                                        QStringLiteral("nuvra-gif-key")});
    }
    void TearDown() override {
        GifSearchSettings::setCurrent(std::nullopt);
        service->clearFaults();
    }
};

TEST_F(GifSearchScreen, ASearchAnsweredWithoutAGifListLeavesTheGridAsItWas) {
    GifSearchViewController picker;
    picker.resize(400, 600);
    picker.show();
    ASSERT_TRUE(waitFor([&] { return picker.cells().size() == 30; })) << "trending fills the grid";
    const QList<Gif> trending = picker.gifs();
    const QString searchPath = QStringLiteral("/gifs/v1/gifs/search");
    for (const char* body : {"malformed", "empty", "html"}) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(service->setFault(searchPath, 200, QString::fromLatin1(body), 1));
        QTest::keyClicks(picker.searchBar()->lineEdit(), QStringLiteral("c"));
        ASSERT_TRUE(picker.isLoading()) << "each keystroke searches";
        ASSERT_TRUE(waitFor([&] { return !picker.isLoading(); }));
        EXPECT_EQ(picker.gifs(), trending);
        EXPECT_EQ(picker.cells().size(), 30);
        EXPECT_FALSE(picker.emptyLabel()->isVisible()) << "no empty state for a reply that says nothing";
    }
}

} // namespace
