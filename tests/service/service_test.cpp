/*
 * Drives a running service over HTTP and checks the status, error code, headers and JSON it
 * answers with. Most tests build a URL from the service's base address, sign the parameters as one
 * of the sample accounts, send them and read the resulting Reply. Calls on the service object
 * itself set up what a request cannot, such as faults, extra tweets, upload settings or who
 * approves a sign-in, and read back the request log. Tests change the service's state, so they
 * take ids from earlier replies instead of fixed numbers, and the order of requests inside a test
 * matters. The last test writes raw bytes to a socket, to control framing that the network manager
 * would otherwise handle.
 */
#include "ServiceTestClient.h"
#include "support/ServiceSuite.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace servicetest;

namespace {

// Adds request helpers to the suite that provides the service object. Signing is a parameter of
// get() and post(), so a test can spoil or replace the credentials without building the request by
// hand.
class ServiceTest : public ServiceSuite {
protected:
    // Resolves a path relative to the API base, so pass it without a leading slash: by the URL
    // resolution rules "/statuses/x.json" would replace the base's own path instead of extending
    // it. The base is read again at each call, which lets the restart test use the same helpers
    // after start().
    QUrl api(const QString& path) const { return service->apiBaseUrl().resolved(QUrl(path)); }
    // The default signing is evaluated anew at each call that leaves it out, so one test's changes
    // to a Signing never reach another request.
    Reply get(const QString& path, const Params& params,
              const Signing& signing = signingFor(ServiceProcess::account())) {
        return send(manager, "GET", api(path), params, signing);
    }
    // Passes the parameters to send() exactly as get() does, with only the method differing.
    // Multipart and JSON bodies go through sendMultipart() and sendJson() instead.
    Reply post(const QString& path, const Params& params,
               const Signing& signing = signingFor(ServiceProcess::account())) {
        return send(manager, "POST", api(path), params, signing);
    }
    // Keeps the order of the reply, which the paging tests compare directly. It reads the string
    // form of the id, so no digits depend on how a JSON number is stored. An error reply, whose
    // body is an object and not an array, gives an empty list, so callers check the status or the
    // size before indexing.
    static QStringList ids(const Reply& reply) {
        QStringList out;
        for (const QJsonValue& v : reply.json().array())
            out.append(v.toObject().value(QLatin1String("id_str")).toString());
        return out;
    }

    // Shared by the requests of one test. googletest constructs a new fixture object for each
    // test, so no manager state carries over from one to the next.
    QNetworkAccessManager manager;
};

TEST_F(ServiceTest, SignedRequestIsAcceptedAndAnswersAsTheTokensUser) {
    // Trying three accounts shows that the answer follows the token in the signature: a service
    // that always answered as one user would fail on the screen name of the others.
    for (int account = 0; account < 3; ++account) {
        const auto credentials = ServiceProcess::account(account);
        const Reply reply = get(QStringLiteral("account/verify_credentials.json"), {}, signingFor(credentials));
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(reply.json().object().value(QLatin1String("screen_name")).toString(), credentials.screenName);
        EXPECT_FALSE(reply.header("x-rate-limit-remaining").isEmpty());
    }
}

TEST_F(ServiceTest, WrongSignatureTokenOrTimestampIsRejectedWithTheServiceError) {
    // One way to break a valid signing, with the answer it must give. The name is printed on
    // failure, since the loop gives no other hint of which case failed.
    struct Case {
        const char* name;
        // Changes a freshly built, valid Signing in place. Each case touches a single field, so
        // the expected code can be put down to that field alone.
        std::function<void(Signing&)> spoil;
        int status;
        int code;
    };
    // The code tells the causes apart although the status is 401 throughout: 32 for a consumer key
    // or secret that does not fit, 89 for an unknown or absent token, 135 for the time. The
    // timestamps are 3600 seconds off in both directions, which checks that the limit works both
    // ways but does not pin down where it lies.
    const Case cases[] = {
        {"wrong consumer secret", [](Signing& s) { s.consumerSecret += QLatin1Char('x'); }, 401, 32},
        {"wrong token secret", [](Signing& s) { s.tokenSecret = QStringLiteral("nope"); }, 401, 32},
        {"unknown consumer key", [](Signing& s) { s.consumerKey = QStringLiteral("unknown"); }, 401, 32},
        {"unknown token", [](Signing& s) { s.token = QStringLiteral("123-unknown"); }, 401, 89},
        {"no token", [](Signing& s) { s.token.clear(); }, 401, 89},
        {"old timestamp", [](Signing& s) { s.timestamp = QDateTime::currentSecsSinceEpoch() - 3600; }, 401, 135},
        {"future timestamp", [](Signing& s) { s.timestamp = QDateTime::currentSecsSinceEpoch() + 3600; }, 401, 135},
    };
    for (const Case& c : cases) {
        // Built inside the loop so that the damage done by one case does not carry over into the
        // next.
        Signing signing = signingFor(ServiceProcess::account());
        c.spoil(signing);
        const Reply reply = get(QStringLiteral("statuses/home_timeline.json"),
                                {{QStringLiteral("count"), QStringLiteral("1")}}, signing);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.errorCode(), c.code) << c.name << " " << reply.body.toStdString();
    }

