#include "kit/ClosedScreens.h"

#include "kit/ImageLoader.h"
#include "kit/ImageView.h"
#include "platform/HeapMemory.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace nuvra::kit {

namespace {

bool givingBackScheduled = false;

void giveBackSoon() {
    if (givingBackScheduled)
        return;
    givingBackScheduled = true;
    // After the deletions this turn makes: a screen's views let go of their pictures as they go.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        givingBackScheduled = false;
        ImageLoader::shared().dropUnshownPictures();
        ImageView::dropUnshownPictures();
        platform::returnFreedMemory();
    });
}

} // namespace

void discardClosedScreen(QWidget* screen) {
    if (!screen)
        return;
    screen->hide();
    QObject::connect(screen, &QObject::destroyed, QCoreApplication::instance(), [] { giveBackSoon(); });
    screen->deleteLater();
}

} // namespace nuvra::kit
