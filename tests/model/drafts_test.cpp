/*
 * Follows a draft from the composer's state through storage to removal. Removal has two steps
 * whose order matters: StatusUpdateDraft::remove() runs inside a write and returns the paths of
 * the files to delete, and deleteAttachmentFiles() takes that list once the write has committed.
 * The split exists because a write can be rolled back and a deleted file cannot. The tests that
 * store drafts open a realm in a StoreFolder, and those about files also start from an emptied
 * attachments folder, which touch() fills with real files.
 */
#include "model/AttachmentFolder.h"
#include "model/ModelFixtures.h"
#include "model/StatusUpdateDraft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace nuvra::api;

using namespace nuvra;
using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

// Makes the missing parent folders first, because opening a file for writing does not create them.
// The file is closed when it goes out of scope, and the path is returned so that a call can
// initialise a constant.
QString touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

QUrl fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path);
}

// A draft of account 1001 with these attachments, stored in its own write.
StatusUpdateDraft storeDraft(store::Realm& realm, const QList<DraftAttachment>& attachments) {
    StatusUpdateDraft draft;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_FALSE(realm
                     .safeWrite([&] {
                         // The handle is taken from what add() returns, so the caller holds the
                         // stored draft, which remove() is later given, and not the unstored one
                         // built here.
                         draft = StatusUpdateDraft(
                             realm.add(StatusUpdateDraft::make(QStringLiteral("1001"), QStringLiteral("t"), Status(),
                                                               Status(), attachments, std::nullopt)
                                           .object()));
                     })
                     .has_value());
    return draft;
}

TEST(Drafts, BuildFromTheComposersState) {
    // The type is split into two flags: an image sets neither, a gif only isGif and a video only
    // isVideo. Only the video row also passes a file of its own.
    struct Row {
        AttachmentType type;
        bool isGif;
        bool isVideo;
        bool hasVideoFile;
    } rows[] = {{AttachmentType::image, false, false, false},
                {AttachmentType::gif, true, false, false},
                {AttachmentType::video, false, true, true}};
    QList<DraftAttachment> attachments;
    for (const Row& row : rows) {
        attachments << DraftAttachment::make(
            fileUrl(QStringLiteral("/tmp/a b.jpg")), QStringLiteral("asset"), row.type,
            row.hasVideoFile ? std::optional<QUrl>(fileUrl(QStringLiteral("/tmp/v.mp4"))) : std::nullopt);
    }
    const StatusUpdateDraft draft = StatusUpdateDraft::make(QStringLiteral("1001"), QStringLiteral("hello"), Status(),
                                                            Status(), attachments, std::nullopt);
    EXPECT_EQ(draft.accountId(), QStringLiteral("1001"));
    EXPECT_EQ(draft.text(), QStringLiteral("hello"));
    EXPECT_TRUE(draft.createdAt().has_value());
    // A null Status passed to make() means no reply or quote, and reads back as null.
    EXPECT_TRUE(draft.inReplyTo().isNull());
    EXPECT_TRUE(draft.quoting().isNull());
    EXPECT_TRUE(draft.excludeRecipients().isEmpty());
    ASSERT_EQ(draft.media().count(), 3);
    for (int i = 0; i < 3; ++i) {
        const DraftAttachment attachment = draft.media().at(i);
        // The address is kept as encoded URL text, so the space in "a b.jpg" reads back as %20.
        EXPECT_EQ(attachment.url(), QStringLiteral("file:///tmp/a%20b.jpg"));
        EXPECT_EQ(attachment.assetId(), QStringLiteral("asset"));
        EXPECT_EQ(attachment.isGif(), rows[i].isGif);
        EXPECT_EQ(attachment.isVideo(), rows[i].isVideo);
        EXPECT_EQ(attachment.videoUrl().has_value(), rows[i].hasVideoFile);
    }
    // An empty list of recipients and no list at all (the draft above) read back alike, so the two
    // cannot be told apart later.
    const StatusUpdateDraft withEmptyList =
        StatusUpdateDraft::make(QStringLiteral("1001"), QString(), Status(), Status(), {}, QStringList());
    EXPECT_TRUE(withEmptyList.excludeRecipients().isEmpty());
    // The order given is kept: 3 stays before 1.
    const StatusUpdateDraft withIds = StatusUpdateDraft::make(QStringLiteral("1001"), QString(), Status(), Status(), {},
                                                              QStringList{QStringLiteral("3"), QStringLiteral("1")});
    EXPECT_EQ(withIds.excludeRecipients(), (QStringList{"3", "1"}));
}

