#include "app/ThemeTransition.h"

#include "kit/Motion.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace nuvra::app::ThemeTransition {

namespace {

// The update request a step of the fade posts to its window: the window's repaint for the step, told
// apart from the requests the window's own parts post when they change under the still.
class StepRequest : public QEvent {
public:
    StepRequest() : QEvent(QEvent::UpdateRequest) {}
};

// A window's pictures of the change, kept for the fade: the new one, with the old one over it at
// a falling opacity. Opaque: while it is shown the window under it paints nothing, so a frame of
// the fade is drawn from the new picture and what the window's backing store holds.
//
// What the store holds under the still is known while nothing else paints there: at first the old
// picture (the one the screen shows), then each step of the fade the still painted over all of it.
// So the still paints nothing where the store already shows the step, and a later step of the fade
// is the new picture drawn once over the earlier step, at the opacity that takes one blend to the
// other. The old picture is not copied out of the store for that: a copy of what the store holds
// (a step, `kept_` at `keptOpacity_`) is taken only when another part of the window is about to
// paint there, and the steps after it are drawn from the new picture and that copy.
class FadeStill : public QWidget {
public:
    // `before`: the old picture, where the window's backing store does not hold it (else null).
    FadeStill(QWidget* window, QPixmap before)
        : QWidget(window), kept_(std::move(before)), storeHolds_(kept_.isNull()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        resize(0, 0);
        raise();
        show();
        // Shown empty, then grown over the window: growing invalidates the whole window in its
        // backing store at once, so the restyle's updates under the still find it dirty already
        // and the window's next paint has one region to clean instead of every restyled widget's.
        setGeometry(window->rect());
    }

    // The window's picture in its new colours, taken with this still out of the way (painting
    // nothing and hiding nothing).
    void takeAfter() {
        // What the window owes the screen is painted (under the still) first: the picture holds it.
        QCoreApplication::sendPostedEvents(parentWidget(), QEvent::UpdateRequest);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        grabbing_ = true;
        // At the window's own size: grab() without a rectangle first walks every widget of the
        // window to learn its size, then render() walks them all again.
        QWidget* window = parentWidget();
        after_ = window->grab(window->rect());
        grabbing_ = false;
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        partsChanged_ = false;
        requestStep();
    }

    void setOpacity(double opacity) {
        if (opacity_ == opacity)
            return;
        opacity_ = opacity;
        requestStep();
    }

    // An update request reached the window: a step's own (`step`), or one a part of the window
    // posted when it changed under the still after the new picture was taken.
    void windowUpdateRequest(bool step) {
        if (!step) {
            partsChanged_ = partsChanged_ || !after_.isNull();
            return;
        }
        // The parts' requests waiting behind this one are delivered (and noted) first; the request
        // the still's own update posts is this one.
        QWidget* window = parentWidget();
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
        update();
        QCoreApplication::removePostedEvents(window, QEvent::UpdateRequest);
    }

    // Ends the fade. When the store shows the new picture and no part of the window changed since it
    // was taken, the window's live picture is what the screen shows already: the still goes without
    // the window being painted again in full (Qt repaints the area of a shown widget that is hidden
    // or deleted, and marks nothing for one that is not shown). Otherwise the window repaints.
    void finish() {
        if (!partsChanged_ && !after_.isNull() && storeHolds_ && storeOpacity_ == 0.0 && !coveredBySibling()) {
            // Qt's own record that the still is shown, cleared here instead of by hide(), which
            // would invalidate the area; emptied, its deletion marks nothing either.
            setAttribute(Qt::WA_WState_Visible, false);
            setGeometry(0, 0, 0, 0);
        }
        delete this;
    }

    // Another part of the window shows or moves above the still, and paints into the store.
    void storeChanged() {
        keepStore();
        storeHolds_ = false;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (grabbing_)
            return;
        QPainter painter(this);
        const QRect area = event->rect();
        const double shown = after_.isNull() ? 1.0 : opacity_; // the old picture's part in this step
        if (!paintsIntoStore(painter)) {
            // A rendering of the window elsewhere (a grab of it): the step in full.
            if (kept_.isNull() && storeHolds_) {
                if (const QImage* store = storeImage())
                    drawStep(painter, area, shown, *store, storeOpacity_);
            } else {
                drawStep(painter, area, shown, kept_, keptOpacity_);
            }
            return;
        }
        // A part of the window above the still paints over what the still paints here.
        const bool covered = coveredBySibling();
        const bool whole = !covered && (QRegion(rect()) - event->region()).isEmpty();
        if (!whole)
            keepStore();
        if (covered)
            storeHolds_ = false;
        if (storeHolds_ && shown == storeOpacity_)
            return;
        if (storeHolds_ && whole && shown < storeOpacity_) {
            painter.setOpacity(1.0 - shown / storeOpacity_);
            drawPart(painter, after_, area);
            storeOpacity_ = shown;
            return;
        }
        drawStep(painter, area, shown, kept_, keptOpacity_);
        storeHolds_ = whole;
        storeOpacity_ = shown;
    }

private:
    void requestStep() { QCoreApplication::postEvent(parentWidget(), new StepRequest, Qt::LowEventPriority); }

