/*
 * Checks that removing an account takes its rows, its attachment file and its keychain item, and
 * leaves another account's alone. fillAccount gives an account rows in many classes and a real
 * file on disk, and countsOfEveryClass takes a census that is compared before and after
 * removeAccountData. The further tests remove an account that has only what addToStore made, and
 * make a removal fail half way through a database trigger to see that everything is still there.
 */
#include "AccountsFixture.h"

#include "model/AccountRemoval.h"
#include "model/AttachmentFolder.h"
#include "model/Bookmark.h"
#include "model/DirectMessageEvent.h"
#include "model/StatusUpdateDraft.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace nuvra::settings;

using namespace accountstest;

namespace {

// The comparisons need fillAccount to add the same number of rows for each account. A row that two
// accounts shared, or one made only for the first, would break the doubling that the first test
// checks.
class RemovalTest : public StoreTest {
protected:
    // Everything an account can have stored, for one account.
    void fillAccount(const QString& id) {
        QString error;
        // The account has to be stored first, because the write below looks it up by id and fills
        // its columns and timelines.
        Account stored = Account::addToStore(
            *realm, makeAccount(id, QStringLiteral("token-") + id, QStringLiteral("secret-") + id), &error);
        ASSERT_FALSE(stored.isNull()) << error.toStdString();
        // The account id is part of the file name, so each account has a file of its own and the
        // tests can tell whose was deleted.
        const QString filePath = attachmentsFolder() + QStringLiteral("/draft-") + id + QStringLiteral(".jpg");
        QDir().mkpath(attachmentsFolder());
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.close();

        AccountLists::getOrCreate(*realm, id);
        AccountSavedSearches::getOrCreate(*realm, id);
        AccountFollowing::getOrCreate(*realm, id);
        write([&] {
            Account account = Account::find(*realm, id);
            TwitterList list = TwitterList::make();
            list.setId(QStringLiteral("500"));
            list.setUser(makeUser(QStringLiteral("501")));
            auto columns = account.columns();
            columns.append(Column::make(ColumnType::plain(ColumnType::Kind::hometimeline)));
            columns.append(Column::make(ColumnType::ofList(list)));
            AccountLists::getOrCreate(*realm, id).lists().append(list);
            TwitterSavedSearch search = TwitterSavedSearch::make();
            search.setId(QStringLiteral("600"));
            AccountSavedSearches::getOrCreate(*realm, id).searches().append(search);
            AccountFollowing::getOrCreate(*realm, id).following().append(makeUser(QStringLiteral("700")));

            // The counter runs on through the rest of the write: the three timelines get 1, 2 and
            // 3, the list's timeline 4, the draft 5 and the bookmark 6. Only the quoted status
            // repeats its id, 900, under each timeline's status.
            qint64 statusId = 1;
            // These timelines are looked up and not made, so they must already exist once
            // addToStore has run. The list's timeline below is made and added by hand.
            for (const Timeline& timeline :
                 {Timeline(HomeTimeline::find(*realm, id)), Timeline(MentionTimeline::find(*realm, id)),
                  Timeline(LikesTimeline::find(*realm, id))}) {
                Status status = makeStatus(id, statusId++);
                status.setQuotedStatus(makeStatus(id, 900));
                timeline.statuses().append(status);
            }
            TwitterListTimeline listTimeline = TwitterListTimeline::make(id, QStringLiteral("500"));
            listTimeline.statuses().append(makeStatus(id, statusId++));
            realm->add(listTimeline.object());
            realm->add(BlockedUser::make(id, QStringLiteral("800")).object());

            for (const char* eventId : {"1", "2"}) {
                DirectMessageEvent message = DirectMessageEvent::make();
                message.setAccountId(id);
                message.setId(QString::fromLatin1(eventId));
                message.setUser(makeUser(QStringLiteral("801")));
                realm->add(message.object());
            }
            DirectMessageUpdate update = DirectMessageUpdate::make();
            update.setAccountId(id);
            update.setLastUpdate(QDateTime::currentDateTimeUtc());
            realm->add(update.object());

            // The attachment points at the file written above, which ties the draft's row to
            // something on disk that the removal must delete too.
            const DraftAttachment attachment =
                DraftAttachment::make(QUrl::fromLocalFile(filePath), std::nullopt, AttachmentType::image, std::nullopt);
            realm->add(StatusUpdateDraft::make(id, QStringLiteral("draft"), makeStatus(id, statusId++), Status(),
                                               {attachment}, std::nullopt)
                           .object());
            realm->add(Bookmark::ofStatus(id, makeStatus(id, statusId++)).object());
            realm->add(Bookmark::ofUrl(id, QStringLiteral("https://example.org/")).object());
            realm->add(KeywordFilter::make(id, QStringLiteral("word")).object());
            realm->add(UserFilter::make(id, QStringLiteral("802"), QStringLiteral("muted")).object());
            realm->add(ClientFilter::make(id, QStringLiteral("client")).object());
        });
    }

    QMap<QString, qsizetype> countsOfEveryClass() {
        QMap<QString, qsizetype> counts;
        // A class the open store has no schema for is left out of the map, and the comparisons go
        // through the keys of the first census.
        for (const store::ClassRef& cls : applicationStoreClasses())
            if (realm->schemaFor(cls->name()))
                counts.insert(cls->name(), count(cls->name()));
        return counts;
    }
};

} // namespace

