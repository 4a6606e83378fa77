/*
 * Runs a composer against the fixture's service and checks what a post does there and leaves
 * behind. The tests that post open a composer, add attachments, call send() and then wait, either
 * for the post to arrive or for a draft to appear in the store. After that they read the recorded
 * upload requests, the post's media_ids and the names of the attachment files. Attachments are
 * copied out of the composer before send(), so that later checks compare against the state that
 * was sent. The video tests make their own clip with GStreamer and are skipped where that is
 * impossible.
 */
#include "ComposerFixture.h"

#include "compose/AttachmentFiles.h"
#include "compose/GifSearchViewController.h"
#include "compose/VideoExport.h"
#include "compose/VideoTools.h"
#include "app/EventAlertView.h"
#include "compose_screens/ReplyingToView.h"
#include "kit/SearchBar.h"
#include "platform/BackgroundTasks.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>

#include <gst/gst.h>

using namespace composertest;

namespace {

class PostingTest : public ComposerTest {
protected:
    // The base class goes first, since the fixture must stand before anything is added to it. A
    // fatal failure here keeps GoogleTest from running the test body, so no test starts without
    // the video module.
    void SetUp() override {
        ComposerTest::SetUp();
        ASSERT_TRUE(compose::loadVideoToolsModule(QStringLiteral(NUVRA_VIDEO_TOOLS_MODULE)));
    }

    // The media id of each attachment, by the file name its APPEND requests carried.
    QStringList mediaIdsInAttachmentOrder(const QList<compose::Attachment>& attachments) {
        // The key is media_name, or _filename where media_name is empty. A file sent in several
        // APPEND requests writes the same entry again, so it still counts once; two attachments
        // with the same file name would share one entry.
        QMap<QString, QString> idByName;
        for (const QJsonObject& request : uploadRequests())
            if (request[QLatin1String("command")].toString() == QLatin1String("APPEND"))
                idByName.insert(request[QLatin1String("media_name")].toString().isEmpty()
                                    ? request[QLatin1String("_filename")].toString()
                                    : request[QLatin1String("media_name")].toString(),
                                request[QLatin1String("media_id")].toString());
        QStringList ids;
        // The result has one entry for each attachment. A file that was never uploaded gives an
        // empty id instead of shifting the others, so the joined list would read "a,,c" and fail
        // the comparison.
        for (const compose::Attachment& attachment : attachments)
            ids.append(idByName.value(attachment.url.fileName()));
        return ids;
    }

    // Repeats are kept: a file sent in two chunks gives APPEND twice. Tests can therefore compare
    // the whole sequence as well as count one command.
    QStringList commands() {
        QStringList out;
        for (const QJsonObject& request : uploadRequests())
            out.append(request[QLatin1String("command")].toString());
        return out;
    }