    // A parameter changed after signing breaks the signature.
    QNetworkRequest request(
        QUrl(api(QStringLiteral("statuses/home_timeline.json")).toString() + QStringLiteral("?count=5")));
    // The header is signed for count=4 while the URL asks for count=5. send() cannot produce this
    // mismatch because it takes one parameter list, so the request is put together by hand here.
    request.setRawHeader("Authorization", authorizationHeader("GET", api(QStringLiteral("statuses/home_timeline.json")),
                                                              {{QStringLiteral("count"), QStringLiteral("4")}},
                                                              signingFor(ServiceProcess::account()))
                                              .toLatin1());
    // Waits for the raw network reply and turns it into a Reply, so the same status and error
    // checks apply as after send().
    const Reply tampered = detail::wait(manager.get(request));
    EXPECT_EQ(tampered.status, 401);
    EXPECT_EQ(tampered.errorCode(), 32);

    // No Authorization header at all.
    const Reply anonymous = fetch(manager, api(QStringLiteral("statuses/home_timeline.json")));
    // Leaving the header out is a different error from a bad signature: 400 with code 215, not 401
    // with code 32.
    EXPECT_EQ(anonymous.status, 400);
    EXPECT_EQ(anonymous.errorCode(), 215);
}

TEST_F(ServiceTest, ParametersWithReservedAndNonAsciiCharactersAreVerified) {
    // Each text has characters that percent-encoding or form encoding can treat differently on the
    // two sides, such as spaces, plus signs, brackets, a literal percent sign and characters of
    // several UTF-8 bytes. If client and service encoded one of them differently, the signatures
    // would not match and the request would be refused.
    const QString texts[] = {
        QStringLiteral("brackets [1] and ]["),
        QStringLiteral("spaces  and\ttabs"),
        QStringLiteral("a & b = c + d"),
        QStringLiteral("emoji 😀👩‍💻🇮🇹 end"),
        QStringLiteral("non-ASCII: Grüße, naïve, 日本語, Привет"),
        QStringLiteral("percent %20 %zz ~tilde* 'quote' \"double\" #tag @user /path?x=1"),
    };
    for (const QString& text : texts) {
        const Reply posted =
            post(QStringLiteral("statuses/update.json"),
                 {{QStringLiteral("status"), text}, {QStringLiteral("tweet_mode"), QStringLiteral("extended")}});
        ASSERT_EQ(posted.status, 200) << text.toStdString() << " " << posted.body.toStdString();
        QString expected = text;
        // The service returns the text with the ampersand escaped, so "a & b = c + d" comes back
        // as "a &amp; b = c + d". None of the sample texts has an angle bracket, so this one
        // replacement is enough; a new text with other escaped characters would need more.
        expected.replace(QLatin1String("&"), QLatin1String("&amp;"));
        EXPECT_EQ(posted.json().object().value(QLatin1String("full_text")).toString(), expected);

        // The same text in a query string.
        const Reply looked =
            get(QStringLiteral("statuses/lookup.json"), {{QStringLiteral("id"), text}, {QStringLiteral("q[]"), text}});
        // The text is no list of ids, so what the lookup finds does not matter. A status of 200 is
        // the point: it shows that the query string was verified, including the brackets in the
        // parameter name "q[]".
        EXPECT_EQ(looked.status, 200) << text.toStdString() << " " << looked.body.toStdString();
    }
}

TEST_F(ServiceTest, HomeTimelinePagesBySinceIdMaxIdAndCount) {
    // Params can be joined with +, so the common part is written once and each request adds its
    // own paging values.
    const Params extended{{QStringLiteral("tweet_mode"), QStringLiteral("extended")}};
    const Reply first = get(QStringLiteral("statuses/home_timeline.json"),
                            extended + Params{{QStringLiteral("count"), QStringLiteral("10")}});
    ASSERT_EQ(first.status, 200);
    const QStringList page = ids(first);
    // The indexes below go up to page[4] and the comparisons up to page[9], so the test must stop
    // here if the page is short.
    ASSERT_EQ(page.size(), 10);
    // Strictly greater, so this rules out duplicates as well as a wrong order. The slices taken
    // below depend on newest-first order.
    for (int i = 1; i < page.size(); ++i)
        EXPECT_GT(page[i - 1].toLongLong(), page[i].toLongLong());

    // max_id is inclusive, hence the minus one: asking for page[4] itself would return it again.
    // With ids at most page[4] - 1 and count 5, the reply must be page[5] to page[9], which is
    // page.mid(5, 5).
    const Reply older = get(QStringLiteral("statuses/home_timeline.json"),
                            extended + Params{{QStringLiteral("count"), QStringLiteral("5")},
                                              {QStringLiteral("max_id"), QString::number(page[4].toLongLong() - 1)}});
    EXPECT_EQ(ids(older), page.mid(5, 5));

    // since_id is exclusive: with page[3] given, only page[0], page[1] and page[2] are newer. The
    // count of 200 is far above three, so it cannot be what cuts the list.
    const Reply newer =
        get(QStringLiteral("statuses/home_timeline.json"),
            extended + Params{{QStringLiteral("count"), QStringLiteral("200")}, {QStringLiteral("since_id"), page[3]}});
    EXPECT_EQ(ids(newer), page.mid(0, 3));

    const QJsonArray added = service->addTweets(QStringLiteral("Breaking #news https://example.org/a?b=c&d=e 😀"),
                                                QStringLiteral("ada_lovelace"), 2);
    ASSERT_EQ(added.size(), 2);
    // Refreshes from the newest id held before the tweets were added, so the reply should hold
    // just those two.
    const Reply refreshed =
        get(QStringLiteral("statuses/home_timeline.json"), extended + Params{{QStringLiteral("since_id"), page[0]}});
    const QStringList fresh = ids(refreshed);
    ASSERT_EQ(fresh.size(), 2);
    // fresh[1] is the second entry of a newest-first list and so the older of the two. If even
    // that one is above page[0], both are.
    EXPECT_GT(fresh[1].toLongLong(), page[0].toLongLong());
    const QJsonObject tweet = refreshed.json().array().first().toObject();
    EXPECT_EQ(tweet.value(QLatin1String("entities")).toObject().value(QLatin1String("hashtags")).toArray().size(), 1);
    EXPECT_EQ(tweet.value(QLatin1String("user")).toObject().value(QLatin1String("screen_name")).toString(),
              QStringLiteral("ada_lovelace"));
}

