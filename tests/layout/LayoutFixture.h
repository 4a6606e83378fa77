#pragma once

#include "support/EventLoopWaits.h"

// Shared by the window layout tests: the local service for the suite, and for every test a fresh
// store holding the service's demo account as sign-in leaves it (its four columns), with its lists
// and saved searches fetched from the service.
#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/AccountSync.h"
#include "model/StoreAccess.h"
#include "model/ConfirmedMarks.h"
#include "model/StoreConfiguration.h"
#include "platform/UserDefaults.h"
#include "settings/StoreClasses.h"
#include "platform/SettingsKeys.h"
#include "store/Realm.h"
#include "support/ServiceClientSetup.h"
#include "support/ServiceSuite.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace layouttest {

using namespace nuvra;
using model::ColumnType;
using Kind = model::ColumnType::Kind;

class LayoutTest : public ServiceSuite {
protected:
    static void SetUpTestSuite() { service = startServiceForClient(); }

    void SetUp() override {
        ServiceSuite::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir_.isValid());
        // Marks held for an earlier test's statuses would hold over this one's (the service hands
        // out the same ids after each reset).
        model::ConfirmedMarks::clear();
        const store::MaybeError error = model::StoreConfiguration::configureDefaultStore(
            dir_.filePath(QStringLiteral("default.realm")), nuvra::settings::applicationStoreClasses());
        ASSERT_FALSE(error) << error->message.toStdString();
        realm_ = model::openStore();
        ASSERT_TRUE(realm_);
        auto& defaults = nuvra::platform::UserDefaults::standard();
        for (const QLatin1StringView key :
             {nuvra::platform::SettingsKeys::kUseCompactLayout, nuvra::platform::SettingsKeys::kSidebarSize,
              nuvra::platform::SettingsKeys::kColumnSize, nuvra::platform::SettingsKeys::kBetaCheck,
              nuvra::platform::SettingsKeys::kCurrentAccount})
            defaults.remove(QString(key));

        const ServiceProcess::Credentials credentials = ServiceProcess::account(0);
        model::Account account = model::Account::make();
        account.setId(credentials.userId);
        account.setName(QStringLiteral("Demo Account"));
        account.setScreenName(credentials.screenName);
        account.setAccessToken(credentials.token);
        account.setAccessTokenSecret(credentials.tokenSecret);
        QString addError;
        account_ = model::Account::addToStore(*realm_, account, &addError);
        ASSERT_FALSE(account_.isNull()) << addError.toStdString();
        write([&] {
            for (const Kind kind : {Kind::hometimeline, Kind::mentions, Kind::messages, Kind::likes})
                account_.columns().append(model::Column::make(ColumnType::plain(kind)));
        });
        defaults.setValue(QString(nuvra::platform::SettingsKeys::kCurrentAccount), account_.id());
    }

    void TearDown() override {
        account_ = {};
        realm_.reset();
    }

    void write(const std::function<void()>& block) { ASSERT_TRUE(model::writeOrLog(*realm_, "test", block)); }

    // The demo account's lists and saved searches, as the account sync stores them.
    void syncLists() {
        model::AccountSync::sync(account_.id());
        ASSERT_TRUE(waitFor([&] { return lists().count() >= 2 && savedSearches().count() >= 2; }));
    }
    model::ModelList<model::TwitterList> lists() {
        return model::AccountLists::getOrCreate(*realm_, account_.id()).lists();
    }
    model::ModelList<model::TwitterSavedSearch> savedSearches() {
        return model::AccountSavedSearches::getOrCreate(*realm_, account_.id()).searches();
    }

    // The kinds of the stored columns, as numbers, in order.
    std::vector<qint64> storedTypeIds() {
        realm_->refresh();
        std::vector<qint64> ids;
        for (const model::Column& column : account_.columns())
            ids.push_back(column.typeId());
        return ids;
    }

    store::RealmRef realm_;
    model::Account account_;

private:
    QTemporaryDir dir_;
};

// Clicks the middle of a widget, with the pointer moved there first so hover states follow. Rows
// rebuilt a moment ago are laid out first.
inline void click(QWidget* widget) {
    const QPoint centre = widget->rect().center();
    QTest::mouseMove(widget, centre);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    // Not an outcome: the sidebar rows a click rebuilds are in place before the next step looks for
    // one (the rebuild comes on a zero timer, so the main queue alone let it land after the look).
    waitForQueuedWork();
}

// The pointer entering a widget.
inline void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(widget->rect().center()),
                      QPointF(widget->mapTo(widget->window(), widget->rect().center())),
                      QPointF(widget->mapToGlobal(widget->rect().center())));
    QApplication::sendEvent(widget, &enter);
}

} // namespace layouttest