// The reply and quote a draft holds are its own deep copies: deleting the original tweets (as the
// trim does, author and all) leaves the draft whole, and deleting the draft leaves the originals.
TEST(Drafts, HoldTheirOwnCopiesOfTheReplyAndTheQuote) {
    StoreFolder folder;
    store::RealmRef realm = folder.open();
    ASSERT_TRUE(realm);
    const JSON replyJson = fixture(QStringLiteral("retweet_of_quote"));
    const JSON quoteJson = fixture(QStringLiteral("photos"));
    Status reply, quote;
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         reply = Status(realm->add(Status::fromJson(replyJson, QStringLiteral("1001"))->object()));
                         quote = Status(realm->add(Status::fromJson(quoteJson, QStringLiteral("1001"))->object()));
                     })
                     .has_value());

    // The draft is made from the stored originals, so this shows that adding it copies them and
    // does not link to the rows that are already there.
    StatusUpdateDraft draft;
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         draft = StatusUpdateDraft(
                             realm->add(StatusUpdateDraft::make(QStringLiteral("1001"), QStringLiteral("@ann yes"),
                                                                reply, quote, {}, std::nullopt)
                                            .object()));
                     })
                     .has_value());
    // Both originals go before anything is compared. If the draft shared a row with them, its
    // links would now be null or incomplete.
    ASSERT_FALSE(realm
                     ->safeWrite([&] {
                         realm->removeCascading(reply.object());
                         realm->removeCascading(quote.object());
                     })
                     .has_value());

    QString difference;
    ASSERT_FALSE(draft.inReplyTo().isNull());
    // The originals are gone, so the copies are compared with a fresh parse of the same JSON. The
    // text that deepEqual leaves in difference is printed if they do not match.
    EXPECT_TRUE(deepEqual(draft.inReplyTo().object(), Status::fromJson(replyJson, QStringLiteral("1001"))->object(),
                          &difference))
        << difference.toStdString();
    EXPECT_TRUE(
        deepEqual(draft.quoting().object(), Status::fromJson(quoteJson, QStringLiteral("1001"))->object(), &difference))
        << difference.toStdString();

    // Store the originals again and delete the draft: only the draft's copies go.
    ASSERT_FALSE(realm->safeWrite([&] { realm->add(Status::fromJson(replyJson, QStringLiteral("1001"))->object()); })
                     .has_value());
    // Counted while the users of the draft's copies and those of the tweet just stored are both
    // present, so the number must fall when the draft goes.
    const qsizetype users = realm->objects(QStringLiteral("User")).count();
    // This draft has no attachments, so there are no files to hand back.
    ASSERT_FALSE(
        realm->safeWrite([&] { EXPECT_TRUE(StatusUpdateDraft::remove(draft, *realm).isEmpty()); }).has_value());
    EXPECT_EQ(realm->objects(QStringLiteral("StatusUpdateDraft")).count(), 0);
    // The stored tweet with its quote and their nested statuses stay; the copies are gone.
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).count(), 3);
    EXPECT_LT(realm->objects(QStringLiteral("User")).count(), users);
    // A status without a user would mean that the removal also took an author who belongs to the
    // tweet that stays.
    EXPECT_EQ(realm->objects(QStringLiteral("Status")).filter(QStringLiteral("user == nil")).count(), 0);
}

// A store and an empty attachments folder.
struct DraftFiles : ::testing::Test {
    void SetUp() override {
        realm = folder.open();
        ASSERT_TRUE(realm);
        // A file left by an earlier test would make the existence checks below meaningless, so the
        // folder itself is removed; touch() makes it again.
        QDir(inside).removeRecursively();
    }
    // Declared before the realm because members are destroyed in reverse order: the realm handle
    // goes first, then the folder it was opened from.
    StoreFolder folder;
    store::RealmRef realm;
    const QString inside = attachmentsFolder();
};