// The sample statuses are dated from the moment the service starts: the newest a few minutes
// old, the others as far apart as in the sample file.
TEST_F(ServiceTest, SampleStatusesAreDatedFromTheStart) {
    const Reply reply = get(QStringLiteral("statuses/user_timeline.json"),
                            {{QStringLiteral("count"), QStringLiteral("200")},
                             {QStringLiteral("screen_name"), QStringLiteral("ada_lovelace")}});
    ASSERT_EQ(reply.status, 200);
    QList<QDateTime> dates;
    for (const QJsonValue& v : reply.json().array()) {
        // The C locale is needed because the day and month names are English whatever the system
        // language is. The "+0000" in the format is matched as plain text and does not set a time
        // zone.
        QDateTime date = QLocale::c().toDateTime(v.toObject().value(QLatin1String("created_at")).toString(),
                                                 QStringLiteral("ddd MMM dd HH:mm:ss +0000 yyyy"));
        // Relabels the parsed clock time as UTC without shifting it. Without this step the value
        // would count as local time, and the comparisons with now would be off by the machine's
        // UTC offset.
        date.setTimeSpec(Qt::UTC);
        dates.append(date);
    }
    ASSERT_GE(dates.size(), 2);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_LE(dates.first(), now);
    EXPECT_GT(dates.first(), now.addSecs(-24 * 3600)); // the sample's newest status is minutes old
    EXPECT_GT(dates.last(), now.addDays(-30));
    // Equal dates are allowed here, unlike equal ids in the paging test, because created_at has a
    // resolution of one second.
    for (int i = 1; i < dates.size(); ++i)
        EXPECT_LE(dates[i], dates[i - 1]);
}

// Entity indices count code points, while QString counts UTF-16 units, and the two differ after an
// emoji. In "😀 #a" the hashtag starts at code point 2 but at UTF-16 unit 3, so indices of [2, 4]
// are right and slicing the QString with them would be wrong.
TEST_F(ServiceTest, SampleTweetsCarryEntitiesWithCodePointIndices) {
    const Reply reply = get(QStringLiteral("statuses/user_timeline.json"),
                            {{QStringLiteral("screen_name"), QStringLiteral("kenji_dev")},
                             {QStringLiteral("count"), QStringLiteral("200")},
                             {QStringLiteral("tweet_mode"), QStringLiteral("extended")}});
    ASSERT_EQ(reply.status, 200);
    int checked = 0;
    bool sawAstral = false;
    for (const QJsonValue& v : reply.json().array()) {
        const QJsonObject t = v.toObject();
        // One list element per code point, so the service's indices can be used directly as
        // positions.
        const QList<uint> text = t.value(QLatin1String("full_text")).toString().toUcs4();
        for (const QJsonValue& h :
             t.value(QLatin1String("entities")).toObject().value(QLatin1String("hashtags")).toArray()) {
            const QJsonArray indices = h.toObject().value(QLatin1String("indices")).toArray();
            // The second index is exclusive, so the length is the difference: [2, 4] takes two
            // code points starting at 2.
            const QList<uint> slice = text.mid(indices[0].toInt(), indices[1].toInt() - indices[0].toInt());
            // toUcs4() yields uint elements and fromUcs4() takes char32_t, hence the cast between
            // the two 32-bit types. The entity's text leaves out the "#" that the indices include,
            // so it is added back for the comparison.
            EXPECT_EQ(QString::fromUcs4(reinterpret_cast<const char32_t*>(slice.constData()), slice.size()),
                      QLatin1Char('#') + h.toObject().value(QLatin1String("text")).toString());
            ++checked;
        }
        // The two sizes differ only when the text has a character that needs a surrogate pair in
        // UTF-16.
        sawAstral = sawAstral || text.size() != t.value(QLatin1String("full_text")).toString().size();
    }
    // Guards against passing without having compared anything: at least 11 hashtags must have been
    // checked, and some tweet must have had a character where the two ways of counting differ.
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(sawAstral);
}

