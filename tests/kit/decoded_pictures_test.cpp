#include "kit/DecodedPictures.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace nuvra::kit;

namespace {

// A picture of 100 x 100: 40,000 bytes decoded.
constexpr qint64 kPictureBytes = 100 * 100 * 4;

ImageResult picture() {
    ImageResult result;
    result.pixmap = QPixmap(100, 100);
    result.pixmap.fill(Qt::gray);
    return result;
}

QString keyOf(int index) {
    return QStringLiteral("picture-%1").arg(index);
}

// Which of pictures 0 … count-1 are still there, in order.
std::vector<int> present(DecodedPictures& pictures, int count) {
    std::vector<int> found;
    for (int i = 0; i < count; ++i)
        if (pictures.find(keyOf(i)))
            found.push_back(i);
    return found;
}

// Pictures no view holds are kept within their own bound, the least recently used going first; a
// picture a view still holds stays whatever that bound, and counts against the total only.
TEST(DecodedPictures, PicturesNoViewHoldsFitTheirBoundTheLeastRecentlyUsedGoingFirst) {
    struct Case {
        const char* what;
        std::vector<int> held;      // pictures whose pixmap a view keeps a copy of
        std::vector<int> usedAgain; // found again, in this order, before the last comes
        std::vector<int> kept;
    };
    // Six pictures come in turn into room for three unheld (and ten of any kind).
    const Case cases[] = {
        {"none held: the last three", {}, {}, {3, 4, 5}},
        {"a held picture stays and takes no unheld room", {0}, {}, {0, 3, 4, 5}},
        {"every held one stays", {0, 1, 2, 3}, {}, {0, 1, 2, 3, 4, 5}},
        {"a picture asked for again is the newest", {}, {2}, {2, 4, 5}},
    };
    for (const Case& c : cases) {
        DecodedPictures pictures(10 * kPictureBytes, 3 * kPictureBytes);
        std::vector<QPixmap> views;
        for (int i = 0; i < 6; ++i) {
            if (i == 5) {
                for (int again : c.usedAgain)
                    ASSERT_TRUE(pictures.find(keyOf(again))) << c.what;
            }
            pictures.insert(keyOf(i), picture());
            if (std::find(c.held.begin(), c.held.end(), i) != c.held.end())
                views.push_back(pictures.find(keyOf(i))->pixmap);
        }
        EXPECT_EQ(present(pictures, 6), c.kept) << c.what;
        const DecodedPictures::Usage usage = pictures.usage();
        EXPECT_EQ(usage.pictures, int(c.kept.size())) << c.what;
        EXPECT_EQ(usage.unheldPictures, int(c.kept.size() - c.held.size())) << c.what;
        EXPECT_LE(usage.unheldBytes, 3 * kPictureBytes) << c.what;
    }
}

// Over the total, the least recently used goes whoever holds it: the holder keeps its own copy.
TEST(DecodedPictures, OverTheTotalEvenAHeldPictureLeavesAndItsHolderKeepsIt) {
    DecodedPictures pictures(2 * kPictureBytes, 2 * kPictureBytes);
    std::vector<QPixmap> views;
    for (int i = 0; i < 3; ++i) {
        pictures.insert(keyOf(i), picture());
        views.push_back(pictures.find(keyOf(i))->pixmap);
    }
    EXPECT_EQ(present(pictures, 3), (std::vector<int>{1, 2}));
    EXPECT_FALSE(views[0].isNull());
}

// A closed screen's pictures go at once; those still shown stay.
TEST(DecodedPictures, DroppingTheUnheldKeepsWhatViewsShow) {
    DecodedPictures pictures(10 * kPictureBytes, 10 * kPictureBytes);
    for (int i = 0; i < 3; ++i)
        pictures.insert(keyOf(i), picture());
    const QPixmap shown = pictures.find(keyOf(1))->pixmap;
    pictures.dropUnheld();
    EXPECT_EQ(present(pictures, 3), std::vector<int>{1});
    EXPECT_EQ(pictures.usage().bytes, kPictureBytes);
    EXPECT_EQ(pictures.usage().unheldBytes, 0);
}

} // namespace