    template <class Picture>
    static void drawPart(QPainter& painter, const Picture& picture, const QRect& area) {
        const qreal ratio = picture.devicePixelRatio();
        if constexpr (std::is_same_v<Picture, QImage>)
            painter.drawImage(QPointF(area.topLeft()), picture,
                              QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
        else
            painter.drawPixmap(QPointF(area.topLeft()), picture,
                               QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }

    // The step whose old picture's part is `shown`, from the new picture and a step taken at the
    // part `part` (not less than `shown`): the new picture with that step over it at the opacity
    // that leaves `shown` of the old one. Without a kept step, the new picture.
    template <class Picture>
    void drawStep(QPainter& painter, const QRect& area, double shown, const Picture& step, double part) const {
        const bool stepShown = !step.isNull() && shown > 0.0;
        if (!after_.isNull() && (!stepShown || shown < part))
            drawPart(painter, after_, area);
        if (stepShown) {
            painter.setOpacity(after_.isNull() ? 1.0 : std::min(1.0, shown / part));
            drawPart(painter, step, area);
            painter.setOpacity(1.0);
        }
    }

    // The window's backing store as an image of the window, or null.
    const QImage* storeImage() const {
        QBackingStore* store = window()->backingStore();
        const QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return nullptr;
        const auto* image = static_cast<const QImage*>(device);
        const QSize expected = (QSizeF(window()->size()) * image->devicePixelRatio()).toSize();
        return image->isNull() || image->size() != expected ? nullptr : image;
    }

    // Copies the step the store holds before anything else paints over it.
    void keepStore() {
        if (!storeHolds_ || !kept_.isNull())
            return;
        if (const QImage* store = storeImage()) {
            kept_ = QPixmap::fromImage(store->copy());
            keptOpacity_ = storeOpacity_;
        }
    }

    bool paintsIntoStore(const QPainter& painter) const {
        QBackingStore* store = window()->backingStore();
        return store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
    }

    bool coveredBySibling() const {
        const QObjectList& siblings = parentWidget()->children();
        for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i)
            if (const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
                sibling && !sibling->isWindow() && sibling->isVisible())
                return true;
        return false;
    }

    QPixmap kept_; // a step of the fade, the old picture's part in it `keptOpacity_`
    double keptOpacity_ = 1.0;
    QPixmap after_;
    double opacity_ = 1.0;
    bool grabbing_ = false;
    bool partsChanged_ = false; // a part of the window asked for a repaint since the new picture
    bool storeHolds_;           // the store holds under the still...
    double storeOpacity_ = 1.0; // ...the old picture at this opacity over the new one
};

// Ends the fade when the user acts (the live window answers at once instead of under a picture)
// or a fading window changes size.
class FadeWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct Fade {
    QList<QPointer<FadeStill>> stills;
    QPointer<QVariantAnimation> animation;
    QPointer<FadeWatch> watch;
    quint64 generation = 0;
};

Fade& current() {
    static Fade fade;
    return fade;
}

// Ends the fade at once. `atItsEnd`: the fade ran to its end, and a window whose screen shows the
// new picture keeps it (see FadeStill::finish).
void clearStills(bool atItsEnd = false) {
    Fade& fade = current();
    ++fade.generation;
    if (fade.animation) {
        fade.animation->disconnect();
        fade.animation->stop();
        fade.animation->deleteLater();
    }
    if (fade.watch) {
        QCoreApplication::instance()->removeEventFilter(fade.watch);
        fade.watch->deleteLater();
    }
    const QList<QPointer<FadeStill>> stills = std::exchange(fade.stills, {});
    for (const QPointer<FadeStill>& still : stills) {
        if (!still)
            continue;
        if (atItsEnd)
            still->finish();
        else
            delete still.data();
    }
}

bool FadeWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::InputMethod: clearStills(); break;
    case QEvent::UpdateRequest:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            for (const QPointer<FadeStill>& still : std::as_const(current().stills))
                if (still && still->parentWidget() == widget)
                    still->windowUpdateRequest(dynamic_cast<StepRequest*>(event) != nullptr);
        break;
    case QEvent::Show:
    case QEvent::ZOrderChange:
        // A part of a fading window shown or raised, perhaps over the still.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->isWindow())
            for (const QPointer<FadeStill>& still : std::as_const(current().stills))
                if (still && still != widget && still->parentWidget() == widget->parentWidget())
                    still->storeChanged();
        break;
    case QEvent::Resize:
    case QEvent::Hide: // a hidden window's backing store need not hold its pictures when it shows again
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            for (const QPointer<FadeStill>& still : std::as_const(current().stills))
                if (still && still->parentWidget() == widget) {
                    clearStills();
                    break;
                }
        }
        break;
    default: break;
    }
    return false;
}

