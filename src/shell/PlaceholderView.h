#pragma once

#include "app/Themed.h"

#include <QWidget>

class QLabel;

namespace nuvra::shell {

// A plain page that names a window whose screen is not there yet.
class PlaceholderView : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    PlaceholderView(const QString& title, const QString& detail, QWidget* parent = nullptr);

    QString title() const;
    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

private:
    QLabel* title_;
    QLabel* detail_;
};

} // namespace nuvra::shell
