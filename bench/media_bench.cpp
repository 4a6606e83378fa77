// The media screens on the offscreen platform.
//
// BM_ScrollMediaColumn: a media column of 2,000 tiles (photos of several shapes from a loopback
// server on a thread of its own) scrolled from top to bottom: one pass to load and decode the
// pictures, then three passes with the pictures in the image loader's cache. A frame is one scroll
// step: moving the position, laying out and configuring the tiles that come in, painting the whole
// viewport and handling what the step posted. Goal: p99 within 4 ms with the pictures cached.
//
// BM_OpenLargePicture: the picture pager opened on a 4000 x 3000 photo, until the picture shows.
// The main thread's longest single stretch of work (the pager's creation and first paint, then each
// turn of the event loop: the network, the hand-over of the decoded picture, the first paint of the
// picture) is measured; decoding and scaling run on a worker. Goal: never over 8 ms. The process's
// first opening, which also sets up the network, the disk cache and the styles, is reported apart.
#include "kit/ImageLoader.h"
#include "media/GalleryViewController.h"
#include "media/ImageViewController.h"
#include "media/MediaTimelineView.h"
#include "model/Account.h"
#include "model/MediaEntity.h"
#include "model/User.h"
#include "support/FixedTimeline.h"
#include "support/FrameClock.h"
#include "support/FrameSummary.h"
#include "support/LocalPictureServer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nuvra;

