#include "kit/TextMetricsCache.h"

#include "platform/ThreadPools.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <QThread>

namespace nuvra::kit {

namespace {
constexpr int kCapacity = 8192;
// Laid-out texts, by their estimated size: some 20 kB for a status text, so about a thousand rows.
constexpr qsizetype kLayoutBytes = 16 * 1024 * 1024;
qsizetype layoutBytes(const LaidOutText& laid) {
    // The glyphs, their positions and attributes per character, and the lines.
    return 1024 + 64 * laid.shownText.size() + 256 * laid.lineCount;
}
// Texts per worker task: enough to pay for the hop, few enough to spread over the threads.
constexpr int kTextsPerTask = 16;
constexpr int kMostLayoutThreads = 3;

// The font as a description a worker rebuilds it from, so the worker's font has a private state of
// its own: QFont copies share their resolved font engines, which belong to the thread that resolved
// them. None when the rebuilt font would differ.
std::optional<QString> fontDescription(const QFont& font) {
    const QString description = font.toString();
    QFont copy;
    if (!copy.fromString(description) || !(copy == font))
        return std::nullopt;
    return description;
}

struct WorkerText {
    QString text;
    QString font;
    qreal lineSpacing = 0;
};
} // namespace

std::optional<TextLayoutKey> TextLayoutKey::of(const AttributedText& text, const TextLayoutStyle& style, int width) {
    if (!text.fonts().isEmpty())
        return std::nullopt;
    return TextLayoutKey{text.text(), text.attributes().font, text.attributes().lineSpacing, style.maximumLineCount,
                         width};
}

size_t qHash(const TextLayoutKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.lineSpacing, key.maximumLineCount, key.width);
}

struct TextMetricsCache::Batch {
    int remaining = 0;
    std::function<void()> done;
};

TextMetricsCache& TextMetricsCache::shared() {
    static TextMetricsCache* cache = new TextMetricsCache; // lives as long as the process
    return *cache;
}

TextMetricsCache::TextMetricsCache() : metrics_(kCapacity), layouts_(kLayoutBytes) {
    // Each worker keeps font engines and glyph caches of its own (and maps the font files anew), so
    // the pool stays small whatever the core count.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kMostLayoutThreads));
    pool_.setObjectName(QStringLiteral("text layout"));
    // A worker opens its own font files and asks fontconfig for each font it meets (a few
    // milliseconds, under Qt's font lock, which the main thread's painting waits for): its threads
    // are kept, so that happens once, not again each time texts arrive after a pause.
    pool_.setExpiryTimeout(-1);
    // Its work lays text out with the application's fonts, which end with the application object.
    platform::finishWithPoolWork(&pool_);
}

TextMetricsCache::~TextMetricsCache() {
    platform::forgetPool(&pool_);
    pool_.waitForDone();
}

std::optional<TextMetrics> TextMetricsCache::find(const TextLayoutKey& key) const {
    if (const TextMetrics* found = metrics_.object(key))
        return *found;
    return std::nullopt;
}

void TextMetricsCache::insert(const TextLayoutKey& key, const TextMetrics& metrics) {
    metrics_.insert(key, new TextMetrics(metrics));
}

const LaidOutText* TextMetricsCache::findLayout(const TextLayoutKey& key) const {
    return layouts_.object(key);
}

void TextMetricsCache::insertLayout(const TextLayoutKey& key, const LaidOutText& laid) {
    insert(key, measure(laid));
    if (!laid.layout)
        return;
    LaidOutText kept = laid;
    kept.glyphRanges.clear(); // asked of the layout again by each view that draws it
    const qsizetype bytes = layoutBytes(kept);
    layouts_.insert(key, new LaidOutText(std::move(kept)), bytes);
}

void TextMetricsCache::startOnWorker(std::function<void()> work, int priority) {
    pool_.start(std::move(work), priority);
}

std::optional<QString> TextMetricsCache::fontDescription(const QFont& font) {
    for (const auto& [known, description] : descriptions_)
        if (known == font)
            return description;
    constexpr size_t kKeptDescriptions = 16;
    if (descriptions_.size() >= kKeptDescriptions)
        descriptions_.erase(descriptions_.begin());
    descriptions_.emplace_back(font, kit::fontDescription(font));
    return descriptions_.back().second;
}

void TextMetricsCache::clear() {
    metrics_.clear();
    layouts_.clear();
}

void TextMetricsCache::prepare(const QList<AttributedText>& texts, const TextLayoutStyle& style, int width,
                               std::function<void()> done) {
    QElapsedTimer timer;
    timer.start();
    auto batch = std::make_shared<Batch>();
    batch->done = std::move(done);
    QList<WorkerText> pending;
    QList<TextLayoutKey> pendingKeys;
    auto dispatch = [&] {
        if (pending.isEmpty())
            return;
        ++batch->remaining;
        pool_.start([this, texts = std::exchange(pending, {}), keys = std::exchange(pendingKeys, {}), style, width,
                     batch] {
            QList<TextMetrics> results;
            results.reserve(texts.size());
            QFont font;
            QString fontDescription;
            for (const WorkerText& text : texts) {
                if (text.font != fontDescription) {
                    fontDescription = text.font;
                    font = QFont();
                    font.fromString(fontDescription);
                }
                results.append(
                    measure(layOutText(AttributedText(text.text, {font, QColor(), text.lineSpacing}), style, width)));
            }
            QMetaObject::invokeMethod(
                this, [this, keys, results, batch] { store(keys, results, batch); }, Qt::QueuedConnection);
        });
    };
    for (const AttributedText& text : texts) {
        const auto key = TextLayoutKey::of(text, style, width);
        if (!key || metrics_.contains(*key))
            continue;
        const std::optional<QString> font = fontDescription(text.attributes().font);
        if (!font)
            continue;
        pending.append({text.text(), *font, text.attributes().lineSpacing});
        pendingKeys.append(*key);
        if (pending.size() >= kTextsPerTask)
            dispatch();
    }
    dispatch();
    mainThreadNs_ += timer.nsecsElapsed();
    if (batch->remaining == 0 && batch->done)
        batch->done();
}

void TextMetricsCache::store(const QList<TextLayoutKey>& keys, const QList<TextMetrics>& metrics,
                             const std::shared_ptr<Batch>& batch) {
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < keys.size(); ++i)
        insert(keys.at(i), metrics.at(i));
    const bool finished = --batch->remaining == 0;
    mainThreadNs_ += timer.nsecsElapsed();
    if (finished && batch->done)
        batch->done();
}

} // namespace nuvra::kit
