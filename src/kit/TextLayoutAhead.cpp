/*
 * Spreads text layout over short main-thread turns, then runs a callback. layOut() stores the
 * request and posts a turn; layOutSome() takes texts in order and posts itself again until the
 * height is filled or the texts run out. The generation ties a posted turn to its request.
 */
#include "kit/TextLayoutAhead.h"

#include "kit/IdleSlice.h"
#include "kit/TextMetricsCache.h"

#include <QElapsedTimer>
#include <QTimer>

namespace nuvra::kit {

TextLayoutAhead::TextLayoutAhead(QObject* parent) : QObject(parent) {}

void TextLayoutAhead::layOut(QList<AttributedText> texts, const TextLayoutStyle& style, int width, int heightToFill,
                             int heightBesideText, std::function<void()> done) {
    texts_ = std::move(texts);
    style_ = style;
    width_ = width;
    heightLeft_ = heightToFill;
    heightBesideText_ = heightBesideText;
    next_ = 0;
    done_ = std::move(done);
    // Posted, not done now: the caller's own turn is the one to keep short.
    QTimer::singleShot(0, this, [this, generation = ++generation_] { layOutSome(generation); });
}

void TextLayoutAhead::layOutSome(quint64 generation) {
    // A turn left over from a replaced request carries an older generation and ends here.
    if (generation != generation_ || !done_)
        return;
    TextMetricsCache& cache = TextMetricsCache::shared();
    QElapsedTimer clock;
    clock.start();
    bool laidOutAny = false;
    const auto timeLeft = [&] {
        const qint64 elapsed = clock.nsecsElapsed();
        return elapsed < kTurnBudgetNs && idle_slice::spent() + elapsed < idle_slice::kSliceNs;
    };
    // The first new layout of a turn ignores the clock, so the work advances even when the shared
    // slice is already spent.
    while (next_ < texts_.size() && heightLeft_ > 0 && (!laidOutAny || timeLeft())) {
        const AttributedText& text = texts_.at(next_++);
        const auto key = TextLayoutKey::of(text, style_, width_);
        int height = 0;
        if (const LaidOutText* kept = key ? cache.findLayout(*key) : nullptr) {
            height = kept->height;
        } else {
            const LaidOutText laid = layOutText(text, style_, width_);
            laidOutAny = true;
            height = laid.height;
            if (key)
                cache.insertLayout(*key, laid);
        }
        // With 100 to fill, texts 20 high in rows that add 30 stop the loop after two.
        heightLeft_ -= height + heightBesideText_;
    }
    idle_slice::charge(clock.nsecsElapsed());
    const bool more = next_ < texts_.size() && heightLeft_ > 0;
    // What `done` does (showing the rows) goes in a turn of its own too.
    if (more || laidOutAny) {
        if (!more)
            texts_.clear();
        QTimer::singleShot(0, this, [this, generation] { layOutSome(generation); });
        return;
    }
    texts_.clear();
    clock.restart();
    // Emptied before the call, so isRunning() is false inside the callback and a layOut() made
    // there keeps its own `done_`.
    std::exchange(done_, {})();
    idle_slice::charge(clock.nsecsElapsed());
}

} // namespace nuvra::kit
