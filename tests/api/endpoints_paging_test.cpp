// Walking the service's cursor pages and search pages the way the screens do: pass back the next
// cursor, or the max_id of "next_results", until the service says there is no more.
#include "EndpointsServiceFixture.h"

#include <QUrlQuery>

using namespace nuvra::api;

using namespace endpoints;

namespace {

class EndpointPaging : public ServiceFixture {};

// The ids of the demo account's eight followers, in the service's order.
const QStringList kDemoFollowers{
    kAda,         kGrace,     kZoe, QStringLiteral("1000000005"), kReaderOne, QStringLiteral("1000000008"),
    kReaderThree, kReaderFour};

} // namespace

TEST_F(EndpointPaging, FollowersOverThreeCursorPages) {
    auto client = accountClient();
    std::optional<QString> cursor;
    QList<QStringList> pages;
    for (int guard = 0; guard < 10; ++guard) {
        Delivery page;
        client->fetchFollowers(kDemo, {.cursor = cursor, .count = 3, .skipStatus = true, .includeUserEntities = false},
                               page.page(), page.failure());
        ASSERT_TRUE(page.wait());
        ASSERT_TRUE(page.succeeded()) << page.errorText().toStdString();
        ASSERT_TRUE(page.paged);
        pages.append(stringsAt(page.items, "id_str"));
        ASSERT_TRUE(page.nextCursor);
        if (*page.nextCursor == QLatin1String("0"))
            break;
        cursor = page.nextCursor;
    }

    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].size(), 3);
    EXPECT_EQ(pages[1].size(), 3);
    EXPECT_EQ(pages[2].size(), 2);
    EXPECT_EQ(pages[0] + pages[1] + pages[2], kDemoFollowers);

    // The first request carries no cursor; each later one the cursor the page before handed over.
    QStringList sentCursors;
    for (const QJsonObject& request : requestsTo(QStringLiteral("followers/list.json")))
        sentCursors.append(
            request[QLatin1String("params")][QLatin1String("cursor")].toString(QStringLiteral("<absent>")));
    EXPECT_EQ(sentCursors, (QStringList{QStringLiteral("<absent>"), QStringLiteral("3"), QStringLiteral("6")}));
}

TEST_F(EndpointPaging, SearchOverTwoNextResultsPages) {
    auto client = accountClient();
    const QString query = QStringLiteral("signatures");
    auto search = [&](const TwitterPage& page) {
        auto delivery = std::make_unique<Delivery>();
        client->searchStatuses(query, TwitterClient::SearchResultType::recent, page, std::nullopt, {},
                               delivery->search(), delivery->failure());
        EXPECT_TRUE(delivery->wait());
        EXPECT_TRUE(delivery->succeeded()) << delivery->errorText().toStdString();
        return delivery;
    };

    // Everything at once, to know what the two pages must add up to.
    const auto all = search(TwitterPage{std::nullopt, std::nullopt, 100});
    const QStringList allIds = stringsAt(all->statuses, "id_str");
    ASSERT_GE(allIds.size(), 3);
    ASSERT_LT(allIds.size(), 100);
    EXPECT_FALSE(all->searchMetadata["next_results"].asString());

    const int perPage = int(allIds.size() + 1) / 2;
    const auto first = search(TwitterPage{std::nullopt, std::nullopt, perPage});
    const auto nextResults = first->searchMetadata["next_results"].asString();
    ASSERT_TRUE(nextResults);
    ASSERT_TRUE(nextResults->startsWith(QLatin1Char('?')));
    const QUrlQuery next(nextResults->mid(1));
    const QString maxId = next.queryItemValue(QStringLiteral("max_id"));
    ASSERT_FALSE(maxId.isEmpty());

    const auto second = search(TwitterPage{std::nullopt, maxId, perPage});
    EXPECT_FALSE(second->searchMetadata["next_results"].asString());
    EXPECT_EQ(stringsAt(first->statuses, "id_str") + stringsAt(second->statuses, "id_str"), allIds);

    const QList<QJsonObject> sent = requestsTo(QStringLiteral("search/tweets.json"));
    ASSERT_EQ(sent.size(), 3);
    const QJsonObject lastParams = sent[2][QLatin1String("params")].toObject();
    EXPECT_EQ(lastParams[QLatin1String("max_id")].toString(), maxId);
    EXPECT_EQ(lastParams[QLatin1String("q")].toString(), query);
    EXPECT_FALSE(lastParams.contains(QLatin1String("since_id")));
}
