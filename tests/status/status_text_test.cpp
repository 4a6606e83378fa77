/*
 * Checks how a status or a profile description becomes text with link ranges, and how link values
 * read back into their parts. The status tests build a Status, add entities by UTF-16 range, pass
 * it through linked() and flatten the result with linksOf(), so the expectations compare plain
 * starts, ends and values. The description test gives its entities no ranges, because there the
 * position comes from searching the text. The last test closes the circle by handing values from
 * hashtagLink() and userLink() to StatusLink::fromValue().
 */
#include "StatusFixtures.h"
#include "status/StatusLink.h"
#include "status/StatusText.h"
#include "status/UserDescriptionText.h"

#include <gtest/gtest.h>

using namespace statustest;
using nuvra::status::attributedDescription;
using nuvra::status::attributedStatusText;

namespace {

// Entity ranges given in a test must count units of displayText(), since that is the text passed
// along with them. The 1.5 is the line spacing the first test reads back from the attributes.
nuvra::kit::AttributedText linked(const Status& status) {
    return attributedStatusText(status.displayText(), status.hashtagEntities(), status.userMentionEntities(),
                                status.urlEntities(), {QFont(), Qt::black, 1.5});
}

// The end is exclusive, so end - start is the length: 3 to 8 covers the five units of "#news".
struct Link {
    int start, end;
    QString value;
};

// Keeps the order of runs(), which the tests depend on when they index links[0], links[1] and so
// on.
std::vector<Link> linksOf(const nuvra::kit::AttributedText& text) {
    std::vector<Link> links;
    for (const auto& run : text.links().runs())
        links.push_back({run.start, run.end, run.value});
    return links;
}

} // namespace

TEST(StatusText, EachDisplayEntityBecomesOneLinkOverItsUtf16Range) {
    // "🙂" is two UTF-16 units, so "#news" starts at unit 3.
    Status status = makeStatus(QStringLiteral("\U0001F642 #news @anna https://t.co/x ok"));
    // The later ranges follow from that start: "@anna" takes units 9 to 13, and the 14 units of
    // the short URL run from 15 to 28.
    addHashtag(status, 3, 8, QStringLiteral("news"));
    addMention(status, 9, 14, QStringLiteral("12"), QStringLiteral("anna"));
    addUrl(status, 15, 29, QStringLiteral("https://example.com/long/path"));
    const auto text = linked(status);
    EXPECT_EQ(text.text(), status.displayText());
    const auto links = linksOf(text);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(text.text().mid(links[0].start, links[0].end - links[0].start), QStringLiteral("#news"));
    EXPECT_EQ(links[0].value, QStringLiteral("hashtag://news"));
    EXPECT_EQ(text.text().mid(links[1].start, links[1].end - links[1].start), QStringLiteral("@anna"));
    EXPECT_EQ(links[1].value, QStringLiteral("user://12/anna"));
    // The visible text keeps the short address while the link value is the expanded one, so
    // neither can be derived from the other.
    EXPECT_EQ(text.text().mid(links[2].start, links[2].end - links[2].start), QStringLiteral("https://t.co/x"));
    EXPECT_EQ(links[2].value, QStringLiteral("https://example.com/long/path"));
    EXPECT_EQ(text.attributes().lineSpacing, 1.5);
    EXPECT_TRUE(text.foregrounds().isEmpty()) << "links get no colour here; the view draws them";
}

TEST(StatusText, LaterPassesWinWhereEntitiesOverlap) {
    // A URL over units 0-9 overlaps a hashtag at 2-6 and a mention at 7-11.
    Status status = makeStatus(QStringLiteral("ab#tag @bob tail"));
    addHashtag(status, 2, 6, QStringLiteral("tag"));
    addMention(status, 7, 11, QStringLiteral("5"), QStringLiteral("bob"));
    // Covers the whole hashtag and the first two units of "@bob" (7 and 8), so the hashtag's link
    // disappears and the mention is left with units 9 and 10.
    addUrl(status, 0, 9, QStringLiteral("https://u.example"));
    const auto text = linked(status);
    EXPECT_EQ(text.linkAt(0), QStringLiteral("https://u.example"));
    EXPECT_EQ(text.linkAt(4), QStringLiteral("https://u.example")) << "the URL pass runs last";
    EXPECT_EQ(text.linkAt(8), QStringLiteral("https://u.example"));
    EXPECT_EQ(text.linkAt(9), QStringLiteral("user://5/bob")) << "the mention keeps the part the URL leaves";
    EXPECT_EQ(text.linkAt(10), QStringLiteral("user://5/bob"));
    // Unit 11 is the space after "@bob"; a range's end does not belong to its link.
    EXPECT_FALSE(text.linkAt(11));
}