namespace {

constexpr int kTiles = 2000;
constexpr QSize kColumn(400, 800);
constexpr int kStep = kColumn.height() / 4;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// Photos served over loopback HTTP from a thread of its own. A tile asks a photo in its large size
// ("…/photoN?format=jpg&name=large"), so each is also kept under its name without the extension.
class PictureHost {
public:
    PictureHost() {
        const QSize shapes[] = {{1200, 800}, {800, 1200}, {1600, 600}, {1000, 1000}, {900, 1600}, {1400, 900}};
        for (int i = 0; i < 6; ++i) {
            QImage photo(shapes[i], QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x)
                    line[x] = qRgb((x * 7 + i * 40) % 256, (y * 3) % 256, ((x + y) / 8 + i * 30) % 256);
            }
            photo.save(dir_.filePath(QStringLiteral("photo%1.jpg").arg(i)), "JPG", 85);
            photo.save(dir_.filePath(QStringLiteral("photo%1").arg(i)), "JPG", 85);
            ratios_.append(double(shapes[i].width()) / shapes[i].height());
        }
        QImage large(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x)
                line[x] = qRgb((x / 3) % 256, (y / 5) % 256, ((x ^ y) / 16) % 256);
        }
        large.save(dir_.filePath(QStringLiteral("large.jpg")), "JPG", 90);
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_, [this] { server_ = new LocalPictureServer(dir_.path()); }, Qt::BlockingQueuedConnection);
    }
    ~PictureHost() {
        QMetaObject::invokeMethod(
            &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl url(const QString& name) const { return server_->urlOf(name); }
    double ratio(int i) const { return ratios_[i % ratios_.size()]; }

private:
    QTemporaryDir dir_;
    QThread thread_;
    QObject context_; // lives on thread_
    LocalPictureServer* server_ = nullptr;
    QList<double> ratios_;
};

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(benchmark::State& state, const std::string& name, const FrameSummary& s) {
    state.counters[name + "_p99_ms"] = s.p99;
    state.counters[name + "_max_ms"] = s.max;
    std::printf("%-16s frames %6zu  mean %6.3f ms  p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms  over %.1f ms: %zu\n",
                name.c_str(), s.frames, s.mean, s.p50, s.p99, s.max, kFrameBudgetMs, s.over);
}

// One pass from top to bottom, a frame per step; the main thread's CPU time of each frame goes
// into `cpuFrames` when given.
std::vector<double> scrollThrough(kit::CollectionView& view, std::vector<double>* cpuFrames = nullptr) {
    std::vector<double> frames;
    view.setContentOffset({0, 0});
    settle(20);
    const int end = std::max(0, view.contentSize().height() - view.viewport()->height());
    for (int y = kStep; y <= end; y += kStep) {
        const FrameClock frame;
        view.setContentOffset({0, y});
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        frames.push_back(frame.wallMs());
        if (cpuFrames)
            cpuFrames->push_back(frame.cpuMs());
    }
    return frames;
}

void BM_ScrollMediaColumn(benchmark::State& state) {
    PictureHost pictures;
    std::vector<model::Status> statuses;
    for (int i = 0; i < kTiles; ++i) {
        model::User user = model::User::make();
        user.setId(QString::number(100 + i % 20));
        user.setName(QStringLiteral("Author %1").arg(i % 20));
        model::MediaEntity entity = model::MediaEntity::make();
        entity.setId(QString::number(900000 + i));
        entity.setType(model::MediaEntity::Type::photo);
        entity.setAspectRatio(pictures.ratio(i));
        entity.setMediaUrl(pictures.url(QStringLiteral("photo%1.jpg").arg(i % 6)).toString());
        model::Status status = model::Status::make();
        status.setId(QString::number(500000 - i));
        status.setUser(user);
        status.setLikedByMe(i % 5 == 0);
        status.mediaEntities().append(entity);
        statuses.push_back(status);
    }
    model::Account account = model::Account::make();
    account.setId(QStringLiteral("1001"));
    for (auto _ : state) {
        media::MediaTimelineView column(account, [&](timelines::TimelineListView* view) {
            return std::make_shared<mediatest::FixedTimeline>(statuses, view);
        });
        column.resize(kColumn);
        column.show();
        settle(200);
        if (column.collectionView()->numberOfItems(0) != kTiles) {
            state.SkipWithError("the tiles did not come");
            break;
        }
        // The first pass loads every picture; the image loader keeps them.
        const std::vector<double> cold = scrollThrough(*column.collectionView());
        settle(1500);
        scrollThrough(*column.collectionView());
        settle(500);
        std::vector<double> cached, cachedCpu;
        for (int pass = 0; pass < 3; ++pass) {
            const std::vector<double> frames = scrollThrough(*column.collectionView(), &cachedCpu);
            cached.insert(cached.end(), frames.begin(), frames.end());
        }
        std::printf("\n%d tiles, viewport %dx%d, step %d px\n", kTiles, kColumn.width(), kColumn.height(), kStep);
        report(state, "first_pass", summariseFrames(cold, kFrameBudgetMs));
        const FrameSummary warm = summariseFrames(cached, kFrameBudgetMs);
        report(state, "cached_passes", warm);
        const FrameSummary warmCpu = summariseFrames(cachedCpu, kFrameBudgetMs);
        report(state, "cached_cpu", warmCpu);
        std::printf("goal: p99 <= 4 ms with the pictures cached (%s; main-thread CPU p99 %.3f ms)\n",
                    warm.p99 <= 4.0 ? "met" : "MISSED", warmCpu.p99);
    }
}
BENCHMARK(BM_ScrollMediaColumn)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenLargePicture(benchmark::State& state) {
    PictureHost pictures;
    model::MediaEntity entity = model::MediaEntity::make();
    entity.setType(model::MediaEntity::Type::photo);
    double longest = 0, longestCpu = 0;
    double first = 0;
    int opened = 0;
    for (auto _ : state) {
        kit::ImageLoader::shared().clearMemoryCache();
        // A new address each time: nothing of the last opening is reused.
        QUrl url = pictures.url(QStringLiteral("large.jpg"));
        url.setQuery(QStringLiteral("n=%1").arg(opened++));
        entity.setMediaUrl(url.toString());
        FrameClock turn;
        auto* pager = new media::GalleryViewController(QList<model::MediaEntity>{entity}, 0);
        pager->resize(900, 640);
        pager->show();
        pager->repaint();
        double holds = turn.wallMs();
        double holdsCpu = turn.cpuMs();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && pager->currentPage() && pager->currentPage()->isLoading()) {
            turn.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            holds = std::max(holds, turn.wallMs());
            holdsCpu = std::max(holdsCpu, turn.cpuMs());
            QThread::usleep(200);
        }
        turn.restart();
        pager->repaint();
        holds = std::max(holds, turn.wallMs());
        holdsCpu = std::max(holdsCpu, turn.cpuMs());
        if (!pager->currentPage() || pager->currentPage()->image().isNull()) {
            state.SkipWithError("the picture did not show");
            delete pager;
            break;
        }
        // The process's first picture also pays for what every first use does once (the network's
        // and the disk cache's set-up, the style sheets, the fonts): reported apart.
        if (opened == 1)
            first = holds;
        else {
            longest = std::max(longest, holds);
            longestCpu = std::max(longestCpu, holdsCpu);
        }
        state.counters["shown_width"] = pager->currentPage()->image().width();
        delete pager;
    }
    state.counters["longest_hold_ms"] = longest;
    state.counters["longest_hold_cpu_ms"] = longestCpu;
    state.counters["first_opening_hold_ms"] = first;
    std::printf("\nopening a 4000x3000 picture: the main thread held at most %.3f ms at a time (goal <= 8 ms: %s), "
                "the most CPU time of one stretch %.3f ms; the process's first opening %.3f ms\n",
                longest, longest <= 8.0 ? "met" : "MISSED", longestCpu, first);
}
BENCHMARK(BM_OpenLargePicture)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
