// A main window taken apart while the focus moves inside it: what goes answers none of the
// application's signals once its own members are gone.
#include "LayoutFixture.h"

#include "layout/DesktopColumnLayoutViewController.h"
#include "layout/DesktopViewController.h"
#include "layout/MainViewController.h"
#include "messages/MessagesView.h"
#include "timeline_screens/TimelineView.h"

#include <QMenu>

using namespace layouttest;
using namespace nuvra::layout;

namespace {

class TeardownTest : public LayoutTest {};

// Whether a connection from the application to `receiver` is still there. Qt ends one only in
// ~QObject, after ~QWidget has deleted the receiver's children, so asked while those go it tells
// whether a signal the children's going sends (a focus change above all) still reaches a receiver
// whose own members are gone. Asking ends the connection, as the teardown would a moment later.
bool stillReachedByTheApplication(QObject* receiver) {
    return QObject::disconnect(qApp, nullptr, receiver, nullptr);
}

// Asks, when the last of the children of `receiver` goes, whether the application still reaches it.
void askWhenItsPartsGo(QObject* receiver, const QString& name, QStringList& reached) {
    auto* lastPart = new QObject(receiver);
    QObject::connect(lastPart, &QObject::destroyed, [receiver, name, &reached] {
        if (stillReachedByTheApplication(receiver))
            reached << name;
    });
}

TEST_F(TeardownTest, AWindowTakenApartWhileAMenuInItsMessagesColumnHasTheFocusAnswersNoFocusChange) {
    auto main = std::make_unique<MainViewController>(account_);
    main->resize(1600, 900);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    waitForMainQueue();
    auto* desktop = qobject_cast<DesktopViewController*>(main->currentViewController());
    ASSERT_TRUE(desktop);
    DesktopColumnLayoutViewController* strip = desktop->columnsViewController();
    auto* messages = main->findChild<nuvra::messages::MessagesView*>();
    ASSERT_TRUE(messages);
    const QList<nuvra::timeline_screens::TimelineView*> timelines =
        main->findChildren<nuvra::timeline_screens::TimelineView*>();
    ASSERT_FALSE(timelines.isEmpty());

    // A menu of the Messages column holds the focus, as one the user opened there does.
    auto* menu = new QMenu(messages);
    menu->addAction(QStringLiteral("First"));
    menu->addAction(QStringLiteral("Second"));
    menu->popup(messages->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible() && QApplication::focusWidget() != nullptr; }));

    QStringList reached;
    askWhenItsPartsGo(strip, QStringLiteral("the column strip"), reached);
    for (nuvra::timeline_screens::TimelineView* timeline : timelines)
        askWhenItsPartsGo(timeline, QStringLiteral("a timeline column"), reached);
    int focusChanges = 0;
    QObject counter;
    QObject::connect(qApp, &QApplication::focusChanged, &counter, [&focusChanges] { ++focusChanges; });

    main.reset();

    EXPECT_GT(focusChanges, 0) << "the teardown moved no focus";
    EXPECT_TRUE(reached.isEmpty()) << "still reached by the application while its parts went: "
                                   << reached.join(QStringLiteral(", ")).toStdString();
}

} // namespace
