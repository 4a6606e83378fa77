#include "compose/Attachment.h"
#include "compose/AttachmentFiles.h"
#include "compose/AttachmentPickerController.h"
#include "compose/VideoTools.h"
#include "kit/ImageView.h"
#include "model/AttachmentFolder.h"
#include "support/EventLoopWaits.h"
#include "support/ServiceSuite.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::compose;

namespace {

Attachment attachment(AttachmentType type) {
    return {AttachmentStatus::ready, QUrl::fromLocalFile(QStringLiteral("/tmp/x")), std::nullopt, type, std::nullopt};
}

TEST(AttachmentRule, FourPicturesOrOneGifOrOneVideo) {
    struct Case {
        const char* what;
        QList<AttachmentType> present;
        AttachmentType adding;
        bool allowed;
    };
    using T = AttachmentType;
    const Case cases[] = {
        {"a picture into nothing", {}, T::image, true},
        {"a GIF into nothing", {}, T::gif, true},
        {"a video into nothing", {}, T::video, true},
        {"a fourth picture", {T::image, T::image, T::image}, T::image, true},
        {"a fifth picture", {T::image, T::image, T::image, T::image}, T::image, false},
        {"a GIF beside a picture", {T::image}, T::gif, false},
        {"a picture beside a GIF", {T::gif}, T::image, false},
        {"a picture beside a video", {T::video}, T::image, false},
    };
    for (const Case& c : cases) {
        QList<Attachment> list;
        for (AttachmentType type : c.present)
            list.append(attachment(type));
        EXPECT_EQ(canAddAttachment(list, c.adding), c.allowed) << c.what;
    }
}

TEST(AttachmentFiles, NamesAreUniqueEvenInTheSameInstant) {
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        const QString path = newAttachmentPath(AttachmentType::image);
        EXPECT_TRUE(path.endsWith(QLatin1String(".jpg")));
        EXPECT_TRUE(path.startsWith(model::attachmentsFolder()));
        QFile(path).open(QIODevice::WriteOnly);
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 200);
    QDir(model::attachmentsFolder()).removeRecursively();
}

TEST(AttachmentFiles, APictureOverTheLimitIsReencodedUntilItFits) {
    QImage noise(900, 700, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed);
        }
    const auto full = compressedJPEG(noise, 1LL << 40);
    ASSERT_TRUE(full.has_value());
    const qint64 limit = full->size() / 3;
    const auto fitted = compressedJPEG(noise, limit);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_LE(fitted->size(), limit);
    EXPECT_FALSE(QImage::fromData(*fitted).isNull());
    EXPECT_FALSE(compressedJPEG(noise, 100).has_value()) << "even quality 0 does not fit: nothing";
    EXPECT_FALSE(compressedJPEG(QImage()).has_value());
}

TEST(AttachmentFiles, APickedFileMustDecodeAndIsCopiedIntoTheAttachmentsFolder) {
    QTemporaryDir dir;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(image.save(png));
    const auto copy = importImageFile(png);
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(model::isInsideFolder(copy->toLocalFile(), model::attachmentsFolder()));
    EXPECT_TRUE(QFile::exists(png)) << "the user's file stays";
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_FALSE(importImageFile(broken).has_value());

    // Deleting removes only files of the attachments folder.
    deleteAttachmentFile({AttachmentStatus::ready, *copy, std::nullopt, AttachmentType::image, std::nullopt});
    EXPECT_FALSE(QFile::exists(copy->toLocalFile()));
    deleteAttachmentFile(
        {AttachmentStatus::ready, QUrl::fromLocalFile(png), std::nullopt, AttachmentType::image, std::nullopt});
    EXPECT_TRUE(QFile::exists(png));
}

TEST(AttachmentDrafts, AnAttachmentRoundTripsThroughADraftAttachment) {
    const Attachment video{AttachmentStatus::ready, QUrl::fromLocalFile(QStringLiteral("/a/b c.jpg")),
                           QStringLiteral("/p/v.mp4"), AttachmentType::video,
                           QUrl::fromLocalFile(QStringLiteral("/a/v.mov"))};
    EXPECT_EQ(Attachment::fromDraft(video.toDraft()), video);
    const Attachment gif{AttachmentStatus::ready, QUrl(QStringLiteral("https://media.example/x.gif")), std::nullopt,
                         AttachmentType::gif, std::nullopt};
    EXPECT_EQ(Attachment::fromDraft(gif.toDraft()), gif);
    model::DraftAttachment unusable = model::DraftAttachment::make();
    unusable.setUrl(QString());
    EXPECT_FALSE(Attachment::fromDraft(unusable).has_value());
}

