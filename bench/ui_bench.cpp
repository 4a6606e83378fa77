// Scrolling a 5,000-row list of status texts, side by side in one run on the offscreen platform:
// (a) our TableView with recycled rich-text cells (links drawn, layouts cached per width),
// (b) QListView with a QStyledItemDelegate painting the same texts as plain text,
// (c) a QScrollArea holding one rich-text QLabel per row;
// once painting the whole viewport after each step, once timing the frame the window itself repaints.
// Also: laying out 200 new rows of status text, and the longest main-thread stall while the image
// loader decodes 100 JPEGs of 1200 x 800.

#include "kit/ImageLoader.h"
#include "kit/RichTextView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TextLayoutCache.h"
#include "kit/TextMetricsCache.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace nuvra::kit;

namespace {

constexpr int kRows = 5000;
constexpr QSize kViewport(400, 800);

QFont textFont() {
    QFont font = QApplication::font();
    font.setPixelSize(15);
    return font;
}

// A status text of 80 to 280 characters with a mention, a hashtag and a link, like a timeline's.
struct Row {
    QString text;
    AttributedText attributed;
    QString html;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> kAll = [] {
        static const QStringList kWords = {
            QStringLiteral("release"), QStringLiteral("morning"),   QStringLiteral("the"),
            QStringLiteral("coffee"),  QStringLiteral("thread"),    QStringLiteral("about"),
            QStringLiteral("a"),       QStringLiteral("new"),       QStringLiteral("build"),
            QStringLiteral("of"),      QStringLiteral("timelines"), QStringLiteral("with"),
            QStringLiteral("faster"),  QStringLiteral("scrolling"), QStringLiteral("today"),
            QStringLiteral("🙂")};
        std::vector<Row> list;
        list.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const QString mention = QStringLiteral("@user%1").arg(i % 97);
            const QString tag = QStringLiteral("#topic%1").arg(i % 13);
            const QString link = QStringLiteral("https://t.co/x%1").arg(i);
            QString text = mention + QLatin1Char(' ');
            const int length = 80 + (i * 37) % 200;
            int w = i;
            while (text.size() < length) {
                text += kWords[w++ % kWords.size()] + QLatin1Char(' ');
                if (text.size() > length / 2 && !text.contains(tag))
                    text += tag + QLatin1Char(' ');
            }
            text += link;
            AttributedText attributed(text, {textFont(), Qt::black, 1.5});
            attributed.addLink(0, int(mention.size()), QStringLiteral("user://%1/x").arg(i));
            const int at = int(text.indexOf(tag));
            attributed.addLink(at, at + int(tag.size()), QStringLiteral("hashtag://x"));
            attributed.addLink(int(text.size() - link.size()), int(text.size()), link);
            QString html = text.toHtmlEscaped();
            html.replace(mention, QStringLiteral("<a href=\"user://x\">%1</a>").arg(mention));
            html.replace(tag, QStringLiteral("<a href=\"hashtag://x\">%1</a>").arg(tag));
            html.replace(link, QStringLiteral("<a href=\"%1\">%1</a>").arg(link));
            list.push_back({text, std::move(attributed), html});
        }
        return list;
    }();
    return kAll;
}

// (a) ---------------------------------------------------------------------------------------------

class TextCell : public TableViewCell {
public:
    TextCell() : TableViewCell(QStringLiteral("text")), text(new RichTextView(this)) {
        text->setLinkColor(QColor(29, 155, 240));
        setBackgroundColor(Qt::white); // the timeline's background: the text's picture is opaque
        addTextOnBackground(text);
    }
    int preferredHeight(int width) const override { return text->heightForWidth(width - 24) + 20; }
    void resizeEvent(QResizeEvent*) override { text->setGeometry(12, 10, width() - 24, height() - 20); }
    RichTextView* text;
};

// Rows that are about to show have their texts measured on the layout workers, so the main thread
// finds their heights in the shared cache.
class PrefetchingTexts : public TableViewDataSourcePrefetching {
public:
    virtual const AttributedText& textForRow(IndexPath path) const = 0;
    void prefetchRows(TableView& table, const QList<IndexPath>& paths) override {
        QList<AttributedText> texts;
        texts.reserve(paths.size());
        for (const IndexPath& path : paths)
            texts.append(textForRow(path));
        TextMetricsCache::shared().prepare(texts, {QColor(29, 155, 240), 0}, table.viewport()->width() - 24);
    }
};

