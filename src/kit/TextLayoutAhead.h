#pragma once

#include "kit/AttributedText.h"
#include "kit/TextLayoutCache.h"

#include <QList>
#include <QObject>
#include <functional>

namespace nuvra::kit {

// Lays texts out on the main thread ahead of the rows that show them, a slice of time a turn, into
// the shared layouts (TextMetricsCache), so the turn that shows the rows finds their lines made.
// For rows that arrive all at once into a view on screen (a search's reply): the frame they arrive
// in then configures and shows them, instead of laying a screen of text out as well. Unlike
// TextMetricsCache::prepare(), whose workers hand back only heights, what this makes can be painted:
// the rows' first paint needs the lines themselves.
class TextLayoutAhead : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTurnBudgetNs = 2'000'000;

    explicit TextLayoutAhead(QObject* parent = nullptr);

    // Lays the texts out at `width` in order, until their heights, each with `heightBesideText`
    // (the rest of its row), fill `heightToFill`, or the texts run out; then `done` runs, in a
    // later turn. Starting again while one runs replaces its texts and its `done`.
    void layOut(QList<AttributedText> texts, const TextLayoutStyle& style, int width, int heightToFill,
                int heightBesideText, std::function<void()> done);
    bool isRunning() const { return bool(done_); }

private:
    void layOutSome(quint64 generation);

    QList<AttributedText> texts_;
    TextLayoutStyle style_;
    int width_ = 0;
    int heightLeft_ = 0;
    int heightBesideText_ = 0;
    int next_ = 0;
    std::function<void()> done_;
    quint64 generation_ = 0;
};

} // namespace nuvra::kit
