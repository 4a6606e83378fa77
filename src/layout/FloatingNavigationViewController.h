#pragma once

#include "app/ResponderTheme.h"
#include "layout/ColumnViewControllerFactory.h"
#include "layout/NavigationHostViewController.h"
#include "model/Account.h"
#include "model/ColumnType.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace nuvra::layout {

// The card of a floating column: a navigation host whose bar drags it down; let go more than
// dismissDistance below its resting place it dismisses, else it goes back up. It cannot be
// dragged above its resting place.
class FloatingNavigationCard : public NavigationHostViewController {
    Q_OBJECT
public:
    static constexpr int kDismissDistance = 60;

    FloatingNavigationCard(const model::Account& account, const model::ColumnType& type, QWidget* parent = nullptr);

    std::function<void()> dismiss;
    std::function<void(double)> onDrag;
    std::function<void()> onSnapBack;

    // Where the card rests, in its parent.
    int initialY() const { return initialY_; }
    void setInitialY(int y) { initialY_ = y; }
    bool isDragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dragBy(double dy);
    void endDrag();

    int initialY_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    double lastY_ = 0;
};

// A column kind opened over the layout as a card with its own stack, on a dimming overlay that
// fades in over 0.2 s when it shows and fades out as the card is dragged down; a drag past 60
// points dismisses it, and so does Escape at the card's root screen (the focus goes back where it
// was). Covers its parent.
class FloatingNavigationViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    static constexpr int kTopInset = 40;

    FloatingNavigationViewController(const model::Account& account, const model::ColumnType& type, QWidget* parent);

    // Opens the kind floating over `over` (covering it), and returns it.
    static FloatingNavigationViewController* present(QWidget* over, const model::Account& account,
                                                     const model::ColumnType& type);

    FloatingNavigationCard* card() const { return card_; }
    QWidget* overlay() const { return overlay_; }
    double overlayAlpha() const { return overlayAlpha_; }

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setOverlayAlpha(double alpha);
    // Animates the overlay's alpha to 1 over 0.2 s (at once under reduced motion).
    void fadeOverlayIn();
    void stopOverlayFade();
    void close();

    QWidget* overlay_;
    FloatingNavigationCard* card_;
    double overlayAlpha_ = 0;
    QColor overlayColor_ = QColor(0, 0, 0, 100);
    QPointer<QVariantAnimation> overlayFade_;
    QPointer<QWidget> focusBefore_;
};

} // namespace nuvra::layout
