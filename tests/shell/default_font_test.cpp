// The application's font names an installed family, not a generic one that fontconfig maps to it.
#include "shell/DefaultFontFamily.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace nuvra::shell;

namespace {

class DefaultFontFamily : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setFont(saved_); }

private:
    QFont saved_ = QApplication::font();
};

TEST_F(DefaultFontFamily, AGenericFamilyIsReplacedByTheInstalledOneItMapsTo) {
    // Qt's default on a desktop without a platform theme of its own.
    const QString generic = QStringLiteral("Sans Serif");
    QFont font = QApplication::font();
    font.setFamilies({generic});
    font.setBold(true);
    QApplication::setFont(font);
    const QString installed = QFontInfo(font).family();
    ASSERT_NE(installed, generic) << "fontconfig maps the generic family to an installed one";

    nameTheDefaultFontFamily();

    EXPECT_EQ(QApplication::font().families(), QStringList{installed});
    EXPECT_TRUE(QFontDatabase::families().contains(installed));
    EXPECT_TRUE(QApplication::font().bold()) << "only the family changes";
}

TEST_F(DefaultFontFamily, AnInstalledFamilyStays) {
    const QString installed = QFontInfo(QApplication::font()).family();
    QFont font = QApplication::font();
    font.setFamilies({installed});
    QApplication::setFont(font);

    nameTheDefaultFontFamily();

    EXPECT_EQ(QApplication::font().families(), QStringList{installed});
}

} // namespace
