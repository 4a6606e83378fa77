/*
 * Checks each extraction method of TweetTextExtractor against cases kept in a JSON fixture. A test
 * names a group of cases and passes a small lambda that picks the method; expectValues compares
 * plain string lists, expectIndices compares values with their ranges, and replies, which give a
 * single name, have their own loop. The fixture is read once and shared by the tests in the
 * process.
 */
#include "platform/TweetTextExtractor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using nuvra::platform::TweetTextEntities;
using nuvra::platform::TweetTextEntity;
using nuvra::platform::TweetTextExtractor;

namespace {

QJsonObject loadFixture(const char* name) {
    QFile file(qEnvironmentVariable("NUVRA_SOURCE_DIR") + "/tests/platform/fixtures/tweet_text/" + QLatin1String(name));
    // A file that can't be opened and text that is not JSON both end as an empty object. The
    // callers' checks for an empty group turn that into a failure; without them the loops would
    // run zero times and pass.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonArray fixtureCases(const char* group) {
    // Loaded on the first call and kept, so a failed load also stays empty for the rest of the
    // run. A group name the fixture lacks gives an empty array.
    static const QJsonObject kFixture = loadFixture("extract.json");
    return kFixture.value(QLatin1String(group)).toArray();
}

QStringList strings(const QJsonArray& array) {
    QStringList list;
    for (const QJsonValue& value : array)
        list.append(value.toString());
    return list;
}

// Text for a failed size check, where the entities can't be compared pair by pair. The slug is put
// straight after the value.
std::string describe(const TweetTextEntities& entities) {
    std::string out;
    for (const TweetTextEntity& e : entities)
        out += "{" + (e.value + e.listSlug).toStdString() + " " + std::to_string(e.start) + "," +
               std::to_string(e.end) + "} ";
    return out;
}

using ValuesExtraction = std::function<QStringList(const TweetTextExtractor&, QStringView)>;
using IndicesExtraction = std::function<TweetTextEntities(const TweetTextExtractor&, QStringView)>;

void expectValues(const char* group, const ValuesExtraction& extract) {
    const QJsonArray cases = fixtureCases(group);
    ASSERT_FALSE(cases.isEmpty()) << group;
    const TweetTextExtractor extractor;
    for (const QJsonValue& value : cases) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("description").toString().toStdString());
        // Whole lists are compared, so order, count and repeated values matter. A mismatch doesn't
        // stop the loop, and the remaining cases still run.
        EXPECT_EQ(extract(extractor, c.value("text").toString()), strings(c.value("expected").toArray()));
    }
}

void expectIndices(const char* group, const IndicesExtraction& extract) {
    const QJsonArray cases = fixtureCases(group);
    ASSERT_FALSE(cases.isEmpty()) << group;
    const TweetTextExtractor extractor;
    for (const QJsonValue& value : cases) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("description").toString().toStdString());
        // The QString behind the view lives only to the end of this statement, so the entities
        // returned must not point back into the text.
        const TweetTextEntities found = extract(extractor, c.value("text").toString());
        const QJsonArray expected = c.value("expected").toArray();
        // Keeps the indexing below in bounds. Unlike a wrong value, a wrong count leaves the
        // helper and skips the rest of the group.
        ASSERT_EQ(found.size(), expected.size()) << describe(found);
        for (qsizetype i = 0; i < found.size(); ++i) {
            const QJsonObject e = expected.at(i).toObject();
            EXPECT_EQ(found[i].value, e.value("value").toString());
            EXPECT_EQ(found[i].start, e.value("indices").toArray().at(0).toInt());
            EXPECT_EQ(found[i].end, e.value("indices").toArray().at(1).toInt());
            // The slug is compared only where the case names one; otherwise a wrong slug goes
            // unnoticed here.
            if (e.contains("listSlug")) {
                EXPECT_EQ(found[i].listSlug, e.value("listSlug").toString());
            }
        }
    }
}

} // namespace

TEST(TweetTextExtract, Mentions) {
    expectValues("mentions",
                 [](const TweetTextExtractor& x, QStringView t) { return x.extractMentionedScreenNames(t); });
    expectIndices("mentions_with_indices", [](const TweetTextExtractor& x, QStringView t) {
        return x.extractMentionedScreenNamesWithIndices(t);
    });
    expectIndices("mentions_or_lists_with_indices",
                  [](const TweetTextExtractor& x, QStringView t) { return x.extractMentionsOrListsWithIndices(t); });
}

TEST(TweetTextExtract, Replies) {
    const QJsonArray cases = fixtureCases("replies");
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue& value : cases) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c.value("description").toString().toStdString());
        // An expected value of JSON null reads as an empty string, so such a case asks for no
        // name.
        EXPECT_EQ(TweetTextExtractor().extractReplyScreenName(c.value("text").toString()),
                  c.value("expected").toString());
    }
}

TEST(TweetTextExtract, Urls) {
    expectValues("urls", [](const TweetTextExtractor& x, QStringView t) { return x.extractUrls(t); });
    expectIndices("urls_with_indices",
                  [](const TweetTextExtractor& x, QStringView t) { return x.extractUrlsWithIndices(t); });
}

TEST(TweetTextExtract, Hashtags) {
    expectValues("hashtags", [](const TweetTextExtractor& x, QStringView t) { return x.extractHashtags(t); });
    expectIndices("hashtags_with_indices",
                  [](const TweetTextExtractor& x, QStringView t) { return x.extractHashtagsWithIndices(t); });
}

TEST(TweetTextExtract, Cashtags) {
    expectValues("cashtags", [](const TweetTextExtractor& x, QStringView t) { return x.extractCashtags(t); });
    expectIndices("cashtags_with_indices",
                  [](const TweetTextExtractor& x, QStringView t) { return x.extractCashtagsWithIndices(t); });
}
