#include "app/ThemeTransition.h"

#include "kit/Motion.h"

#include <QApplication>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace nuvra::app::ThemeTransition {

namespace {

// A window's still, painted over its content at a falling opacity.
class FadeStill : public QWidget {
public:
    FadeStill(QWidget* window, QPixmap still) : QWidget(window), still_(std::move(still)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        raise();
        show();
    }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(0, 0, still_);
    }

private:
    QPixmap still_;
    double opacity_ = 1.0;
};

struct Fade {
    QList<QPointer<FadeStill>> stills;
    QPointer<QVariantAnimation> animation;
};

Fade& current() {
    static Fade fade;
    return fade;
}

void clearStills() {
    Fade& fade = current();
    if (fade.animation) {
        fade.animation->disconnect();
        fade.animation->stop();
        fade.animation->deleteLater();
    }
    for (const QPointer<FadeStill>& still : std::as_const(fade.stills))
        delete still.data();
    fade.stills.clear();
}

bool takesStill(const QWidget* window) {
    if (!window->isVisible() || window->size().isEmpty())
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

} // namespace

void crossFade(const std::function<void()>& restyle) {
    clearStills();
    if (kit::reducedMotion() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        restyle();
        return;
    }
    Fade& fade = current();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (takesStill(window))
            fade.stills.append(new FadeStill(window, window->grab()));
    restyle();
    if (fade.stills.isEmpty())
        return;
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
