#include "support/PictureHost.h"

#include "support/FixturePictures.h"

PictureHost::PictureHost() {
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
