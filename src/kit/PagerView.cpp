/*
 * Keeps a row of page widgets around current_ and moves along it on calls, keys, wheel turns and
 * touch. Keys, wheel turns and finished swipes all end in setCurrentIndex, which changes current_,
 * lets preparePages update pages_, places the pages and, for an animated move to a neighbour, has
 * slideTo run offset_ back to 0. Drags and slides share offset_: at 0 the current page fills the
 * pager, and a positive value shifts the pages left, towards the next one. After current_ changes,
 * preparePages must run before placePages, which only places pages already held.
 */
#include "kit/PagerView.h"

#include "kit/FocusRing.h"
#include "kit/AccessibleFactories.h"
#include "kit/Motion.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace nuvra::kit {

namespace {
constexpr int kSlideMs = 250;
constexpr int kWheelStep = 120; // one notch of a mouse wheel
} // namespace

PagerView::PagerView(QWidget* parent) : QWidget(parent) {
    installAccessibleFactories();
    setObjectName(QStringLiteral("pagerView"));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this)->setRadius(4);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

// Ends a slide while the members its callbacks write to still exist.
PagerView::~PagerView() {
    stopSlide();
}

void PagerView::setDataSource(PagerViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void PagerView::reloadData() {
    platform::assertMainThread("PagerView::reloadData");
    stopSlide();
    for (auto& [index, page] : pages_)
        delete page.data();
    pages_.clear();
    count_ = dataSource_ ? std::max(0, dataSource_->numberOfPages(*this)) : 0;
    // An empty pager has index -1, and the separate case also keeps std::clamp from getting an
    // upper bound below its lower one. With 5 pages, index 7 becomes 4; a first load goes from -1
    // to 0, which counts as a change and is signalled.
    const int wanted = count_ == 0 ? -1 : std::clamp(current_, 0, count_ - 1);
    const bool changed = wanted != current_;
    current_ = wanted;
    offset_ = 0;
    preparePages();
    placePages();
    if (changed)
        emit currentIndexChanged(current_);
}

QWidget* PagerView::pageWidget(int index) const {
    const auto found = pages_.find(index);
    return found == pages_.end() ? nullptr : found->second.data();
}

void PagerView::setCurrentIndex(int index, bool animated) {
    if (count_ == 0)
        return;
    // Clamping here spares the callers a check at the ends: showNext on the last page asks for one
    // too many, gets the current index back and moves nothing.
    index = std::clamp(index, 0, count_ - 1);
    if (index == current_) {
        if (offset_ != 0)
            slideTo(0); // a swipe let go short of the next page springs back
        return;
    }
    const int step = index - current_;
    // The pages stay where they are on the screen: the new current page is `step` widths along.
    const double from = std::abs(step) == 1 ? offset_ - step * width() : 0;
    stopSlide();
    current_ = index;
    offset_ = from;
    preparePages();
    placePages();
    // Emitted once the pages exist and are placed, so a handler can already ask for
    // currentPageWidget().
    emit currentIndexChanged(current_);
    if (animated && offset_ != 0)
        slideTo(0);
    else {
        offset_ = 0;
        placePages();
    }
}

void PagerView::preparePages() {
    for (auto it = pages_.begin(); it != pages_.end();) {
        // A page whose widget was destroyed elsewhere leaves a null QPointer; its entry is erased
        // here and the page is asked for again below.
        if (std::abs(it->first - current_) <= 1 && it->second) {
            ++it;
            continue;
        }
        if (QWidget* page = it->second) {
            // A page can be asked to go from inside its own event handler (a tap on it): deleted later.
            page->hide();
            page->deleteLater();
        }
        it = pages_.erase(it);
    }
    if (!dataSource_ || current_ < 0)
        return;
    // The current page is asked for first, then its neighbours. Pages already held are skipped, so
    // a move by one page normally asks for just one new widget.
    for (const int index : {current_, current_ - 1, current_ + 1}) {
        if (index < 0 || index >= count_ || pages_.count(index))
            continue;
        QWidget* page = dataSource_->pageAt(*this, index);
        // A null page is not stored, so the data source is asked for it again at the next call.
        if (!page)
            continue;
        // setParent hides a widget, so a new page stays unseen until placePages shows it.
        page->setParent(this);
        pages_.emplace(index, page);
    }
}

void PagerView::placePages() {
    const int w = width();
    for (auto& [index, page] : pages_) {
        if (!page)
            continue;
        // Example: width 400, current page 2, offset 100. Page 2 lies at -100, page 3 at 300 and
        // page 1 at -500, which is wholly outside and stays hidden.
        const int x = int(std::lround((index - current_) * w - offset_));
        page->setGeometry(x, 0, w, height());
        // Neighbours show only while a slide or a swipe brings them in.
        page->setVisible(index == current_ || (offset_ != 0 && x < w && x + w > 0));
    }
}

void PagerView::slideTo(double offset) {
    stopSlide();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(offset_);
    animation->setEndValue(offset);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        offset_ = value.toDouble();
        placePages();
    });
    // Clearing slide_ makes isSliding() false again, and setting the exact end value leaves no
    // rounding remainder that would keep a neighbour visible.
    connect(animation, &QVariantAnimation::finished, this, [this, offset] {
        slide_.clear();
        offset_ = offset;
        placePages();
    });
    // Stored before the start, so that a finish during startAnimation clears this pointer and not
    // the other way round.
    slide_ = animation;
    startAnimation(animation);
}

