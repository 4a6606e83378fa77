/*
 * Paints a translucent fill over its parent's whole area and keeps to that area by filtering the
 * parent's resize events. The bridge's notifications choose the appearance, which painting then
 * turns into a colour. Both constructor arguments must be non-null.
 */
#include "SidebarEffectView.h"

#include "Duskport.h"

#include <QEvent>
#include <QPainter>

namespace nuvra::bridge {

SidebarEffectView::SidebarEffectView(Duskport* bridge, QWidget* parent) : QWidget(parent) {
    // The view covers the whole parent, so without this it could take clicks meant for the parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("SidebarEffectView"));
    connect(bridge, &Duskport::notificationPosted, this, &SidebarEffectView::updateTheme);
    parent->installEventFilter(this);
    // The filter reports only later resizes; this sets the size for the start.
    setGeometry(parent->rect());
}

void SidebarEffectView::updateTheme(const QString& name, const QVariantMap& userInfo) {
    if (name != QLatin1String("it.orbeck.ios.nuvra.theme_changed"))
        return;
    const QVariant style = userInfo.value(QStringLiteral("style"));
    // Only a real QString counts: a QByteArray "l" would convert to the same text, but it selects
    // inherited, as a missing style does.
    const QString text = style.metaType() == QMetaType::fromType<QString>() ? style.toString() : QString();
    appearance_ = text == QLatin1String("l")   ? Appearance::light
                  : text == QLatin1String("d") ? Appearance::dark
                                               : Appearance::inherited;
    // Mirrors the state as a dynamic property, with a null string for inherited.
    setProperty("appearance", appearance_ == Appearance::light  ? QStringLiteral("light")
                              : appearance_ == Appearance::dark ? QStringLiteral("dark")
                                                                : QString());
    update();
}

bool SidebarEffectView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SidebarEffectView::paintEvent(QPaintEvent*) {
    QColor material;
    switch (appearance_) {
    case Appearance::light: material = QColor(236, 236, 238, 200); break;
    case Appearance::dark: material = QColor(40, 40, 44, 200); break;
    case Appearance::inherited:
        // Read at each paint, so a changed palette shows at the next one. Alpha 200 of 255 leaves
        // it about 78% opaque, like the fixed colours.
        material = palette().color(QPalette::Window);
        material.setAlpha(200);
        break;
    }
    QPainter(this).fillRect(rect(), material);
}

} // namespace nuvra::bridge
