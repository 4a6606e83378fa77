#pragma once

#include "platform/ui/NavigationItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;
class QVariantAnimation;

namespace platform {

// A stack of screens under a bar with a back button, the top screen's title and its items, and a
// banner slot under the bar. Pushing slides the new screen in from the right and popping slides it
// out (0.25 s; instant with reduced motion). Only the top screen is visible, so a screen's show
// and hide events are its appear and disappear steps. The stack owns its screens; a popped screen
// is deleted once its transition has ended. Escape and Alt+Left go back. Main thread only.
class NavigationStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;
    // The banner slot: this high, 12 in from each side, resting behind the bar until shown.
    static constexpr int bannerHeight = 42;
    static constexpr int bannerInset = 12;
    static constexpr int bannerShownGap = 6;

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

    void setBarColors(const QColor& background, const QColor& text, const QColor& separator);

signals:
    void screenPushed(QWidget* screen);
    void screenPopped(QWidget* screen);
    void topScreenChanged(QWidget* screen);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateBar();
    void layoutScreens();
    void placeBanner();
    void animateBanner(int to, bool hideAtEnd);
    void finishTransition();
    void slide(QWidget* incoming, QWidget* outgoing, bool forward);
    void fillItems(QHBoxLayout* layout, const QList<QPointer<QWidget>>& items);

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
    QList<QPointer<QWidget>> shownItems_;
    QPointer<NavigationItem> observedItem_;
    QPointer<QWidget> banner_;
    bool bannerShown_ = false;
    int bannerTop_ = -bannerHeight;
    QVariantAnimation* transition_ = nullptr;
    QVariantAnimation* bannerAnimation_ = nullptr;
    QPointer<QWidget> leaving_; // a popped screen sliding out
    QPointer<QWidget> covered_; // the screen a push slides over
};

} // namespace platform
