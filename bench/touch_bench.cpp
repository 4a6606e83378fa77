// The touch layouts, on the offscreen platform:
// (a) the tablet's paging strip of three columns over a stored home timeline of 1,000 statuses,
//     moved sideways a step a frame from the first page to the last and back (as the two-finger
//     pan moves it), then the middle column scrolled top to bottom inside the strip; beside a
//     QScrollArea of three plain QListViews of the same texts moved the same way;
// (b) the phone's tabs: a switch to another tab, counting the frames until the new tab's rows
//     screen has been painted.
// A frame: the move, the window painted into an image, and what that posted handled.
#include "api/ApiSettings.h"
#include "kit/TableView.h"
#include "layout/ColumnLayoutViewController.h"
#include "layout/InterfaceIdiom.h"
#include "layout/PhoneLayoutViewController.h"
#include "layout/TabViewController.h"
#include "layout/TabletLayoutViewController.h"
#include "layout/TabsViewController.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/Status.h"
#include "model/StoreAccess.h"
#include "model/StoreConfiguration.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "settings/StoreClasses.h"
#include "support/FixturePictures.h"
#include "support/FrameClock.h"
#include "support/FrameSummary.h"
#include "support/LocalPictureServer.h"
#include "support/PictureHost.h"
#include "support/PlainTextList.h"
#include "support/RemovedAtExit.h"
#include "support/ScrollFrames.h"
#include "support/StoredHomeTimeline.h"
#include "timeline_screens/TimelineView.h"
#include "timelines/TimelineController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace nuvra;

namespace {

constexpr int kStatuses = 1000;
constexpr QSize kTablet(880, 800); // two of the three columns in view
constexpr QSize kPhone(390, 800);
constexpr int kSideStep = 16;
constexpr double kP99GoalMs = 4.0;
constexpr int kTabFramesGoal = 2;
const QString kAccountId = QStringLiteral("1000000001");

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A signed-in account whose three columns all show its home timeline of kStatuses statuses, their
// pictures on the loopback host.
struct Stored {
    QTemporaryDir dir;
    PictureHost pictures;
    store::RealmRef realm;
    model::Account account;
    QStringList texts;

