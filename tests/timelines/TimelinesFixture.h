#pragma once

#include "support/EventLoopWaits.h"

// Shared by the timeline tests: a real store in a temporary folder, a clock that moves only when
// told, and the local service with the demo account's client.
#include "model/Account.h"
#include "model/ConfirmedMarks.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "platform/ManualScheduler.h"
#include "settings/MuteFilters.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceSuite.h"
#include "timelines/TimelineAccount.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace timelinestest {

using namespace nuvra;

inline const QString kDemo = QStringLiteral("1000000001");
inline const QString kAda = QStringLiteral("1000000002");
inline const QString kHomePath = QStringLiteral("/1.1/statuses/home_timeline.json");

// A store file of its own, installed as the default store.
class StoreFolder {
public:
    StoreFolder() {
        // Marks held for an earlier test's statuses would hold over this one's: the service hands
        // out the same ids after each reset.
        model::ConfirmedMarks::clear();
        store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
            dir_.filePath(QStringLiteral("default.realm")), nuvra::settings::applicationStoreClasses()));
        realm_ = store::Realm::openDefault();
    }
    const store::RealmRef& realm() const { return realm_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    store::RealmRef realm_;
};

// The service for the whole suite; a fresh store, service state and clock for every test.
class ServiceTest : public ServiceSuite {
protected:
    static void SetUpTestSuite() { service = startServiceForClient(); }
    void SetUp() override {
        ServiceSuite::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(store_.realm());
        // New account clients: no wait for a rate limit an earlier test was answered carries over.
        for (int index = 0; index < 3; ++index)
            api::TwitterClient::removeClient(ServiceProcess::account(index).userId);
        storeAccount(0);
    }

    // The service's account as a signed-in account: its row in the store, its tokens in the keychain.
    void storeAccount(int index) {
        const auto credentials = ServiceProcess::account(index);
        ASSERT_TRUE(model::Account::storeCredentials(credentials.userId, credentials.token, credentials.tokenSecret));
        model::Account account = model::Account::make();
        account.setId(credentials.userId);
        account.setName(credentials.screenName);
        account.setScreenName(credentials.screenName);
        ASSERT_FALSE(realm().safeWrite([&] { realm().add(account.object(), store::UpdatePolicy::Modified); }));
    }

    // The demo account as updaters and controllers see it: its client comes from the store and the
    // keychain at each request.
    static timelines::TimelineAccount demoAccount() {
        const auto credentials = ServiceProcess::account(0);
        return timelines::TimelineAccount::stored(credentials.userId, credentials.screenName);
    }

    // The logged requests to a path, oldest first, as their query items.
    static QList<QUrlQuery> requestsTo(const QString& path) {
        QList<QUrlQuery> out;
        for (const QJsonValue& entry : service->requests()) {
            if (entry[QLatin1String("path")].toString() != path)
                continue;
            QUrlQuery query;
            // A faulted request is logged with its query only.
            QJsonObject params = entry[QLatin1String("params")].toObject();
            if (params.isEmpty())
                params = entry[QLatin1String("query")].toObject();
            for (auto it = params.begin(); it != params.end(); ++it)
                query.addQueryItem(it.key(), it.value().toString());
            out.append(query);
        }
        return out;
    }

    store::Realm& realm() { return *store_.realm(); }

    StoreFolder store_;
    nuvra::platform::ManualScheduler clock_;
    nuvra::platform::ScopedScheduler installedClock_{clock_};
};

} // namespace timelinestest