TEST_F(ServiceTest, LikesRetweetsAndDeletesFollowTheRequests) {
    // Retweets are left out so that the id names a status of this user's own. value(0) gives an
    // empty string for an empty list instead of reading out of range, and the assertion below
    // catches it.
    const QString id = ids(get(QStringLiteral("statuses/user_timeline.json"),
                               {{QStringLiteral("screen_name"), QStringLiteral("grace_hopper")},
                                {QStringLiteral("include_rts"), QStringLiteral("false")},
                                {QStringLiteral("count"), QStringLiteral("1")}}))
                           .value(0);
    ASSERT_FALSE(id.isEmpty());
    const Reply liked = post(QStringLiteral("favorites/create.json"), {{QStringLiteral("id"), id}});
    ASSERT_EQ(liked.status, 200);
    EXPECT_TRUE(liked.json().object().value(QLatin1String("favorited")).toBool());
    // Liking twice is an error, not a silent success: the second call gets code 139.
    EXPECT_EQ(post(QStringLiteral("favorites/create.json"), {{QStringLiteral("id"), id}}).errorCode(), 139);
    // With count 1 the list gives its first entry, so this also checks that the latest like comes
    // first.
    EXPECT_EQ(
        ids(get(QStringLiteral("favorites/list.json"), {{QStringLiteral("count"), QStringLiteral("1")}})).value(0), id);
    EXPECT_FALSE(post(QStringLiteral("favorites/destroy.json"), {{QStringLiteral("id"), id}})
                     .json()
                     .object()
                     .value(QLatin1String("favorited"))
                     .toBool());

    // The id is part of the path here, not a parameter. The reply is the new retweet, with the
    // original nested under retweeted_status, so the original's id is looked up there.
    const Reply retweeted = post(QStringLiteral("statuses/retweet/") + id + QStringLiteral(".json"), {});
    ASSERT_EQ(retweeted.status, 200);
    const QJsonObject retweet = retweeted.json().object();
    EXPECT_EQ(retweet.value(QLatin1String("retweeted_status")).toObject().value(QLatin1String("id_str")).toString(),
              id);
    EXPECT_TRUE(retweet.value(QLatin1String("retweeted")).toBool());
    EXPECT_EQ(post(QStringLiteral("statuses/retweet/") + id + QStringLiteral(".json"), {}).errorCode(), 327);
    // Undone through the id of the original status, not through the id of the retweet that was
    // created.
    EXPECT_FALSE(post(QStringLiteral("statuses/unretweet/") + id + QStringLiteral(".json"), {})
                     .json()
                     .object()
                     .value(QLatin1String("retweeted"))
                     .toBool());

    const QString mine =
        post(QStringLiteral("statuses/update.json"), {{QStringLiteral("status"), QStringLiteral("to be deleted")}})
            .json()
            .object()
            .value(QLatin1String("id_str"))
            .toString();
    // The id is the other user's status from above, so deleting it is refused with code 183. The
    // status posted by the signing account can be deleted just below.
    EXPECT_EQ(post(QStringLiteral("statuses/destroy/") + id + QStringLiteral(".json"),
                   {{QStringLiteral("trim_user"), QStringLiteral("true")}})
                  .errorCode(),
              183);
    EXPECT_EQ(post(QStringLiteral("statuses/destroy/") + mine + QStringLiteral(".json"),
                   {{QStringLiteral("trim_user"), QStringLiteral("true")}})
                  .status,
              200);
    // Shows that the deletion took effect: the id is well formed but no longer found, which is
    // code 144. An id that is not all digits fails differently below, with 404 and code 34.
    EXPECT_EQ(get(QStringLiteral("statuses/show.json"), {{QStringLiteral("id"), mine}}).errorCode(), 144);
    const Reply notDigits = post(QStringLiteral("statuses/destroy/12a.json"), {});
    EXPECT_EQ(notDigits.status, 404);
    EXPECT_EQ(notDigits.errorCode(), 34);
}

// A service stopped and started again numbers what is posted next above everything it served
// before, as a real one does: a client's refresh since the newest status it holds finds the post.
TEST_F(ServiceTest, AServiceStartedAgainNumbersNewStatusesAboveThoseItServed) {
    // Returns an empty string if the post fails, because a missing id_str converts to one. The
    // callers assert on that before comparing numbers, as an empty string would turn into 0.
    const auto postedId = [&](const QString& text) {
        return post(QStringLiteral("statuses/update.json"), {{QStringLiteral("status"), text}})
            .json()
            .object()
            .value(QLatin1String("id_str"))
            .toString();
    };
    const QString before = postedId(QStringLiteral("before the stop"));
    ASSERT_FALSE(before.isEmpty());
    service->stop();
    ASSERT_TRUE(service->start()) << service->errorString().toStdString();
    const QString after = postedId(QStringLiteral("after the start"));
    ASSERT_FALSE(after.isEmpty());
    EXPECT_GT(after.toLongLong(), before.toLongLong());
    // Compares the whole list, so nothing else may be numbered above the earlier post. Sample
    // statuses that got higher ids after the restart would show up here as extra entries.
    EXPECT_EQ(ids(get(QStringLiteral("statuses/home_timeline.json"), {{QStringLiteral("since_id"), before}})),
              QStringList{after});
}

