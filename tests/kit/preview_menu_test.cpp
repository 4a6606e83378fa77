/*
 * Checks where a menu's preview is placed, first as exact rectangles worked out from fixed input,
 * then as a real popup near two corners and the bottom of the primary screen, which must stay on
 * screen and clear of its menu.
 */
#include "kit/PreviewMenu.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <gtest/gtest.h>

using nuvra::kit::PreviewMenu;

TEST(PreviewMenu, ThePreviewGoesBesideItsMenuAndStaysInsideTheAvailableArea) {
    const QRect available(0, 0, 1600, 1000);
    const QSize size(326, 406);
    // The gap is 8: a menu that ends at x 300 puts the preview at 308, and one that starts at 1300
    // puts it at 1300 - 8 - 326 = 966. With room on neither side it ends at the area's edge, 1600
    // - 326 = 1274, and overlaps the menu.
    const struct {
        const char* what;
        QRect menu;
        QRect preview;
    } cases[] = {
        {"room on the right", {100, 100, 200, 300}, {308, 100, 326, 406}},
        {"no room on the right: left of the menu", {1300, 100, 200, 300}, {966, 100, 326, 406}},
        {"low in the column: lifted to the area's bottom", {100, 800, 200, 180}, {308, 594, 326, 406}},
        {"room on neither side: over the wider side's edge", {150, 100, 1250, 300}, {1274, 100, 326, 406}},
    };
    for (const auto& c : cases) {
        const QRect placed = PreviewMenu::previewGeometry(c.menu, available, size);
        EXPECT_EQ(placed, c.preview) << c.what;
        EXPECT_TRUE(available.contains(placed)) << c.what;
    }
    // A screen smaller than the preview: the preview shrinks to it.
    EXPECT_EQ(PreviewMenu::previewGeometry({10, 10, 100, 100}, QRect(0, 0, 300, 200), size), QRect(0, 0, 300, 200));
}

TEST(PreviewMenu, AShownPreviewNeitherCoversItsMenuNorLeavesTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint at : {available.topLeft() + QPoint(10, 10), available.bottomRight() - QPoint(10, 10),
                            QPoint(available.center().x(), available.bottom() - 20)}) {
        QWidget parent;
        auto* menu = new QMenu(&parent);
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Action %1").arg(i));
        auto* presenter = new PreviewMenu(menu, new QWidget, &parent);
        presenter->popup(at);
        const QRect frame = presenter->previewFrame()->geometry();
        EXPECT_TRUE(available.contains(frame)) << at.x() << "," << at.y();
        EXPECT_FALSE(frame.intersects(menu->geometry())) << at.x() << "," << at.y();
        // The menu is hidden before its parent is destroyed at the end of the turn.
        menu->hide();
    }
}
