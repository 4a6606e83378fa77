// A 1,000-status fixture timeline scrolled from top to bottom, side by side in one run on the
// offscreen platform: (a) our TableView of recycled StatusTableViewCells (avatar, names, marks,
// timestamp, linked text, quoted box, media strip, retweeted-by row, action bar), and (b) QListView
// with a QStyledItemDelegate painting the same statuses as plain text. A frame is one scroll step:
// moving the scroll position, laying out and configuring the cells that come in, painting the
// viewport, and handling what the step posted (decoded images arriving). The first pass is the
// cold one (cells made, rows measured, images decoded); the second scrolls the same way with all
// of that cached. Also: configuring one recycled cell for each status in turn.
#include "api/JSON.h"
#include "model/Status.h"
#include "platform/UserDefaults.h"
#include "kit/TableView.h"
#include "platform/SettingsKeys.h"
#include "support/FixturePictures.h"
#include "support/FrameSummary.h"
#include "support/PlainTextList.h"
#include "support/ScrollFrames.h"
#include "support/LocalPictureServer.h"
#include "status/StatusTableViewCell.h"
#include "support/HomeTimelineFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nuvra::api;

using nuvra::model::Status;
using namespace nuvra::status;

namespace {

constexpr int kStatuses = 1000;
constexpr QSize kViewport(400, 800);
constexpr int kStep = kViewport.height() / 4;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// Small local pictures stand in for the avatars and media of the fixture, so loads go through the
// image loader's file path and decoding instead of the network.
class Pictures {
public:
    Pictures() : server_(new LocalPictureServer(dir_.path(), qApp)) {
        const FixturePictureFiles files = writeFixturePictures(dir_.path());
        for (const QString& name : files.avatars)
            avatars_.append(server_->urlOf(name).toString());
        for (const QString& name : files.photos)
            photos_.append(server_->urlOf(name).toString());
    }
    QString avatar(int i) const { return avatars_[i % avatars_.size()]; }
    QString photo(int i) const { return photos_[i % photos_.size()]; }

private:
    QTemporaryDir dir_;
    LocalPictureServer* server_ = nullptr; // owned by the application
    QStringList avatars_, photos_;
};

void usePictures(Status status, const Pictures& pictures, int& counter) {
    if (status.isNull())
        return;
    if (!status.user().isNull())
        status.user().setProfileImageUrl(pictures.avatar(counter++));
    const auto media = status.mediaEntities();
    for (qsizetype i = 0; i < media.count(); ++i) {
        auto entity = media.at(i);
        entity.setMediaUrl(pictures.photo(counter++));
    }
    usePictures(status.retweetedStatus(), pictures, counter);
    usePictures(status.quotedStatus(), pictures, counter);
}

const std::vector<Status>& timeline() {
    static Pictures pictures;
    static const std::vector<Status> kTimeline = [] {
        std::vector<Status> list =
            Status::fromJsonArray(JSON::fromData(homeTimelineFixture(kStatuses)), QStringLiteral("1001"));
        int counter = 0;
        for (Status& status : list)
            usePictures(status, pictures, counter);
        return list;
    }();
    return kTimeline;
}

QString plainText(const Status& status) {
    const Status shown = status.shownStatus();
    return shown.user().name() + QStringLiteral("  @") + shown.user().screenName() + QLatin1Char('\n') +
           shown.displayText();
}

// (a) ---------------------------------------------------------------------------------------------
class StatusRows : public nuvra::kit::TableViewDataSource {
public:
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return int(timeline().size()); }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return timeline()[size_t(path.row)].id();
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        auto* cell =
            static_cast<StatusTableViewCell*>(table.dequeueReusableCell(QString(StatusTableViewCell::kIdentifier)));
        cell->configure(timeline()[size_t(path.row)]);
        return cell;
    }
};

struct OurList {
    OurList() {
        table.registerCell(QString(StatusTableViewCell::kIdentifier), [] { return new StatusTableViewCell(); });
        table.setEstimatedRowHeight(220);
        table.setDataSource(&rows);
        table.resize(kViewport);
        table.show();
        QCoreApplication::processEvents();
    }
    StatusRows rows;
    nuvra::kit::TableView table;
};

