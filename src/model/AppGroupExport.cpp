/*
 * Each export hands a writer to a background queue, and the writer opens the store there, turns
 * the rows into plain Qt maps and lists, and puts them in the shared suite one whole key at a
 * time. If the store does not open, the writer returns before touching the suite, so the values of
 * an earlier export stay. The tint source is the only state kept between calls; a mutex guards it
 * because it can be set on one thread while a writer reads it on another.
 */
#include "model/AppGroupExport.h"

#include "model/Account.h"
#include "model/AccountRows.h"
#include "model/StoreAccess.h"
#include "platform/DispatchQueue.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QVariantList>

namespace nuvra::model {

namespace {

// Built on first use, so a source can be installed even while other static objects are still being
// constructed.
QMutex& sourceMutex() {
    static QMutex mutex;
    return mutex;
}

AppGroupExport::TintColorSource& tintSource() {
    static AppGroupExport::TintColorSource source;
    return source;
}

} // namespace

const QString AppGroupExport::kSuiteName = QStringLiteral("group.it.orbeck.ios.nuvra");

void AppGroupExport::runOnDefaultQueue(std::function<void()> block) {
    platform::DispatchQueue::global(platform::QualityOfService::Default).async(std::move(block));
}

void AppGroupExport::exportAccountsToAppGroup() {
    runOnDefaultQueue(&AppGroupExport::writeAccounts);
}

void AppGroupExport::exportListsToAppGroup() {
    runOnDefaultQueue(&AppGroupExport::writeLists);
}

QVariantMap AppGroupExport::accountExportRecord(const Account& account, const std::optional<QString>& currentAccount) {
    // With no current account every record gets false for "current". With current "12", account
    // "12" gets true and account "34" false.
    return QVariantMap{
        {QStringLiteral("id"), account.id()},
        {QStringLiteral("username"), account.screenName()},
        {QStringLiteral("current"), currentAccount.has_value() && *currentAccount == account.id()},
        {QStringLiteral("profileImageUrl"), account.profileImageUrl().value_or(QString(""))},
    };
}

void AppGroupExport::setTintColorSource(TintColorSource source) {
    QMutexLocker lock(&sourceMutex());
    tintSource() = std::move(source);
}

std::optional<QString> AppGroupExport::tintColorText() {
    TintColorSource source;
    {
        // The source is copied under the lock and called after its release. A source that called
        // setTintColorSource would otherwise deadlock on this non-recursive mutex.
        QMutexLocker lock(&sourceMutex());
        source = tintSource();
    }
    return source ? source() : std::nullopt;
}

void AppGroupExport::writeAccounts() {
    platform::UserDefaults& suite = platform::UserDefaults::suite(kSuiteName);
    const store::RealmRef realm = openStore();
    if (!realm)
        return;
    // Read once before the loop, so all records are compared with the same value even if the
    // setting changes meanwhile.
    const std::optional<QString> current = platform::settings::currentAccount();
    QVariantList records;
    for (const store::Object& object : realm->objects(QString::fromLatin1(Account::kClassName)).objects())
        records.append(accountExportRecord(Account(object), current));
    // The tint goes first: a reader that sees the new accounts also sees the tint written with them.
    if (const std::optional<QString> tint = tintColorText())
        suite.setValue(QStringLiteral("tint_color"), *tint);
    else
        suite.remove(QStringLiteral("tint_color"));
    suite.setValue(QStringLiteral("accounts"), records);
}

void AppGroupExport::writeLists() {
    platform::UserDefaults& suite = platform::UserDefaults::suite(kSuiteName);
    const store::RealmRef realm = openStore();
    if (!realm)
        return;
    // The ids are gathered first, so the loop that calls getOrCreate no longer walks the account
    // results.
    QStringList accountIds;
    for (const store::Object& object : realm->objects(QString::fromLatin1(Account::kClassName)).objects())
        accountIds << Account(object).id();
    QVariantMap lists;
    for (const QString& accountId : std::as_const(accountIds)) {
        const AccountLists row = AccountLists::getOrCreate(*realm, accountId);
        QVariantList entries;
        for (const TwitterList& list : row.lists())
            entries.append(QVariantMap{{QStringLiteral("id"), list.id()}, {QStringLiteral("name"), list.name()}});
        // An account without lists still gets its key, with an empty list as the value.
        lists.insert(accountId, entries);
    }
    suite.setValue(QStringLiteral("lists"), lists);
}

} // namespace nuvra::model