class TextSource : public TableViewDataSource, public PrefetchingTexts {
public:
    const AttributedText& textForRow(IndexPath path) const override { return rows()[size_t(path.row)].attributed; }
    int numberOfRows(const TableView&, int) const override { return kRows; }
    QString identifierForRow(const TableView&, IndexPath path) const override { return QString::number(path.row); }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        auto* cell = static_cast<TextCell*>(table.dequeueReusableCell(QStringLiteral("text")));
        cell->text->setAttributedText(rows()[size_t(path.row)].attributed);
        return cell;
    }
};

struct OurList {
    OurList() {
        table.registerCell(QStringLiteral("text"), [] { return new TextCell; });
        table.setEstimatedRowHeight(90);
        table.setPrefetchDataSource(&source);
        table.setDataSource(&source);
        table.resize(kViewport);
        table.show();
        QCoreApplication::processEvents(); // the window settles its final size first
        // Heights cached: scroll through until every row has been measured at this width.
        QScrollBar* bar = table.verticalScrollBar();
        for (int pass = 0, measured = -1; pass < 4 && measured != table.measureCount(); ++pass) {
            measured = table.measureCount();
            for (int y = 0; y <= bar->maximum(); y += kViewport.height() / 2) {
                bar->setValue(y);
                QCoreApplication::processEvents();
            }
        }
        bar->setValue(0);
        QCoreApplication::processEvents();
    }
    TextSource source;
    TableView table;
};

// (b) ---------------------------------------------------------------------------------------------

class PlainDelegate : public QStyledItemDelegate {
public:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::WrapText;
        option->font = textFont();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(textFont());
        const QRect bounds = metrics.boundingRect(QRect(0, 0, kViewport.width() - 24, 100000), Qt::TextWordWrap,
                                                  index.data().toString());
        return QSize(option.rect.width(), bounds.height() + 20);
    }
};