// (b) ---------------------------------------------------------------------------------------------
QStringList plainTexts() {
    QStringList texts;
    for (const Status& status : timeline())
        texts << plainText(status);
    return texts;
}

void report(benchmark::State& state, const char* name, const FrameSummary& s) {
    const std::string prefix(name);
    state.counters[prefix + "_p50_ms"] = s.p50;
    state.counters[prefix + "_p99_ms"] = s.p99;
    state.counters[prefix + "_max_ms"] = s.max;
    std::printf("%-28s frames %5zu  mean %6.3f ms  p50 %6.3f ms  p99 %6.3f ms  max %6.3f ms\n", name, s.frames, s.mean,
                s.p50, s.p99, s.max);
}

void useLayout(int layout) {
    nuvra::platform::UserDefaults::standard().setValue(QString(nuvra::platform::SettingsKeys::kStatusCellLayout),
                                                       qlonglong(layout));
}

void BM_ScrollTimelineSideBySide(benchmark::State& state) {
    useLayout(int(state.range(0)));
    timeline();
    for (auto _ : state) {
        OurList ours;
        PlainTextList plain(plainTexts(), kViewport);
        const FrameSummary oursCold = summariseFrames(scrollThrough(ours.table, kStep));
        const FrameSummary plainCold = summariseFrames(scrollThrough(plain.view, kStep));
        const FrameSummary oursWarm = summariseFrames(scrollThrough(ours.table, kStep));
        const FrameSummary plainWarm = summariseFrames(scrollThrough(plain.view, kStep));
        std::printf("\nlayout %lld, %d statuses, viewport %dx%d, step %d px\n", qlonglong(state.range(0)), kStatuses,
                    kViewport.width(), kViewport.height(), kStep);
        report(state, "status_cells_first_pass", oursCold);
        report(state, "plain_list_first_pass", plainCold);
        report(state, "status_cells_second_pass", oursWarm);
        report(state, "plain_list_second_pass", plainWarm);
        state.counters["p99_ratio_first_pass"] = oursCold.p99 / plainCold.p99;
        state.counters["p99_ratio_second_pass"] = oursWarm.p99 / plainWarm.p99;
        std::printf("p99 ratio (ours / plain): first pass %.2f, second pass %.2f; budget %.1f ms: first-pass max %s, "
                    "second-pass max %s\n",
                    oursCold.p99 / plainCold.p99, oursWarm.p99 / plainWarm.p99, kFrameBudgetMs,
                    oursCold.max <= kFrameBudgetMs ? "inside" : "OVER",
                    oursWarm.max <= kFrameBudgetMs ? "inside" : "OVER");
    }
}
BENCHMARK(BM_ScrollTimelineSideBySide)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Configuring one recycled cell for each status in turn, as the table does when a row comes in:
// reuse preparation, configure, and the layout at the column's width.
void BM_ConfigureRecycledCell(benchmark::State& state) {
    useLayout(int(state.range(0)));
    const auto& statuses = timeline();
    StatusTableViewCell cell;
    cell.resize(kViewport.width(), 300);
    cell.show();
    std::vector<double> times;
    times.reserve(statuses.size());
    size_t i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        cell.prepareForReuse();
        cell.configure(statuses[i % statuses.size()]);
        const int height = cell.preferredHeight(kViewport.width());
        cell.resize(kViewport.width(), height);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        ++i;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const FrameSummary s = summariseFrames(times);
    state.counters["p99_ms"] = s.p99;
    state.counters["max_ms"] = s.max;
    state.counters["mean_ms"] = s.mean;
    std::printf(
        "configure a recycled cell (layout %lld): mean %.3f ms, p99 %.3f ms, max %.3f ms; a quarter frame is %.2f ms\n",
        qlonglong(state.range(0)), s.mean, s.p99, s.max, kFrameBudgetMs / 4);
}
BENCHMARK(BM_ConfigureRecycledCell)->Arg(0)->Arg(1)->Arg(2)->Iterations(kStatuses)->Unit(benchmark::kMicrosecond);

} // namespace
