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

namespace nuvra::app::ThemeTransition {

namespace {

// A window's two pictures of the change, kept for the fade: the new one, with the old one over it
// at a falling opacity. Opaque: while it is shown the window under it paints nothing, so a frame
// of the fade is drawn from kept pictures, whatever the window holds.
//
// What the window's backing store holds under the still is known while nothing else paints there:
// at first the old picture (when it was copied from the store), then each step of the fade the
// still painted over all of it. So the still paints nothing where the store already shows the
// step, and a later step of the fade is the new picture drawn once over the earlier step, at the
// opacity that takes one blend to the other, instead of two pictures drawn anew.
class FadeStill : public QWidget {
public:
    FadeStill(QWidget* window, QPixmap before, bool storeHoldsBefore)
        : QWidget(window), before_(std::move(before)), storeHolds_(storeHoldsBefore) {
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
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        grabbing_ = true;
        // At the window's own size: grab() without a rectangle first walks every widget of the
        // window to learn its size, then render() walks them all again.
        QWidget* window = parentWidget();
        after_ = window->grab(window->rect());
        grabbing_ = false;
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        update();
    }
    bool hasAfter() const { return !after_.isNull(); }

    void setOpacity(double opacity) {
        if (opacity_ == opacity)
            return;
        opacity_ = opacity;
        update();
    }

    // Another part of the window showed or moved above the still: what it painted is in the store.
    void storeChanged() { storeHolds_ = false; }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (grabbing_)
            return;
        QPainter painter(this);
        const QRect area = event->rect();
        // A rendering of the window elsewhere (a grab of it) paints the still in full.
        if (paintsIntoStore(painter)) {
            const double shown = after_.isNull() ? 1.0 : opacity_; // the old picture's part in this step
            // A part of the window above the still paints over what the still paints here.
            const bool covered = coveredBySibling();
            const bool whole = !covered && (QRegion(rect()) - event->region()).isEmpty();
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
            storeHolds_ = whole;
            storeOpacity_ = shown;
        }
        if (!after_.isNull() && opacity_ < 1.0) {
            drawPart(painter, after_, area);
            painter.setOpacity(opacity_);
        }
        if (opacity_ > 0.0 || after_.isNull())
            drawPart(painter, before_, area);
    }

private:
    static void drawPart(QPainter& painter, const QPixmap& picture, const QRect& area) {
        const qreal ratio = picture.devicePixelRatio();
        painter.drawPixmap(QPointF(area.topLeft()), picture,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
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

    QPixmap before_;
    QPixmap after_;
    double opacity_ = 1.0;
    bool grabbing_ = false;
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

void clearStills() {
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
    for (const QPointer<FadeStill>& still : std::as_const(fade.stills))
        delete still.data();
    fade.stills.clear();
}

bool FadeWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::InputMethod: clearStills(); break;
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
// still owes is done, copied rather than painted again (`fromStore`). A rendering of the window
// where the backing store is no plain image of it.
QPixmap shownPicture(QWidget* window, bool& fromStore) {
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    fromStore = false;
    if (QBackingStore* store = window->backingStore()) {
        const QPaintDevice* device = store->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            const auto* image = static_cast<const QImage*>(device);
            const QSize expected = (QSizeF(window->size()) * image->devicePixelRatio()).toSize();
            if (!image->isNull() && image->size() == expected) {
                fromStore = true;
                return QPixmap::fromImage(image->copy());
            }
        }
    }
    return window->grab(window->rect());
}

void startFade() {
    Fade& fade = current();
    auto* animation = new QVariantAnimation;
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [](const QVariant& value) {
        for (const QPointer<FadeStill>& still : std::as_const(current().stills))
            if (still)
                still->setOpacity(value.toDouble());
    });
    QObject::connect(animation, &QVariantAnimation::finished, animation, [] { clearStills(); });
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
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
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
            bool fromStore = false;
            QPixmap before = shownPicture(window, fromStore);
            fade.stills.append(new FadeStill(window, std::move(before), fromStore));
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
