/*
 * Draws a small set of pictures into a temporary folder, serves them from a loopback server and
 * points statuses at them. The first call to shared() draws the files and records their URLs. Each
 * later batch gets its own ids, is mapped from JSON and goes through use(), with a counter that
 * starts at 0 for the batch.
 */
#include "support/FixturePictures.h"

#include "support/RemovedAtExit.h"

#include "api/JSON.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

const FixturePictures& FixturePictures::shared() {
    static const FixturePictures* pictures = new FixturePictures; // its server belongs to the application
    return *pictures;
}

FixturePictureFiles writeFixturePictures(const QString& folder) {
    const QDir dir(folder);
    FixturePictureFiles files;
    for (int i = 0; i < 8; ++i) {
        QImage avatar(96, 96, QImage::Format_RGB32);
        // Hues 45 degrees apart: the last avatar gets 315, so all eight differ.
        avatar.fill(QColor::fromHsv(i * 45, 120, 220));
        files.avatars.append(QStringLiteral("avatar%1.png").arg(i));
        avatar.save(dir.filePath(files.avatars.last()));
    }
    for (int i = 0; i < 6; ++i) {
        QImage photo(600, 400, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 600, 400);
        gradient.setColorAt(0, QColor::fromHsv(i * 60, 160, 230));
        gradient.setColorAt(1, QColor::fromHsv(i * 60 + 30, 200, 120));
        painter.fillRect(photo.rect(), gradient);
        painter.end();
        files.photos.append(QStringLiteral("photo%1.jpg").arg(i));
        photo.save(dir.filePath(files.photos.last()));
    }
    return files;
}

FixturePictures::FixturePictures() : server_(new LocalPictureServer(dir_.path(), qApp)) {
    // The shared instance is not deleted, so the destructor of dir_, which would remove the
    // folder, does not run.
    removeFolderAtExit(dir_.path());
    const FixturePictureFiles files = writeFixturePictures(dir_.path());
    for (const QString& name : files.avatars)
        avatars_.append(server_->urlOf(name).toString());
    for (const QString& name : files.photos)
        photos_.append(server_->urlOf(name).toString());
}

// One counter serves both lists: from 0, a status with an author and two photos takes avatar 0,
// photo 1 and photo 2. The recursion ends at a null status.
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

std::vector<nuvra::model::Status> fixtureStatusesWithIds(const QJsonArray& fixture, qint64 firstId, int count,
                                                         const QString& accountId) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        // The fixture needs at least one tweet, as its size is the divisor.
        QJsonObject tweet = fixture.at(i % fixture.size()).toObject();
        const qint64 id = firstId - i;
        tweet[QStringLiteral("id_str")] = QString::number(id);
        // A double holds integers exactly up to 2^53; the string keeps every digit of a larger id.
        tweet[QStringLiteral("id")] = double(id);
        out.append(tweet);
    }
    std::vector<nuvra::model::Status> statuses = nuvra::model::Status::fromJsonArray(
        nuvra::api::JSON::fromData(QJsonDocument(out).toJson(QJsonDocument::Compact)), accountId);
    int counter = 0;
    for (nuvra::model::Status& status : statuses)
        FixturePictures::shared().use(status, counter);
    return statuses;
}
