#include "kit/Motion.h"

#include "platform/Settings.h"

#include <QPointer>
#include <QVariantAnimation>
#include <algorithm>

namespace nuvra::kit {

namespace {
std::optional<bool> reducedOverride;
}

bool reducedMotion() {
    if (qEnvironmentVariableIsSet("NUVRA_REDUCED_MOTION"))
        return qEnvironmentVariable("NUVRA_REDUCED_MOTION") != QLatin1String("0");
    const QByteArray animations = qgetenv("QT_ANIMATIONS").trimmed().toLower();
    if (animations == "0" || animations == "off" || animations == "false")
        return true;
    if (reducedOverride)
        return *reducedOverride;
    return platform::settings::reduceMotion();
}

void setReducedMotionOverride(std::optional<bool> reduced) {
    reducedOverride = reduced;
}

int animationDuration(int milliseconds) {
    return reducedMotion() ? 0 : std::clamp(milliseconds, 0, kMaximumAnimationMs);
}

void startAnimation(QVariantAnimation* animation) {
    animation->setDuration(animationDuration(animation->duration()));
    const QPointer<QVariantAnimation> guard(animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // A zero-length animation would wait for the animation timer's next tick: end it now, so
    // what it moves is in place when this returns.
    if (guard && guard->duration() == 0 && guard->state() == QAbstractAnimation::Running)
        guard->setCurrentTime(guard->totalDuration());
}

} // namespace nuvra::kit
