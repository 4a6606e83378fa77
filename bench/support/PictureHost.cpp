#include "support/PictureHost.h"

#include "support/FixturePictures.h"
#include "support/RemovedAtExit.h"

PictureHost::PictureHost() {
    removeFolderAtExit(dir_.path()); // a host kept for the program's life, as a bench's store is
    writeFixturePictures(dir_.path());
    context_.moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        &context_, [this] { server_ = new LocalPictureServer(dir_.path()); }, Qt::BlockingQueuedConnection);
}

PictureHost::~PictureHost() {
    QMetaObject::invokeMethod(
        &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString PictureHost::url(int n) const {
    return server_
        ->urlOf(n % 3 == 2 ? QStringLiteral("photo%1.jpg").arg(n % 6) : QStringLiteral("avatar%1.png").arg(n % 8))
        .toString();
}
