/*
 * Checks what the app writes to the app group's settings: the accounts, their lists and the tint.
 * Each test seeds the realm and the standard settings, runs the export, either queued or through
 * the direct write calls, and reads the result back with suite(). The fixture clears the standard
 * keys involved and installs a tint source before each test, then takes the source out again. The
 * first test also searches the raw settings file for credentials.
 */
#include "AccountsFixture.h"

#include "app/ColorHelpers.h"
#include "model/AppGroupExport.h"
#include "platform/UserDefaults.h"
#include "settings/Default.h"

#include <QFile>

using namespace nuvra::app;
using namespace nuvra::settings;

using namespace accountstest;

namespace {

class ExportTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The standard settings outlive a single test, so a leftover value could mark the wrong
        // account as current or change the tint.
        nuvra::platform::UserDefaults::standard().remove(QStringLiteral("currentAccount"));
        nuvra::platform::UserDefaults::standard().remove(QStringLiteral("tintColor"));
        // The launch installs the theme's resolved tint as the source.
        AppGroupExport::setTintColorSource(
            [] { return hexString(Default::kSelectedLightTheme.get()->resolvedTint()); });
    }
    void TearDown() override {
        // The source is shared state of AppGroupExport and would otherwise carry over into the
        // tests that follow.
        AppGroupExport::setTintColorSource({});
        StoreTest::TearDown();
    }
    nuvra::platform::UserDefaults& suite() { return nuvra::platform::UserDefaults::suite(AppGroupExport::kSuiteName); }

    // The token and the secret get fixed prefixes so that the search through the file's bytes can
    // recognise them whatever the account. A failed assertion here ends only this helper, not the
    // test that called it.
    void addAccount(const QString& id, const std::optional<QString>& image) {
        Account account = makeAccount(id, QStringLiteral("TOKEN-") + id, QStringLiteral("SECRET-") + id);
        account.setProfileImageUrl(image);
        QString error;
        ASSERT_FALSE(Account::addToStore(*realm, account, &error).isNull()) << error.toStdString();
    }
};

} // namespace

TEST_F(ExportTest, WritesAccountsListsAndTintWithoutCredentials) {
    addAccount(QStringLiteral("1"), QStringLiteral("https://img/1.png"));
    addAccount(QStringLiteral("2"), std::nullopt);
    // Only account 1 gets a lists row. Account 2 is left without one on purpose, for the check
    // further down.
    auto storedLists = AccountLists::getOrCreate(*realm, QStringLiteral("1")).lists();
    write([&] {
        for (const char* id : {"11", "12"}) {
            TwitterList list = TwitterList::make();
            list.setId(QString::fromLatin1(id));
            list.setName(QStringLiteral("List ") + QString::fromLatin1(id));
            storedLists.append(list);
        }
    });
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("currentAccount"), QStringLiteral("2"));
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("tintColor"), QStringLiteral("FF112233"));
    // Old values would let the wait below succeed before the export has run.
    suite().remove(QStringLiteral("accounts"));
    suite().remove(QStringLiteral("lists"));

    // The queued exports, as the launch starts them.
    AppGroupExport::exportAccountsToAppGroup();
    AppGroupExport::exportListsToAppGroup();
    // The exports run later from a queue. Both keys must exist before the reads below, which
    // dereference their results without a check.
    ASSERT_TRUE(waitFor(
        [&] { return suite().contains(QStringLiteral("accounts")) && suite().contains(QStringLiteral("lists")); }));

    const QVariantList accounts = *suite().arrayValue(QStringLiteral("accounts"));
    ASSERT_EQ(accounts.size(), 2);
    const QVariantMap first = accounts[0].toMap();
    // A QVariantMap keeps its keys sorted, hence the alphabetical order. Comparing the whole key
    // list also proves that no further field is exported.
    EXPECT_EQ(first.keys(), (QStringList{"current", "id", "profileImageUrl", "username"}));
    EXPECT_EQ(first.value("id"), QStringLiteral("1"));
    EXPECT_EQ(first.value("username"), QStringLiteral("account1"));
    EXPECT_EQ(first.value("current"), false);
    EXPECT_EQ(first.value("profileImageUrl"), QStringLiteral("https://img/1.png"));
    const QVariantMap second = accounts[1].toMap();
    EXPECT_EQ(second.value("current"), true);
    // A missing image is exported as an empty string, so the key is present here too.
    EXPECT_EQ(second.value("profileImageUrl"), QString(""));
    EXPECT_EQ(suite().stringValue(QStringLiteral("tint_color")), QStringLiteral("FF112233"));

    const QVariantMap lists = *suite().dictionaryValue(QStringLiteral("lists"));
    EXPECT_EQ(lists.keys(), (QStringList{"1", "2"}));
    const QVariantList ofFirst = lists.value("1").toList();
    ASSERT_EQ(ofFirst.size(), 2);
    EXPECT_EQ(ofFirst[1].toMap(), (QVariantMap{{"id", "12"}, {"name", "List 12"}}));
    // An account whose lists were never stored exports none, and has an empty row afterwards.
    EXPECT_TRUE(lists.value("2").toList().isEmpty());
    EXPECT_FALSE(realm->object(QStringLiteral("AccountLists"), QStringLiteral("2")).isNull());

    QFile file(suite().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looks for the quoted field names as well as the values, so a credential field with an empty
    // value would also be found.
    for (const char* secret : {"TOKEN-", "SECRET-", "\"token\"", "\"secret\""})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
}

TEST_F(ExportTest, EdgeCases) {
    // No account: an empty array and an empty dictionary; the palette's own tint.
    AppGroupExport::writeAccounts();
    // Unlike the queued exports, these calls write before they return, so the results can be read
    // at once.
    AppGroupExport::writeLists();
    // An absent key would give an empty optional, which is not equal to an empty list, so this
    // also proves that the key was written.
    EXPECT_EQ(suite().arrayValue(QStringLiteral("accounts")), QVariantList());
    EXPECT_EQ(suite().dictionaryValue(QStringLiteral("lists")), QVariantMap());
    EXPECT_EQ(suite().stringValue(QStringLiteral("tint_color")),
              hexString(Default::kSelectedLightTheme.get()->resolvedTint()));

    // "currentAccount" naming no stored account marks none; a tint without text removes the key.
    addAccount(QStringLiteral("1"), std::nullopt);
    nuvra::platform::UserDefaults::standard().setValue(QStringLiteral("currentAccount"), QStringLiteral("99"));
    AppGroupExport::setTintColorSource([] { return std::optional<QString>(); });
    // writeAccounts() handles the tint as well: this one call must refresh the account row and
    // remove the tint_color that the earlier call wrote.
    AppGroupExport::writeAccounts();
    EXPECT_EQ(suite().arrayValue(QStringLiteral("accounts"))->at(0).toMap().value("current"), false);
    EXPECT_FALSE(suite().contains(QStringLiteral("tint_color")));
}