struct QtList {
    QtList() {
        for (const Row& row : rows())
            model.appendRow(new QStandardItem(row.text));
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.setWordWrap(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(kViewport);
        view.show();
        view.doItemsLayout(); // sizes of every row computed and kept by the view
    }
    QStandardItemModel model;
    PlainDelegate delegate;
    QListView view;
};

// (c) ---------------------------------------------------------------------------------------------

struct LabelList {
    LabelList() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        for (const Row& row : rows()) {
            auto* label = new QLabel(row.html);
            label->setTextFormat(Qt::RichText);
            label->setWordWrap(true);
            label->setFont(textFont());
            label->setContentsMargins(12, 10, 12, 10);
            layout->addWidget(label);
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(kViewport);
        area.show();
        QCoreApplication::processEvents();
    }
    QScrollArea area;
};

// Moves a list one third of its viewport further down, back to the top past the end.
void scrollStep(QAbstractScrollArea& area, int& position) {
    QScrollBar* bar = area.verticalScrollBar();
    position += kViewport.height() / 3;
    if (position > bar->maximum())
        position = 0;
    bar->setValue(position);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// What one step cost a list: its own scrolling (moving widgets, blitting what stays on screen, laying
// out what comes in) and the painting after it.
struct StepNs {
    qint64 scroll = 0;
    qint64 paint = 0;
    StepNs& operator+=(const StepNs& other) {
        scroll += other.scroll;
        paint += other.paint;
        return *this;
    }
    qint64 total() const { return scroll + paint; }
};

// Scrolls one step, then paints the whole viewport with everything on it. Events the step posted are
// handled before the next step, untimed, as the event loop would between frames.
StepNs scrollAndPaint(QAbstractScrollArea& area, int& position, QImage& canvas) {
    QElapsedTimer timer;
    timer.start();
    scrollStep(area, position);
    const qint64 scrolled = timer.nsecsElapsed();
    QPainter painter(&canvas);
    area.viewport()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const StepNs step{scrolled, timer.nsecsElapsed() - scrolled};
    QCoreApplication::processEvents();
    return step;
}

// The frame a user waits for: one scroll step, then the window's own repaint of what changed (a
// blit and the uncovered edge, or whatever the view invalidated), scroll bar included.
StepNs scrollAndFlush(QAbstractScrollArea& area, int& position) {
    QElapsedTimer timer;
    timer.start();
    scrollStep(area, position);
    const qint64 scrolled = timer.nsecsElapsed();
    QCoreApplication::sendPostedEvents(area.window(), QEvent::UpdateRequest);
    const StepNs step{scrolled, timer.nsecsElapsed() - scrolled};
    QCoreApplication::processEvents();
    return step;
}

// The three lists take turns, one timed step each, so they run under the same conditions. Figures
// per list and step: the scrolling, the painting, and ratios of the painting alone and of the step.
template <typename Step>
void sideBySide(benchmark::State& state, Step step) {
    rows();
    OurList ours;
    QtList plain;
    LabelList labels;
    int oursAt = 0, plainAt = 0, labelsAt = 0;
    StepNs oursNs, plainNs, labelsNs;
    for (auto _ : state) {
        oursNs += step(ours.table, oursAt);
        plainNs += step(plain.view, plainAt);
        labelsNs += step(labels.area, labelsAt);
    }
    const double n = double(state.iterations());
    const auto perStep = [n](qint64 ns) { return ns / n / 1e6; };
    const auto ratio = [](qint64 over, qint64 under) { return double(over) / double(std::max<qint64>(1, under)); };
    state.counters["a_TableView_scroll_ms"] = perStep(oursNs.scroll);
    state.counters["a_TableView_paint_ms"] = perStep(oursNs.paint);
    state.counters["b_QListView_scroll_ms"] = perStep(plainNs.scroll);
    state.counters["b_QListView_paint_ms"] = perStep(plainNs.paint);
    state.counters["c_QLabels_scroll_ms"] = perStep(labelsNs.scroll);
    state.counters["c_QLabels_paint_ms"] = perStep(labelsNs.paint);
    state.counters["a_over_b_paint"] = ratio(oursNs.paint, plainNs.paint);
    state.counters["c_over_a_paint"] = ratio(labelsNs.paint, oursNs.paint);
    state.counters["c_over_a_step"] = ratio(labelsNs.total(), oursNs.total());
}

// Painting the whole viewport after each step: what "paints a viewport" asks of each list.
void BM_ScrollPaintViewportSideBySide(benchmark::State& state) {
    QImage canvas(kViewport, QImage::Format_ARGB32_Premultiplied);
    sideBySide(state,
               [&canvas](QAbstractScrollArea& area, int& position) { return scrollAndPaint(area, position, canvas); });
}
BENCHMARK(BM_ScrollPaintViewportSideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's own frame after each step: a list that blits does less painting, and pays for the
// blit in its scrolling.
void BM_ScrollFrameSideBySide(benchmark::State& state) {
    sideBySide(state, scrollAndFlush);
}
BENCHMARK(BM_ScrollFrameSideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Our list alone, for a per-frame figure.
void BM_TableViewScrollPaint(benchmark::State& state) {
    OurList ours;
    QImage canvas(kViewport, QImage::Format_ARGB32_Premultiplied);
    int at = 0;
    StepNs total;
    const int measuredBefore = ours.table.measureCount();
    for (auto _ : state)
        total += scrollAndPaint(ours.table, at, canvas);
    state.counters["rows_measured_while_scrolling"] = ours.table.measureCount() - measuredBefore;
    state.counters["scroll_ms"] = total.scroll / double(state.iterations()) / 1e6;
    state.counters["paint_ms"] = total.paint / double(state.iterations()) / 1e6;
    // Painting the same viewport again: what a frame costs when no new row came in.
    QElapsedTimer again;
    again.start();
    for (int i = 0; i < 50; ++i) {
        QPainter painter(&canvas);
        ours.table.viewport()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.counters["repaint_ms"] = again.nsecsElapsed() / 50.0 / 1e6;
}
BENCHMARK(BM_TableViewScrollPaint)->Unit(benchmark::kMicrosecond);

// A new attributed text for a row, as the mapping of a new status gives.
AttributedText freshText(const Row& row) {
    AttributedText text(row.text, row.attributed.attributes());
    for (const auto& link : row.attributed.links().runs())
        text.addLink(link.start, link.end, link.value);
    return text;
}

// Laying out 200 rows that have never been laid out (a new page at the top of a timeline), all of
// them, one after the other on one thread: the raw cost of QTextLayout for status texts.
void BM_LayOut200NewRows(benchmark::State& state) {
    const auto& all = rows();
    int first = 0;
    qint64 worstNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 200; ++i) {
            const Row& row = all[size_t((first + i) % kRows)];
            const AttributedText text = freshText(row);
            LaidOutText laid = layOutText(text, {QColor(29, 155, 240), 0}, 376);
            benchmark::DoNotOptimize(laid.height);
        }
        worstNs = std::max(worstNs, timer.nsecsElapsed());
        first = (first + 200) % kRows;
    }
    state.counters["worst_ms"] = worstNs / 1e6;
    state.counters["goal_ms"] = 4;
}
BENCHMARK(BM_LayOut200NewRows)->Unit(benchmark::kMillisecond);

// The path the application takes for the same 200 new rows: their texts go to the layout workers
// as they arrive, and the main thread only stores the finished measurements; the rows' views then
// measure from the shared cache. Figures: the time until every row is measured (ready_ms), the
// main thread's share of it (main_ms, the figure held against the 4 ms goal), and the worst.
void BM_LayOut200NewRowsPrepared(benchmark::State& state) {
    const auto& all = rows();
    const TextLayoutStyle style{QColor(29, 155, 240), 0};
    TextMetricsCache& cache = TextMetricsCache::shared();
    int first = 0;
    qint64 readyNs = 0, mainNs = 0, worstReadyNs = 0, worstMainNs = 0;
    int misses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cache.clear(); // rows come back after 25 rounds: never count them as measured before
        QList<AttributedText> texts;
        texts.reserve(200);
        for (int i = 0; i < 200; ++i)
            texts.append(freshText(all[size_t((first + i) % kRows)]));
        state.ResumeTiming();
        cache.resetMainThreadTime();
        QElapsedTimer timer;
        timer.start();
        bool ready = false;
        cache.prepare(texts, style, 376, [&] { ready = true; });
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 elapsed = timer.nsecsElapsed();
        readyNs += elapsed;
        mainNs += cache.mainThreadNs();
        worstReadyNs = std::max(worstReadyNs, elapsed);
        worstMainNs = std::max(worstMainNs, cache.mainThreadNs());
        for (const AttributedText& text : texts)
            if (!cache.find(*TextLayoutKey::of(text, style, 376)))
                ++misses;
        first = (first + 200) % kRows;
    }
    const double n = double(state.iterations());
    state.counters["ready_ms"] = readyNs / n / 1e6;
    state.counters["main_ms"] = mainNs / n / 1e6;
    state.counters["worst_ready_ms"] = worstReadyNs / 1e6;
    state.counters["worst_main_ms"] = worstMainNs / 1e6;
    state.counters["unmeasured_rows"] = misses;
    state.counters["workers"] = std::max(1, QThread::idealThreadCount() - 1);
    state.counters["goal_ms"] = 4;
}
BENCHMARK(BM_LayOut200NewRowsPrepared)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 200 new rows arriving in a list the reader is looking at: the table takes them above the
// reader's row (anchored) and lays out only what shows; the rest waits for idle turns or scrolling.
// Not given to the table as its prefetch data source here: handing 200 texts to the workers inside
// insertRows() costs more main-thread time than laying out the few rows that show.
class GrowingSource : public TableViewDataSource, public PrefetchingTexts {
public:
    std::vector<int> order; // indexes into rows(); ids are unique per insertion
    std::vector<QString> ids;
    const AttributedText& textForRow(IndexPath path) const override {
        return rows()[size_t(order[size_t(path.row)] % kRows)].attributed;
    }
    int numberOfRows(const TableView&, int) const override { return int(order.size()); }
    QString identifierForRow(const TableView&, IndexPath path) const override { return ids[size_t(path.row)]; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override {
        auto* cell = static_cast<TextCell*>(table.dequeueReusableCell(QStringLiteral("text")));
        cell->text->setAttributedText(rows()[size_t(order[size_t(path.row)] % kRows)].attributed);
        return cell;
    }
};

// Over a list of 5,000 rows, as a column that has been open for a while holds.
void BM_Insert200NewRowsAboveTheReader(benchmark::State& state) {
    GrowingSource source;
    int next = 0;
    for (; next < 5000; ++next) {
        source.order.push_back(next);
        source.ids.push_back(QString::number(next));
    }
    TableView table;
    table.registerCell(QStringLiteral("text"), [] { return new TextCell; });
    table.setEstimatedRowHeight(90);
    table.setDataSource(&source);
    table.resize(kViewport);
    table.show();
    table.scrollToRow({0, 2500}, 0);
    QCoreApplication::processEvents();
    qint64 worstNs = 0;
    for (auto _ : state) {
        const QString anchor = table.anchor().rowId;
        std::vector<int> fresh;
        std::vector<QString> freshIds;
        QList<IndexPath> inserted;
        for (int i = 0; i < 200; ++i, ++next) {
            fresh.push_back(next);
            freshIds.push_back(QString::number(next));
            inserted.append({0, i});
        }
        source.order.insert(source.order.begin(), fresh.begin(), fresh.end());
        source.ids.insert(source.ids.begin(), freshIds.begin(), freshIds.end());
        QElapsedTimer timer;
        timer.start();
        table.insertRows(inserted);
        worstNs = std::max(worstNs, timer.nsecsElapsed());
        if (table.anchor().rowId != anchor)
            state.SkipWithError("the reader's row moved");
        state.PauseTiming();
        QCoreApplication::processEvents();
        source.order.erase(source.order.begin(), source.order.begin() + 200);
        source.ids.erase(source.ids.begin(), source.ids.begin() + 200);
        table.deleteRows(inserted);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worstNs / 1e6;
    state.counters["goal_ms"] = 4;
}
BENCHMARK(BM_Insert200NewRowsAboveTheReader)->Unit(benchmark::kMillisecond);

// 100 JPEGs of 1200 x 800 through the loader; the figure is the longest the main thread was held.
class MemoryBytesLoader : public ImageDataLoader {
public:
    explicit MemoryBytesLoader(QByteArray bytes) : bytes_(std::move(bytes)) {}
    std::function<void()> fetch(const QUrl&, Done done) override {
        QTimer::singleShot(0, qApp, [bytes = bytes_, done] { done(bytes, QString()); });
        return [] {};
    }

private:
    QByteArray bytes_;
};

QByteArray jpeg1200x800() {
    QImage image(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) % 256, (y * 3) % 256, ((x + y) / 5) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

void BM_Decode100JpegsMainThreadStall(benchmark::State& state) {
    static const QByteArray kBytes = jpeg1200x800();
    auto source = std::make_shared<MemoryBytesLoader>(kBytes);
    qint64 worstStallNs = 0;
    qint64 worstHoldNs = 0;
    int round = 0;
    for (auto _ : state) {
        ImageLoader loader;
        loader.clearMemoryCache();
        int done = 0;
        std::vector<ImageLoadToken> tokens;
        QElapsedTimer sinceTick;
        qint64 stallNs = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stallNs = std::max(stallNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer call;
            call.start();
            ImageRequest request{QUrl(QStringLiteral("bench://%1/%2.jpg").arg(round).arg(i))};
            request.loader = source;
            tokens.push_back(loader.load(request, [&](const ImageResult& result) {
                if (result.ok())
                    ++done;
            }));
            stallNs = std::max(stallNs, call.nsecsElapsed());
        }
        while (done < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        ticker.stop();
        worstStallNs = std::max(worstStallNs, stallNs);
        worstHoldNs = std::max(worstHoldNs, loader.stats().longestTurnNs);
        ++round;
    }
    // The loader's own longest turn on the main thread, and the longest the event loop went
    // without running a timer (which also counts the system giving the core to the decoders).
    state.counters["max_loader_turn_ms"] = worstHoldNs / 1e6;
    state.counters["max_event_loop_gap_ms"] = worstStallNs / 1e6;
    state.counters["goal_ms"] = 8;
}
BENCHMARK(BM_Decode100JpegsMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