    Stored() {
        removeFolderAtExit(dir.path());
        nuvra::platform::Keychain::shared().setBackend(
            nuvra::platform::Keychain::makeBackend(nuvra::platform::Keychain::BackendKind::Memory));
        model::StoreConfiguration::configureDefaultStore(dir.filePath(QStringLiteral("default.realm")),
                                                         settings::applicationStoreClasses());
        realm = model::openStore();
        // Nothing leaves the machine: refreshes meet a closed port, pictures come from the host above.
        api::ApiSettings::setCurrent(api::ApiSettings::forServiceRoot(QUrl(QStringLiteral("http://127.0.0.1:9"))));
        account = storeSignedInAccount(*realm, kAccountId, kStatuses, [this](int n) { return pictures.url(n); });
        model::writeOrLog(*realm, "bench columns", [&] {
            store::List(account.columns().list()).removeAll();
            for (int i = 0; i < 3; ++i)
                account.columns().append(
                    model::Column::make(model::ColumnType::plain(model::ColumnType::Kind::hometimeline)));
        });
        realm->refresh();
    }
};

Stored& stored() {
    static Stored* data = new Stored; // outlives every benchmark
    return *data;
}

// The frame's wall time; its main-thread CPU time goes into `cpuFrames`. Not inlined, so that a
// profile shows each frame as a call of its own.
template <class Move>
[[gnu::noinline]] double frame(QWidget& window, std::vector<double>& cpuFrames, Move move) {
    const FrameClock timer;
    move();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paintWindowAsOnScreen(window);
    QCoreApplication::processEvents();
    cpuFrames.push_back(timer.cpuMs());
    return timer.wallMs();
}

void report(benchmark::State& state, const char* name, const FrameSummary& s) {
    state.counters[std::string(name) + "_p99_ms"] = s.p99;
    std::printf("%-28s frames %5zu  mean %6.3f ms  p50 %6.3f ms  p99 %6.3f ms  max %6.3f ms\n", name, s.frames, s.mean,
                s.p50, s.p99, s.max);
}

bool loaded(timeline_screens::TimelineView* view) {
    return view && view->loadingView()->isHidden() && view->controller()->count() > 0;
}

void BM_PagingStripScroll(benchmark::State& state) {
    Stored& data = stored();
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("reduceMotion"), true);
    for (auto _ : state) {
        layout::TabletLayoutViewController tablet(data.account);
        tablet.resize(kTablet);
        tablet.show();
        layout::ColumnLayoutViewController* columns = tablet.columnsViewController();
        QDeadlineTimer deadline(20000);
        auto rootOf = [&](int i) {
            return qobject_cast<timeline_screens::TimelineView*>(columns->columns()[size_t(i)]->rootScreen());
        };
        while (!deadline.hasExpired() && !(loaded(rootOf(0)) && loaded(rootOf(1)) && loaded(rootOf(2))))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(200);
        const int range = int(columns->maximumOffset());
        const PaintWatch stripPainted(&tablet);

        std::vector<double> stripCpu, columnCpu, plainCpu;
        auto sideways = [&] {
            std::vector<double> frames;
            stripCpu.clear();
            for (int x = 0; x <= range; x += kSideStep)
                frames.push_back(frame(tablet, stripCpu, [&] { columns->setContentOffset(x, false); }));
            for (int x = range; x >= 0; x -= kSideStep)
                frames.push_back(frame(tablet, stripCpu, [&] { columns->setContentOffset(x, false); }));
            return frames;
        };
        sideways();  // rows measured and pictures asked for
        settle(500); // and the pictures arrived
        const FrameSummary strip = summariseFrames(sideways());
        stripPainted.requirePainted("paging strip");
        // The middle column scrolled inside the strip.
        kit::TableView* middle = rootOf(1)->tableView();
        scrollThrough(*middle, middle->viewport()->height() / 4);
        const FrameSummary column =
            summariseFrames(scrollThrough(*middle, middle->viewport()->height() / 4, &columnCpu));

        // The plain side: three lists of the same texts side by side in a sideways scroll area.
        QStringList texts;
        for (int row = 0; row < rootOf(0)->controller()->count(); ++row) {
            const model::Status status = rootOf(0)->controller()->statusAt(row).shownStatus();
            texts.append(status.user().name() + QLatin1Char('\n') + status.displayText());
        }
        const QSize listSize(int(columns->pageWidth()) - columns->leadingInset(), kTablet.height());
        QScrollArea area;
        auto* strip3 = new QWidget;
        auto* row = new QHBoxLayout(strip3);
        std::vector<std::unique_ptr<PlainTextList>> lists;
        for (int i = 0; i < 3; ++i) {
            lists.push_back(std::make_unique<PlainTextList>(texts, listSize));
            row->addWidget(&lists.back()->view);
        }
        strip3->resize(listSize.width() * 3 + 24, kTablet.height());
        area.setWidget(strip3);
        area.resize(kTablet);
        area.show();
        settle(100);
        QScrollBar* bar = area.horizontalScrollBar();
        auto plainSideways = [&] {
            std::vector<double> frames;
            plainCpu.clear();
            for (int x = 0; x <= bar->maximum(); x += kSideStep)
                frames.push_back(frame(area, plainCpu, [&] { bar->setValue(x); }));
            for (int x = bar->maximum(); x >= 0; x -= kSideStep)
                frames.push_back(frame(area, plainCpu, [&] { bar->setValue(x); }));
            return frames;
        };
        plainSideways();
        const FrameSummary plain = summariseFrames(plainSideways());

        std::printf("\nthree columns of %d statuses, window %dx%d, %d visible, page %.0f px, %d px a frame\n",
                    rootOf(0)->controller()->count(), kTablet.width(), kTablet.height(), columns->visibleColumns(),
                    columns->pageWidth(), kSideStep);
        report(state, "paging_strip_sideways", strip);
        report(state, "middle_column_scrolled", column);
        report(state, "qscrollarea_of_qlistviews", plain);
        report(state, "paging_strip_sideways_cpu", summariseFrames(stripCpu));
        report(state, "middle_column_scrolled_cpu", summariseFrames(columnCpu));
        report(state, "qscrollarea_of_qlistviews_cpu", summariseFrames(plainCpu));
        state.counters["p99_ratio"] = strip.p99 / plain.p99;
        std::printf("paging strip p99 %.3f ms, column p99 %.3f ms (goal <= %.1f ms): %s; ratio to plain %.2f\n",
                    strip.p99, column.p99, kP99GoalMs,
                    strip.p99 <= kP99GoalMs && column.p99 <= kP99GoalMs ? "met" : "MISSED", strip.p99 / plain.p99);
    }
    nuvra::platform::UserDefaults::standard().remove(QStringLiteral("reduceMotion"));
}
BENCHMARK(BM_PagingStripScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_TabSwitchPaints(benchmark::State& state) {
    Stored& data = stored();
    for (auto _ : state) {
        layout::PhoneLayoutViewController phone(data.account);
        phone.resize(kPhone);
        phone.show();
        layout::TabsViewController* tabs = phone.tabsViewController();
        QDeadlineTimer deadline(20000);
        auto rootOf = [&](int i) {
            return qobject_cast<timeline_screens::TimelineView*>(tabs->tabs()[size_t(i)]->rootScreen());
        };
        while (!deadline.hasExpired() && !loaded(rootOf(0)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(200);
        QImage canvas(kPhone, QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        std::vector<double> times;
        for (int round = 0; round < 12; ++round) {
            const int to = (round + 1) % 3;
            PaintCounter counter;
            // The new tab's screen, or its loading cover while its first rows are read.
            QWidget* screen = rootOf(to);
            QWidget* cover = rootOf(to)->loadingView();
            screen->installEventFilter(&counter);
            cover->installEventFilter(&counter);
            int frames = 0;
            QElapsedTimer timer;
            timer.start();
            tabs->selectTab(to);
            // A frame: what the switch posted handled and the window painted as the screen would.
            while (counter.paints == 0 && frames < 10) {
                QCoreApplication::processEvents();
                QPainter painter(&canvas);
                phone.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                ++frames;
            }
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            screen->removeEventFilter(&counter);
            cover->removeEventFilter(&counter);
            worst = std::max(worst, frames);
            settle(20);
        }
        const FrameSummary s = summariseFrames(times);
        report(state, "tab_switch_to_painted", s);
        state.counters["worst_frames"] = worst;
        std::printf("tab switch: the new tab painted within %d frame(s) at worst (goal <= %d): %s\n", worst,
                    kTabFramesGoal, worst <= kTabFramesGoal ? "met" : "MISSED");
    }
}
BENCHMARK(BM_TabSwitchPaints)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
