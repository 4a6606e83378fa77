#pragma once

// A Mac column container on screen for the demo account, with a real store and the local service
// (sign-in state, bookmarks and blocks go through them), and a record of the windows it asks for.
#include "timelines/TimelinesFixture.h"

#include "app/UserActivity.h"
#include "layout/BrowserChoice.h"
#include "layout/DesktopColumnNavigationController.h"
#include "model/Account.h"

#include <QTest>

namespace layouttest {

using namespace nuvra;
using namespace nuvra::layout;
using namespace timelinestest;

class HostTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        qputenv("NUVRA_REDUCED_MOTION", "1");
        const auto credentials = ServiceProcess::account(0);
        account_ = model::Account::make();
        account_.setId(kDemo);
        account_.setName(QStringLiteral("Nuvra Demo"));
        account_.setScreenName(credentials.screenName);
        account_.setAccessToken(credentials.token);
        account_.setAccessTokenSecret(credentials.tokenSecret);
        nuvra::app::setSceneActivationHandler(
            [this](const nuvra::app::UserActivity& activity) { activities_.append(activity); });
        setLinkLauncher({[this](const QUrl& url) {
                             desktopOpened_.append(url);
                             return true;
                         },
                         [this](const DesktopEntry& entry, const QUrl& url) {
                             launched_.append({entry.id, url});
                             return true;
                         }});
        host_ = new DesktopColumnNavigationController(account_, true);
        host_->resize(400, 700);
        auto* root = new QWidget;
        host_->push(root);
        host_->QWidget::show();
    }
    void TearDown() override {
        delete host_;
        nuvra::app::setSceneActivationHandler(nullptr);
        setLinkLauncher({});
        waitForQueuedWork(); // not an outcome: the host's queued work ends before the next test
    }

    model::Account account_;
    DesktopColumnNavigationController* host_ = nullptr;
    QList<nuvra::app::UserActivity> activities_;
    QList<QUrl> desktopOpened_;
    QList<std::pair<QString, QUrl>> launched_;
};

} // namespace layouttest
