#pragma once

// A timeline column on screen against the local service: a stored demo account with a home
// column, a home timeline filled from the fixture timeline, and the column's view inside a
// navigation stack, driven by real input events.
#include "timelines/TimelinesFixture.h"

#include "api/JSON.h"
#include "model/Account.h"
#include "model/Column.h"
#include "model/Status.h"
#include "model/Timelines.h"
#include "platform/NotificationCenter.h"
#include "kit/NavigationStack.h"
#include "kit/RefreshControl.h"
#include "status/StatusTableViewCell.h"
#include "support/HomeTimelineFixture.h"
#include "timelines/TimelineUpdaters.h"
#include "timeline_screens/TimelineView.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <thread>

namespace columntest {

using namespace nuvra;
using namespace timelinestest;
using timeline_screens::TimelineView;

// The fixture timeline's statuses, newest first, as the demo account's.
inline std::vector<model::Status> fixtureStatuses(int count) {
    return model::Status::fromJsonArray(nuvra::api::JSON::fromData(homeTimelineFixture(count)), kDemo);
}

class ColumnTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto credentials = ServiceProcess::account(0);
        model::Account made = model::Account::make();
        made.setId(kDemo);
        made.setName(QStringLiteral("Nuvra Demo"));
        made.setScreenName(credentials.screenName);
        made.setAccessToken(credentials.token);
        made.setAccessTokenSecret(credentials.tokenSecret);
        account_ = model::Account::addToStore(realm(), made);
        ASSERT_FALSE(account_.isNull());
        ASSERT_FALSE(realm().safeWrite([&] {
            account_.columns().append(
                model::Column::make(model::ColumnType::plain(model::ColumnType::Kind::hometimeline)));
            model::HomeTimeline home = model::HomeTimeline::make(kDemo);
            realm().add(home.object(), store::UpdatePolicy::Modified);
        }));
    }
    void TearDown() override {
        delete stack_;
        timelines::removeUpdaters(kDemo);
        waitForQueuedWork(); // not an outcome: the column's queued work ends before the next test
    }

    model::Column column() { return account_.columns().at(0); }
    model::HomeTimeline home() { return model::HomeTimeline::find(realm(), kDemo); }

    // Stores the statuses at the bottom of the home timeline, stamped as just refreshed so the
    // column does not fetch on its own.
    void storeOlder(const std::vector<model::Status>& statuses) {
        ASSERT_FALSE(realm().safeWrite([&] {
            store::List list = home().statuses().list();
            for (const model::Status& status : statuses)
                list.append(status.object());
            home().setLastUpdate(clock_.now());
        }));
    }
    // Stores the statuses at the top of the home timeline in one write on a worker thread, as a
    // refresh does.
    static void storeNewerOffMainThread(int first, int count) {
        std::thread writer([first, count] {
            const store::RealmRef realm = store::Realm::openDefault();
            ASSERT_TRUE(realm);
            const std::vector<model::Status> all = fixtureStatuses(first + count);
            ASSERT_FALSE(realm->safeWrite([&] {
                store::List list = model::HomeTimeline::find(*realm, kDemo).statuses().list();
                for (int i = first + count - 1; i >= first; --i)
                    list.insert(0, all[size_t(i)].object());
            }));
        });
        writer.join();
    }

    TimelineView* showColumn(bool docked = true) {
        stack_ = new nuvra::kit::NavigationStack;
        stack_->resize(420, 800);
        auto* view = new TimelineView(account_, timeline_screens::TimelineKind::home(), column(), docked,
                                      QStringLiteral("No tweets"));
        stack_->push(view, false);
        stack_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stack_));
        return view;
    }
    // A shown column of 60 statuses with a refresh control, long since refreshed so that a refresh
    // fetches, and no request made yet.
    TimelineView* showRefreshableColumn(nuvra::kit::RefreshControl*& control) {
        storeOlder(fixtureStatuses(60));
        TimelineView* view = showColumn();
        EXPECT_TRUE(waitFor([&] { return ready(view); }));
        control = new nuvra::kit::RefreshControl;
        view->setRefreshControl(control);
        EXPECT_FALSE(realm().safeWrite([&] { home().setLastUpdate(clock_.now().addSecs(-3600)); }));
        service->clearRequests();
        return view;
    }

    static bool ready(TimelineView* view) { return view->loadingView()->isHidden() && view->controller()->count() > 0; }

    // One notch of the mouse wheel over the table (negative: down).
    static void wheel(TimelineView* view, int notches) {
        QWidget* viewport = view->tableView()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
    }
    static int firstVisibleRow(TimelineView* view) {
        const auto rows = view->tableView()->indexPathsForVisibleRows();
        return rows.isEmpty() ? -1 : rows.first().row;
    }
    static status::StatusTableViewCell* cellAt(TimelineView* view, int row) {
        return dynamic_cast<status::StatusTableViewCell*>(view->tableView()->cellForRow({0, row}));
    }

    model::Account account_;
    nuvra::kit::NavigationStack* stack_ = nullptr;
};

} // namespace columntest
