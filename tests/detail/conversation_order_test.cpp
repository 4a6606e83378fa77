/*
 * Checks how a conversation's replies are sorted, linked and turned into rows, and how a status's
 * client source is read, by calling the functions directly on values built here. The status()
 * helper makes the input and ids() flattens a result, so one comparison covers both which statuses
 * came back and in what order. The cases share no state and can run in any order.
 */
#include "detail/ClientSource.h"
#include "detail/ConversationOrder.h"
#include "detail/ReplyDiscovery.h"
#include "support/OutsideText.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::detail;

namespace {

// Builds a status at the given minute after 12:00 UTC, so minute has to stay within 0 to 59 to
// form a valid time. Without inReplyTo the status answers nothing, and without authorId all made
// statuses share one author.
model::Status status(const QString& id, int minute, std::optional<QString> inReplyTo = std::nullopt,
                     const QString& authorId = QStringLiteral("7")) {
    model::Status made = model::Status::make();
    made.setId(id);
    made.setTimestamp(QDateTime(QDate(2021, 1, 1), QTime(12, minute), Qt::UTC));
    made.setInReplyToStatusId(inReplyTo);
    model::User author = model::User::make();
    author.setId(authorId);
    made.setUser(author);
    return made;
}

// Keeps the order of the input, so a wrong order fails a comparison just as a missing status does.
QStringList ids(const std::vector<model::Status>& statuses) {
    QStringList out;
    for (const model::Status& s : statuses)
        out.append(s.id());
    return out;
}

TEST(ConversationOrder, TheWindowEndIsTheServicesIdOfThatSecond) {
    // 18:00:00 UTC on 2021-01-01 is 1609524000 s; (ms - epoch) << 22.
    const QDateTime noon(QDate(2021, 1, 1), QTime(12, 0, 0, 750), Qt::UTC);
    // The LL suffix makes the product 64-bit, as 1609524000 * 1000 does not fit in 32 bits. The
    // shift leaves the low 22 bits zero, which gives the lowest id of that millisecond. The 750 ms
    // of the start time must not show in the result: it is cut to the whole second.
    const qint64 expected = (1609524000LL * 1000 - 1288834974657LL) << 22;
    EXPECT_EQ(idAtTime(noon, ReplyDiscovery::kThreadWindowSeconds), QString::number(expected));
    EXPECT_EQ(idAtTime(QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC), 4 * 24 * 3600),
              QString::number((1609804800LL * 1000 - 1288834974657LL) << 22));
}

// Compared as text, "1000" would sort before "999". Equal ids are not less than each other, as a
// strict ordering needs, and an id that is no number ranks below "1".
TEST(ConversationOrder, IdsCompareAsNumbers) {
    struct Case {
        const char* left;
        const char* right;
        bool less;
    };
    const Case cases[] = {
        {"999", "1000", true}, {"1000", "999", false}, {"1720000000000000000", "1720000000000001000", true},
        {"12", "12", false},   {"x", "1", true},       {"1", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idLess(QLatin1String(c.left), QLatin1String(c.right)), c.less) << c.left << " < " << c.right;
}

// Status 99 has the latest minute, 4, yet comes last: the id decides the order, not the timestamp.
// Excluding "me" drops 1001, and with no author excluded it leads the list.
TEST(ConversationOrder, LoneRepliesAreNewestFirstByNumberWithoutTheExcludedAuthor) {
    const std::vector<model::Status> results = {status("999", 1, "5", "a"), status("1000", 2, "5", "b"),
                                                status("1001", 3, "5", "me"), status("99", 4, "5", "c")};
    EXPECT_EQ(ids(loneRepliesOrdered(results, QStringLiteral("me"))), (QStringList{"1000", "999", "99"}));
    EXPECT_EQ(ids(loneRepliesOrdered(results, std::nullopt)), (QStringList{"1001", "1000", "999", "99"}));
}

TEST(ConversationOrder, AThreadLinksRepliesOfRepliesInTimeOrder) {
    // 10 is focused; 11 and 13 answer it, 12 answers 11; 20 answers something outside the thread.
    const std::vector<model::Status> collected = {status("13", 9, "10"), status("20", 1, "99"), status("12", 7, "11"),
                                                  status("11", 5, "10")};
    // 12 is listed before its parent 11 and reaches 10 only through it, so links must be found
    // whatever the input order. The minutes 5, 7 and 9 then give 11, 12, 13. The focused 10 is not
    // part of the result.
    EXPECT_EQ(ids(repliesThreadedFrom(QStringLiteral("10"), collected)), (QStringList{"11", "12", "13"}));
    EXPECT_TRUE(repliesThreadedFrom(QStringLiteral("77"), collected).empty());
}

TEST(ConversationOrder, TheChainAboveStopsWhereThePageEnds) {
    const model::Status focused = status("40", 40, "30");
    const std::vector<model::Status> page = {status("30", 30, "20"), status("20", 20, "5"), status("15", 15)};
    // From 40 the chain goes to 30 and then 20, nearest first. 20 answers 5, which the page lacks,
    // so it ends there, and 15 is left out because nothing in the chain answers it.
    EXPECT_EQ(ids(chainAbove(focused, page)), (QStringList{"30", "20"}));
    EXPECT_TRUE(chainAbove(status("41", 41), page).empty());
}

TEST(ConversationOrder, ReplyRowsDrawTheThreadLinesAndSkipRowsAlreadyShown) {
    StatusReplies found{.status = status("1", 0),
                        .loneReplies = std::vector<model::Status>{status("9", 9, "1"), status("8", 8, "1")},
                        .threadedReplies = {{status("2", 2, "1"), status("3", 3, "2"), status("4", 4, "3")}}};
    const std::vector<status::StatusReply> rows = replyRows(found, {QStringLiteral("8")});
    // Has to stop the test on a mismatch, because the loop below indexes two arrays of four
    // entries by row number.
    ASSERT_EQ(rows.size(), 4u);
    // Each pair is isReply, then hasReply. Row 2 has no line above although it answers the focused
    // 1, since lines join only neighbours of the thread, and the lone reply 9 has none at all.
    const bool lines[][2] = {{false, true}, {true, true}, {true, false}, {false, false}};
    const char* expected[] = {"2", "3", "4", "9"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].status.id(), QLatin1String(expected[i]));
        EXPECT_EQ(rows[i].isReply, lines[i][0]) << i;
        EXPECT_EQ(rows[i].hasReply, lines[i][1]) << i;
    }
}

