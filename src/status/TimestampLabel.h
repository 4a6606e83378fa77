#pragma once

#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <functional>
#include <optional>

namespace nuvra::status {

// The date at the end of a status's first line: its age ("relative": the single largest non-zero
// unit of days, hours, minutes and seconds, in the locale's narrow unit words) or its short date
// and time ("absolute"), as the "dateFormat" setting says. The text changes when a date is assigned,
// when "TimestampLabel_formatChange" is posted and, while the label is shown, at the shared minute
// tick (MinuteTick), so an age on screen stays right with no timer of its own. The clock (by
// default the shared scheduler's) and the widget's locale can be replaced.
class TimestampLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kFormatChangeNotification{"TimestampLabel_formatChange"};
    using Clock = std::function<QDateTime()>;

    explicit TimestampLabel(QWidget* parent = nullptr);

    std::optional<QDateTime> date() const { return date_; }
    void setDate(const std::optional<QDateTime>& date);
    void setClock(Clock clock);

    void updateText();
    void updateFormat();

    // The colour the text is drawn in; invalid (the default): the palette's, by the label's
    // foreground role. A row's theme sets it here rather than in the label's palette, which costs
    // a palette's resolution and propagation at each theme change.
    void setTextColor(const QColor& color);
    QColor textColor() const { return color_; }

    // The texts for an interval in seconds (positive: the past) and for a moment, in a locale.
    static QString relativeText(qint64 seconds, const QLocale& locale);
    static QString absoluteText(const QDateTime& date, const QLocale& locale);

signals:
    // After "TimestampLabel_formatChange" or the minute's tick has given the label a text of
    // another size: the row it sits in lays it out again.
    void formatChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void minuteDidPass();

    // The label as painted, kept while nothing it shows changes: a repaint (every scroll step of
    // its row) is one copy instead of shaping the text again.
    struct PictureKey {
        QString text;
        qint64 palette = 0;
        QRgb color = 0;
        bool enabled = true;
        QFont font;
        int alignment = 0;
        QSize size;
        QRect contents;
        qreal devicePixelRatio = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const PictureKey&) const = default;
        // The picture's name in the shared pixmap cache, for a label painting its text in `pen`.
        QString sharedName(const QColor& pen) const;
    };
    QPixmap picture_;
    PictureKey pictureKey_;

    std::optional<QDateTime> date_;
    QColor color_;
    Clock clock_;
    platform::NotificationToken formatObservation_;
};

} // namespace nuvra::status