TEST_F(ServiceTest, ChunkedUploadOfTwoPhotosThenPostWithMediaIdsInOrder) {
    QStringList mediaIds;
    // The two sizes differ in both directions so that mixed-up pictures are noticed, in the width
    // after FINALIZE and in the downloaded file at the end.
    for (const QSize size : {QSize(64, 48), QSize(30, 90)}) {
        QImage image(size, QImage::Format_RGB32);
        // A QImage made from a size and format has uninitialised pixels, so it is filled before it
        // is encoded.
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // An upload takes three steps tied together by the media id: INIT announces the size and
        // type and returns the id, APPEND sends the numbered segments, and FINALIZE closes it.
        // INIT and APPEND go to the upload base here but FINALIZE goes through api(), so the id
        // has to be valid under both.
        const Reply init =
            send(manager, "POST", service->uploadBaseUrl().resolved(QUrl(QStringLiteral("media/upload.json"))),
                 {{QStringLiteral("command"), QStringLiteral("INIT")},
                  {QStringLiteral("total_bytes"), QString::number(bytes.size())},
                  {QStringLiteral("media_type"), QStringLiteral("image/png")}},
                 signingFor(ServiceProcess::account()));
        ASSERT_LT(init.status, 300) << init.body.toStdString();
        const QString mediaId = init.json().object().value(QLatin1String("media_id_string")).toString();
        // left(half) and mid(half) together give back every byte for odd sizes too: 301 bytes
        // split into 150 and 151.
        const qsizetype half = bytes.size() / 2;
        for (int segment = 0; segment < 2; ++segment) {
            const Reply append =
                sendMultipart(manager, service->uploadBaseUrl().resolved(QUrl(QStringLiteral("media/upload.json"))),
                              {{QStringLiteral("command"), QStringLiteral("APPEND")},
                               {QStringLiteral("media_id"), mediaId},
                               {QStringLiteral("segment_index"), QString::number(segment)}},
                              segment == 0 ? bytes.left(half) : bytes.mid(half), signingFor(ServiceProcess::account()));
            ASSERT_EQ(append.status, 204) << append.body.toStdString();
        }
        const Reply finalize =
            post(QStringLiteral("media/upload.json"),
                 {{QStringLiteral("command"), QStringLiteral("FINALIZE")}, {QStringLiteral("media_id"), mediaId}});
        ASSERT_LT(finalize.status, 300) << finalize.body.toStdString();
        EXPECT_EQ(finalize.json().object().value(QLatin1String("image")).toObject().value(QLatin1String("w")).toInt(),
                  size.width());
        // Without processing_info a client has nothing to poll for, so the id can be used at once.
        // The video test covers the other case.
        EXPECT_FALSE(finalize.json().object().contains(QLatin1String("processing_info")));
        mediaIds.append(mediaId);
    }
    const Reply posted =
        post(QStringLiteral("statuses/update.json"), {{QStringLiteral("status"), QStringLiteral("two pictures")},
                                                      {QStringLiteral("media_ids"), mediaIds.join(QLatin1Char(','))},
                                                      {QStringLiteral("tweet_mode"), QStringLiteral("extended")}});
    ASSERT_EQ(posted.status, 200) << posted.body.toStdString();
    const QJsonArray media = posted.json()
                                 .object()
                                 .value(QLatin1String("extended_entities"))
                                 .toObject()
                                 .value(QLatin1String("media"))
                                 .toArray();
    ASSERT_EQ(media.size(), 2);
    // The media must appear in the order of media_ids, not merely be present.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(media[i].toObject().value(QLatin1String("id_str")).toString(), mediaIds[i]);
    // Fetches the second picture without signing. Decoding it to 30 by 90 shows that the segments
    // were joined properly and that the URL belongs to the right picture.
    const Reply file = fetch(manager, QUrl(media[1].toObject().value(QLatin1String("media_url_https")).toString()));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(QImage::fromData(file.body).size(), QSize(30, 90));

    // Unknown media ids are refused.
    EXPECT_EQ(post(QStringLiteral("statuses/update.json"), {{QStringLiteral("status"), QStringLiteral("x")},
                                                            {QStringLiteral("media_ids"), QStringLiteral("42")}})
                  .errorCode(),
              324);
}