TEST(ConversationOrder, TheClientSourceGivesItsNameAndOnlyWebAddressesOpen) {
    const ClientSource web =
        ClientSource::parse(QStringLiteral("<a href=\"https://nuvra.example/\" rel=\"nofollow\">Nuvra &amp; Co</a>"));
    EXPECT_EQ(web.name, QStringLiteral("Nuvra & Co"));
    EXPECT_EQ(web.url, QUrl(QStringLiteral("https://nuvra.example/")));
    EXPECT_TRUE(isWebAddress(web.url));
    struct Case {
        const char* source;
        bool opens;
    };
    // The scheme decides: http opens, while script, file and app schemes do not. Text without a
    // link and empty text give no address to open.
    const Case cases[] = {
        {"<a href=\"http://client.example/x\">X</a>", true},
        {"<a href=\"javascript:alert(1)\">X</a>", false},
        {"<a href=\"file:///etc/passwd\">X</a>", false},
        {"<a href=\"nuvra-auth://x\">X</a>", false},
        {"Plain client", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWebAddress(ClientSource::parse(QString::fromUtf8(c.source)).url), c.opens) << c.source;
    EXPECT_EQ(ClientSource::parse(QStringLiteral("Plain client")).name, QStringLiteral("Plain client"));
}

TEST(ConversationOrder, TheClientSourceIsReadWithoutLoadingWhatItsMarkupNames) {
    FileOpenProbe probe;
    // If the probe were not watching, the final check that nothing was opened would pass without
    // proving anything.
    ASSERT_TRUE(probe.watching());
    struct Case {
        QString source;
        QString name;
        QString url;
    };
    const QString file = probe.url();
    // Each source names the probe's file in a different way: a stylesheet link, an image and a
    // style import. The last also has two links, where the name joins the text of both and the url
    // is that of the second.
    const Case cases[] = {
        {QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"><a href=\"https://c.example/\">C</a>")
             .arg(file),
         QStringLiteral("C"), QStringLiteral("https://c.example/")},
        {QStringLiteral("<a href=\"https://c.example/\"><img src=\"%1\">C</a>").arg(file), QStringLiteral("C"),
         QStringLiteral("https://c.example/")},
        {QStringLiteral("<style>@import url(%1);</style><a href=\"http://a/\">A</a> and <a href=\"http://b/\">B</a>")
             .arg(file),
         QStringLiteral("A and B"), QStringLiteral("http://b/")},
    };
    for (const Case& c : cases) {
        const ClientSource client = ClientSource::parse(c.source);
        EXPECT_EQ(client.name, c.name) << c.source.toStdString();
        EXPECT_EQ(client.url, QUrl(c.url)) << c.source.toStdString();
    }
    EXPECT_FALSE(probe.opened()) << "the source's markup made the client read " << probe.path().toStdString();
}

TEST(ConversationOrder, TheReplySearchAsksForRepliesToTheAuthor) {
    EXPECT_EQ(ReplyDiscovery::searchQuery(QStringLiteral("ada")),
              QStringLiteral("to:ada AND filter:replies -filter:retweets"));
}

} // namespace
