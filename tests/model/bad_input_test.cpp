/*
 * Feeds damaged JSON to the model mapping and checks that usable items survive, unusable ones are
 * dropped, and the log gives the reasons. Two tests install captureMessage around the mapping
 * call, gather its log lines in capturedLog and then compare statuses and log. The list is shared,
 * so each of them clears it first. The last test covers input that is no page at all and retweets
 * nested too deep.
 */
#include "model/DirectMessageEvent.h"
#include "model/ModelFixtures.h"
#include "model/Status.h"

#include <QMutex>

using namespace nuvra::api;

using namespace nuvra::model;
using namespace nuvra::model::testing;

namespace {

// A Qt message handler is a plain function without captured state, so the lines are collected in a
// variable outside it.
QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // The category may be null, hence the fallback to an empty string. Messages of other
    // categories are dropped while this handler is installed, so the line counts below concern the
    // model's log alone.
    if (QByteArray(context.category ? context.category : "") == "nuvra.model")
        capturedLog << message;
}

// Macros, because adjacent string literals are joined at compile time, which a variable would not
// allow. Neither fragment carries a comma, so the places that use them supply it.
#define USER R"("user": {"id_str": "1", "name": "A", "screen_name": "a"})"
#define DATE R"("created_at": "Thu Dec 17 10:20:30 +0000 2026")"

// One page in which every kind of damage the service (or a proxy) could do appears once, between
// good tweets: the bad ones are left out with a reason in the log, the rest maps in order.
const char* page = "["
                   R"({"id_str": "1", "full_text": "first", )" USER ", " DATE "},"
                   R"({"full_text": "no id", )" USER ", " DATE "},"
                   R"({"id_str": "3", "full_text": "no author", )" DATE "},"
                   R"({"id_str": "4", "full_text": "no date", )" USER "},"
                   R"({"id_str": "5", "full_text": 5, )" USER ", " DATE "},"
                   R"({"id_str": 6, "full_text": "numeric id", )" USER ", " DATE "},"
                   R"("a string", null, [1, 2], {},)"
                   R"({"id_str": "7", "full_text": "odd fields #ok", "user": "bob", )" DATE R"(, "retweet_count": "5",
        "favorited": "yes", "display_text_range": "all", "source": 12, "retweeted_status": 5,
        "quoted_status_id_str": "70", "quoted_status": {"weird": true}, "extended_entities": {"media": {}},
        "entities": {"hashtags": [{"text": "ok", "indices": [11, 14]}, {"text": "gone", "indices": [40, 45]},
                                  {"text": "neg", "indices": [-3, 2]}, {"text": "x", "indices": "0,1"}],
                     "urls": "none", "user_mentions": [null, 5]}},)"
                   R"({"id_str": "8", "full_text": "photo https://t.co/p", )" USER ", " DATE R"(,
        "extended_entities": {"media": [{"id_str": "80", "url": "https://t.co/p", "display_url": "pic", "expanded_url": "e",
            "media_url_https": "https://m/80.jpg", "type": "photo", "indices": [6, 999]}]}},)"
                   R"({"id_str": "9", "full_text": "last", )" USER ", " DATE "}"
                   "]";

