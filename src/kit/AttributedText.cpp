/*
 * Applies attributes to a text and stamps it with a new revision after each accepted call. The
 * counter is shared by all texts, so different texts do not get the same stamp; a copy keeps the
 * stamp of its source.
 */
#include "kit/AttributedText.h"

#include <atomic>

namespace nuvra::kit {

namespace {
std::atomic<quint64> nextRevision{1};
}

void AttributedText::touch() {
    // Relaxed order is enough, since only the number's uniqueness matters.
    revision_ = nextRevision.fetch_add(1, std::memory_order_relaxed);
}

void AttributedText::applyAttributes(const TextAttributes& attributes) {
    attributes_ = attributes;
    foregrounds_.clear();
    fonts_.clear();
    touch();
}

// In a text of 5 units, (4, 6) is refused, while the empty range (5, 5) returns true and adds no
// run.
bool AttributedText::addLink(int start, int end, const QString& value) {
    if (!inside(start, end))
        return false;
    links_.set(start, end, value);
    touch();
    return true;
}

bool AttributedText::addForeground(int start, int end, const QColor& color) {
    if (!inside(start, end))
        return false;
    foregrounds_.set(start, end, color);
    touch();
    return true;
}

bool AttributedText::addFont(int start, int end, const QFont& font) {
    if (!inside(start, end))
        return false;
    fonts_.set(start, end, font);
    touch();
    return true;
}

std::optional<QString> AttributedText::linkAt(int position) const {
    if (const TextRun<QString>* run = links_.at(position))
        return run->value;
    return std::nullopt;
}

} // namespace nuvra::kit
