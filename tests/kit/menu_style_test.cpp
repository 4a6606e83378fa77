#include "kit/MenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <link.h>

using nuvra::kit::MenuStyle;

namespace {

QPalette menuPalette(QColor window, QColor text, QColor secondary) {
    QPalette palette;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, window);
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    return palette;
}

// Whether any pixel of the rectangle is the colour, give or take antialiasing.
bool holdsColour(const QImage& image, const QRect& rect, const QColor& colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (qAbs(at.red() - colour.red()) + qAbs(at.green() - colour.green()) + qAbs(at.blue() - colour.blue()) <
                60)
                return true;
        }
    return false;
}

// Whether an image-format plug-in has been loaded into the process.
bool anImagePluginIsLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/imageformats/"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

} // namespace

// First in this program, before anything has loaded an image plug-in: a main window's menu bar and a
// text field with a clear button, made under the style, load none for their buttons' icons, which
// are the base style's once drawn.
TEST(MenuStyle, IconsOfWidgetsBeingMadeLoadNoImagePluginUntilDrawnAndAreTheBaseStyles) {
    ASSERT_FALSE(anImagePluginIsLoaded());
    auto* style = new MenuStyle;
    QApplication::setStyle(style); // the application takes it
    QMainWindow window;
    auto* field = new QLineEdit(&window);
    field->setClearButtonEnabled(true);
    const QToolButton* extension = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    const QAction* clear = field->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    ASSERT_NE(clear, nullptr);
    const struct {
        const char* name;
        QIcon icon;
        QStyle::StandardPixmap pixmap;
    } icons[] = {{"extension", extension->icon(), QStyle::SP_ToolBarHorizontalExtensionButton},
                 {"clear", clear->icon(), QStyle::SP_LineEditClearButton}};
    for (const auto& i : icons)
        EXPECT_FALSE(i.icon.isNull()) << i.name;
    EXPECT_FALSE(anImagePluginIsLoaded());

    for (const auto& i : icons) {
        const QImage base = style->baseStyle()->standardIcon(i.pixmap).pixmap(16).toImage();
        ASSERT_FALSE(base.isNull()) << i.name;
        EXPECT_EQ(i.icon.pixmap(16).toImage(), base) << i.name;
    }
    EXPECT_TRUE(anImagePluginIsLoaded()) << "the base style's picture files are what load them";
}

TEST(MenuStyle, MenusShowTheirFrameAndSectionTitlesInBothThemes) {
    MenuStyle style;
    const struct {
        const char* theme;
        QPalette palette;
    } themes[] = {
        {"light", menuPalette(Qt::white, Qt::black, QColor(0x65, 0x77, 0x86))},
        {"dark", menuPalette(Qt::black, Qt::white, QColor(0x8b, 0x98, 0xa5))},
    };
    for (const auto& t : themes) {
        SCOPED_TRACE(t.theme);
        QMenu menu;
        menu.setStyle(&style);
        menu.setPalette(t.palette);
        QAction* section = menu.addSection(QStringLiteral("Home"));
        menu.addAction(QStringLiteral("Refresh"));
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QImage picture = menu.grab().toImage();

        // The frame stands apart from the window colour on every edge.
        const QColor frame = MenuStyle::frameColor(t.palette);
        EXPECT_NE(frame, t.palette.color(QPalette::Window));
        EXPECT_EQ(picture.pixelColor(0, picture.height() / 2).rgb(), frame.rgb());
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, 0).rgb(), frame.rgb());
        EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() / 2).rgb(), frame.rgb());

        // The title sits below the top border and margin, drawn in the secondary text colour.
        const QRect title = menu.actionGeometry(section);
        EXPECT_GE(title.top(), 1 + 4);
        EXPECT_TRUE(holdsColour(picture, title, t.palette.color(QPalette::PlaceholderText)));
        menu.hide();
    }
}

// A text field's face is drawn once for each size, state and set of colours and then copied: the
// copy is the base style's own drawing wherever the field is painted, in every palette and state,
// the first time and every time after.
TEST(MenuStyle, ATextFieldsFaceIsTheBaseStylesInEveryPaletteAndState) {
    MenuStyle style;
    QLineEdit field;
    field.resize(180, 28);
    QPalette light = field.palette();
    light.setColor(QPalette::Base, QColor(250, 250, 252));
    light.setColor(QPalette::Window, QColor(235, 236, 240));
    light.setColor(QPalette::Highlight, QColor(20, 110, 230));
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(40, 42, 48));
    dark.setColor(QPalette::Window, QColor(22, 23, 26));
    dark.setColor(QPalette::Highlight, QColor(250, 150, 30));

    // The face as painted at an offset in a window's picture, through the style or the base style.
    auto painted = [&](QStyle* by, const QPalette& palette, QStyle::State state, const QTransform& transform) {
        QStyleOptionFrame option;
        option.initFrom(&field);
        option.palette = palette;
        option.state = state;
        option.lineWidth = 1;
        option.rect = QRect(7, 5, 180, 28);
        QImage picture(200, 40, QImage::Format_RGB32);
        picture.fill(QColor(90, 200, 120));
        QPainter painter(&picture);
        painter.setTransform(transform);
        by->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &field);
        return picture;
    };
    // Equal but for a rounding step where the face's edge is blended.
    auto alike = [](const QImage& a, const QImage& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                    std::abs(qBlue(p) - qBlue(q)) > 2)
                    return false;
            }
        return true;
    };
    const QStyle::State idle = QStyle::State_Enabled;
    const QStyle::State focused = QStyle::State_Enabled | QStyle::State_HasFocus;
    for (int round = 0; round < 2; ++round)
        for (const QPalette* palette : {&light, &dark})
            for (const QStyle::State state : {idle, focused})
                for (const QTransform& transform :
                     {QTransform(), QTransform::fromTranslate(3, 2), QTransform::fromScale(1.5, 1.5)}) {
                    SCOPED_TRACE(testing::Message()
                                 << "round " << round << " dark " << (palette == &dark) << " focused "
                                 << (state == focused) << " scaled " << transform.isScaling());
                    EXPECT_TRUE(alike(painted(&style, *palette, state, transform),
                                      painted(style.baseStyle(), *palette, state, transform)));
                }
}
