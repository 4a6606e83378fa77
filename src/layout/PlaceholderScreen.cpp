/*
 * Paints a screen's name and arguments as centred text. Theme changes store the two colours and
 * request a repaint, and paintEvent() reads them back.
 */
#include "layout/PlaceholderScreen.h"

#include "app/Theme.h"
#include "kit/NavigationItem.h"

#include <QPainter>

namespace nuvra::layout {

PlaceholderScreen::PlaceholderScreen(const QString& screenName, const QString& title, const QVariantMap& arguments,
                                     QWidget* parent)
    : QWidget(parent), screenName_(screenName), arguments_(arguments) {
    setObjectName(screenName);
    setAccessibleName(title);
    kit::NavigationItem::of(this)->setTitle(title);
    registerForThemeChanges();
}

void PlaceholderScreen::onThemeChange(const app::Theme& theme, const QColor&, const QColor&) {
    background_ = theme.mainBackground();
    textColor_ = theme.secondaryTextColor();
    update();
}

void PlaceholderScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colours are invalid until a theme has supplied them; the widget's own palette fills in.
    painter.fillRect(rect(), background_.isValid() ? background_ : palette().color(QPalette::Window));
    painter.setPen(textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText));
    QString text = screenName_;
    // A QVariantMap iterates in key order, so the lines come out sorted whatever the insertion
    // order: screenName, then type, then userId.
    for (auto it = arguments_.begin(); it != arguments_.end(); ++it)
        text += QStringLiteral("\n%1: %2").arg(it.key(), it.value().toString());
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace nuvra::layout
