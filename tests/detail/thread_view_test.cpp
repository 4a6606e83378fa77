#include "DetailFixture.h"

#include "detail/ThreadHeaderViewCell.h"
#include "detail/ThreadViewController.h"

#include <QPushButton>

using namespace detailtest;

namespace {

class ThreadTest : public DetailTest {
protected:
    detail::ThreadViewController* openThread(const QString& id) {
        const model::Status status = fetched(id);
        EXPECT_FALSE(status.isNull());
        auto* screen = new detail::ThreadViewController(account_, status);
        screen->setRoutes(&routes_);
        stack_->push(screen, false);
        return screen;
    }
    static QStringList threadIds(detail::ThreadViewController* view) {
        QStringList ids;
        for (const model::Status& status : view->thread())
            ids.append(status.id());
        return ids;
    }
};

// ada's second tweet answers her first, which answers the root: the chain comes from one page of
// her earlier tweets, her later reply from the pages after it (read until an empty page); the side
// reply to the root and her answer in someone else's chain are not part of it.
TEST_F(ThreadTest, LinksTheSelfRepliesInOrderAndPagesTheLaterOnes) {
    service->clearRequests();
    detail::ThreadViewController* view = openThread(kFirst);
    ASSERT_TRUE(waitFor([&] { return view->isBuilt(); }));
    EXPECT_EQ(threadIds(view), (QStringList{kRoot, kFirst, kSecond}));
    EXPECT_FALSE(view->cover()->isVisible());
    ASSERT_TRUE(waitFor([&] { return view->tableView()->cellForRow({0, 0}) != nullptr; }));
    auto* header = dynamic_cast<detail::ThreadHeaderViewCell*>(view->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tweetCount()->text(), QStringLiteral("3 tweets"));
    EXPECT_EQ(header->screenName()->text(), QStringLiteral("@ada_lovelace"));
    EXPECT_TRUE(header->timestamp()->text().startsWith(QStringLiteral("Posted ")));

    const QJsonArray pages = logged(QStringLiteral("/1.1/statuses/user_timeline.json"));
    ASSERT_GE(pages.size(), 3) << "the earlier tweets, a later page and the empty page after it";
    const QJsonObject earlier = pages[0][QLatin1String("params")].toObject();
    EXPECT_FALSE(earlier.contains(QLatin1String("since_id")));
    EXPECT_EQ(earlier[QLatin1String("max_id")].toString(), QStringLiteral("1720000000000000999"));
    EXPECT_EQ(earlier[QLatin1String("user_id")].toString(), kAda);
    for (int i = 1; i < pages.size(); ++i)
        EXPECT_EQ(pages[i][QLatin1String("params")][QLatin1String("since_id")].toString(), kFirst) << i;
    EXPECT_EQ(pages.last()[QLatin1String("status")].toInt(), 200);

    // The header row opens the first tweet; a row its own.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 10, header->height() / 2));
    EXPECT_EQ(routes_.askedFor(QStringLiteral("status")), QStringList{kRoot});
}

// A failed request for the earlier tweets shows its error instead of a spinner; "Try Again" builds
// the thread.
TEST_F(ThreadTest, AFailedRequestForEarlierTweetsShowsTheError) {
    const model::Status first = fetched(kFirst);
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/statuses/user_timeline.json"), 500, QString(), 1));
    auto* view = new detail::ThreadViewController(account_, first);
    view->setRoutes(&routes_);
    stack_->push(view, false);
    ASSERT_TRUE(waitFor([&] { return view->stateView()->isVisible(); }));
    EXPECT_TRUE(view->stateView()->isError());
    EXPECT_FALSE(view->cover()->isVisible());
    click(view->stateView()->tryAgainButton());
    ASSERT_TRUE(waitFor([&] { return view->isBuilt(); }));
    EXPECT_EQ(threadIds(view), (QStringList{kRoot, kFirst, kSecond}));
    EXPECT_FALSE(view->stateView()->isVisible());
}

// A status that answers nobody has no earlier request: the thread is the status and its later
// self-replies, the side reply among them.
TEST_F(ThreadTest, AStatusAnsweringNobodyAsksOnlyForLaterTweets) {
    service->clearRequests();
    detail::ThreadViewController* view = openThread(kRoot);
    ASSERT_TRUE(waitFor([&] { return view->isBuilt(); }));
    EXPECT_EQ(threadIds(view), (QStringList{kRoot, kFirst, kSecond, kSide}));
    const QJsonArray pages = logged(QStringLiteral("/1.1/statuses/user_timeline.json"));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages[0][QLatin1String("params")][QLatin1String("since_id")].toString(), kRoot);
}

} // namespace