TEST(AttachmentPicker, EnforcesWhatMayBePickedTogether) {
    QList<LibraryItem> items{
        {QStringLiteral("/p/1.jpg"), AttachmentType::image}, {QStringLiteral("/p/2.jpg"), AttachmentType::image},
        {QStringLiteral("/p/3.jpg"), AttachmentType::image}, {QStringLiteral("/p/4.jpg"), AttachmentType::image},
        {QStringLiteral("/p/5.jpg"), AttachmentType::image}, {QStringLiteral("/p/a.gif"), AttachmentType::gif},
        {QStringLiteral("/p/v.mp4"), AttachmentType::video}};
    AttachmentPickerController picker(items, 4);
    QStringList picked;
    QStringList unpicked;
    picker.didPick = [&](const PickedItem& item) { picked.append(item.path); };
    picker.didUnpick = [&](const QString& id) { unpicked.append(id); };
    EXPECT_EQ(picker.title(), QStringLiteral("Select images or video"));
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(picker.cells()[i], Qt::LeftButton);
    EXPECT_EQ(picker.title(), QStringLiteral("4 / 4"));
    EXPECT_FALSE(picker.canSelect(4)) << "a fifth photo";
    QTest::mouseClick(picker.cells()[4], Qt::LeftButton);
    EXPECT_EQ(picked.size(), 4);
    EXPECT_FALSE(picker.cells()[4]->isChecked());
    EXPECT_FALSE(picker.canSelect(5)) << "a GIF after a photo";
    QTest::mouseClick(picker.cells()[1], Qt::LeftButton);
    EXPECT_EQ(unpicked, QStringList{QStringLiteral("/p/2.jpg")});
    EXPECT_TRUE(picker.canSelect(4));

    AttachmentPickerController video(items, 4);
    video.toggle(6);
    EXPECT_FALSE(video.canSelect(0)) << "a picked video blocks everything";
    video.toggle(6);
    EXPECT_TRUE(video.canSelect(0));

    AttachmentPickerController single(items, 1);
    EXPECT_EQ(single.title(), QStringLiteral("Select an image or video"));
}

// The tiles of the picker with a photo and a video the local service serves.
class PickerTiles : public ServiceSuite {
protected:
    QString download(const QString& name) {
        QNetworkAccessManager network;
        QNetworkReply* reply =
            network.get(QNetworkRequest(service->baseUrl().resolved(QUrl(QStringLiteral("media/") + name))));
        if (!waitFor([&] { return reply->isFinished(); }, 20000) || reply->error() != QNetworkReply::NoError)
            return QString();
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(reply->readAll());
        delete reply;
        return file.fileName();
    }
    QTemporaryDir folder;
};

TEST_F(PickerTiles, APickedTileIsMarkedAndDimmedAndAVideoTileShowsAPictureOfTheVideo) {
    ASSERT_TRUE(loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
    const QString photo = folder.filePath(QStringLiteral("white.png"));
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(photo));
    const QString clip = download(QStringLiteral("clip-320x180.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    AttachmentPickerController picker(AttachmentPickerController::libraryItems(folder.path()), 4);
    ASSERT_EQ(picker.items().size(), 2);
    picker.resize(480, 300);
    picker.show();
    const int photoIndex = picker.items()[0].type == AttachmentType::image ? 0 : 1;
    AttachmentViewCell* photoTile = picker.cells()[photoIndex];
    AttachmentViewCell* videoTile = picker.cells()[1 - photoIndex];
    ASSERT_TRUE(waitFor([&] { return !photoTile->imageView()->pixmap().isNull(); }, 20000));

    const QPoint corner(6, 6);
    EXPECT_EQ(photoTile->grab().toImage().pixelColor(corner), QColor(Qt::white)) << "not picked: as it is";
    QTest::mouseClick(photoTile, Qt::LeftButton);
    EXPECT_EQ(picker.title(), QStringLiteral("1 / 4"));
    EXPECT_TRUE(photoTile->selectionMark()->isVisible());
    const QColor dimmed = photoTile->grab().toImage().pixelColor(corner);
    EXPECT_NEAR(dimmed.red(), 127, 2) << "black at half over white";
    EXPECT_EQ(dimmed.red(), dimmed.blue());
    QTest::mouseClick(photoTile, Qt::LeftButton);
    EXPECT_FALSE(photoTile->selectionMark()->isVisible());
    EXPECT_EQ(photoTile->grab().toImage().pixelColor(corner), QColor(Qt::white)) << "unpicked: as it was";

    EXPECT_TRUE(waitFor([&] { return !videoTile->imageView()->pixmap().isNull(); }, 20000))
        << "the video's own picture, not a blank tile";
}

} // namespace