// Leaves offset_ where the slide had brought it; callers that want the pages at rest reset it
// themselves. Disconnecting before the stop keeps the finished handler from moving offset_ to the
// end of the abandoned slide.
void PagerView::stopSlide() {
    if (QVariantAnimation* animation = slide_.data()) {
        slide_.clear();
        animation->disconnect(this);
        animation->stop(); // deletes it
    }
}

void PagerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The offset and the slide's start value are pixels of the old width, so a running slide is
    // cut short with the current page at rest.
    if (slide_) {
        stopSlide();
        offset_ = 0;
    }
    placePages();
}

void PagerView::keyPressEvent(QKeyEvent* event) {
    // Combinations with these modifiers go to the base class, which leaves them for the parent.
    // Shift and the keypad modifier are not in the mask, so paging works with them.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp: showPrevious(); break;
    case Qt::Key_Right:
    case Qt::Key_PageDown: showNext(); break;
    case Qt::Key_Home: setCurrentIndex(0); break;
    case Qt::Key_End: setCurrentIndex(count_ - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void PagerView::wheelEvent(QWheelEvent* event) {
    const Qt::ScrollPhase phase = event->phase();
    // A new gesture starts from zero. Events without a phase, as from a plain mouse wheel, do not
    // come through here, so their partial turns add up from one event to the next.
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd) {
        wheelTurn_ = 0;
        wheelGestureMoved_ = false;
    }
    // Once a gesture has moved a page, its remaining events are swallowed, as is the momentum
    // after the fingers lift; otherwise one long swipe would run through several pages.
    if (phase == Qt::ScrollMomentum || wheelGestureMoved_) {
        event->accept();
        return;
    }
    // A touchpad's swipe reports pixels, a wheel's notch eighths of a degree; either way, this far
    // moves a page. Down or left (the content moving left) is onwards.
    const QPoint pixels = event->pixelDelta();
    const QPoint delta = pixels.isNull() ? event->angleDelta() : pixels;
    // The larger axis counts. Three events of -50 add up to -150, which passes 120 and moves one
    // page on; the sum then restarts at 0 and the excess 30 is dropped.
    wheelTurn_ += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (std::abs(wheelTurn_) >= kWheelStep) {
        const int step = wheelTurn_ < 0 ? 1 : -1;
        wheelTurn_ = 0;
        wheelGestureMoved_ = phase == Qt::ScrollUpdate;
        setCurrentIndex(current_ + step, true);
    }
    event->accept();
}

bool PagerView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return touchEvent(static_cast<QTouchEvent*>(event));
    default: return QWidget::event(event);
    }
}

