/*
 * Shows an alert over a window with a caller's label in its content view, then checks that the
 * content lies above the Cancel button and that a click on Cancel deletes the alert.
 */
#include "kit/AlertViewController.h"
#include "kit/BottomSheet.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/EventLoopWaits.h"

using namespace nuvra::kit;

namespace {

TEST(AlertViewController, ShowsTheCallersContentAboveCancelAndClosesWithIt) {
    QWidget window;
    window.resize(480, 600);
    window.show();
    // A QPointer turns null when its object is deleted, which is how the last check sees the alert
    // go without touching freed memory.
    QPointer<AlertViewController> alert = new AlertViewController;
    auto* layout = new QVBoxLayout(alert->contentView());
    layout->addWidget(new QLabel(QStringLiteral("Custom content")));
    alert->present(&window);
    ASSERT_TRUE(waitFor([&] { return alert->isVisible(); }));
    EXPECT_EQ(alert->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_LT(alert->contentView()->geometry().bottom(), alert->cancelButton()->geometry().top())
        << "the panel sits above the button";
    QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return alert.isNull(); })) << "Cancel closes the sheet and the alert with it";
}

} // namespace
