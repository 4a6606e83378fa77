#include "kit/PictureDiskCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuvra::kit;

namespace {

qint64 folderBytes(const QString& folder) {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

} // namespace

// Whatever a key holds (an address naming a path, or a path itself), its body lands in a file of the
// cache's folder named by a hash, and comes back whole; a body larger than asked for is not read.
TEST(PictureDiskCache, KeepsEachBodyInAHashedFileOfItsFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("cache"));
    PictureDiskCache cache(folder, 1024 * 1024);
    for (const QString& key : {QStringLiteral("https://pbs.example/media/a.jpg"), QStringLiteral("../../escape"),
                               QStringLiteral("/etc/passwd"), QStringLiteral("http://x/..%2F..%2Fy|Authorization=z")}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(cache.contains(key));
        const QByteArray body = key.toUtf8().repeated(10);
        cache.store(key, body);
        EXPECT_TRUE(cache.contains(key));
        EXPECT_EQ(QFileInfo(cache.fileFor(key)).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_EQ(cache.read(key, body.size()), body);
        EXPECT_FALSE(cache.read(key, body.size() - 1)) << "larger than asked for";
        cache.remove(key);
        EXPECT_FALSE(cache.contains(key));
    }
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cache"});
}

// Past its bound the cache drops bodies, the body just stored never among them, down to three
// quarters of the bound; what the network layer's cache left in its folder goes at the first tally.
TEST(PictureDiskCache, StaysWithinItsBoundAndClearsWhatIsNotItsOwn) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("cache"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/data8/f")));
    QFile left(folder + QStringLiteral("/data8/f/old.d"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray(300 * 1024, 'x'));
    left.close();

    constexpr qint64 kBound = 512 * 1024;
    PictureDiskCache cache(folder, kBound);
    const QByteArray body(100 * 1024, 'p');
    for (int n = 0; n < 12; ++n) {
        const QString key = QStringLiteral("https://pbs.example/%1.jpg").arg(n);
        cache.store(key, body);
        EXPECT_TRUE(cache.contains(key)) << n;
        EXPECT_LE(folderBytes(folder), kBound) << n;
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/data8")));
    EXPECT_LT(QDir(folder).entryList(QDir::Files).size(), 12);

    // A body larger than a quarter of the bound is not kept at all.
    cache.store(QStringLiteral("https://pbs.example/huge.jpg"), QByteArray(kBound / 2, 'h'));
    EXPECT_FALSE(cache.contains(QStringLiteral("https://pbs.example/huge.jpg")));
}
