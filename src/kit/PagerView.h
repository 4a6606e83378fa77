#pragma once

#include "kit/FlickMotion.h"

#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <map>

class QTouchEvent;

namespace nuvra::kit {

class PagerView;

// Gives a pager its pages. Main thread only.
class PagerViewDataSource {
public:
    virtual ~PagerViewDataSource() = default;
    virtual int numberOfPages(const PagerView& pager) const = 0;
    // A new widget for the page at `index`. The pager takes it and deletes it once the page is
    // neither the current one nor beside it.
    virtual QWidget* pageAt(PagerView& pager, int index) = 0;
};

// Pages side by side, one shown at a time, filling the pager (an image pager, a media window).
// Only the current page and the ones beside it exist, so a move by one page slides a page that is
// already laid out. Left and Right, Page Up and Page Down move by one page, Home and End to the
// first and last; a wheel's turn or a touchpad's swipe moves by one page; a finger swiped sideways
// drags the pages and, let go past a third of the width or flicked, moves to the next or previous
// page (else it springs back). A touch that stays put is the page's click. Paging never wraps
// around. Main thread only.
class PagerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwipeSlop = 8;

    explicit PagerView(QWidget* parent = nullptr);
    ~PagerView() override;

    // Reads the pages again (see reloadData); the data source is not owned.
    void setDataSource(PagerViewDataSource* dataSource);
    PagerViewDataSource* dataSource() const { return dataSource_; }
    // Drops every page and asks for them again; the current index stays as far as the count allows.
    void reloadData();

    int count() const { return count_; }
    // -1 without pages.
    int currentIndex() const { return current_; }
    // Moves to the page (clamped into the pages); a move to a page beside the current one slides
    // when `animated` (and motion is not reduced), any other move jumps.
    void setCurrentIndex(int index, bool animated = false);
    void showNext() { setCurrentIndex(current_ + 1, true); }
    void showPrevious() { setCurrentIndex(current_ - 1, true); }
    // The widget of the page, for the current page and the ones beside it; nullptr otherwise.
    QWidget* pageWidget(int index) const;
    QWidget* currentPageWidget() const { return pageWidget(current_); }

    // Off, a finger's swipe moves no page (the keys, the wheel and setCurrentIndex still do).
    void setSwipeEnabled(bool enabled) { swipeEnabled_ = enabled; }
    bool isSwipeEnabled() const { return swipeEnabled_; }
    // A slide to a new page or back is under way.
    bool isSliding() const { return slide_ != nullptr; }

signals:
    void currentIndexChanged(int index);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Makes the pages current ± 1 exist and deletes the others.
    void preparePages();
    // Puts each page at its place for the offset (pixels the pages are moved towards the next one).
    void placePages();
    void slideTo(double offset);
    void stopSlide();
    bool touchEvent(QTouchEvent* event);
    void endSwipe(qint64 timestamp);
    void sendTapAsMouse(QPointF point);

    PagerViewDataSource* dataSource_ = nullptr;
    std::map<int, QPointer<QWidget>> pages_;
    int count_ = 0;
    int current_ = -1;
    double offset_ = 0;
    QPointer<QVariantAnimation> slide_;
    bool swipeEnabled_ = true;

    enum class Swipe { None, Undecided, Dragging, Declined };
    Swipe swipe_ = Swipe::None;
    int swipePoint_ = -1;
    QPointF swipeStart_;
    FlickMotion swipeFlick_;

    int wheelTurn_ = 0;              // eighths of a degree turned since the last move
    bool wheelGestureMoved_ = false; // a touchpad swipe moves one page at most
};

} // namespace nuvra::kit
