#include "kit/NavigationItem.h"

namespace nuvra::kit {

namespace {
const char* const kItemName = "platform_NavigationItem";

// The screen owns its items while the bar does not show them: one given without a parent is the
// screen's child from now on, and so goes with the screen even if it is never shown. It is hidden
// as such: a child never hidden shows with its screen, on top of the screen's content (a stray
// button in its corner, and a table beneath it can no longer scroll by moving its pixels). The
// bar shows the items it takes.
QList<QPointer<QWidget>> guarded(const QList<QWidget*>& items, QWidget* screen) {
    QList<QPointer<QWidget>> out;
    for (QWidget* item : items) {
        if (item && !item->parentWidget()) {
            item->hide();
            item->setParent(screen);
        }
        out.append(item);
    }
    return out;
}
} // namespace

NavigationItem::NavigationItem(QWidget* screen) : QObject(screen), screen_(screen) {
    setObjectName(QLatin1String(kItemName));
}

NavigationItem* NavigationItem::of(QWidget* screen) {
    if (!screen)
        return nullptr;
    if (auto* item = screen->findChild<NavigationItem*>(QLatin1String(kItemName), Qt::FindDirectChildrenOnly))
        return item;
    return new NavigationItem(screen);
}

void NavigationItem::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    emit changed();
}

void NavigationItem::setBackTitle(const std::optional<QString>& title) {
    backTitle_ = title;
    emit changed();
}

void NavigationItem::setLeftItems(const QList<QWidget*>& items) {
    leftItems_ = guarded(items, screen_);
    emit changed();
}

void NavigationItem::setRightItems(const QList<QWidget*>& items) {
    rightItems_ = guarded(items, screen_);
    emit changed();
}

void NavigationItem::setAccessory(QWidget* accessory) {
    if (accessory == accessory_)
        return;
    accessory_ = accessory;
    emit changed();
}

void NavigationItem::setAccessoryShown(bool shown) {
    if (shown == accessoryShown_)
        return;
    accessoryShown_ = shown;
    emit changed();
}

} // namespace nuvra::kit