TEST_F(ServiceTest, VideoUploadIsProcessedThroughStatusPolling) {
    // Set before the upload starts: 2 is the wait that FINALIZE must report, and the other 2 is
    // the number of STATUS polls until processing is done.
    ASSERT_TRUE(service->setConfig({{QStringLiteral("checkAfterSecs"), 2}, {QStringLiteral("processingPolls"), 2}}));
    // The bytes are filler and not a playable video. The upload is accepted on its declared type
    // and size.
    const QByteArray video(3000, 'v');
    const Reply init =
        post(QStringLiteral("media/upload.json"), {{QStringLiteral("command"), QStringLiteral("INIT")},
                                                   {QStringLiteral("total_bytes"), QString::number(video.size())},
                                                   {QStringLiteral("media_type"), QStringLiteral("video/mp4")},
                                                   {QStringLiteral("media_category"), QStringLiteral("tweet_video")}});
    const QString mediaId = init.json().object().value(QLatin1String("media_id_string")).toString();
    ASSERT_FALSE(mediaId.isEmpty());
    ASSERT_EQ(sendMultipart(manager, api(QStringLiteral("media/upload.json")),
                            {{QStringLiteral("command"), QStringLiteral("APPEND")},
                             {QStringLiteral("media_id"), mediaId},
                             {QStringLiteral("segment_index"), QStringLiteral("0")}},
                            video, signingFor(ServiceProcess::account()))
                  .status,
              204);
    const Params mediaParams{{QStringLiteral("media_id"), mediaId}};
    const Reply finalize = post(QStringLiteral("media/upload.json"),
                                mediaParams + Params{{QStringLiteral("command"), QStringLiteral("FINALIZE")}});
    // Unlike a photo, a video is not ready after FINALIZE: the reply carries a state and the
    // number of seconds to wait before polling.
    const QJsonObject pending = finalize.json().object().value(QLatin1String("processing_info")).toObject();
    EXPECT_EQ(pending.value(QLatin1String("state")).toString(), QStringLiteral("pending"));
    EXPECT_EQ(pending.value(QLatin1String("check_after_secs")).toInt(), 2);
    // Posting before processing has finished is refused.
    EXPECT_EQ(post(QStringLiteral("statuses/update.json"),
                   {{QStringLiteral("status"), QStringLiteral("v")}, {QStringLiteral("media_ids"), mediaId}})
                  .errorCode(),
              324);

    // The polls are sent back to back without waiting the reported 2 seconds, because progress
    // depends on the number of polls. With processingPolls at 2 the first answers in_progress and
    // the second succeeded, and the third shows that the final state stays.
    QStringList states;
    for (int poll = 0; poll < 3; ++poll)
        states.append(get(QStringLiteral("media/upload.json"),
                          mediaParams + Params{{QStringLiteral("command"), QStringLiteral("STATUS")}})
                          .json()
                          .object()
                          .value(QLatin1String("processing_info"))
                          .toObject()
                          .value(QLatin1String("state"))
                          .toString());
    EXPECT_EQ(states,
              (QStringList{QStringLiteral("in_progress"), QStringLiteral("succeeded"), QStringLiteral("succeeded")}));
    const Reply posted =
        post(QStringLiteral("statuses/update.json"),
             {{QStringLiteral("status"), QStringLiteral("a video")}, {QStringLiteral("media_ids"), mediaId}});
    ASSERT_EQ(posted.status, 200);
    EXPECT_EQ(posted.json()
                  .object()
                  .value(QLatin1String("extended_entities"))
                  .toObject()
                  .value(QLatin1String("media"))
                  .toArray()
                  .first()
                  .toObject()
                  .value(QLatin1String("type"))
                  .toString(),
              QStringLiteral("video"));
}

TEST_F(ServiceTest, InjectedFaultsAnswerInPlaceOfTheRoute) {
    // Faults are matched on the full path including "/1.1", while the get() calls below use the
    // path relative to the API base.
    const QString route = QStringLiteral("/1.1/statuses/home_timeline.json");
    const Params params{{QStringLiteral("count"), QStringLiteral("2")}};

    // The count of 1 limits the fault to a single request. Each fault is used up by the get() that
    // follows it, so that the next one starts from a normal route.
    ASSERT_TRUE(service->setFault(route, 429, QString(), 1));
    const Reply limited = get(QStringLiteral("statuses/home_timeline.json"), params);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.errorCode(), 88);
    EXPECT_EQ(limited.header("x-rate-limit-remaining"), QByteArray("0"));
    EXPECT_FALSE(limited.header("x-rate-limit-reset").isEmpty());
    EXPECT_EQ(get(QStringLiteral("statuses/home_timeline.json"), params).status, 200); // the fault was used up

    ASSERT_TRUE(service->setFault(route, 500, QString(), 1));
    const Reply failed = get(QStringLiteral("statuses/home_timeline.json"), params);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.errorCode(), 131);

    // Status 0 together with a named kind spoils the body and not the status: the reply is still
    // 200, and the null document is how Qt reports JSON that did not parse.
    ASSERT_TRUE(service->setFault(route, 0, QStringLiteral("malformed"), 1));
    const Reply malformed = get(QStringLiteral("statuses/home_timeline.json"), params);
    EXPECT_EQ(malformed.status, 200);
    EXPECT_TRUE(malformed.json().isNull());

    ASSERT_TRUE(service->setFault(route, 0, QStringLiteral("empty"), 1));
    const Reply empty = get(QStringLiteral("statuses/home_timeline.json"), params);
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.isEmpty());

    ASSERT_TRUE(service->setFault(route, 0, QStringLiteral("truncated"), 1));
    const Reply truncated = get(QStringLiteral("statuses/home_timeline.json"), params);
    // The client may notice the cut as a network error or just receive a body that does not parse,
    // so either outcome passes.
    EXPECT_TRUE(truncated.networkError != 0 || truncated.json().isNull());

    // Neither an error status nor a kind is given, so the route still answers itself, with the two
    // statuses asked for.
    ASSERT_TRUE(service->setFault(route, 0, QString(), 1, 300));
    EXPECT_EQ(ids(get(QStringLiteral("statuses/home_timeline.json"), params)).size(), 2);

    // Faults are per route: another route still answers.
    ASSERT_TRUE(service->setFault(route, 503, QString()));
    EXPECT_EQ(get(QStringLiteral("statuses/home_timeline.json"), params).status, 503);
    EXPECT_EQ(get(QStringLiteral("statuses/mentions_timeline.json"), params).status, 200);
    ASSERT_TRUE(service->clearFaults());
    EXPECT_EQ(get(QStringLiteral("statuses/home_timeline.json"), params).status, 200);
}

