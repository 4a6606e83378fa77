#include "support/FixturePictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

const FixturePictures& FixturePictures::shared() {
    static const FixturePictures* pictures = new FixturePictures; // its server belongs to the application
    return *pictures;
}

FixturePictures::FixturePictures() {
    for (int i = 0; i < 8; ++i) {
        QImage avatar(96, 96, QImage::Format_RGB32);
        avatar.fill(QColor::fromHsv(i * 45, 120, 220));
        avatars_.append(save(avatar, QStringLiteral("avatar%1.png").arg(i)));
    }
    for (int i = 0; i < 6; ++i) {
        QImage photo(600, 400, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 600, 400);
        gradient.setColorAt(0, QColor::fromHsv(i * 60, 160, 230));
        gradient.setColorAt(1, QColor::fromHsv(i * 60 + 30, 200, 120));
        painter.fillRect(photo.rect(), gradient);
        painter.end();
        photos_.append(save(photo, QStringLiteral("photo%1.jpg").arg(i)));
    }
}

QString FixturePictures::save(const QImage& image, const QString& name) {
    image.save(dir_.filePath(name));
    if (!server_)
        server_ = new LocalPictureServer(dir_.path(), qApp);
    return server_->urlOf(name).toString();
}

void FixturePictures::use(nuvra::model::Status status, int& counter) const {
    if (status.isNull())
        return;
    if (!status.user().isNull())
        status.user().setProfileImageUrl(avatars_[counter++ % avatars_.size()]);
    const auto media = status.mediaEntities();
    for (qsizetype i = 0; i < media.count(); ++i) {
        auto entity = media.at(i);
        entity.setMediaUrl(photos_[counter++ % photos_.size()]);
    }
    use(status.retweetedStatus(), counter);
    use(status.quotedStatus(), counter);
}