TEST_F(DraftFiles, DeletingRemovesAttachmentFilesOnlyInsideTheAttachmentsFolder) {
    const QString picture = touch(inside + QLatin1String("/picture.jpg"));
    const QString thumbnail = touch(inside + QLatin1String("/thumb.jpg"));
    const QString video = touch(inside + QLatin1String("/clip.mp4"));
    const QString outside = touch(folder.path() + QLatin1String("/mine.jpg"));
    // Starts with the attachments folder's path but climbs out of it. With the folder at /p/q/att
    // this reads /p/q/att/../q/../../escape.jpg, which cleans to /p/escape.jpg, the file created
    // next. Comparing only the start of the raw text would take it for a file inside the folder.
    const QString sneaky =
        inside + QLatin1String("/../") + QFileInfo(inside).dir().dirName() + QLatin1String("/../../escape.jpg");
    touch(QFileInfo(inside + QLatin1String("/../../escape.jpg")).absoluteFilePath());
    const QString link = inside + QLatin1String("/link.jpg");
    // The link's own path is inside the folder while its target is outside. Creating it fails if
    // the name is taken, so this too relies on the clearing in SetUp.
    ASSERT_TRUE(QFile::link(outside, link));

    // The cases in order: an image inside the folder, a video's thumbnail with its clip, a file
    // outside, the climbing path, the link, a file that was never created and a web address. The
    // last two have no local file behind them.
    const QList<DraftAttachment> attachments = {
        DraftAttachment::make(fileUrl(picture), std::nullopt, AttachmentType::image, std::nullopt),
        DraftAttachment::make(fileUrl(thumbnail), std::nullopt, AttachmentType::video, fileUrl(video)),
        DraftAttachment::make(fileUrl(outside), std::nullopt, AttachmentType::image, std::nullopt),
        DraftAttachment::make(fileUrl(sneaky), std::nullopt, AttachmentType::image, std::nullopt),
        DraftAttachment::make(fileUrl(link), std::nullopt, AttachmentType::gif, std::nullopt),
        DraftAttachment::make(fileUrl(inside + QLatin1String("/gone.jpg")), std::nullopt, AttachmentType::image,
                              std::nullopt),
        DraftAttachment::make(QUrl(QStringLiteral("https://example.com/remote.jpg")), std::nullopt,
                              AttachmentType::image, std::nullopt),
    };
    const StatusUpdateDraft draft = storeDraft(*realm, attachments);
    // Declared outside the block because the list is needed after the write has ended.
    QStringList files;
    ASSERT_FALSE(realm->safeWrite([&] { files = StatusUpdateDraft::remove(draft, *realm); }).has_value());
    // Removing the draft deletes no file: that waits for the commit.
    for (const QString& path : {picture, thumbnail, video, outside, link})
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    StatusUpdateDraft::deleteAttachmentFiles(files);

    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_TRUE(QFile::exists(video)); // a video's own file is not the draft's to delete
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(inside + QLatin1String("/../../escape.jpg")));
    EXPECT_TRUE(QFile::exists(outside)); // the link's target
    EXPECT_EQ(realm->objects(QStringLiteral("StatusUpdateDraft")).count(), 0);
    // The attachment rows belong to the draft and go with it, down to zero.
    EXPECT_EQ(realm->objects(QStringLiteral("DraftAttachment")).count(), 0);
}

// A write that removes drafts and then does not commit (its block fails, a statement in it fails,
// or it is cancelled) keeps the drafts, so it must keep their files too: removing a draft hands its
// files back and deletes none of them.
TEST_F(DraftFiles, AWriteThatDoesNotCommitKeepsTheDraftsAndTheirFiles) {
    const QString picture = touch(inside + QLatin1String("/kept.jpg"));
    const StatusUpdateDraft draft = storeDraft(
        *realm, {DraftAttachment::make(fileUrl(picture), std::nullopt, AttachmentType::image, std::nullopt)});

    const struct {
        const char* name;
        // Runs right after remove() in the same write, and its result becomes the result of the
        // whole block.
        std::function<store::MaybeError(store::Realm&)> end;
        bool reportsFailure; // a block that cancels its own write gets no error back
    } endings[] = {
        {"the block reports a failure",
         [](store::Realm&) -> store::MaybeError {
             return store::StoreError::make(store::StoreError::Kind::Block, QStringLiteral("no"));
         },
         true},
        {"a statement fails",
         [](store::Realm& r) -> store::MaybeError {
             // The second row with the same accountId is the statement that fails. The block
             // itself still returns no error, so safeWrite has to notice the failure and report
             // it.
             for (int i = 0; i < 2; ++i)
                 r.create(QStringLiteral("HomeTimeline"), {{QStringLiteral("accountId"), QStringLiteral("1001")}});
             return std::nullopt;
         },
         true},
        {"the write is cancelled",
         [](store::Realm& r) -> store::MaybeError {
             r.cancelWrite();
             return std::nullopt;
         },
         false},
    };
    // One draft serves all the rounds, which works only because each round leaves it stored and
    // usable for the next.
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        QStringList files;
        const store::MaybeError error = realm->safeWrite([&] {
            files = StatusUpdateDraft::remove(draft, *realm);
            return ending.end(*realm);
        });
        // The paths come back even though the removal is undone. A caller must therefore know that
        // the write committed before deleting them, and a missing error is not enough, since a
        // cancelled write reports none.
        EXPECT_EQ(files, QStringList{picture});
        EXPECT_TRUE(QFile::exists(picture));
        EXPECT_EQ(realm->objects(QStringLiteral("StatusUpdateDraft")).count(), 1);
        EXPECT_EQ(realm->objects(QStringLiteral("DraftAttachment")).count(), 1);
        // The write must be closed by now, or the next round would start inside it.
        EXPECT_FALSE(realm->isInWriteTransaction());
        EXPECT_EQ(error.has_value(), ending.reportsFailure);
    }
}

} // namespace
