#include "platform/TweetTextExtractor.h"
#include "platform/TweetTextParser.h"
#include "platform/TweetTextTlds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QStringList>

using nuvra::platform::TweetTextExtractor;
using nuvra::platform::TweetTextParser;
using nuvra::platform::TweetTextTlds;

namespace {

// The top-level domains: the last label of every rule of the public suffix list (every one-label
// rule, and the country codes that only have wildcard rules such as "*.za").
QStringList publicSuffixTopLevelDomains() {
    QFile file(QStringLiteral(NUVRA_PUBLIC_SUFFIX_LIST));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    QSet<QString> seen;
    while (!file.atEnd()) {
        const QString rule = QString::fromUtf8(file.readLine()).trimmed().section(QLatin1Char(' '), 0, 0);
        if (rule.isEmpty() || rule.startsWith(QLatin1String("//")))
            continue;
        const QString label = rule.section(QLatin1Char('.'), -1);
        if (!label.startsWith(QLatin1Char('*')) && !label.startsWith(QLatin1Char('!')) && !seen.contains(label)) {
            seen.insert(label);
            names.append(label);
        }
    }
    return names;
}

} // namespace

// Every top-level domain of the maintained list is known, and a link to a host under it is found
// with and without a protocol and weighs what a link weighs.
TEST(TweetTextTlds, KnowsEveryTopLevelDomainOfThePublicSuffixList) {
    const QStringList domains = publicSuffixTopLevelDomains();
    ASSERT_GT(domains.size(), 1000) << NUVRA_PUBLIC_SUFFIX_LIST;
    const TweetTextExtractor extractor;
    const TweetTextParser parser;
    for (const QString& tld : domains) {
        SCOPED_TRACE(tld.toStdString());
        EXPECT_TRUE(TweetTextTlds::contains(tld));
        const QString bare = QStringLiteral("example.") + tld;
        EXPECT_EQ(extractor.extractUrls(QStringLiteral("see ") + bare + QStringLiteral(" now")), QStringList{bare});
        const QString withProtocol = QStringLiteral("https://www.") + bare + QStringLiteral("/path");
        EXPECT_EQ(extractor.extractUrls(QStringLiteral("see ") + withProtocol + QStringLiteral(" now")),
                  QStringList{withProtocol});
        EXPECT_EQ(parser.parseTweet(bare).weightedLength, 23);
    }
}

TEST(TweetTextTlds, NamesOutsideTheListAreNoLinks) {
    const TweetTextExtractor extractor;
    const char* texts[] = {"example.notadomain", "file.txt and notes.docx", "example.comx", "a.b"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(extractor.extractUrls(QString::fromUtf8(text)).isEmpty());
        EXPECT_FALSE(TweetTextTlds::contains(QString::fromUtf8(text).section(QLatin1Char('.'), -1)));
    }
    // Upper case is the same domain.
    EXPECT_EQ(extractor.extractUrls(QStringLiteral("EXAMPLE.COM")), QStringList{QStringLiteral("EXAMPLE.COM")});
}
