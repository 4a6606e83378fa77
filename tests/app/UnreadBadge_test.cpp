#include "app/ColorHelpers.h"
#include "app/SystemAppearance.h"
#include "app/UnreadBadge.h"
#include "platform/UserDefaults.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace nuvra::app;

namespace {

TEST(UnreadBadge, CountSetsTextAndVisibility) {
    QWidget parent;
    UnreadBadge badge(&parent);
    parent.show();
    struct Row {
        int count;
        const char* text;
        bool visible;
    };
    for (const Row& row : {Row{12, "12", true}, Row{0, "0", false}, Row{-3, "-3", true}, Row{1, "1", true}}) {
        badge.setCount(row.count);
        EXPECT_EQ(badge.text(), QLatin1String(row.text));
        EXPECT_EQ(badge.isVisible(), row.visible) << row.count;
    }
}

TEST(UnreadBadge, TextInsetsMasksAndSize) {
    UnreadBadge badge;
    badge.setText(QStringLiteral("12"));
    badge.resize(40, 20);
    EXPECT_EQ(badge.textRect(), QRect(4, 2, 32, 16));
    EXPECT_EQ(badge.attachedMask().boundingRect(), QRectF(0, 0, 40, 20));
    EXPECT_EQ(badge.detachedMask().boundingRect(), QRectF(0, 0, 40, 20));
    // Attached: square top corners, rounded bottom ones; detached: all four rounded.
    EXPECT_TRUE(badge.attachedMask().contains(QPointF(0.2, 0.2)));
    EXPECT_FALSE(badge.attachedMask().contains(QPointF(0.2, 19.8)));
    EXPECT_FALSE(badge.detachedMask().contains(QPointF(0.2, 0.2)));
    EXPECT_FALSE(badge.detachedMask().contains(QPointF(39.8, 19.8)));

    QLabel plain;
    plain.setFont(badge.font());
    plain.setAlignment(badge.alignment());
    plain.setText(badge.text());
    EXPECT_EQ(badge.sizeHint(), plain.sizeHint() + QSize(8, 0));
    EXPECT_EQ(badge.font().weight(), QFont::DemiBold);
}

TEST(UnreadBadge, BackgroundIsTheMutedTintAsItLooksOverTheColumnAtFullAlpha) {
    auto& defaults = nuvra::platform::UserDefaults::standard();
    defaults.remove(QStringLiteral("mutedTintColor"));
    UnreadBadge badge;
    badge.ensurePolished(); // the first theme arrives once the badge is complete
    const ThemePtr palette = Theme::current(interfaceStyleOf(&badge));
    EXPECT_EQ(badge.backgroundColor().alpha(), 255);
    if (palette->mutedTint().alpha() == 255) {
        EXPECT_EQ(badge.backgroundColor(), palette->mutedTint());
    }

    // 70% green over the column's background: the rows beneath never show through.
    defaults.setValue(QStringLiteral("mutedTintColor"), QStringLiteral("B300FF00"));
    Theme::apply();
    const QColor under = palette->mainBackground();
    const double alpha = 0xB3 / 255.0;
    const QColor badgeColor = badge.backgroundColor();
    EXPECT_EQ(badgeColor.alpha(), 255);
    EXPECT_NEAR(badgeColor.redF(), under.redF() * (1 - alpha), 0.01);
    EXPECT_NEAR(badgeColor.greenF(), alpha + under.greenF() * (1 - alpha), 0.01);
    EXPECT_NEAR(badgeColor.blueF(), under.blueF() * (1 - alpha), 0.01);
    defaults.remove(QStringLiteral("mutedTintColor"));
}

} // namespace
