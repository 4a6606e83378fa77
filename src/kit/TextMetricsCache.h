#pragma once

#include "kit/AttributedText.h"
#include "kit/TextLayoutCache.h"

#include <QCache>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <vector>

namespace nuvra::kit {

// What measuring a laid-out text gives: its height and number of lines at one width.
struct TextMetrics {
    int height = 0;
    int lineCount = 0;
    bool operator==(const TextMetrics&) const = default;
};

// The inputs that decide how a text breaks into lines: the text, its font, line spacing, the line
// limit and the width. Colours and links do not move glyphs, so they are not part of it.
struct TextLayoutKey {
    QString text;
    QFont font;
    qreal lineSpacing = 0;
    int maximumLineCount = 0;
    int width = 0;
    bool operator==(const TextLayoutKey& other) const = default;
    // None for a text with font ranges (laid out on the main thread only).
    static std::optional<TextLayoutKey> of(const AttributedText& text, const TextLayoutStyle& style, int width);
};
size_t qHash(const TextLayoutKey& key, size_t seed = 0);

// Metrics of laid-out texts per (text, width), shared by every rich-text view of the main thread,
// so a recycled view or a new view of a text measured before does not lay it out again. Texts of
// rows that arrive can be laid out ahead on worker threads with prepare(): each worker builds its
// own QTextLayout with its own copy of the font (font engines stay with the thread that made
// them) and hands only the numbers back; the main thread only stores them. Bounded; main thread.
class TextMetricsCache : public QObject {
    Q_OBJECT
public:
    static TextMetricsCache& shared();

    std::optional<TextMetrics> find(const TextLayoutKey& key) const;
    void insert(const TextLayoutKey& key, const TextMetrics& metrics);
    // The texts laid out on the main thread, kept for as many rows as a fast scroll crosses both
    // ways (a budget in bytes): a recycled row's view showing a text laid out before copies its
    // lines from here (and recolours them) instead of laying it out again. Its metrics are kept too.
    const LaidOutText* findLayout(const TextLayoutKey& key) const;
    void insertLayout(const TextLayoutKey& key, const LaidOutText& laid);
    int layoutCount() const { return int(layouts_.size()); }
    void clear();
    int count() const { return int(metrics_.size()); }

    // Lays the texts out at the width on worker threads; their metrics land in the cache on the
    // main thread, and `done` runs there once all of them are in. Texts already cached (or that
    // cannot go to a worker) are skipped.
    void prepare(const QList<AttributedText>& texts, const TextLayoutStyle& style, int width,
                 std::function<void()> done = {});
    // Time the main thread spent in prepare() and storing results, since the last reset.
    qint64 mainThreadNs() const { return mainThreadNs_; }
    void resetMainThreadTime() { mainThreadNs_ = 0; }

    static TextMetrics measure(const LaidOutText& laid) { return {laid.height, laid.lineCount}; }

    // Runs work on a layout worker, ahead of queued work of a lower priority.
    void startOnWorker(std::function<void()> work, int priority);
    // The font as a description a worker rebuilds it from (a QFont copy shares its font engines,
    // which belong to the thread that resolved them); none when the rebuilt font would differ.
    // Kept for the fonts described last, so a restyle of many views, or a batch of texts to
    // prepare, asks Qt once a font.
    std::optional<QString> fontDescription(const QFont& font);

private:
    TextMetricsCache();
    ~TextMetricsCache() override;
    struct Batch;
    void store(const QList<TextLayoutKey>& keys, const QList<TextMetrics>& metrics,
               const std::shared_ptr<Batch>& batch);

    QCache<TextLayoutKey, TextMetrics> metrics_;
    QCache<TextLayoutKey, LaidOutText> layouts_;
    QThreadPool pool_;
    qint64 mainThreadNs_ = 0;
    std::vector<std::pair<QFont, std::optional<QString>>> descriptions_;
};

} // namespace nuvra::kit
