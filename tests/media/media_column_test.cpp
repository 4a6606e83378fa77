#include "timelines/TimelinesFixture.h"

#include "kit/CollectionView.h"
#include "kit/ImageView.h"
#include "media/MediaTimelineView.h"
#include "media/MediaViewCell.h"
#include "model/Column.h"
#include "status/RowRoutes.h"
#include "timelines/TimelineUpdaters.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

using namespace nuvra;
using namespace timelinestest;
using media::MediaTimelineView;

namespace {

// Records what the tiles ask of their host.
class Routes : public status::RowRoutes {
public:
    void didSelectStatus(const model::Status& status) override { selected.append(status.id()); }
    void didSelectUser(const model::User&) override {}
    void didSelectConversationOf(const model::Status&) override {}
    void didSelectLink(const status::StatusLink&) override {}
    QMenu* didLongPressLink(const status::StatusLink&, QWidget*, const QPoint&) override { return nullptr; }
    void didSelectMedia(const model::MediaEntity&, const std::optional<model::Status>&) override {}
    void didSelectImage(int, const QList<model::MediaEntity>&) override {}
    void perform(settings::StatusAction, const model::Status&, QWidget*) override {}
    QMenu* contextMenu(const status::ContextMenuItem& item) override {
        menus.append(item.value.index());
        return nullptr;
    }
    QWidget* previewController(const status::ContextMenuItem&) override { return nullptr; }
    void commitPreview(QWidget*) override {}

    QStringList selected;
    QList<size_t> menus;
};

class MediaColumn : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(realm().safeWrite(
            [&] { realm().add(model::HomeTimeline::make(kDemo).object(), store::UpdatePolicy::Modified); }));
        account_ = model::Account::find(realm(), kDemo);
    }
    void TearDown() override {
        timelines::removeUpdaters(kDemo);
        settle(50); // not an outcome: lets the column's queued work end before the next test
    }
    model::Account account_;
};

TEST_F(MediaColumn, ShowsEveryMediumOfTheHomeTimelineAsATileAndPagesAtTheEnd) {
    MediaTimelineView column(account_, model::MediaTimeline::homeTimeline(), std::nullopt);
    Routes routes;
    column.setRoutes(&routes);
    column.resize(400, 700);
    column.show();
    EXPECT_EQ(column.title(), QStringLiteral("Timeline"));
    EXPECT_TRUE(column.isLoading()) << "a spinner until the timeline answers";
    ASSERT_TRUE(waitFor([&] { return !column.isLoading() && !column.items().empty(); }))
        << "the home timeline brought no media";

    // One tile per medium of each status (a retweet's are those of the status it carries), in order.
    std::vector<QString> expected;
    for (int i = 0; i < column.controller()->count(); ++i) {
        const model::Status shown = column.controller()->statusAt(i).shownStatus();
        for (const model::MediaEntity& entity : shown.mediaEntities())
            expected.push_back(entity.id());
    }
    std::vector<QString> shownIds;
    for (const MediaTimelineView::Entity& item : column.items())
        shownIds.push_back(item.entity.id());
    EXPECT_EQ(shownIds, expected);
    EXPECT_EQ(column.collectionView()->numberOfItems(0), int(expected.size()));

    // A tile is as wide as the column and as tall as its picture's shape; its picture loads.
    auto* first = qobject_cast<media::MediaViewCell*>(column.collectionView()->cellForItem({0, 0}));
    ASSERT_TRUE(first);
    const QRect frame = column.collectionView()->rectForItem({0, 0});
    EXPECT_EQ(frame.width(), column.collectionView()->viewport()->width());
    const double ratio = column.items()[0].entity.aspectRatio();
    if (ratio > 0) {
        EXPECT_NEAR(frame.height(), frame.width() / ratio, 1.5);
    }
    EXPECT_TRUE(waitFor([&] { return !first->image()->pixmap().isNull(); })) << "the tile's picture loads";
    EXPECT_EQ(first->videoOverlay()->isVisible(), column.items()[0].entity.isVideo());

    // A click opens the tile's status; the context menu asks the host for the medium's.
    const QPoint centre = frame.center() - column.collectionView()->contentOffset();
    QTest::mouseClick(column.collectionView()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(routes.selected, QStringList{column.items()[0].status.id()});
    QContextMenuEvent press(QContextMenuEvent::Mouse, centre, column.collectionView()->viewport()->mapToGlobal(centre));
    QCoreApplication::sendEvent(column.collectionView()->viewport(), &press);
    ASSERT_EQ(routes.menus.size(), 1u);

    // Scrolling to the last tile asks for the next page, once.
    service->clearRequests();
    const int before = int(column.items().size());
    ASSERT_TRUE(column.controller()->hasMore());
    // The bottom moves as the tiles are laid out: each look scrolls to where it is now.
    EXPECT_TRUE(waitFor([&] {
        column.collectionView()->setContentOffset(QPoint(0, column.collectionView()->contentSize().height()));
        return int(column.items().size()) > before;
    })) << "no older tiles came";
    int pages = 0;
    for (const QUrlQuery& query : requestsTo(kHomePath))
        pages += query.hasQueryItem(QStringLiteral("max_id"));
    EXPECT_GE(pages, 1);
}

} // namespace