bool PagerView::touchEvent(QTouchEvent* event) {
    if (event->type() == QEvent::TouchBegin) {
        // Refusing the begin leaves swipe_ alone; only an accepted begin with a single finger on a
        // pager with pages starts a swipe.
        if (event->points().size() != 1 || count_ == 0) {
            event->ignore();
            return false;
        }
        stopSlide();
        swipe_ = Swipe::Undecided;
        swipePoint_ = event->points().first().id();
        swipeStart_ = event->points().first().position();
        swipeFlick_ = FlickMotion{};
        swipeFlick_.record(qint64(event->timestamp()), swipeStart_.x());
        event->accept();
        return true;
    }
    if (swipe_ == Swipe::None) {
        event->ignore();
        return false;
    }
    event->accept();
    // Only the finger that began the touch is followed, by its id; others that join are ignored.
    // If it is gone from the event, the touch ends like a cancelled one, and a drag slides back to
    // the current page.
    const QEventPoint* point = nullptr;
    for (const QEventPoint& candidate : event->points())
        if (candidate.id() == swipePoint_)
            point = &candidate;
    if (event->type() == QEvent::TouchCancel || !point) {
        const bool dragging = swipe_ == Swipe::Dragging;
        swipe_ = Swipe::None;
        if (dragging)
            setCurrentIndex(current_, true);
        return true;
    }
    const QPointF at = point->position();
    const QPointF moved = at - swipeStart_;
    swipeFlick_.record(qint64(event->timestamp()), at.x());
    if (event->type() == QEvent::TouchUpdate) {
        // The direction is decided once, when either axis reaches 8 pixels: (9, 3) starts a drag,
        // (3, 9) is declined, and so is a tie. A declined touch stays so until it ends, and is no
        // longer a tap.
        if (swipe_ == Swipe::Undecided && (std::abs(moved.x()) >= kSwipeSlop || std::abs(moved.y()) >= kSwipeSlop))
            swipe_ = swipeEnabled_ && std::abs(moved.x()) > std::abs(moved.y()) ? Swipe::Dragging : Swipe::Declined;
        if (swipe_ == Swipe::Dragging) {
            // Past the first or the last page the pages do not follow.
            const double lowest = current_ > 0 ? -width() : 0;
            const double highest = current_ < count_ - 1 ? width() : 0;
            // With neighbours on both sides and a width of 400 the offset stays within -400 to
            // 400, so a drag brings in one page at most. On the first page the lower bound is 0.
            offset_ = std::clamp(-moved.x(), lowest, highest);
            placePages();
        }
        return true;
    }
    // TouchEnd
    const Swipe swipe = std::exchange(swipe_, Swipe::None);
    if (swipe == Swipe::Undecided)
        sendTapAsMouse(at);
    else if (swipe == Swipe::Dragging)
        endSwipe(qint64(event->timestamp()));
    return true;
}

void PagerView::endSwipe(qint64 timestamp) {
    // Without a flick the distance decides: at width 300 an offset of 120 moves a page, while 90
    // leaves step at 0, and setCurrentIndex then springs back to the current page.
    int step = 0;
    if (swipeFlick_.release(timestamp))
        step = swipeFlick_.speed() > 0 ? 1 : -1;
    else if (std::abs(offset_) > width() / 3.0)
        step = offset_ > 0 ? 1 : -1;
    // A flick against the way the pages were dragged only brings them back.
    if (step != 0 && (offset_ > 0) != (step > 0))
        step = 0;
    swipeFlick_.stop();
    setCurrentIndex(current_ + step, true);
}

// The pager accepts the touch, so Qt makes no mouse events from it; this sends the press and
// release that a click needs.
void PagerView::sendTapAsMouse(QPointF point) {
    QWidget* under = childAt(point.toPoint());
    QWidget* target = under ? under : this;
    const QPointF local = target->mapFrom(this, point);
    const QPointF global = mapToGlobal(point);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // buttons() tells what is held after the event, so the release carries none, though its
        // button() is still the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent mouse(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &mouse);
    }
}

} // namespace nuvra::kit
