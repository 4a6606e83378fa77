/*
 * Gives each test built on StoreTest a realm in a temporary folder of its own, together with
 * builders that fill model objects in memory. SetUp opens the realm before the test body runs, and
 * write and count both work through that one handle. What a builder returns is not stored yet: a
 * test adds it with realm->add inside write, or hands an account to Account::addToStore.
 */
#pragma once

// Shared by the account tests: a fresh default store per test, and small builders of stored data.

#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/StoreConfiguration.h"
#include "model/Timelines.h"
#include "settings/MuteFilters.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace accountstest {

using namespace nuvra;
using namespace nuvra::model;

// Spins the event loop until `done` holds or the time runs out.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return QTest::qWaitFor(done, timeoutMs);
}

// A store file of its own, configured as the default store the way the launch does it.
class StoreTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use realm without
    // checking it.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const store::MaybeError error =
            StoreConfiguration::configureDefaultStore(storePath(), nuvra::settings::applicationStoreClasses());
        ASSERT_FALSE(error) << error->message.toStdString();
        realm = store::Realm::openDefault();
        ASSERT_TRUE(realm);
    }
    // The handle has to go before the folder. Members are destroyed in reverse order, so without
    // this reset dir_ would delete the store file while realm still held it open.
    void TearDown() override { realm.reset(); }

    QString storePath() const { return dir_.filePath(QStringLiteral("default.realm")); }
    // QFileInfo gives size 0 for a file that does not exist, so the sum also holds when there is
    // no -wal file.
    qint64 storeFileSize() const {
        return QFileInfo(storePath()).size() + QFileInfo(storePath() + QStringLiteral("-wal")).size();
    }

    // ASSERT_FALSE returns from this helper only: after a failed write the failure is recorded,
    // but the calling test goes on.
    void write(const std::function<void()>& block) {
        const store::MaybeError error = realm->safeWrite([&] { block(); });
        ASSERT_FALSE(error) << error->message.toStdString();
    }
    qsizetype count(const QString& className, const QString& predicate = QString(),
                    const QList<store::Arg>& args = {}) {
        // Moves the handle to the latest state first, so rows written through another handle or
        // thread are counted too.
        realm->refresh();
        store::Results results = realm->objects(className);
        // With an empty predicate the whole class is counted and args go unused.
        if (!predicate.isEmpty())
            results = results.filter(predicate, args);
        return results.count();
    }

    store::RealmRef realm;

private:
    QTemporaryDir dir_;
};

inline User makeUser(const QString& id) {
    User user = User::make();
    user.setId(id);
    user.setName(QStringLiteral("User ") + id);
    user.setScreenName(QStringLiteral("user") + id);
    HashtagEntity tag = HashtagEntity::make();
    auto tags = user.hashtagEntities();
    tags.append(tag);
    return user;
}

// A status of the account with its author, one entity of each kind and a photo with a variant.
inline Status makeStatus(const QString& accountId, qint64 id, const QString& authorId = QStringLiteral("20")) {
    Status status = Status::make();
    status.setAccountId(accountId);
    status.setId(QString::number(id));
    status.setText(QStringLiteral("status %1").arg(id));
    status.setDisplayText(status.text());
    // Each call builds a new User, so two statuses of one author start out with separate objects
    // of equal id.
    status.setUser(makeUser(authorId));
    auto urls = status.urlEntities();
    urls.append(UrlEntity::make());
    auto tags = status.hashtagEntities();
    tags.append(HashtagEntity::make());
    auto mentions = status.userMentionEntities();
    mentions.append(UserMentionEntity::make());
    MediaEntity media = MediaEntity::make();
    auto variants = media.variants();
    variants.append(VideoEntityVariant::make());
    auto medias = status.mediaEntities();
    medias.append(media);
    return status;
}

inline Account makeAccount(const QString& id, const QString& token = QStringLiteral("tok-secret-value"),
                           const QString& secret = QStringLiteral("sec-secret-value")) {
    Account account = Account::make();
    account.setId(id);
    account.setName(QStringLiteral("Account ") + id);
    account.setScreenName(QStringLiteral("account") + id);
    account.setAccessToken(token);
    account.setAccessTokenSecret(secret);
    return account;
}

} // namespace accountstest
