#pragma once

#include "app/Themed.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

namespace nuvra::layout {

// Stands in for a screen that is not built yet: it names the screen and what it was opened with,
// so every route already leads somewhere. The routes replace it with the real screen as that
// screen is built.
class PlaceholderScreen : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    PlaceholderScreen(const QString& screenName, const QString& title, const QVariantMap& arguments = {},
                      QWidget* parent = nullptr);

    const QString& screenName() const { return screenName_; }
    const QVariantMap& arguments() const { return arguments_; }
    QVariant argument(const QString& key) const { return arguments_.value(key); }

    // Where a screen routes its taps once built; the placeholder only keeps it for its successor.
    QObject* delegateObject() const { return delegate_; }
    void setDelegateObject(QObject* delegate) { delegate_ = delegate; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QColor textColor_;
    QString screenName_;
    QVariantMap arguments_;
    QPointer<QObject> delegate_;
};

} // namespace nuvra::layout