// A page of thousands of broken items says so in one line, not one line each.
TEST(BadInput, AFloodOfBrokenItemsIsCountedInOneLine) {
    QByteArray flood = "[";
    // Each item has an id and nothing else, such as {"id_str": "1"}, and ends with a comma, so the
    // good item after the loop closes a valid array of 10001 elements.
    for (int i = 0; i < 10000; ++i)
        flood += QByteArrayLiteral(R"({"id_str": ")") + QByteArray::number(i + 1) + QByteArrayLiteral(R"("},)");
    flood += R"({"id_str": "good", "full_text": "kept", )" USER ", " DATE "}]";
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const std::vector<Status> statuses = Status::fromJsonArray(JSON::fromData(flood), QStringLiteral("1001"));
    // The former handler is restored before any assertion, because a failing ASSERT leaves the
    // test at once and would otherwise leave the capturing handler installed.
    qInstallMessageHandler(previous);

    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].id(), QStringLiteral("good"));
    // Fatal, as the next step reads the first line; the failure message shows at most three lines
    // of the log.
    ASSERT_EQ(capturedLog.size(), 1) << capturedLog.mid(0, 3).join(QLatin1Char('\n')).toStdString();
    const QString line = capturedLog[0];
    EXPECT_TRUE(line.startsWith(QStringLiteral("10000 of 10001 statuses left out"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("\"full_text\" is missing or no text: 10000"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("the first: 1, 2, 3"))) << line.toStdString();
}

TEST(BadInput, BrokenTweetsAreLeftOutWithAReasonAndTheRestOfThePageMaps) {
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const std::vector<Status> statuses =
        Status::fromJsonArray(JSON::fromData(QByteArray(page)), QStringLiteral("1001"));
    qInstallMessageHandler(previous);

    QStringList ids;
    for (const Status& status : statuses)
        ids << status.id();
    // Left out are the items without id, author or date, those whose text or id is a number, and
    // the four elements that are a string, null, an array or an empty object.
    EXPECT_EQ(ids, (QStringList{"1", "7", "8", "9"}));

    const QString log = capturedLog.join(QLatin1Char('\n'));
    for (const char* reason :
         {"\"id_str\" is missing or no text", "\"user\" is missing", "\"created_at\" is missing or no text",
          "\"full_text\" is missing or no text", "not an object"}) {
        EXPECT_TRUE(log.contains(QLatin1String(reason))) << reason << "\n" << log.toStdString();
    }

    const Status odd = statuses[1];
    // A user that is present but is no object leaves the status without an author, whereas status
    // 3, which has no user field, was dropped altogether.
    EXPECT_TRUE(odd.user().isNull());
    EXPECT_EQ(odd.webLink(), QString());
    // The count was sent as the text "5" and favorited as "yes"; values of the wrong type are not
    // converted but give the default.
    EXPECT_EQ(odd.retweetCount(), 0);
    EXPECT_FALSE(odd.likedByMe());
    // A display range that is no array gives a start of -1, and the shown text is then the whole
    // text.
    EXPECT_EQ(odd.displayTextStart(), -1);
    EXPECT_EQ(odd.displayText(), QStringLiteral("odd fields #ok"));
    EXPECT_EQ(odd.source(), QString());
    EXPECT_TRUE(odd.retweetedStatus().isNull());
    // The quoted id has a field of its own, so it survives although the quoted status beside it
    // does not map.
    EXPECT_EQ(odd.quotedStatusId(), QStringLiteral("70"));
    EXPECT_TRUE(odd.quotedStatus().isNull());
    EXPECT_TRUE(odd.urlEntities().isEmpty());
    EXPECT_TRUE(odd.userMentionEntities().isEmpty());
    EXPECT_TRUE(odd.mediaEntities().isEmpty());
    // The hashtag found in the text is placed; those whose indices cannot lie in it are left out.
    ASSERT_EQ(odd.hashtagEntities().count(), 1);
    EXPECT_EQ(odd.hashtagEntities().at(0).text(), QStringLiteral("ok"));
    EXPECT_TRUE(odd.hashtagEntities().at(0).isDisplayEntity());
    EXPECT_TRUE(log.contains(QLatin1String("fall outside its text")));

    // An attached photo stays even when its indices overshoot; they are brought into the text.
    const Status photo = statuses[2];
    ASSERT_EQ(photo.mediaEntities().count(), 1);
    EXPECT_EQ(photo.mediaEntities().at(0).start(), 6);
    // "photo " takes 6 characters and the link 14, so the text ends at 20 and the given end of 999
    // is cut back to that. The shown text loses the link.
    EXPECT_EQ(photo.mediaEntities().at(0).end(), 20);
    EXPECT_EQ(photo.displayText(), QStringLiteral("photo "));
}

TEST(BadInput, PagesThatAreNoArrayAndOddValuesMapToNothingWithoutCrashing) {
    EXPECT_TRUE(Status::fromJsonArray(JSON::fromData(QByteArray(R"({"errors": []})")), QStringLiteral("1")).empty());
    EXPECT_TRUE(Status::fromJsonArray(JSON(), QStringLiteral("1")).empty());
    EXPECT_FALSE(Status::fromJson(JSON(QStringLiteral("tweet")), QStringLiteral("1")).has_value());
    EXPECT_FALSE(DirectMessageEvent::fromJson(JSON(), QStringLiteral("1")).has_value());
    EXPECT_FALSE(User::fromJson(JSON(nullptr)).has_value());
    // A chain of retweets far deeper than the service nests is cut, not followed to the end.
    QByteArray nested = "{\"id_str\": \"0\", \"full_text\": \"t\", " USER ", " DATE "}";
    for (int level = 1; level <= 50; ++level)
        nested = "{\"id_str\": \"" + QByteArray::number(level) +
                 "\", \"full_text\": \"t\", " USER ", " DATE ", \"retweeted_status\": " + nested + "}";
    std::optional<Status> top = Status::fromJson(JSON::fromData(nested), QStringLiteral("1"));
    ASSERT_TRUE(top.has_value());
    int depth = 0;
    for (Status s = *top; !s.retweetedStatus().isNull(); s = s.retweetedStatus())
        ++depth;
    // Counts the links, not the statuses: going from 50 down to 34 is 16 steps, and status 34 has
    // no retweeted status any more. The outer status still maps; only the deeper part of the chain
    // is missing.
    EXPECT_EQ(depth, 16);
}

} // namespace