    // A short clip of GStreamer's test pattern, or an empty path when this machine cannot make one.
    QString makeClip(const QString& name, const QString& encoder, const QString& muxer, int width, int height) {
        // Calling gst_init() again once GStreamer is initialised does nothing, so each clip can
        // ask for it.
        gst_init(nullptr, nullptr);
        const QString path = temp_.filePath(name);
        // 15 frames at 30 per second make half a second of video. The last arg() call fills %3, %4
        // and %5 in one pass, so a percent sign in the path is not taken for another placeholder,
        // and the quotes let the path contain spaces.
        const QString description =
            QStringLiteral("videotestsrc num-buffers=15 ! video/x-raw,width=%1,height=%2,framerate=30/1 ! "
                           "videoconvert ! %3 ! %4 ! filesink location=\"%5\"")
                .arg(width)
                .arg(height)
                .arg(encoder, muxer, path);
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        // gst_parse_launch() can return a pipeline and set an error as well, for example when an
        // element is not installed. Both are checked, and a half-built pipeline is released too.
        if (!pipeline || error) {
            g_clear_error(&error);
            if (pipeline)
                gst_object_unref(pipeline);
            return {};
        }
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        // The pipeline runs on threads of its own, so the result comes over the bus. The muxer
        // completes the file at end of stream, which makes EOS the only success; an error, or no
        // message within 60 seconds (a null message), counts as failure.
        GstMessage* message =
            gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
        // GStreamer wants an element back in the NULL state before its last reference is dropped.
        // This also closes the output file before the caller opens it.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return ok ? path : QString();
    }
};

TEST_F(PostingTest, FourPicturesPostInAttachmentOrderWhateverOrderTheirUploadsFinish) {
    ASSERT_TRUE(service->setConfig({{QStringLiteral("imageFinalizeDelayMs"), 1000}}));
    ComposeViewController* composer = open(QStringLiteral("Four pictures"));
    // The widths give four files of different dimensions, p100.png to p400.png. Names must differ
    // because mediaIdsInAttachmentOrder() matches uploads to attachments by file name.
    for (int width : {100, 200, 300, 400})
        composer->addPickedFile(pictureFile(width, QStringLiteral("p%1.png").arg(width)));
    ASSERT_EQ(composer->attachments().size(), 4);
    EXPECT_FALSE(composer->attachButton()->isEnabled()) << "four pictures: nothing more";
    const QList<compose::Attachment> attachments = composer->attachments();
    send();
    const QUrlQuery post = waitForPost();
    const QStringList expected = mediaIdsInAttachmentOrder(attachments);
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(post.queryItemValue(QStringLiteral("media_ids")), expected.join(QLatin1Char(',')));
    // The service finished the widest first: ids were handed out in INIT order, the post keeps the
    // attachments' order all the same.
    EXPECT_EQ(commands().count(QStringLiteral("FINALIZE")), 4);
}

TEST_F(PostingTest, APastedPictureObeysTheAttachmentRule) {
    ComposeViewController* composer = open();
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Five pastes for four places: the last one has to be refused without changing the four
    // attachments.
    for (int i = 0; i < 5; ++i) {
        // The clipboard takes ownership of the data, so each round needs a new object and nothing
        // here deletes it.
        auto* data = new QMimeData;
        data->setImageData(image);
        // The text travels beside the picture in the same clipboard data. The composer's text must
        // still be empty at the end, which shows that the picture won.
        data->setText(QStringLiteral("not pasted"));
        QApplication::clipboard()->setMimeData(data);
        composer->composeField()->setFocus();
        QTest::keyClick(composer->composeField(), Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(composer->attachments().size(), 4) << "at most four pictures";
    EXPECT_TRUE(composer->text().isEmpty()) << "a picture is pasted instead of text";
    QStringList names = attachmentFiles();
    // The same picture is pasted each time, so four distinct names show that equal content does
    // not end up in one shared file.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 4) << "each attachment has a file of its own";
    EXPECT_TRUE(composer->tweetButton()->isEnabled()) << "pictures alone can be sent";
}

TEST_F(PostingTest, AGifFromTheSearchGoesThroughInitAppendFinalizeStatus) {
    // These settings are static, not part of a composer. They are set before the search opens, so
    // that it asks the test service, and cleared at the end of the test.
    compose::GifSearchSettings::setCurrent(compose::GifSearchSettings{
        service->baseUrl().resolved(QUrl(QStringLiteral("gifs/"))), QStringLiteral("nuvra-gif-key")});
    ComposeViewController* composer = open(QStringLiteral("A GIF"));
    composer->showGifSearch();
    compose::GifSearchViewController* search = nullptr;
    // The search view is looked up again on each poll, because neither it nor its cells need exist
    // yet when showGifSearch() returns.
    ASSERT_TRUE(waitFor([&] {
        search = window_->window()->findChild<compose::GifSearchViewController*>();
        return search && search->cells().size() == 30;
    })) << "trending fills the grid";
    // The ampersand, spaces and brackets have a meaning of their own in a URL or need escaping
    // there. An unescaped ampersand would cut the query off after "cat ", so the fully decoded
    // value below must equal the typed text.
    QTest::keyClicks(search->searchBar()->lineEdit(), QStringLiteral("cat & [dog]"));
    ASSERT_TRUE(waitFor([&] { return search->cells().size() != 30; }));
    const QList<QUrlQuery> searches = requestsTo(QStringLiteral("/gifs/v1/gifs/search"));
    // Each keystroke searches and drops the search before it; the dropped ones may still reach the
    // service, on connections of their own, in any order.
    QStringList queries;
    for (const QUrlQuery& query : searches)
        queries.append(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
    EXPECT_TRUE(queries.contains(QStringLiteral("cat & [dog]"))) << queries.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(search->cells().isEmpty());
    QTest::mouseClick(search->cells().first(), Qt::LeftButton);
    // There is no wait before this check: the attachment has to be there as soon as the click
    // returns. Only its file comes later, and the enabled tweet button tells when.
    ASSERT_EQ(composer->attachments().size(), 1);
    EXPECT_EQ(composer->attachments()[0].type, compose::AttachmentType::gif);
    ASSERT_TRUE(waitFor([&] { return composer->tweetButton()->isEnabled(); })) << "the GIF downloaded";
    EXPECT_TRUE(composer->attachments()[0].url.isLocalFile());
    send();
    const QUrlQuery post = waitForPost();
    // The whole sequence is compared, so the GIF must go in a single APPEND and its state must be
    // asked for exactly twice.
    EXPECT_EQ(commands(), (QStringList{"INIT", "APPEND", "FINALIZE", "STATUS", "STATUS"}));
    EXPECT_EQ(uploadRequests().first()[QLatin1String("media_category")].toString(), QStringLiteral("tweet_gif"));
    EXPECT_EQ(uploadRequests().first()[QLatin1String("media_type")].toString(), QStringLiteral("image/*"));
    EXPECT_FALSE(post.queryItemValue(QStringLiteral("media_ids")).isEmpty());
    compose::GifSearchSettings::setCurrent(std::nullopt);
}

TEST_F(PostingTest, AVideoIsExportedAndGoesThroughInitAppendFinalizeStatus) {
    if (!compose::canEncodeVideo())
        GTEST_SKIP() << "no H.264 encoder (GStreamer's x264enc, package gstreamer1.0-plugins-ugly) on this machine";
    // The clip needs an export on two counts: it is Matroska instead of MPEG-4, and 1440 x 810 is
    // larger than 1280 x 720.
    const QString clip =
        makeClip(QStringLiteral("clip.mkv"), QStringLiteral("x264enc"), QStringLiteral("matroskamux"), 1440, 810);
    if (clip.isEmpty())
        GTEST_SKIP() << "this machine's GStreamer cannot make a test clip (x264enc, matroskamux)";
    ComposeViewController* composer = open(QStringLiteral("A video"));
    composer->addPickedFile(clip);
    ASSERT_EQ(composer->attachments().size(), 1);
    // For a video, url is the still picture and videoLocalUrl the video file itself.
    const compose::Attachment video = composer->attachments()[0];
    EXPECT_EQ(video.type, compose::AttachmentType::video);
    ASSERT_TRUE(video.videoLocalUrl.has_value());
    EXPECT_TRUE(video.url.fileName().endsWith(QLatin1String(".jpg"))) << "a still of the video shows";
    EXPECT_FALSE(composer->attachButton()->isEnabled()) << "a video goes alone";
    send();
    const QUrlQuery post = waitForPost();
    EXPECT_FALSE(post.queryItemValue(QStringLiteral("media_ids")).isEmpty());
    const QStringList sent = commands();
    // At least INIT, APPEND, FINALIZE and STATUS. The number of APPEND and STATUS requests is left
    // open, so only the first and last places are fixed.
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent.first(), QStringLiteral("INIT"));
    EXPECT_TRUE(sent.contains(QStringLiteral("APPEND")));
    EXPECT_TRUE(sent.contains(QStringLiteral("FINALIZE")));
    EXPECT_EQ(sent.last(), QStringLiteral("STATUS"));
    const QJsonObject init = uploadRequests().first();
    EXPECT_EQ(init[QLatin1String("media_type")].toString(), QStringLiteral("video/mp4"));
    EXPECT_EQ(init[QLatin1String("media_category")].toString(), QStringLiteral("tweet_video"));
    // The exported file goes once the post has ended; the composition's own copy stays.
    ASSERT_TRUE(waitFor([&] { return platform::BackgroundTasks::runningNames().isEmpty(); }));
    // The picked clip ends in .mkv, so an .mp4 name here would be an export left behind.
    for (const QString& name : attachmentFiles())
        EXPECT_FALSE(name.endsWith(QLatin1String(".mp4"))) << name.toStdString();
}

// A video within the service's limits (an MPEG-4 of H.264 within 1280 x 720) goes as it is: the
// upload carries the file's own bytes.
TEST_F(PostingTest, AVideoThatAlreadyFitsIsSentUnchanged) {
    if (!compose::canEncodeVideo())
        GTEST_SKIP() << "no H.264 encoder (GStreamer's x264enc, package gstreamer1.0-plugins-ugly) on this machine";
    const QString clip =
        makeClip(QStringLiteral("fits.mp4"), QStringLiteral("x264enc"), QStringLiteral("mp4mux"), 640, 360);
    if (clip.isEmpty())
        GTEST_SKIP() << "this machine's GStreamer cannot make a test clip (x264enc, mp4mux)";
    ComposeViewController* composer = open(QStringLiteral("A small video"));
    composer->addPickedFile(clip);
    ASSERT_EQ(composer->attachments().size(), 1);
    const compose::Attachment video = composer->attachments()[0];
    ASSERT_TRUE(video.videoLocalUrl.has_value());
    // Measured on the composition's copy before sending. INIT must announce the same number of
    // bytes, which a newly encoded file would hardly have.
    const qint64 size = QFileInfo(video.videoLocalUrl->toLocalFile()).size();
    ASSERT_GT(size, 0);
    const QStringList before = attachmentFiles();
    send();
    const QUrlQuery post = waitForPost();
    EXPECT_FALSE(post.queryItemValue(QStringLiteral("media_ids")).isEmpty());
    const QJsonObject init = uploadRequests().first();
    EXPECT_EQ(init[QLatin1String("command")].toString(), QStringLiteral("INIT"));
    // Going through QVariant reads the number whether the service recorded it as a JSON number or
    // as a string.
    EXPECT_EQ(init[QLatin1String("total_bytes")].toVariant().toLongLong(), size) << "the file itself, not an export";
    ASSERT_TRUE(waitFor([&] { return platform::BackgroundTasks::runningNames().isEmpty(); }));
    EXPECT_TRUE(QFile::exists(video.videoLocalUrl->toLocalFile())) << "the composition's own copy is no export";
    // Files may disappear from the earlier list, but a name that was not in it means that
    // something was written for the upload.
    for (const QString& name : attachmentFiles())
        EXPECT_TRUE(before.contains(name)) << name.toStdString() << ": no file was made for the upload";
}

// A post that fails after its video was exported removes the export; the draft keeps the
// composition's own copy.
TEST_F(PostingTest, AnExportedVideoIsRemovedWhenThePostFails) {
    if (!compose::canEncodeVideo())
        GTEST_SKIP() << "no H.264 encoder (GStreamer's x264enc, package gstreamer1.0-plugins-ugly) on this machine";
    const QString clip =
        makeClip(QStringLiteral("clip.mkv"), QStringLiteral("x264enc"), QStringLiteral("matroskamux"), 1440, 810);
    if (clip.isEmpty())
        GTEST_SKIP() << "this machine's GStreamer cannot make a test clip (x264enc, matroskamux)";
    // The fault hits only the final post. The uploads before it succeed, so the export already
    // exists when the failure comes.
    ASSERT_TRUE(service->setFault(QJsonObject{{"route", kUpdatePath}, {"method", "POST"}, {"status", 500}}));
    ComposeViewController* composer = open(QStringLiteral("A video that will not go"));
    composer->addPickedFile(clip);
    ASSERT_EQ(composer->attachments().size(), 1);
    const compose::Attachment video = composer->attachments()[0];
    ASSERT_TRUE(video.videoLocalUrl.has_value());
    send();
    store::Results drafts = realm().objects(QStringLiteral("StatusUpdateDraft"));
    ASSERT_TRUE(waitFor([&] {
        // Each poll moves the test's clock on by 100 ms, so that a wait measured on that clock can
        // end.
        clock_.advance(std::chrono::milliseconds(100));
        // The draft alone is not enough: the files are checked only after the background task has
        // ended as well.
        return drafts.count() == 1 && platform::BackgroundTasks::runningNames().isEmpty();
    }));
    // Three requests are the least a complete upload takes: INIT, APPEND and FINALIZE.
    EXPECT_TRUE(uploadRequests().size() >= 3) << "the export was uploaded before the post failed";
    for (const QString& name : attachmentFiles())
        EXPECT_FALSE(name.endsWith(QLatin1String(".mp4"))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(video.videoLocalUrl->toLocalFile()));
    EXPECT_TRUE(QFile::exists(video.url.toLocalFile()));
}

TEST_F(PostingTest, AFailureAtAnyStepKeepsTheCompositionAsADraft) {
    // The label also goes into the composer's text, and "STATUS" selects the GIF instead of the
    // picture.
    struct Case {
        const char* what;
        QJsonObject fault;
        const char* banner;
    };
    const QString upload = kUploadPath;
    // The first four faults match one upload command each, so the failure moves one step further
    // with every case. The last matches no command and fails the post after a complete upload.
    const Case cases[] = {
        {"INIT",
         {{"route", upload}, {"method", "POST"}, {"command", "INIT"}, {"status", 500}},
         "Cannot post tweet: uploading picture 1 failed. It is kept in Drafts."},
        {"APPEND",
         {{"route", upload}, {"method", "POST"}, {"command", "APPEND"}, {"status", 500}},
         "Cannot post tweet: uploading picture 1 failed. It is kept in Drafts."},
        {"FINALIZE",
         {{"route", upload}, {"method", "POST"}, {"command", "FINALIZE"}, {"status", 503}},
         "Cannot post tweet: uploading picture 1 failed. It is kept in Drafts."},
        {"STATUS",
         {{"route", upload}, {"method", "GET"}, {"command", "STATUS"}, {"status", 500}},
         "Cannot post tweet: uploading the GIF failed. It is kept in Drafts."},
        {"the status",
         {{"route", kUpdatePath}, {"method", "POST"}, {"status", 500}},
         "Cannot post tweet: The service failed. It is kept in Drafts."},
    };
    const QList<model::User> mentioned{user(QStringLiteral("11"), QStringLiteral("bea")),
                                       user(QStringLiteral("12"), QStringLiteral("carl"))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new banner for each round starts without text, so the wait for its text cannot be met
        // by an earlier round's message.
        app::EventAlertView banner; // the window's banner, which shows every announcement
        ASSERT_TRUE(service->reset());
        ASSERT_TRUE(service->setFault(c.fault));
        ComposeViewController* composer = open(QStringLiteral("Kept: %1").arg(QString::fromLatin1(c.what)),
                                               statusMentioning(QStringLiteral("950"), mentioned));
        // Only the second of the two mentioned users, id 12, stays selected. The restored draft
        // must show that one alone, which a selection rebuilt from the reply would not.
        composer->recipientsDidChange({composer->recipients()->at(1)});
        composer->addPickedFile(pictureFile(120, QStringLiteral("keep.png")));
        if (QString::fromLatin1(c.what) == QLatin1String("STATUS"))
            composer->removeAllAttachments(); // a picture needs no STATUS: the GIF below does
        if (composer->attachments().isEmpty()) {
            // A GIF asks for STATUS: the file is the service's own sample.
            const QString gif = temp_.filePath(QStringLiteral("anim.gif"));
            QFile file(gif);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
            // Closing writes out the buffered bytes before importVideoFile() reads the file.
            file.close();
            const auto copy = compose::importVideoFile(gif);
            ASSERT_TRUE(copy.has_value());
            composer->addAttachment(*copy, std::nullopt, compose::AttachmentType::gif);
        }
        const QList<compose::Attachment> attachments = composer->attachments();
        send();
        store::Results drafts = realm().objects(QStringLiteral("StatusUpdateDraft"));
        ASSERT_TRUE(waitFor([&] {
            clock_.advance(std::chrono::milliseconds(100));
            return drafts.count() == 1;
        }));
        // An upload that failed must not lead to a repeated post; the last case accounts for the
        // one request allowed.
        EXPECT_TRUE(requestsTo(kUpdatePath).size() <= 1);
        ASSERT_TRUE(waitFor([&] { return !banner.text().isEmpty(); }));
        EXPECT_EQ(banner.text(), QString::fromLatin1(c.banner));

        // The draft restores everything in a new composer.
        ComposeViewController* again = open();
        // Restoring takes the draft out of the store, so drafts.first() is not to be used after
        // this call.
        again->restoreDraft(model::StatusUpdateDraft(drafts.first()));
        EXPECT_EQ(again->text(), QStringLiteral("Kept: %1").arg(QString::fromLatin1(c.what)));
        EXPECT_EQ(again->inReplyTo().id(), QStringLiteral("950"));
        ASSERT_TRUE(again->selectedRecipients().has_value());
        ASSERT_EQ(again->selectedRecipients()->size(), 1);
        EXPECT_EQ(again->selectedRecipients()->at(0).id(), QStringLiteral("12"));
        EXPECT_EQ(again->attachments(), attachments);
        for (const compose::Attachment& attachment : again->attachments())
            EXPECT_TRUE(QFile::exists(attachment.url.toLocalFile()));
        EXPECT_EQ(drafts.count(), 0) << "a restored draft leaves the list";
        again->close(true);
        // The next round waits for a count of exactly one draft, so this one must leave none
        // behind and no task that could still add one.
        ASSERT_TRUE(waitFor([&] { return platform::BackgroundTasks::runningNames().isEmpty(); }));
    }
}

} // namespace
