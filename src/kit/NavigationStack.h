#pragma once

#include "kit/NavigationItem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;
class QTimer;
class QVariantAnimation;
class QWheelEvent;

namespace nuvra::kit {

// A stack of screens under a bar with a back button, the top screen's title and its items, and a
// banner slot under the bar. Pushing slides the new screen in from the right and popping slides it
// out (0.25 s; instant with reduced motion). Only the top screen is visible, so a screen's show
// and hide events are its appear and disappear steps. The stack owns its screens; a popped screen
// is deleted once its transition has ended. Escape and Alt+Left go back, and so does the back
// swipe: a horizontal touchpad scroll towards the right anywhere over the stack (one that the
// screen under the pointer leaves unused), or a touch swipe from the left edge of the screens. The
// swipe drags the top screen off as the fingers move and pops it when let go past a third of the
// width; a shorter swipe puts it back. Main thread only.
class NavigationStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 44;
    // The banner slot: this high, 12 in from each side, resting behind the bar until shown.
    static constexpr int kBannerHeight = 42;
    static constexpr int kBannerInset = 12;
    static constexpr int kBannerShownGap = 6;
    // A touch swipe that pops starts this close to the left edge.
    static constexpr int kEdgeSwipeWidth = 24;

    explicit NavigationStack(QWidget* parent = nullptr);
    ~NavigationStack() override;

    void push(QWidget* screen, bool animated = true);
    // Takes the top screen off (not the root); returns it, already scheduled for deletion.
    QWidget* pop(bool animated = true);
    void popToRoot(bool animated = true);
    // Replaces every screen with this one, without animation.
    void setRoot(QWidget* screen);

    QList<QWidget*> screens() const;
    int count() const { return int(screens_.size()); }
    QWidget* topScreen() const;
    QWidget* rootScreen() const;

    QWidget* bar() const { return bar_; }
    QToolButton* backButton() const { return backButton_; }
    QLabel* titleLabel() const { return title_; }
    // The area below the bar that holds the screens.
    QWidget* contentArea() const { return content_; }

    // The banner view (the stack takes it); it rests behind the bar until showBanner().
    void setBannerView(QWidget* banner);
    QWidget* bannerView() const { return banner_; }
    void showBanner();
    void hideBanner();
    bool isBannerShown() const { return bannerShown_; }
    // The banner's top below the bar's bottom edge: -bannerHeight at rest, bannerShownGap shown.
    int bannerTopOffset() const { return bannerTop_; }

    bool isTransitioning() const;

    // A screen that needs sideways gestures for itself turns the back swipe off.
    void setBackSwipeEnabled(bool enabled) { backSwipeEnabled_ = enabled; }
    bool isBackSwipeEnabled() const { return backSwipeEnabled_; }
    bool isBackSwiping() const { return swipe_.active; }
    // Whether a touch going down at `point` (the stack's coordinates) starts the back swipe; a
    // screen that takes touches itself leaves such a touch to the stack.
    bool startsBackSwipeAt(const QPointF& point) const;

    void setBarColors(const QColor& background, const QColor& text, const QColor& separator);

signals:
    void screenPushed(QWidget* screen);
    void topScreenChanged(QWidget* screen);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateBar();
    // Keeps the keyboard in the stack when the screen that had it went away, so Escape still goes back:
    // on the widget of the top screen that had it when a screen was pushed over it, else on the
    // screen's first widget that takes focus, else on the screen.
    void keepFocus(bool hadFocus);
    bool hasFocusInside() const;
    void layoutScreens();
    void placeBanner();
    void animateBanner(int to, bool hideAtEnd);
    void finishTransition();
    // Moves `incoming` in over `outgoing` (forward: a push; else a pop), from progress `from` to 1.
    void slide(QWidget* incoming, QWidget* outgoing, bool forward, double from = 0.0);
    void placeSliding(QWidget* incoming, QWidget* outgoing, bool forward, double progress);
    QWidget* popFrom(bool animated, double progress);
    // The back swipe (NavigationStackBackSwipe.cpp).
    bool beginBackSwipe();
    void moveBackSwipe(double distance);
    void endBackSwipe(bool cancelled = false);
    void fillItems(QHBoxLayout* layout, const QList<QPointer<QWidget>>& items, QWidget* screen);

    QWidget* bar_;
    QWidget* content_;
    QToolButton* backButton_;
    QLabel* title_;
    QWidget* left_;
    QWidget* right_;
    QHBoxLayout* leftLayout_;
    QHBoxLayout* rightLayout_;
    QWidget* separator_;
    QList<QPointer<QWidget>> screens_;
    // For each covered screen, the widget of it that had the focus when a screen went over it.
    QHash<const QWidget*, QPointer<QWidget>> coveredFocus_;
    // The bar's items, each with the widget it came from (which owns it again once it is not
    // shown).
    struct ShownItem {
        QPointer<QWidget> item;
        QPointer<QWidget> home;
    };
    QList<ShownItem> shownItems_;
    QPointer<NavigationItem> observedItem_;
    QPointer<QWidget> banner_;
    bool bannerShown_ = false;
    int bannerTop_ = -kBannerHeight;
    QVariantAnimation* transition_ = nullptr;
    QVariantAnimation* bannerAnimation_ = nullptr;
    QPointer<QWidget> leaving_; // a popped screen sliding out
    QPointer<QWidget> covered_; // the screen a push slides over
    struct BackSwipe {
        bool active = false;
        bool byTouch = false;
        QPointF touchStart;
        double distance = 0;
        QPointer<QWidget> leaving;
        QPointer<QWidget> revealed;
    };
    BackSwipe swipe_;
    bool backSwipeEnabled_ = true;
    QTimer* swipeIdle_ = nullptr; // ends a touchpad swipe whose events carry no phases
};

} // namespace nuvra::kit
