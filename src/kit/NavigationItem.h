#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace nuvra::kit {

// What a screen shows in the bar of the navigation stack it sits in: its title, the items at the
// left and right, and the title of the back button that screens pushed on top of it show. Every
// screen has one, made on first use as a child of the screen; the stack follows its changes.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    // The screen's item, made on first use.
    static NavigationItem* of(QWidget* screen);

    QString title() const { return title_; }
    void setTitle(const QString& title);

    // The back button of the screen above shows this text; none: "Back". An empty text shows
    // the arrow alone.
    std::optional<QString> backTitle() const { return backTitle_; }
    void setBackTitle(const std::optional<QString>& title);

    // Widgets shown in the bar while the screen is on top; the item does not own them (the bar
    // takes them while shown, the screen owns them otherwise: one given without a parent becomes
    // the screen's hidden child).
    QList<QPointer<QWidget>> leftItems() const { return leftItems_; }
    QList<QPointer<QWidget>> rightItems() const { return rightItems_; }
    void setLeftItems(const QList<QWidget*>& items);
    void setRightItems(const QList<QWidget*>& items);

    // A widget of some part of the screen shown at the trailing end of the bar, before the right
    // items, while the screen is on top (a list inside the screen shows its unread count there).
    // Unlike the items it is not the screen's: the bar gives it back, hidden, to the widget it came
    // from, and it is set and cleared by its part.
    QWidget* accessory() const { return accessory_; }
    void setAccessory(QWidget* accessory);
    // Whether the bar shows the accessory now (its part has nothing to show: the bar leaves its room
    // to the title).
    bool isAccessoryShown() const { return accessoryShown_; }
    void setAccessoryShown(bool shown);

    QWidget* screen() const { return screen_; }

signals:
    void changed();

private:
    explicit NavigationItem(QWidget* screen);

    QWidget* screen_;
    QString title_;
    std::optional<QString> backTitle_;
    QList<QPointer<QWidget>> leftItems_;
    QList<QPointer<QWidget>> rightItems_;
    QPointer<QWidget> accessory_;
    bool accessoryShown_ = true;
};

} // namespace nuvra::kit