TEST(StatusText, HiddenOrOutOfRangeEntitiesGetNoLinkAndEmptyValuesStay) {
    const QString body = QStringLiteral("hello there");
    Status status = makeStatus(body);
    addHashtag(status, 0, 5, QStringLiteral("hidden"), false);
    // The body has 11 units. This range is dropped whole, not clamped: cut to 0-3 it would leave a
    // third link on units 1 and 2, beside the mention added below at 0-1.
    addHashtag(status, -1, 3, QStringLiteral("negative"));
    addMention(status, 5, 3, QStringLiteral("1"), QStringLiteral("backwards"));
    addUrl(status, 6, 12, QStringLiteral("https://past.end"));
    // Ending exactly at the text's length is allowed. The null address still makes a link, so code
    // reading links must tell an empty value from no link.
    addUrl(status, 6, 11, QString());
    addMention(status, 0, 1, QStringLiteral("7"), QString());
    const auto text = linked(status);
    const auto links = linksOf(text);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].value, QStringLiteral("user://7/"));
    EXPECT_EQ(links[1].value, QString());
    EXPECT_EQ(links[1].start, 6);

    const Status plain = makeStatus(QStringLiteral("no entities \U0001F600"));
    EXPECT_TRUE(linked(plain).links().isEmpty());
    EXPECT_EQ(linked(plain).text(), plain.displayText());
}

TEST(UserDescription, FirstLiteralOccurrenceOfEachEntityLinks) {
    User user = makeUser(QStringLiteral("1"), QStringLiteral("me"));
    EXPECT_FALSE(attributedDescription(user, {}));
    user.setDesc(QStringLiteral("Hi @Bob and @bob, #cats #cats at example.com"));
    // The lists are held in local variables and no setter puts them back, so append() has to reach
    // the user itself for the links below to appear.
    auto mentions = user.userMentionEntities();
    UserMentionEntity bob = UserMentionEntity::make();
    bob.setId(QStringLiteral("12"));
    bob.setScreenName(QStringLiteral("bob"));
    mentions.append(bob);
    auto hashtags = user.hashtagEntities();
    HashtagEntity cats = HashtagEntity::make();
    cats.setText(QStringLiteral("cats"));
    hashtags.append(cats);
    auto urls = user.urlEntities();
    UrlEntity site = UrlEntity::make();
    site.setDisplayUrl(QStringLiteral("example.com"));
    site.setExpandedUrl(QStringLiteral("https://example.com/"));
    urls.append(site);

    const auto text = attributedDescription(user, {});
    ASSERT_TRUE(text);
    const QString desc = *user.desc();
    const auto links = linksOf(*text);
    // Three links although "#cats" stands twice: the one at unit 18 is linked and the one at 24
    // stays plain text.
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].start, desc.indexOf(QStringLiteral("@bob"))) << "the capitalised @Bob is no match";
    EXPECT_EQ(links[0].value, QStringLiteral("user://12/bob"));
    EXPECT_EQ(links[1].start, desc.indexOf(QStringLiteral("#cats")));
    EXPECT_EQ(links[1].value, QStringLiteral("hashtag://cats"));
    EXPECT_EQ(links[2].value, QStringLiteral("https://example.com/"));
}

// The link values the text builds read back into the same parts; anything that is neither a
// private value nor an absolute address is no link.
TEST(StatusLink, ReadsTheValuesTheTextBuildsAndRefusesOthers) {
    using nuvra::status::StatusLink;
    struct Case {
        QString value;
        // An empty kind means fromValue() must return nothing; the remaining fields are then not
        // compared.
        std::optional<StatusLink::Kind> kind;
        QString first, second; // tag; or id and screen name; or the address
        bool complete;
    };
    const Case cases[] = {
        {nuvra::status::hashtagLink(QString::fromUtf8("ÜberCafé")),
         StatusLink::Kind::hashtag,
         QString::fromUtf8("ÜberCafé"),
         {},
         true},
        {nuvra::status::userLink(QStringLiteral("1"), QStringLiteral("Al")), StatusLink::Kind::user,
         QStringLiteral("1"), QStringLiteral("Al"), true},
        {QStringLiteral("HASHTAG://News"), StatusLink::Kind::hashtag, QStringLiteral("News"), {}, true},
        {QStringLiteral("hashtag://"), StatusLink::Kind::hashtag, QString(), {}, false},
        {QStringLiteral("user://12/"), StatusLink::Kind::user, QStringLiteral("12"), QString(), false},
        {QStringLiteral("mailto:a@example.org"),
         StatusLink::Kind::web,
         QStringLiteral("mailto:a@example.org"),
         {},
         true},
        {QStringLiteral("example.org/relative"), std::nullopt, {}, {}, false},
        {QStringLiteral("https://example.org/a b"), std::nullopt, {}, {}, false},
        {QString(), std::nullopt, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const auto link = StatusLink::fromValue(c.value);
        // Being fatal, this ends the test at the first mismatch, which keeps *c.kind below from
        // being read when it is empty.
        ASSERT_EQ(link.has_value(), c.kind.has_value());
        if (!link)
            continue;
        EXPECT_EQ(link->kind, *c.kind);
        EXPECT_EQ(link->value, c.value);
        EXPECT_EQ(link->isComplete(), c.complete);
        switch (link->kind) {
        case StatusLink::Kind::hashtag: EXPECT_EQ(link->tag, c.first); break;
        case StatusLink::Kind::user:
            EXPECT_EQ(link->userId, c.first);
            EXPECT_EQ(link->screenName, c.second);
            break;
        case StatusLink::Kind::web: EXPECT_EQ(link->url.toString(), c.first); break;
        }
    }
}
