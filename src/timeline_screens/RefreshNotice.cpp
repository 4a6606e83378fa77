/*
 * Turns a refresh trouble into one small wrapped line of text, or hides the label when there is
 * none. The text comes from a static function that is handed the current time, so the wording
 * depends on its two arguments and the user's locale.
 */
#include "timeline_screens/RefreshNotice.h"

#include "kit/PaletteColors.h"
#include "platform/Scheduler.h"

#include <QLocale>

namespace nuvra::timeline_screens {

RefreshNotice::RefreshNotice(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("refreshNotice"));
    setWordWrap(true);
    setContentsMargins(12, 4, 12, 4);
    setAutoFillBackground(true);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    hide();
}

void RefreshNotice::showTrouble(const std::optional<timelines::RefreshHealth::Trouble>& trouble) {
    if (!trouble) {
        hide();
        return;
    }
    setText(wording(*trouble, platform::Scheduler::shared().now()));
    show();
}

QString RefreshNotice::wording(const timelines::RefreshHealth::Trouble& trouble, const QDateTime& now) {
    if (!trouble.lastAnswered)
        return tr("Not updated. %1").arg(trouble.failure);
    // Both times become local before their dates are compared, so the day meant is the reader's.
    // An answer at 18:02 read at 20:00 gives the time alone; one at 23:50 read at 00:10 gives the
    // date too.
    const QDateTime when = trouble.lastAnswered->toLocalTime();
    const QLocale locale;
    const QString time = when.date() == now.toLocalTime().date() ? locale.toString(when.time(), QLocale::ShortFormat)
                                                                 : locale.toString(when, QLocale::ShortFormat);
    return tr("Not updated since %1. %2").arg(time, trouble.failure);
}

void RefreshNotice::setColors(const QColor& text, const QColor& background) {
    kit::setPaletteColors(this, {{QPalette::WindowText, text}, {QPalette::Window, background}});
}

} // namespace nuvra::timeline_screens