TEST_F(RemovalTest, DeletesEveryRowOfTheAccountAndItsKeychainItemAndKeepsTheOthers) {
    fillAccount(QStringLiteral("1"));
    // Taken while account 1 is alone in the store, so these counts are one account's share.
    const QMap<QString, qsizetype> one = countsOfEveryClass();
    fillAccount(QStringLiteral("2"));
    const QMap<QString, qsizetype> two = countsOfEveryClass();
    // Twice the first census shows that both accounts hold equal shares, which is what lets the
    // first census serve as the expected remainder. For bookmarks the counts go 2, then 4, then 2
    // again after the removal.
    for (auto it = one.begin(); it != one.end(); ++it)
        EXPECT_EQ(two.value(it.key()), 2 * it.value()) << it.key().toStdString();

    // The result holds an error when the removal failed, so an empty one means success.
    ASSERT_FALSE(removeAccountData(QStringLiteral("1")));

    // What stays is exactly the other account's share, of every class.
    const QMap<QString, qsizetype> after = countsOfEveryClass();
    for (auto it = one.begin(); it != one.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // Equal counts alone would also come out if the wrong account's rows had gone, so each class
    // with an accountId is asked for rows of the removed one.
    for (const store::ClassRef& cls : applicationStoreClasses()) {
        if (realm->schemaFor(cls->name()) && cls->indexOf(u"accountId") >= 0) {
            EXPECT_EQ(count(cls->name(), QStringLiteral("accountId == '1'")), 0) << cls->name().toStdString();
        }
    }
    EXPECT_TRUE(Account::find(*realm, QStringLiteral("1")).isNull());
    EXPECT_FALSE(Account::find(*realm, QStringLiteral("2")).isNull());

    EXPECT_FALSE(QFile::exists(attachmentsFolder() + QStringLiteral("/draft-1.jpg")));
    EXPECT_TRUE(QFile::exists(attachmentsFolder() + QStringLiteral("/draft-2.jpg")));
    EXPECT_FALSE(Account::readCredentials(QStringLiteral("1")));
    EXPECT_EQ(Account::readCredentials(QStringLiteral("2"))->accessToken, QStringLiteral("token-2"));
}

TEST_F(RemovalTest, AnAccountWithoutListsSearchesOrFollowedUsersIsRemovedAll) {
    QString error;
    // Without fillAccount, the lists, saved searches and followed users never get a row, so the
    // removal has to cope with finding none.
    ASSERT_FALSE(Account::addToStore(*realm, makeAccount(QStringLiteral("3")), &error).isNull());
    ASSERT_FALSE(removeAccountData(QStringLiteral("3")));
    EXPECT_EQ(count(QStringLiteral("Account")), 0);
    EXPECT_EQ(count(QStringLiteral("HomeTimeline")), 0);
    // Removing it again finds nothing and still succeeds.
    EXPECT_FALSE(removeAccountData(QStringLiteral("3")));
}

// A removal whose write fails part way (here a statement that runs after the drafts were removed)
// leaves everything as it was: the account, its drafts and their attachment files. The files go
// only with a removal that commits.
TEST_F(RemovalTest, AFailedRemovalKeepsTheDraftsAndTheirFiles) {
    fillAccount(QStringLiteral("1"));
    const QString file = attachmentsFolder() + QStringLiteral("/draft-1.jpg");
    ASSERT_TRUE(QFile::exists(file));

    // Another connection to the file makes deleting any bookmark fail, which the account's removal
    // does after its drafts.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
    // A failed statement is reported without ending the test. sqlite3_free accepts the null that
    // message still holds after a success.
    const auto exec = [&](const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
    };
    // The trigger is stored in the database file, so it also acts on deletes made through the
    // store's own connection. ABORT makes the delete fail with an error, which the removal has to
    // turn into a rollback of its whole write.
    exec("CREATE TRIGGER keep_bookmarks BEFORE DELETE ON \"c_Bookmark\" BEGIN SELECT RAISE(ABORT, 'kept'); END");

    EXPECT_TRUE(removeAccountData(QStringLiteral("1")).has_value());
    EXPECT_TRUE(QFile::exists(file));
    // The draft and its attachment row had already been deleted in the failed write, so finding
    // them again shows that it was rolled back.
    EXPECT_EQ(count(QStringLiteral("StatusUpdateDraft"), QStringLiteral("accountId == '1'")), 1);
    EXPECT_EQ(count(QStringLiteral("DraftAttachment")), 1);
    EXPECT_FALSE(Account::find(*realm, QStringLiteral("1")).isNull());
    // A database rollback cannot bring back a keychain item, so the credentials must not be
    // removed before the write has committed.
    EXPECT_TRUE(Account::readCredentials(QStringLiteral("1")));

    exec("DROP TRIGGER keep_bookmarks");
    sqlite3_close(db);
    // With the trigger gone the same call succeeds, so the failed attempt left nothing behind that
    // blocks another try.
    ASSERT_FALSE(removeAccountData(QStringLiteral("1")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(count(QStringLiteral("StatusUpdateDraft")), 0);
    EXPECT_EQ(count(QStringLiteral("DraftAttachment")), 0);
}
