/*
 * Checks which files on disk the image loader may read when a request carries a local data loader
 * tied to one folder. The fixture lays out a temporary tree with that folder, a sibling folder
 * outside it and links between the two, then sends each path through both the permission check and
 * a real load. A file outside the folder becomes readable once it is allowed by name as picked. A
 * request without the local data loader reads no file at all, even one inside the folder.
 */
#include "kit/ImageLoader.h"
#include "kit/LocalImageDataLoader.h"
#include "support/EventLoopWaits.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

// Each picture has its own colour, so a loaded one can be told from the others by a single pixel.
struct LocalFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("attachments/draft"));
        QDir(root.path()).mkpath(QStringLiteral("elsewhere"));
        writeImage(QStringLiteral("attachments/draft/photo.png"), Qt::red);
        writeImage(QStringLiteral("attachments/inside.png"), Qt::green);
        writeImage(QStringLiteral("elsewhere/secret.png"), Qt::blue);
        writeImage(QStringLiteral("elsewhere/picked.png"), Qt::yellow);
        // Three links are made: one to a file outside the folder, one to a whole folder outside,
        // and one to a file inside. The first two look like paths inside the folder until they are
        // resolved.
        ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/secret.png")),
                                path(QStringLiteral("attachments/link-out.png"))));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("attachments/folder-out"))));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("attachments/inside.png")),
                                path(QStringLiteral("attachments/link-in.png"))));
        local = std::make_shared<LocalImageDataLoader>(path(QStringLiteral("attachments")));
        ImageLoader::Options options;
        // The cache goes into the same temporary tree, beside the attachments folder, so it is
        // removed with the tree and nothing is kept from one test to the next.
        options.diskCacheFolder = path(QStringLiteral("cache"));
        loader = std::make_unique<ImageLoader>(options);
    }
    QString path(const QString& relative) const { return root.filePath(relative); }
    void writeImage(const QString& relative, Qt::GlobalColor colour) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path(relative)));
    }
    // Loads and waits, turning the callback into a return value. The token stays in scope until
    // the wait is over. If no result comes, the expectation fails and an empty result is returned,
    // so the caller never reads an unset optional.
    ImageResult load(const QString& file) {
        std::optional<ImageResult> result;
        ImageLoadToken token = loader->load({LocalImageDataLoader::urlForFile(file), {}, {}, local},
                                            [&](const ImageResult& r) { result = r; });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        return result.value_or(ImageResult{});
    }

    // Declared first and so destroyed last: the folder is still there while the two loaders below
    // are taken down.
    QTemporaryDir root;
    std::shared_ptr<LocalImageDataLoader> local;
    std::unique_ptr<ImageLoader> loader;
};

} // namespace

TEST_F(LocalFixture, ReadsOnlyFilesInsideTheAttachmentsFolderAndPickedFiles) {
    struct Case {
        const char* what;
        QString file;
        bool allowed;
    };
    // The files outside that are refused here do exist, so it is their place and not their absence
    // that stops them. The picked picture is among them and has to be tried before it is allowed
    // further down.
    const Case cases[] = {
        {"a file in the folder", path(QStringLiteral("attachments/inside.png")), true},
        {"a file in a folder inside it", path(QStringLiteral("attachments/draft/photo.png")), true},
        {"a link to a file inside", path(QStringLiteral("attachments/link-in.png")), true},
        {"dot-dots that come back inside", path(QStringLiteral("attachments/draft/../inside.png")), true},
        {"dot-dots that leave it", path(QStringLiteral("attachments/../elsewhere/secret.png")), false},
        {"a link out of it", path(QStringLiteral("attachments/link-out.png")), false},
        {"a file through a linked folder out of it", path(QStringLiteral("attachments/folder-out/secret.png")), false},
        {"the folder itself", path(QStringLiteral("attachments")), false},
        {"a file outside, never picked", path(QStringLiteral("elsewhere/picked.png")), false},
        {"a missing file", path(QStringLiteral("attachments/missing.png")), false},
        {"a relative path", QStringLiteral("attachments/inside.png"), false},
        {"a system file", QStringLiteral("/etc/passwd"), false},
    };
    for (const Case& c : cases) {
        // An empty answer means refused. The load that follows must agree, so a path cannot be
        // turned down by the check and still be read.
        EXPECT_EQ(!local->allowedPath(c.file).isEmpty(), c.allowed) << c.what;
        const ImageResult result = load(c.file);
        EXPECT_EQ(result.ok(), c.allowed) << c.what << ": " << result.error.toStdString();
    }

    // A picture the user picked in a dialog is read, and only that one.
    EXPECT_TRUE(local->allowPickedFile(path(QStringLiteral("elsewhere/picked.png"))));
    const ImageResult picked = load(path(QStringLiteral("elsewhere/picked.png")));
    ASSERT_TRUE(picked.ok()) << picked.error.toStdString();
    // Size and colour together show that the picture read is the picked one and not merely some
    // picture.
    EXPECT_EQ(picked.pixmap.size(), QSize(8, 6));
    EXPECT_EQ(picked.pixmap.toImage().pixelColor(2, 2), QColor(Qt::yellow));
    // This file lies in the same folder as the picked one, so the permission covers a file and not
    // its folder.
    EXPECT_FALSE(load(path(QStringLiteral("elsewhere/secret.png"))).ok());
    EXPECT_FALSE(local->allowPickedFile(path(QStringLiteral("elsewhere/missing.png"))));
}

TEST_F(LocalFixture, TheImageLoaderWithoutItReadsNoFile) {
    std::optional<ImageResult> result;
    // The request leaves out its last member, the local data loader. The same file loads in the
    // test above, so this failure comes from that omission alone.
    ImageLoadToken token =
        loader->load({LocalImageDataLoader::urlForFile(path(QStringLiteral("attachments/inside.png")))},
                     [&](const ImageResult& r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok());
}