TEST_F(ServiceTest, RequestLogShowsWhatTheServiceReceived) {
    // Empties the log first, because the checks below rely on exactly two entries, with the form
    // request at index 0 and the JSON request at index 1.
    ASSERT_TRUE(service->clearRequests());
    post(QStringLiteral("statuses/update.json"),
         {{QStringLiteral("status"), QStringLiteral("logged [x] 😀")},
          {QStringLiteral("auto_populate_reply_metadata"), QStringLiteral("false")}});
    // The reply is ignored on purpose in this check: the event is only a fragment, and what
    // matters is that the log holds the JSON body as it was sent.
    sendJson(manager, api(QStringLiteral("direct_messages/events/new.json")),
             QJsonDocument(QJsonObject{
                 {QStringLiteral("event"), QJsonObject{{QStringLiteral("type"), QStringLiteral("message_create")}}}}),
             signingFor(ServiceProcess::account()));
    const QJsonArray log = service->requests();
    ASSERT_EQ(log.size(), 2);
    const QJsonObject form = log[0].toObject();
    EXPECT_EQ(form.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(form.value(QLatin1String("path")).toString(), QStringLiteral("/1.1/statuses/update.json"));
    EXPECT_EQ(form.value(QLatin1String("bodyKind")).toString(), QStringLiteral("form"));
    EXPECT_EQ(form.value(QLatin1String("params")).toObject().value(QLatin1String("status")).toString(),
              QStringLiteral("logged [x] 😀"));
    // The log records the answer next to the request, so this also covers the result of the post,
    // whose reply was not looked at above.
    EXPECT_EQ(form.value(QLatin1String("status")).toInt(), 200);
    // The logged OAuth fields leave the signature out.
    EXPECT_FALSE(form.value(QLatin1String("oauth")).toObject().contains(QLatin1String("oauth_signature")));
    const QJsonObject json = log[1].toObject();
    EXPECT_EQ(json.value(QLatin1String("bodyKind")).toString(), QStringLiteral("json"));
    EXPECT_EQ(json.value(QLatin1String("json"))
                  .toObject()
                  .value(QLatin1String("event"))
                  .toObject()
                  .value(QLatin1String("type"))
                  .toString(),
              QStringLiteral("message_create"));
}

TEST_F(ServiceTest, ThreeLeggedSignInIssuesTheApprovingUsersToken) {
    const ServiceProcess::Credentials ada = ServiceProcess::account(1);
    // Chooses in advance which user approves, so the authorize URL can redirect at once without a
    // form to fill in. Account 1 is not the default, so a token for the wrong user would be
    // noticed.
    ASSERT_TRUE(service->setAuthorization(ada.screenName));
    // The two empty fields are the token and its secret, which do not exist yet at this step. With
    // no fixed timestamp given, the callback is the only extra OAuth parameter, and it goes into
    // the header and not into the request parameters.
    Signing consumerOnly{ServiceProcess::consumerKey(),
                         ServiceProcess::consumerSecret(),
                         {},
                         {},
                         std::nullopt,
                         {{QStringLiteral("oauth_callback"), QStringLiteral("nuvra-auth://")}}};
    // The OAuth routes hang off baseUrl(), not off the API base that api() uses.
    const Reply requestToken = send(
        manager, "POST", service->baseUrl().resolved(QUrl(QStringLiteral("oauth/request_token"))), {}, consumerOnly);
    ASSERT_EQ(requestToken.status, 200) << requestToken.body.toStdString();
    // The token replies are form-encoded text, not JSON, so they are parsed as a query string.
    const QUrlQuery tokenReply(QString::fromUtf8(requestToken.body));
    const QString token = tokenReply.queryItemValue(QStringLiteral("oauth_token"));
    const QString secret = tokenReply.queryItemValue(QStringLiteral("oauth_token_secret"));
    ASSERT_FALSE(token.isEmpty());

    const Reply page =
        fetch(manager, QUrl(service->baseUrl().toString() + QStringLiteral("oauth/authorize?oauth_token=") + token));
    // The redirect itself is the result. It leads to a custom scheme that the network manager
    // cannot open, so fetch() has to hand back the 302 with its location header.
    ASSERT_EQ(page.status, 302);
    const QUrl callback(QString::fromUtf8(page.header("location")));
    EXPECT_EQ(callback.scheme(), QStringLiteral("nuvra-auth"));
    const QUrlQuery callbackQuery(callback);
    // The callback repeats the request token, which lets a client match the answer to the sign-in
    // it started.
    EXPECT_EQ(callbackQuery.queryItemValue(QStringLiteral("oauth_token")), token);
    const QString verifier = callbackQuery.queryItemValue(QStringLiteral("oauth_verifier"));
    ASSERT_FALSE(verifier.isEmpty());

    // The access-token step is signed with the request token and its secret; a wrong verifier fails.
    Signing withRequestToken{ServiceProcess::consumerKey(),
                             ServiceProcess::consumerSecret(),
                             token,
                             secret,
                             std::nullopt,
                             {{QStringLiteral("oauth_verifier"), QStringLiteral("wrong")}}};
    const QUrl accessUrl = service->baseUrl().resolved(QUrl(QStringLiteral("oauth/access_token")));
    EXPECT_EQ(send(manager, "POST", accessUrl, {}, withRequestToken).status, 401);
    // Replaces just the verifier and keeps the token and secret. The exchange then succeeds, so a
    // failed attempt must not use up the request token, while the successful one does.
    withRequestToken.extraOAuth = {{QStringLiteral("oauth_verifier"), verifier}};
    const Reply access = send(manager, "POST", accessUrl, {}, withRequestToken);
    ASSERT_EQ(access.status, 200) << access.body.toStdString();
    const QUrlQuery accessReply(QString::fromUtf8(access.body));
    // The issued token is the one the sample account already has, so it can be compared directly.
    EXPECT_EQ(accessReply.queryItemValue(QStringLiteral("oauth_token")), ada.token);
    EXPECT_EQ(accessReply.queryItemValue(QStringLiteral("screen_name")), ada.screenName);
    EXPECT_EQ(accessReply.queryItemValue(QStringLiteral("user_id")), ada.userId);
    // The request token is used up, and cannot sign API requests.
    EXPECT_EQ(send(manager, "POST", accessUrl, {}, withRequestToken).status, 401);

    // A denied authorization redirects with "denied".
    ASSERT_TRUE(service->setAuthorization(QString(), true));
    // A new request token is needed because the first has been exchanged. The refusal then names
    // that token under "denied" and carries no verifier to continue with.
    const QString second =
        QUrlQuery(QString::fromUtf8(send(manager, "POST",
                                         service->baseUrl().resolved(QUrl(QStringLiteral("oauth/request_token"))), {},
                                         consumerOnly)
                                        .body))
            .queryItemValue(QStringLiteral("oauth_token"));
    const Reply denied =
        fetch(manager, QUrl(service->baseUrl().toString() + QStringLiteral("oauth/authorize?oauth_token=") + second));
    EXPECT_EQ(QUrlQuery(QUrl(QString::fromUtf8(denied.header("location")))).queryItemValue(QStringLiteral("denied")),
              second);
}

TEST_F(ServiceTest, HttpLayerHandlesChunkedBodiesContinueAndKeepAlive) {
    // A plain socket gives control over chunk boundaries, the pause before a body and several
    // requests in one write. The same connection serves the whole test, so each response must be
    // read completely before the next is examined.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), service->port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Takes one response off the front of pending and leaves any bytes after it for the next call.
    // That matters with pipelining, where one read may deliver two responses. It returns an empty
    // array on timeout or after 100 rounds, which then fails the caller's startsWith check.
    auto readResponse = [&socket](QByteArray& pending) {
        // Reads one response (headers and a Content-Length body) from the stream.
        for (int i = 0; i < 100; ++i) {
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end >= 0) {
                // Lowercasing makes the header name match in any case and does not change the
                // length, so the position found also holds in pending.
                const qsizetype lengthAt = pending.toLower().indexOf("content-length: ");
                // The 16 skips "content-length: ". A match beyond the end of the headers belongs
                // to a body or a later response and is ignored, so a response without the header
                // counts as having no body, as the interim 100 answer does.
                const qsizetype length =
                    lengthAt >= 0 && lengthAt < end
                        ? pending.mid(lengthAt + 16, pending.indexOf("\r\n", lengthAt) - lengthAt - 16).toLongLong()
                        : 0;
                // The 4 is the blank line that ends the headers. If the body is not complete yet,
                // the loop goes on reading and measures again from the start.
                if (pending.size() >= end + 4 + length) {
                    const QByteArray response = pending.left(end + 4 + length);
                    pending.remove(0, end + 4 + length);
                    return response;
                }
            }
            if (!socket.waitForReadyRead(3000))
                break;
            pending += socket.readAll();
        }
        return QByteArray();
    };
    QByteArray pending;

    // A chunked body, then a second request on the same connection.
    const QByteArray json = R"({"text":"chunked body \u00fc","count":1})";
    socket.write("POST /__control/tweets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Transfer-Encoding: chunked\r\n\r\n" +
                 QByteArray::number(10, 16) + "\r\n" + json.left(10) + "\r\n" +
                 QByteArray::number(json.size() - 10, 16) + "\r\n" + json.mid(10) + "\r\n0\r\n\r\n");
    const QByteArray first = readResponse(pending);
    EXPECT_TRUE(first.startsWith("HTTP/1.1 200")) << first.toStdString();
    EXPECT_TRUE(first.contains("chunked body \xc3\xbc")) << first.toStdString();

    // "Expect: 100-continue" gets its interim answer before the body is sent.
    const QByteArray body = R"({"text":"after continue"})";
    socket.write("POST /__control/tweets HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nExpect: "
                 "100-continue\r\n"
                 "Content-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n");
    // The body is held back until this has been read; sending it earlier would not show that the
    // service answers the header by itself.
    const QByteArray interim = readResponse(pending);
    EXPECT_TRUE(interim.startsWith("HTTP/1.1 100")) << interim.toStdString();
    socket.write(body);
    const QByteArray second = readResponse(pending);
    EXPECT_TRUE(second.startsWith("HTTP/1.1 200")) << second.toStdString();
    EXPECT_TRUE(second.contains("after continue"));

    // Two pipelined requests are answered in order.
    socket.write("GET /__control/health HTTP/1.1\r\nHost: x\r\n\r\nGET /__control/nothing HTTP/1.1\r\nHost: x\r\n\r\n");
    // Both responses may already be in pending after one read. The different statuses, 200 and
    // then 404, show that they came in the order of the requests.
    EXPECT_TRUE(readResponse(pending).startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(readResponse(pending).startsWith("HTTP/1.1 404"));

    // A malformed request line ends the connection with 400.
    socket.write("NONSENSE\r\n\r\n");
    EXPECT_TRUE(readResponse(pending).startsWith("HTTP/1.1 400"));
}

} // namespace
