/*
 * Checks that late server replies cannot bring back data of an account that has been removed. The
 * fixture stores two accounts, the test removes one, and each AccountSync function is then fed the
 * same reply for both, so the kept account proves that the reply would have been written. Results
 * are read back as row counts from the store and as the return value of the paged functions.
 */
#include "ModelFixtures.h"

#include "model/Account.h"
#include "model/AccountRemoval.h"
#include "model/AccountRows.h"
#include "model/AccountSync.h"
#include "model/StoreConfiguration.h"

#include <functional>

namespace nuvra::model::testing {
namespace {

const QString kRemoved = QStringLiteral("1");
const QString kKept = QStringLiteral("2");

class AccountSyncReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const store::MaybeError error =
            StoreConfiguration::configureDefaultStore(dir_.filePath(QStringLiteral("default.realm")), modelClasses());
        ASSERT_FALSE(error) << error->message.toStdString();
        realm = store::Realm::openDefault();
        ASSERT_TRUE(realm);
        // The accounts are added straight to the realm instead of through Account::addToStore, as
        // nothing here needs access tokens.
        const store::MaybeError written = realm->safeWrite([&] {
            for (const QString& id : {kRemoved, kKept}) {
                Account account = Account::make();
                account.setId(id);
                account.setName(QStringLiteral("Account ") + id);
                account.setScreenName(QStringLiteral("account") + id);
                realm->add(account.object());
            }
        });
        ASSERT_FALSE(written) << written->message.toStdString();
    }

    // The functions under test are given no realm, so this handle is refreshed before it counts
    // what they wrote.
    qsizetype rowsOf(const char* className, const QString& accountId) {
        realm->refresh();
        return realm->objects(QString::fromLatin1(className))
            .filter(QStringLiteral("accountId == %@"), {accountId})
            .count();
    }

    store::RealmRef realm;

private:
    QTemporaryDir dir_;
};

// A reply that arrives after its account was removed writes nothing back for it (and a page of
// such a reply ends its pages), while the same reply for a stored account is written.
TEST_F(AccountSyncReplyTest, RepliesForARemovedAccountWriteNothing) {
    // An error converts to true, so this expects the removal to succeed; the removal has to come
    // before the replies.
    ASSERT_FALSE(removeAccountData(kRemoved));
    struct Case {
        const char* name;
        const char* className;
        // For a page: whether its pages go on.
        std::function<std::optional<bool>(const QString& accountId)> feed;
    };
    const Case cases[] = {
        {"lists", AccountLists::kClassName,
         [](const QString& id) -> std::optional<bool> {
             AccountSync::storeLists(jsonOf("[]"), id);
             return std::nullopt;
         }},
        {"saved searches", AccountSavedSearches::kClassName,
         [](const QString& id) -> std::optional<bool> {
             AccountSync::storeSavedSearches(jsonOf("[]"), id);
             return std::nullopt;
         }},
        {"following page", AccountFollowing::kClassName,
         [](const QString& id) -> std::optional<bool> {
             return AccountSync::storeFollowingPage(jsonOf("[]"), id, std::nullopt);
         }},
        {"blocked page", BlockedUser::kClassName,
         [](const QString& id) -> std::optional<bool> {
             return AccountSync::storeBlockedPage(jsonOf(R"([{"id_str":"9"}])"), id, std::nullopt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Functions without pages return nullopt, which differs from both true and false, so these
        // two checks bind only the paged ones: no further page for the removed account, and no
        // stop for the kept one.
        EXPECT_NE(c.feed(kRemoved), std::optional<bool>(true));
        EXPECT_EQ(rowsOf(c.className, kRemoved), 0);
        EXPECT_NE(c.feed(kKept), std::optional<bool>(false));
        // Even the empty replies leave one row for the kept account, so the 0 above comes from the
        // removal and not from an empty array.
        EXPECT_EQ(rowsOf(c.className, kKept), 1);
    }

    // The profile reply names the removed id itself and is complete enough to map, yet it must not
    // create the account anew.
    AccountSync::storeProfile(jsonOf(R"({"id_str":"1","name":"New","screen_name":"new"})"), kRemoved);
    realm->refresh();
    EXPECT_TRUE(Account::find(*realm, kRemoved).isNull());
}

} // namespace
} // namespace nuvra::model::testing