// Only a window that is on screen and has painted what it shows has a picture to fade from: one
// shown a moment ago and not yet exposed has none yet, and simply changes.
bool takesStill(const QWidget* window) {
    if (!window->isVisible() || window->size().isEmpty())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)
        return false;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && window->testAttribute(Qt::WA_Mapped);
}

// The window's picture as its screen shows it: what its backing store holds once the paint it
// still owes is done, left there (`inStore`, a null picture returned). A rendering of the window
// where the backing store is no plain image of it.
QPixmap shownPicture(QWidget* window, bool& inStore) {
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    inStore = false;
    if (QBackingStore* store = window->backingStore()) {
        const QPaintDevice* device = store->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            const auto* image = static_cast<const QImage*>(device);
            const QSize expected = (QSizeF(window->size()) * image->devicePixelRatio()).toSize();
            if (!image->isNull() && image->size() == expected) {
                inStore = true;
                return {};
            }
        }
    }
    return window->grab(window->rect());
}

// Ends the fade that posted it, if it is still the current one.
class FadeEnd : public QObject {
public:
    explicit FadeEnd(quint64 generation) : generation_(generation) {}
    static QEvent::Type type() {
        static const auto kType = QEvent::Type(QEvent::registerEventType());
        return kType;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != type())
            return QObject::event(event);
        deleteLater();
        if (current().generation == generation_)
            clearStills(true);
        return true;
    }

private:
    quint64 generation_;
};

void startFade() {
    Fade& fade = current();
    auto* animation = new QVariantAnimation;
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(kDurationMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [](const QVariant& value) {
        for (const QPointer<FadeStill>& still : std::as_const(current().stills))
            if (still)
                still->setOpacity(value.toDouble());
    });
    // The fade ends once its last step's request has been delivered (posted before this, at the
    // same priority).
    QObject::connect(animation, &QVariantAnimation::finished, animation, [] {
        QCoreApplication::postEvent(new FadeEnd(current().generation), new QEvent(FadeEnd::type()),
                                    Qt::LowEventPriority);
    });
    fade.animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Runs after what the restyle left queued (layouts, deferred updates) at normal priority: the new
// pictures show the windows as they will be painted.
class AfterPictures : public QObject {
public:
    explicit AfterPictures(quint64 generation) : generation_(generation) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() != type())
            return QObject::event(event);
        deleteLater();
        Fade& fade = current();
        if (fade.generation != generation_)
            return true;
        for (const QPointer<FadeStill>& still : std::as_const(fade.stills))
            if (still)
                still->takeAfter();
        startFade();
        return true;
    }

public:
    static QEvent::Type type() {
        static const auto kType = QEvent::Type(QEvent::registerEventType());
        return kType;
    }

private:
    quint64 generation_;
};

} // namespace

void crossFade(const std::function<void()>& restyle) {
    clearStills();
    if (kit::reducedMotion() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        restyle();
        return;
    }
    Fade& fade = current();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (takesStill(window)) {
            bool inStore = false;
            QPixmap before = shownPicture(window, inStore);
            if (inStore || !before.isNull())
                fade.stills.append(new FadeStill(window, std::move(before)));
        }
    // The stills cover their windows from here on: what the restyle changes under them is painted
    // into the new pictures, not onto the screen.
    restyle();
    if (fade.stills.isEmpty())
        return;
    fade.watch = new FadeWatch;
    QCoreApplication::instance()->installEventFilter(fade.watch);
    QCoreApplication::postEvent(new AfterPictures(fade.generation), new QEvent(AfterPictures::type()),
                                Qt::LowEventPriority);
}

int fadingWindowCount() {
    int count = 0;
    for (const QPointer<FadeStill>& still : std::as_const(current().stills))
        if (still)
            ++count;
    return count;
}

void finishAll() {
    clearStills();
}

} // namespace nuvra::app::ThemeTransition
