#include "compose/GifCellView.h"
#include "compose/GifPreviewCache.h"
#include "compose/GifSearch.h"
#include "compose/GifSearchViewController.h"
#include "compose/VideoTools.h"
#include "kit/ImageView.h"
#include "kit/SearchBar.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

using namespace nuvra::compose;

namespace {

// Ends the program, saying why, when the main thread has not come back to beat() within the bound:
// a player that deadlocks never returns (the run would sit until the suite's time-out), and one
// whose stop waits on its threads while they wait on the main thread freezes it for seconds.
class StallGuard {
public:
    explicit StallGuard(std::chrono::milliseconds bound)
        : bound_(bound), lastBeat_(now()), watcher_([this] { watch(); }) {}
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;
    ~StallGuard() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watcher_.join();
    }
    void beat() { lastBeat_.store(now(), std::memory_order_relaxed); }

private:
    using Clock = std::chrono::steady_clock;
    static Clock::rep now() { return Clock::now().time_since_epoch().count(); }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, bound_ / 10, [this] { return done_; })) {
            const Clock::duration away(now() - lastBeat_.load(std::memory_order_relaxed));
            if (away <= bound_)
                continue;
            std::fprintf(stderr, "%s: the main thread has not come back for %lld ms: it hangs\n",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(away).count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }

    const std::chrono::milliseconds bound_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false; // guarded by mutex_
    std::atomic<Clock::rep> lastBeat_;
    std::thread watcher_;
};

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
        // The previews play through the build's video tools module.
        ASSERT_TRUE(loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
        GifSearchSettings::setCurrent(GifSearchSettings{service->baseUrl().resolved(QUrl(QStringLiteral("gifs/"))),
                                                        QStringLiteral("nuvra-gif-key")});
    }
    void TearDown() override {
        GifSearchSettings::setCurrent(std::nullopt);
        service->clearFaults();
    }

    // How often the service was asked for this file.
    static int downloadsOf(const QUrl& url) {
        int count = 0;
        for (const QJsonValue& entry : service->control("GET", QStringLiteral("/__control/media-requests")).toArray())
            count += entry.toObject().value(QLatin1String("path")).toString() == url.path();
        return count;
    }

    // The service's previews cross the tile with a white bar, which no GIF picture has; it moves
    // from the left to the right through the preview. Where it begins, or -1.
    static int whiteBarAt(GifCellView* cell) {
        const QImage picture = cell->grab().toImage();
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, picture.height() / 2);
            if (c.red() > 225 && c.green() > 225 && c.blue() > 225)
                return x;
        }
        return -1;
    }
    static bool showsTheWhiteBar(GifCellView* cell) { return whiteBarAt(cell) >= 0; }

    static int previewFiles() {
        return int(QDir(GifPreviewCache::folder()).entryList({QStringLiteral("*.mp4")}, QDir::Files).size());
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

TEST_F(GifSearchScreen, TheTilesInViewPlayTheirPreviewsAndATileShownAgainDownloadsNothing) {
    {
        GifSearchViewController picker;
        picker.resize(400, 420);
        picker.show();
        ASSERT_TRUE(waitFor([&] { return picker.cells().size() == 30; }));
        GifCellView* first = picker.cells().first();
        GifCellView* last = picker.cells().last();
        const QUrl firstPreview = first->gif().previewUrl;
        ASSERT_TRUE(waitFor([&] { return first->showsPreview() && first->isPlaying(); }))
            << "a tile in view plays its preview";
        EXPECT_FALSE(first->pictureView()->isVisible()) << "the preview covers the picture";
        EXPECT_TRUE(waitFor([&] { return showsTheWhiteBar(first); })) << "what is drawn is the preview's frame";
        int furthest = -1;
        EXPECT_TRUE(waitFor([&] {
            const int at = whiteBarAt(first);
            if (at >= 0 && at + 20 < furthest)
                return true;
            furthest = std::max(furthest, at);
            return false;
        })) << "past its end the preview plays on from its start";
        EXPECT_FALSE(last->isDisplayed());
        EXPECT_FALSE(last->isPlaying());
        EXPECT_EQ(downloadsOf(last->gif().previewUrl), 0) << "a tile out of view fetches nothing";
        EXPECT_EQ(downloadsOf(firstPreview), 1);

        QScrollBar* scroll = picker.findChild<QScrollArea*>()->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        ASSERT_TRUE(waitFor([&] { return last->isPlaying(); })) << "the tile scrolled in plays";
        EXPECT_FALSE(first->isPlaying()) << "the tile scrolled out is stopped";
        scroll->setValue(0);
        ASSERT_TRUE(waitFor([&] { return first->isPlaying(); })) << "and plays again when scrolled back";
        EXPECT_EQ(downloadsOf(firstPreview), 1) << "from its copy";

        // New results with the same GIF: a new tile, the same copy.
        QTest::keyClicks(picker.searchBar()->lineEdit(), QStringLiteral("cat"));
        ASSERT_TRUE(waitFor([&] { return !picker.isLoading() && picker.cells().size() < 30; }));
        GifCellView* again = picker.cells().first();
        ASSERT_EQ(again->gif().previewUrl, firstPreview);
        ASSERT_TRUE(waitFor([&] { return again->showsPreview() && again->isPlaying(); }));
        EXPECT_EQ(downloadsOf(firstPreview), 1);
        EXPECT_GT(gifPreviewCache().count(), 0);
        EXPECT_EQ(previewFiles(), gifPreviewCache().count());
    }
    EXPECT_EQ(gifPreviewCache().count(), 0) << "closing the picker lets its copies go";
    EXPECT_EQ(previewFiles(), 0) << "and deletes their files";
}

// Tiles scrolled in and out at once start players and stop them while they are still opening their
// files, at every moment of it; the grid, and its end, never wait on a player.
TEST_F(GifSearchScreen, PreviewsStartedAndStoppedAtAnyMomentNeverHoldUpTheGrid) {
    // GStreamer's first start reads its registry, which may take a while on a busy machine; from
    // then on a scroll that starts and stops players comes back at once.
    StallGuard opening(std::chrono::seconds(30));
    std::optional<StallGuard> scrolling;
    const auto beat = [&] {
        opening.beat();
        if (scrolling)
            scrolling->beat();
    };
    const auto waitBeating = [&](const std::function<bool()>& done) {
        return waitFor([&] {
            beat();
            return done();
        });
    };
    auto picker = std::make_unique<GifSearchViewController>();
    picker->resize(400, 420);
    picker->show();
    ASSERT_TRUE(waitBeating([&] { return picker->cells().size() == 30; }));
    GifCellView* first = picker->cells().first();
    GifCellView* last = picker->cells().last();
    QScrollBar* scroll = picker->findChild<QScrollArea*>()->verticalScrollBar();
    // Both ends' copies are fetched first: from then on a tile shown starts its player at once.
    ASSERT_TRUE(waitBeating([&] { return first->showsPreview(); }));
    scroll->setValue(scroll->maximum());
    ASSERT_TRUE(waitBeating([&] { return last->showsPreview(); }));

    // A stop that waits on its player's threads freezes the grid for a second or more each time, and
    // now and then for ever; the bound leaves room for a sanitizer run on a busy machine of two cores.
    scrolling.emplace(std::chrono::seconds(10));
    for (int round = 0; round < 80; ++round) {
        scroll->setValue(round % 2 ? scroll->maximum() : 0);
        // A different short while each round, so the players are stopped at each step of opening.
        const QDeadlineTimer opened(round % 9);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            beat();
        } while (!opened.hasExpired());
    }
    scroll->setValue(0);
    for (GifCellView* cell : picker->cells()) {
        if (!cell->isDisplayed())
            continue;
        int drawn = -1;
        EXPECT_TRUE(waitBeating([&] {
            const int at = whiteBarAt(cell);
            if (at >= 0 && drawn >= 0 && at != drawn)
                return true;
            drawn = std::max(drawn, at);
            return false;
        })) << "each tile in view plays again: its frames move";
    }
    // Closed while the players it just started open their files.
    scroll->setValue(scroll->maximum());
    picker.reset();
    beat();
}

TEST_F(GifSearchScreen, APreviewThatCannotBeFetchedLeavesThePicture) {
    struct Case {
        int status;
        const char* body;
    };
    const Case cases[] = {{404, ""}, {200, "html"}, {200, "truncated"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(
            service->setFault(QStringLiteral("/gifs/media/gif-0-120x90.mp4"), c.status, QString::fromLatin1(c.body)));
        GifSearchViewController picker;
        picker.resize(400, 420);
        picker.show();
        ASSERT_TRUE(waitFor([&] { return picker.cells().size() == 30; }));
        GifCellView* broken = picker.cells().at(0);
        GifCellView* fine = picker.cells().at(1);
        ASSERT_TRUE(waitFor([&] { return broken->previewFailed() && fine->showsPreview(); }));
        EXPECT_FALSE(broken->showsPreview());
        EXPECT_FALSE(broken->isPlaying());
        EXPECT_TRUE(broken->pictureView()->isVisible()) << "the GIF's picture stays";
        EXPECT_TRUE(waitFor([&] { return !broken->pictureView()->pixmap().isNull(); }));
        EXPECT_FALSE(showsTheWhiteBar(broken));
        ASSERT_TRUE(service->clearFaults());
    }
}

} // namespace
