#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <vector>

namespace nuvra::kit {

// Base attributes of a whole text: font, foreground colour and the extra space between lines.
struct TextAttributes {
    QFont font;
    QColor foreground;
    qreal lineSpacing = 0;
};

// A run of one attribute over the UTF-16 range [start, end).
template <class T>
struct TextRun {
    int start = 0;
    int end = 0;
    T value;
};

// Non-overlapping runs of one attribute, sorted by start. Setting a value over a range replaces
// whatever the range held before, so a later setter wins where ranges overlap.
template <class T>
class TextRuns {
public:
    void set(int start, int end, const T& value) {
        if (end <= start)
            return;
        std::vector<TextRun<T>> next;
        next.reserve(runs_.size() + 2);
        bool placed = false;
        for (const TextRun<T>& run : runs_) {
            if (run.end <= start || run.start >= end) {
                if (!placed && run.start >= end) {
                    next.push_back({start, end, value});
                    placed = true;
                }
                next.push_back(run);
                continue;
            }
            if (run.start < start)
                next.push_back({run.start, start, run.value});
            if (!placed) {
                next.push_back({start, end, value});
                placed = true;
            }
            if (run.end > end)
                next.push_back({end, run.end, run.value});
        }
        if (!placed)
            next.push_back({start, end, value});
        runs_ = std::move(next);
    }
    void clear() { runs_.clear(); }
    const std::vector<TextRun<T>>& runs() const { return runs_; }
    bool isEmpty() const { return runs_.empty(); }
    // The run that covers position, if any.
    const TextRun<T>* at(int position) const {
        for (const TextRun<T>& run : runs_) {
            if (position < run.start)
                return nullptr;
            if (position < run.end)
                return &run;
        }
        return nullptr;
    }

private:
    std::vector<TextRun<T>> runs_;
};

// Text with base attributes and ranges of links, colours and fonts: what a rich-text label
// shows. Ranges are UTF-16 offsets into the text; ranges outside it are refused.
class AttributedText {
public:
    AttributedText() = default;
    AttributedText(QString text, TextAttributes attributes)
        : text_(std::move(text)), attributes_(std::move(attributes)) {
        touch();
    }

    const QString& text() const { return text_; }
    int length() const { return int(text_.size()); }
    const TextAttributes& attributes() const { return attributes_; }

    // Replaces the base attributes over the whole text. Links stay; colour and font ranges go,
    // as they would under attributes applied over the whole length.
    void applyAttributes(const TextAttributes& attributes);

    // Each returns false (and changes nothing) when [start, end) does not lie inside the text.
    bool addLink(int start, int end, const QString& value);
    bool addForeground(int start, int end, const QColor& color);
    bool addFont(int start, int end, const QFont& font);

    const TextRuns<QString>& links() const { return links_; }
    const TextRuns<QColor>& foregrounds() const { return foregrounds_; }
    const TextRuns<QFont>& fonts() const { return fonts_; }

    // The link value covering a position.
    std::optional<QString> linkAt(int position) const;

    // Changes whenever the text or an attribute changes, so views can tell a stale layout.
    quint64 revision() const { return revision_; }

private:
    bool inside(int start, int end) const { return start >= 0 && end >= start && end <= length(); }
    void touch();

    QString text_;
    TextAttributes attributes_;
    TextRuns<QString> links_;
    TextRuns<QColor> foregrounds_;
    TextRuns<QFont> fonts_;
    quint64 revision_ = 0;
};

} // namespace nuvra::kit
