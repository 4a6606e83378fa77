#pragma once

#include "app/ResponderTheme.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>

class QPushButton;

namespace nuvra::layout {

// The round floating compose button of the phone's tabs and the tablet's column sidebar: its
// inner button's click is the owner's to wire; a press held for longPressMs reports its three
// phases (begin, each move, end, also when the press is cancelled) with the finger's position in
// the button's own coordinates, and then clicks nothing. Main thread only.
class ComposeButton : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit ComposeButton(QWidget* parent = nullptr);

    std::function<void(QPointF)> onLongPressBegin;
    std::function<void(QPointF)> onLongPressChange;
    std::function<void(QPointF)> onLongPressEnd;

    QPushButton* button() const { return button_; }
    bool isLongPressing() const { return longPressing_; }
    // The symbol: "square.and.pencil" (with 2 points more room below) or "mail".
    void setSymbol(const QString& name, int pointSize);
    QString symbol() const { return symbol_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLook();

    QPushButton* button_;
    QTimer pressTimer_;
    QPointF pressPosition_;
    bool pressed_ = false;
    bool longPressing_ = false;
    QString symbol_ = QStringLiteral("square.and.pencil");
    int symbolSize_ = 17;
    QColor tint_ = QColor(29, 161, 242);
    QColor symbolColor_ = Qt::white;
};

} // namespace nuvra::layout
