#include "platform/HugePageHeap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <memory>

namespace {

QByteArray transparentHugePages() {
    QFile file(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The flags of the mapping that holds `address`, from /proc/self/smaps ("" when none does).
QByteArray mappingFlags(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<quintptr>(address);
    static const QRegularExpression range(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) "));
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QRegularExpressionMatch m = range.match(QString::fromLatin1(line));
        if (m.hasMatch()) {
            inside = m.captured(1).toULongLong(nullptr, 16) <= at && at < m.captured(2).toULongLong(nullptr, 16);
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return {};
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif

TEST(HugePageHeap, MarksTheHeapAndServesLargeBlocksFromIt) {
    if (kSanitizedHeap)
        GTEST_SKIP() << "a sanitizer's allocator owns the heap";
    const QByteArray thp = transparentHugePages();
    if (thp.isEmpty() || thp.contains("[never]"))
        GTEST_SKIP() << "this kernel grants no transparent huge pages";

    ASSERT_TRUE(nuvra::platform::useHugePagesForHeap());

    // A block of 4 MB (the size of a window's backing store) comes from the heap, not from pages of
    // its own. The marked range starts at the first 2 MB boundary of the growth, so the block's
    // end lies in it.
    std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(std::malloc(4 << 20)), &std::free);
    ASSERT_TRUE(block);
    block.get()[0] = 1;
    const QByteArray flags = mappingFlags(block.get() + (4 << 20) - 1);
    EXPECT_TRUE(flags.split(' ').contains("hg")) << "flags of the block's mapping: " << flags.constData();
}

} // namespace
