#include "ColumnFixture.h"
#include "support/AnnouncedTexts.h"

#include "timelines/PersistedTimelineController.h"

#include "app/Theme.h"
#include "app/ThemeSettings.h"
#include "app/ThemeTransition.h"
#include "kit/EmptyStateView.h"
#include "kit/LoadingCover.h"
#include "kit/Motion.h"
#include "kit/NavigationItem.h"
#include "model/AccountRows.h"
#include "model/AccountSync.h"
#include "model/Announcements.h"
#include "model/TwitterList.h"
#include "platform/QtScheduler.h"
#include "status/MinuteTick.h"
#include "status/StatusTableViewCell.h"
#include "status/TimestampLabel.h"
#include "store/TrackerBuilds.h"
#include "timelines/TweetMarkerUpdater.h"
#include "timeline_screens/TwitterListView.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointingDevice>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QWriteLocker>

#include <algorithm>

using namespace columntest;

namespace {

QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

// A shown badge sits in the bar of the column's stack, in its trailing half, at least 44 wide, as
// wide and as tall as its count needs (every digit is drawn inside its text area), and over none of
// the rows.
void expectBadgePlaced(TimelineView* view) {
    const nuvra::app::UnreadBadge* badge = view->unreadCounter();
    ASSERT_TRUE(badge->isVisible());
    const auto* stack = qobject_cast<nuvra::kit::NavigationStack*>(view->parentWidget()->parentWidget());
    ASSERT_TRUE(stack);
    const QRect bar = globalRect(stack->bar());
    const QRect placed = globalRect(badge);
    EXPECT_TRUE(bar.contains(placed)) << "in the bar";
    EXPECT_GT(placed.left(), bar.center().x()) << "at its trailing end";
    EXPECT_FALSE(placed.intersects(globalRect(view->tableView()->viewport()))) << "over the rows";
    EXPECT_GE(badge->width(), 44);
    EXPECT_LE(QFontMetrics(badge->font()).horizontalAdvance(badge->text()), badge->textRect().width())
        << badge->text().toStdString() << " in " << badge->width();
    EXPECT_GE(badge->height(), std::max(20, badge->sizeHint().height()));
}

// ---- the reader's place ------------------------------------------------------------------------

TEST_F(ColumnTest, NewerStatusesArriveAboveWithoutMovingTheReadersStatusAndAreCounted) {
    const std::vector<model::Status> all = fixtureStatuses(700);
    storeOlder({all.begin() + 200, all.end()});
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    ASSERT_EQ(view->controller()->count(), 500);
    while (firstVisibleRow(view) < 250)
        wheel(view, -5);
    const nuvra::kit::IndexPath first{0, firstVisibleRow(view)};
    const QString readerId = view->tableView()->identifierForRow(first);
    const int top = view->tableView()->rectForRow(first).top();
    const nuvra::kit::TableViewCell* readerCell = view->tableView()->cellForRow(first);
    const int cellTop = readerCell->geometry().top();
    EXPECT_EQ(view->lastUnreadRow(), 0) << "scrolling down never raises the count";

    storeNewerOffMainThread(0, 200);
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 700; }));
    waitFor([&] { return view->lastUnreadRow() == 200; }, 5000); // the rows above are in and counted

    const auto moved = view->tableView()->indexPathForIdentifier(readerId);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->row, first.row + 200);
    EXPECT_EQ(view->tableView()->rectForRow(*moved).top(), top);
    EXPECT_EQ(view->tableView()->cellForRow(*moved)->geometry().top(), cellTop);
    EXPECT_EQ(view->tableView()->cellForRow(*moved), readerCell) << "rows that stay keep their cells";
    EXPECT_EQ(firstVisibleRow(view), moved->row);
    EXPECT_EQ(view->lastUnreadRow(), 200);
    EXPECT_EQ(view->unreadCounter()->text(), QStringLiteral("200"));
    expectBadgePlaced(view);

    // Reading upwards lowers the count to the first visible row; reading down again keeps it.
    while (firstVisibleRow(view) >= 150)
        wheel(view, 3);
    const int reached = firstVisibleRow(view);
    EXPECT_EQ(view->lastUnreadRow(), reached);
    EXPECT_EQ(view->unreadCounter()->text(), QString::number(reached));
    wheel(view, -6);
    EXPECT_EQ(view->lastUnreadRow(), reached);

    // A double click on the bar jumps to the last-read row, a second one to the top: the count
    // follows the program's scroll as it follows the wheel.
    QTest::mouseDClick(stack_->bar(), Qt::LeftButton);
    EXPECT_EQ(firstVisibleRow(view), reached);
    QTest::mouseDClick(stack_->bar(), Qt::LeftButton);
    EXPECT_EQ(view->tableView()->contentOffset(), 0);
    EXPECT_EQ(view->lastUnreadRow(), 0);
    EXPECT_TRUE(view->unreadCounter()->isHidden());
}

TEST_F(ColumnTest, TheCountCoversNoRowWhereverTheReaderIsAndLeavesWithTheScreen) {
    const std::vector<model::Status> all = fixtureStatuses(203);
    storeOlder({all.begin() + 43, all.end()});
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    wheel(view, -1);
    storeNewerOffMainThread(3, 40);
    ASSERT_TRUE(waitFor([&] { return view->lastUnreadRow() >= 40; }, 5000));
    // Reading upwards a notch at a time: the row at the top edge, cut or whole, is never under it.
    const QRect rows = globalRect(view->tableView()->viewport());
    for (int notch = 0; notch < 500 && view->lastUnreadRow() > 0; ++notch) {
        SCOPED_TRACE(view->lastUnreadRow());
        expectBadgePlaced(view);
        const QRect badge = globalRect(view->unreadCounter());
        for (const nuvra::kit::IndexPath& row : view->tableView()->indexPathsForVisibleRows()) {
            if (const QWidget* cell = view->tableView()->cellForRow(row)) {
                EXPECT_FALSE(badge.intersects(globalRect(cell).intersected(rows))) << "row " << row.row;
            }
        }
        wheel(view, 1);
    }
    EXPECT_TRUE(view->unreadCounter()->isHidden());

    // A screen pushed over the column takes the bar, and the count with it, until it goes.
    wheel(view, -1);
    storeNewerOffMainThread(0, 3);
    ASSERT_TRUE(waitFor([&] { return view->unreadCounter()->isVisible(); }, 5000));
    auto* above = new QWidget;
    stack_->push(above, false);
    EXPECT_FALSE(stack_->bar()->isAncestorOf(view->unreadCounter()));
    EXPECT_FALSE(view->unreadCounter()->isVisible());
    stack_->pop(false);
    EXPECT_TRUE(stack_->bar()->isAncestorOf(view->unreadCounter()));
}

TEST_F(ColumnTest, AThousandNewerStatusesAreCountedWholeOnTheBadge) {
    const std::vector<model::Status> all = fixtureStatuses(1030);
    storeOlder({all.begin() + 1000, all.end()});
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    wheel(view, -2);
    const int reader = firstVisibleRow(view);
    storeNewerOffMainThread(0, 1000);
    ASSERT_TRUE(waitFor([&] { return view->lastUnreadRow() == 1000 + reader; }, 10000));
    EXPECT_EQ(view->unreadCounter()->text(), QString::number(1000 + reader));
    expectBadgePlaced(view);
}

TEST_F(ColumnTest, PositionAndLastReadComeBackAfterTheColumnIsRebuilt) {
    const std::vector<model::Status> all = fixtureStatuses(300);
    storeOlder({all.begin() + 20, all.end()});
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    while (firstVisibleRow(view) < 60)
        wheel(view, -3);
    wheel(view, 1); // a row cut at the top edge: a negative offset
    const nuvra::kit::IndexPath first{0, firstVisibleRow(view)};
    const QString readerId = view->tableView()->identifierForRow(first);
    const std::optional<QString> readerStatusId = cellAt(view, first.row)->id();
    ASSERT_TRUE(readerStatusId);
    const int top = view->tableView()->rectForRow(first).top();
    const QString newestId = all[20].id();

    // Three newer statuses come in: the badge counts them and the last-read status stays put.
    storeNewerOffMainThread(17, 3);
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 283; }));
    EXPECT_EQ(view->lastUnreadRow(), 3);
    EXPECT_EQ(view->lastUnreadId(), newestId);

    delete stack_; // hiding and closing the column saves its place, on the next turn
    stack_ = nullptr;
    waitFor([&] { return column().scrollId() == readerStatusId; }, 5000);
    EXPECT_EQ(column().scrollId(), readerStatusId);
    EXPECT_EQ(int(column().scrollOffset()), top);
    EXPECT_EQ(column().lastReadId(), newestId);

    view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    waitFor(
        [&] {
            const auto at = view->tableView()->indexPathForIdentifier(readerId);
            return at && firstVisibleRow(view) == at->row && view->tableView()->rectForRow(*at).top() == top;
        },
        5000); // the reader's place restored
    const auto restored = view->tableView()->indexPathForIdentifier(readerId);
    ASSERT_TRUE(restored);
    EXPECT_EQ(firstVisibleRow(view), restored->row);
    EXPECT_EQ(view->tableView()->rectForRow(*restored).top(), top);
    EXPECT_EQ(view->lastUnreadRow(), 3);
    EXPECT_EQ(view->unreadCounter()->text(), QStringLiteral("3"));
    expectBadgePlaced(view); // shown by the restored place, not by a change
}

TEST_F(ColumnTest, QuittingWritesThePlaceOfEveryShownColumnBeforeTheLoopEnds) {
    const std::vector<model::Status> all = fixtureStatuses(200);
    storeOlder(all);
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    while (firstVisibleRow(view) < 40)
        wheel(view, -3);
    const nuvra::kit::IndexPath first{0, firstVisibleRow(view)};
    const std::optional<QString> readerStatusId = cellAt(view, first.row)->id();
    ASSERT_TRUE(readerStatusId);
    const int top = view->tableView()->rectForRow(first).top();

    // File > Quit closes the windows and ends the event loop: no later turn comes.
    stack_->close();
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(column().scrollId(), readerStatusId);
    EXPECT_EQ(int(column().scrollOffset()), top);
    // The reading-position marker shared with the user's other machines says the same.
    timelines::TweetMarkerUpdater* marker = view->controller()->tweetMarker();
    ASSERT_TRUE(marker);
    const std::optional<timelines::Marker> marked = marker->localMarker();
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->id, column().scrollId());
    ASSERT_TRUE(marker->remoteMarker());
    EXPECT_EQ(marker->remoteMarker()->id, column().scrollId());
}

TEST_F(ColumnTest, ThePlaceIsWrittenOnceTheScrollingHasRestedTwoSeconds) {
    storeOlder(fixtureStatuses(200));
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    const auto readerId = [&] { return cellAt(view, firstVisibleRow(view))->id(); };
    while (firstVisibleRow(view) < 40)
        wheel(view, -3);
    clock_.advance(TimelineView::kPlaceSettleDelay - std::chrono::milliseconds(500));
    EXPECT_NE(column().scrollId(), readerId()) << "still within the rest";

    // A step before the rest is over starts it again.
    wheel(view, -3);
    const std::optional<QString> reader = readerId();
    ASSERT_TRUE(reader);
    clock_.advance(TimelineView::kPlaceSettleDelay - std::chrono::milliseconds(500));
    EXPECT_NE(column().scrollId(), reader);
    clock_.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(column().scrollId(), reader);
    EXPECT_EQ(int(column().scrollOffset()), view->tableView()->rectForRow({0, firstVisibleRow(view)}).top());
}

TEST_F(ColumnTest, AScrollOfManyStepsKeepsOneTimerForItsRest) {
    storeOlder(fixtureStatuses(200));
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    clock_.advance(TimelineView::kPlaceSettleDelay); // the load's own scrolling has rested
    // The application's own timers; the steps of a fast flick come in one turn of the event loop.
    nuvra::platform::QtScheduler qtTimers;
    const nuvra::platform::ScopedScheduler installed(qtTimers);
    const auto timers = [] {
        const QList<QTimer*> all = qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
        return std::count_if(all.begin(), all.end(), [](const QTimer* timer) { return timer->isSingleShot(); });
    };
    QWidget* viewport = view->tableView()->viewport();
    const QPoint at = viewport->rect().center();
    const auto flick = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        }
    };
    const auto before = timers();
    flick(1);
    const auto afterOneStep = timers();
    EXPECT_LE(afterOneStep, before + 1);
    flick(30);
    ASSERT_GT(firstVisibleRow(view), 3) << "the flick scrolled";
    EXPECT_EQ(timers(), afterOneStep);
}

TEST_F(ColumnTest, AFailedFirstLoadSaysWhyAndTryAgainFetchesAtOnce) {
    ASSERT_TRUE(service->setFault(QStringLiteral("/1.1/statuses/home_timeline.json"), 500));
    TimelineView* view = showColumn();
    nuvra::kit::EmptyStateView* empty = view->emptyView();
    ASSERT_TRUE(waitFor([&] { return empty->isVisible() && empty->tryAgainButton()->isVisible(); }));
    EXPECT_TRUE(empty->message().startsWith(QStringLiteral("Cannot load tweets.")));
    EXPECT_EQ(empty->message(), QStringLiteral("Cannot load tweets.\nThe service failed."))
        << "a server error says the service failed, not what its answer said";
    EXPECT_TRUE(waitFor([&] { return view->loadingView()->isHidden(); })) << "no spinner for ever";

    // The failed attempt holds back refreshes for a minute; the user's own try is not held.
    ASSERT_TRUE(service->clearFaults());
    QTest::mouseClick(empty->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    EXPECT_TRUE(empty->isHidden());
}

TEST_F(ColumnTest, AStoredPositionComesBackAsTheScrollStatePlannerSays) {
    const std::vector<model::Status> all = fixtureStatuses(200);
    storeOlder(all);
    struct Case {
        const char* what;
        int scrollRow;
        double offset;
        std::optional<int> lastReadRow;
        int shownTop; // the scroll row's top in the viewport (row 0: the table at its very top)
        int unread;
    };
    const Case cases[] = {
        {"a scroll id and a last-read id", 40, -25, 30, -25, 30},
        {"a scroll id without a last-read id", 40, -25, std::nullopt, -25, 0},
        {"a row below the top edge", 12, 70, 8, 70, 8},
        {"a saved row 0 shows from the top", 0, -25, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(realm().safeWrite([&] {
            model::Column stored = column();
            stored.setScrollId(all[size_t(c.scrollRow)].id());
            stored.setScrollOffset(c.offset);
            stored.setLastReadId(c.lastReadRow ? std::optional<QString>(all[size_t(*c.lastReadRow)].id())
                                               : std::nullopt);
        }));
        TimelineView* view = showColumn();
        ASSERT_TRUE(waitFor([&] { return ready(view); }));
        const auto placed = [&] {
            return c.scrollRow == 0 ? view->tableView()->contentOffset() == 0
                                    : view->tableView()->rectForRow({0, c.scrollRow}).top() == c.shownTop;
        };
        waitFor(placed, 5000); // the stored place is restored once the rows are in
        if (c.scrollRow == 0) {
            EXPECT_EQ(view->tableView()->contentOffset(), 0);
        } else {
            EXPECT_EQ(view->tableView()->rectForRow({0, c.scrollRow}).top(), c.shownTop);
            EXPECT_EQ(view->tableView()->rectForRow({0, 0}).height(), TimelineView::kEstimatedRowHeight)
                << "the first rows were not laid out for a place the table then left";
        }
        EXPECT_EQ(view->lastUnreadRow(), c.unread);
        if (c.unread > 0)
            expectBadgePlaced(view);
        delete stack_;
        stack_ = nullptr;
        ASSERT_TRUE(waitForMainQueue()); // the closed column's place is written before the next case
    }
}

// A long timeline shows its first rows while a worker still reads it whole, and the whole comes in
// under the reader without moving them. A reader whose place lies below the first rows sees nothing
// until the whole is in, and then their place.
TEST_F(ColumnTest, TheFirstRowsShowWhileTheTimelineIsReadAndAPlaceBelowThemWaitsForTheWhole) {
    const std::vector<model::Status> all = fixtureStatuses(200);
    storeOlder(all);
    for (const int savedRow : {0, 40}) {
        SCOPED_TRACE(savedRow);
        ASSERT_FALSE(realm().safeWrite([&] {
            model::Column stored = column();
            stored.setScrollId(all[size_t(savedRow)].id());
            stored.setScrollOffset(-25);
            stored.setLastReadId(std::nullopt);
        }));
        QWriteLocker workersHeld(&store::trackerBuildsGate());
        TimelineView* view = showColumn();
        ASSERT_TRUE(waitFor([&] { return view->controller()->firstRowsOnly(); }));
        nuvra::kit::TableView* table = view->tableView();
        EXPECT_FALSE(view->controller()->hasMore()) << "older rows load below the whole timeline only";
        if (savedRow == 0) {
            EXPECT_EQ(table->numberOfRows(0), view->controller()->count());
            EXPECT_LT(table->numberOfRows(0), 200);
            EXPECT_EQ(table->contentOffset(), 0);
            ASSERT_NE(cellAt(view, 0), nullptr);
            EXPECT_EQ(cellAt(view, 0)->id(), all[0].id());
        } else {
            EXPECT_EQ(table->numberOfRows(0), 0);
            EXPECT_TRUE(view->loadingView()->isVisible());
        }

        workersHeld.unlock();
        ASSERT_TRUE(waitFor([&] { return table->numberOfRows(0) == 200; }));
        EXPECT_EQ(view->controller()->count(), 200);
        EXPECT_TRUE(view->controller()->hasMore());
        if (savedRow == 0) {
            EXPECT_EQ(table->contentOffset(), 0);
            EXPECT_EQ(firstVisibleRow(view), 0);
        } else {
            ASSERT_TRUE(waitFor([&] { return table->rectForRow({0, savedRow}).top() == -25; }, 5000));
            EXPECT_EQ(firstVisibleRow(view), savedRow);
        }
        delete stack_;
        stack_ = nullptr;
        ASSERT_TRUE(waitForMainQueue()); // the closed column's place is written before the next case
    }
}

// The whole timeline read before the window's first frame follows that frame, which shows the first
// rows; a change that comes meanwhile is a change of the whole, which the table then takes at once.
TEST_F(ColumnTest, AWholeReadBeforeTheWindowsFirstFrameFollowsThatFrame) {
    const std::vector<model::Status> all = fixtureStatuses(203);
    storeOlder({all.begin(), all.begin() + 200});
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile);
        QWriteLocker workersHeld(&store::trackerBuildsGate());
        stack_ = new nuvra::kit::NavigationStack;
        stack_->resize(420, 800);
        // Shown, and never exposed: its first frame is still to come (it gets its held work late).
        stack_->setAttribute(Qt::WA_DontShowOnScreen);
        auto* view = new TimelineView(account_, timeline_screens::TimelineKind::home(), column(), true,
                                      QStringLiteral("No tweets"));
        stack_->push(view, false);
        stack_->show();
        ASSERT_TRUE(waitFor([&] { return view->controller()->firstRowsOnly(); }));
        nuvra::kit::TableView* table = view->tableView();
        const int firstRows = table->numberOfRows(0);
        ASSERT_GT(firstRows, 0);
        ASSERT_LT(firstRows, 200);

        workersHeld.unlock();
        ASSERT_TRUE(waitFor([&] { return !view->controller()->firstRowsOnly(); }));
        EXPECT_EQ(table->numberOfRows(0), firstRows) << "the whole waits for the window's first frame";
        EXPECT_EQ(cellAt(view, 0)->id(), all[0].id());
        const int expected = changedMeanwhile ? 203 : 200;
        if (changedMeanwhile)
            storeNewerOffMainThread(200, 3);
        ASSERT_TRUE(waitFor([&] { return table->numberOfRows(0) == expected; }, 5000));
        EXPECT_EQ(view->controller()->count(), expected);
        EXPECT_EQ(table->identifierForRow({0, 0}), view->controller()->rowIdentifier(0));
        EXPECT_EQ(table->identifierForRow({0, expected - 1}), view->controller()->rowIdentifier(expected - 1));
        delete stack_;
        stack_ = nullptr;
        ASSERT_TRUE(waitForMainQueue()); // the closed column's place is written before the next case
    }
}

TEST_F(ColumnTest, RowsADeliveryOnlyModifiesAreLaidOutAgainUnderTheReadersPlace) {
    storeOlder(fixtureStatuses(200));
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    while (firstVisibleRow(view) < 20)
        wheel(view, -3);
    wheel(view, 1); // the reader's row cut at the top edge
    const nuvra::kit::IndexPath reader{0, firstVisibleRow(view)};
    const QString readerId = view->tableView()->identifierForRow(reader);
    const int readerTop = view->tableView()->rectForRow(reader).top();
    ASSERT_LT(readerTop, 0);

    // A row on screen below the reader's that shows its own status, without a quote.
    const QList<nuvra::kit::IndexPath> visible = view->tableView()->indexPathsForVisibleRows();
    int row = -1;
    for (const nuvra::kit::IndexPath& path : visible) {
        const model::Status status = view->controller()->statusAt(path.row);
        if (path.row > reader.row && status.retweetedStatus().isNull() && status.quotedStatus().isNull()) {
            row = path.row;
            break;
        }
    }
    ASSERT_GT(row, reader.row);
    const QString rowId = view->controller()->statusAt(row).id();

    const QString longer = QStringLiteral("Words enough to wrap over several more lines of the row. ").repeated(6);
    struct Case {
        const char* what;
        std::function<void(model::Status&)> change;
        std::function<bool(status::StatusTableViewCell*)> shown;
        bool taller;
    };
    const Case cases[] = {
        {"a longer text",
         [&](model::Status& status) {
             status.setText(longer);
             status.setDisplayText(longer);
         },
         // (The row's link entities still apply to the new text: some of it may show as links.)
         [](status::StatusTableViewCell* cell) { return cell->text()->text().count(QStringLiteral("more lines")) > 3; },
         true},
        {"a renamed author", [](model::Status& status) { status.user().setName(QStringLiteral("Renamed Author")); },
         [](status::StatusTableViewCell* cell) { return cell->name()->text() == QStringLiteral("Renamed Author"); },
         false},
        {"a quoted status",
         [&](model::Status& status) { status.setQuotedStatus(view->controller()->statusAt(row + 10)); },
         [](status::StatusTableViewCell* cell) { return !cell->quoted()->isHidden(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = view->tableView()->rectForRow({0, row}).height();
        ASSERT_FALSE(realm().safeWrite([&] {
            model::Status status = view->controller()->statusAt(row);
            c.change(status);
        }));
        ASSERT_TRUE(waitFor([&] {
            status::StatusTableViewCell* cell = cellAt(view, row);
            return cell && c.shown(cell);
        }));
        // The row is measured again on the turn after the cell shows the change.
        waitFor(
            [&] {
                status::StatusTableViewCell* shown = cellAt(view, row);
                return shown &&
                       view->tableView()->rectForRow({0, row}).height() == shown->preferredHeight(shown->width());
            },
            5000);
        status::StatusTableViewCell* cell = cellAt(view, row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->id(), rowId);
        const int height = view->tableView()->rectForRow({0, row}).height();
        EXPECT_EQ(height, cell->preferredHeight(cell->width())) << "the row is measured again";
        if (c.taller) {
            EXPECT_GT(height, before);
        }
        const std::optional<nuvra::kit::IndexPath> kept = view->tableView()->indexPathForIdentifier(readerId);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, reader);
        EXPECT_EQ(view->tableView()->rectForRow(*kept).top(), readerTop) << "the reader's place is kept";
        EXPECT_EQ(firstVisibleRow(view), reader.row);
    }
}

TEST(ColumnPosition, TheLastReadRowFollowsTheChangeSetWithoutReadingTheRows) {
    struct Case {
        int row;
        QList<int> deletions;  // old rows
        QList<int> insertions; // new rows
        int expected;
    };
    const Case cases[] = {
        {5, {}, {0, 1, 2}, 8}, // three newer statuses above
        {5, {}, {2, 0, 1}, 8}, // named in any order
        {5, {}, {6, 7}, 5},    // older ones below
        {5, {}, {5}, 6},       // one inserted at its row comes above it
        {5, {1, 3}, {}, 3},    // two above it deleted
        {5, {5}, {}, 5},       // it went: the next older status takes its row
        {5, {0}, {0, 1}, 6},   // one above deleted, two newer inserted
        {0, {}, {0, 1, 2, 3, 4}, 5},
        {5, {7, 8}, {9}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimelineView::rowAfterChanges(c.row, c.deletions, c.insertions), c.expected)
            << c.row << " " << c.deletions.size() << " " << c.insertions.size();
}

// ---- loading, filters ------------------------------------------------------------------------------

// The opacity of the loading cover when it is first painted fading.
struct CoverPaints : QObject {
    std::optional<double> firstFadeOpacity;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !firstFadeOpacity) {
            const auto* cover = static_cast<nuvra::kit::LoadingCover*>(watched);
            if (cover->opacity() < 1.0)
                firstFadeOpacity = cover->opacity();
        }
        return false;
    }
};

TEST_F(ColumnTest, TheFirstFetchShowsTheLoadingViewAndTheBottomLoadsOlderStatuses) {
    TimelineView* view = showColumn();
    EXPECT_TRUE(view->loadingView()->isVisible());
    // The cover fades out over the rows; the first frame of the fade already lets them through.
    CoverPaints coverPaints;
    view->loadingView()->installEventFilter(&coverPaints);
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    ASSERT_TRUE(coverPaints.firstFadeOpacity) << "the cover faded out";
    EXPECT_LT(*coverPaints.firstFadeOpacity, 1.0);
    const int firstPage = view->controller()->count();
    ASSERT_GT(firstPage, 0);
    const QString oldestId = view->controller()->statusAt(firstPage - 1).id();
    service->clearRequests();

    while (view->tableView()->contentOffset() <
           view->tableView()->contentHeight() - view->tableView()->viewport()->height() - 1) {
        QTest::keyClick(view->tableView()->viewport(), Qt::Key_End);
        wheel(view, -50);
    }
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() > firstPage; }));
    EXPECT_EQ(view->controller()->statusAt(firstPage - 1).id(), oldestId) << "older statuses are appended";
    EXPECT_LT(view->controller()->statusAt(firstPage).id().toULongLong(), oldestId.toULongLong());
    const QList<QUrlQuery> pages = requestsTo(kHomePath);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.first().queryItemValue(QStringLiteral("max_id")), QString::number(oldestId.toULongLong() - 1));
    EXPECT_TRUE(view->loadingMoreIndicator()->isAnimating());
    ASSERT_TRUE(waitFor([&] { return !view->loadingMoreIndicator()->isAnimating(); }, 5000));
}

QMenu* openMoreMenu(nuvra::kit::NavigationStack* stack) {
    auto* more = stack->bar()->findChild<QToolButton*>(QStringLiteral("moreButton"));
    if (!more)
        return nullptr;
    QTest::mouseClick(more, Qt::LeftButton);
    waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void choose(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no action " << title.toStdString();
}

QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            out.append(action->text());
    return out;
}

// The rows' viewport holds the colours of the window's list palette itself, so that a window's
// palette change stops there: in each theme what the viewport's own parts inherit (the footer under
// the rows) is the window's colours, on the viewport's background.
TEST_F(ColumnTest, TheViewportsPartsTakeTheWindowsListColoursOnTheirOwnBackgroundInEachTheme) {
    storeOlder(fixtureStatuses(20));
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    QWidget* footer = view->tableView()->footerView();
    ASSERT_TRUE(footer && footer->parentWidget() == view->tableView()->viewport());
    const bool followedSystem = app::ThemeSettings::useSystemTintMode();
    const auto selected = app::ThemeStyle(app::ThemeSettings::selectedThemeStyle());
    for (const app::ThemeStyle style : {app::ThemeStyle::Dark, app::ThemeStyle::Light}) {
        app::Theme::setStyle(false, style);
        const app::ThemePtr theme =
            style == app::ThemeStyle::Dark ? app::Theme::resolver().darkTheme : app::Theme::resolver().lightTheme;
        // The window's palette, as the desktop's windows take it in the same announcement.
        theme->applyListPalette(stack_, theme->mainBackground(), theme->tint());
        const QPalette window = stack_->palette();
        const QPalette part = footer->palette();
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Button, QPalette::PlaceholderText,
              QPalette::Highlight, QPalette::Link, QPalette::Mid, QPalette::AlternateBase})
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(part.color(group, role), window.color(group, role)) << int(style) << " role " << int(role);
        EXPECT_EQ(part.color(QPalette::WindowText), theme->primaryTextColor());
        EXPECT_EQ(part.color(QPalette::Window), theme->secondaryBackground());
        EXPECT_EQ(part.color(QPalette::Base), theme->secondaryBackground());
    }
    app::ThemeTransition::finishAll();
    app::Theme::setStyle(followedSystem, selected);
    app::ThemeTransition::finishAll();
}

TEST_F(ColumnTest, HideRetweetsFiltersTheColumnAndShowRetweetsBringsThemBack) {
    const std::vector<model::Status> all = fixtureStatuses(200);
    const auto retweets =
        std::count_if(all.begin(), all.end(), [](const model::Status& s) { return !s.retweetedStatus().isNull(); });
    ASSERT_GT(retweets, 0);
    storeOlder(all);
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));

    QMenu* menu = openMoreMenu(stack_);
    ASSERT_TRUE(menu);
    // The column's title heads the menu as a section, not as an item.
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Hide Retweets"), QStringLiteral("Cancel")}));
    choose(menu, QStringLiteral("Hide Retweets"));
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == int(200 - retweets); }));
    for (int row = 0; row < view->controller()->count(); ++row)
        ASSERT_TRUE(view->controller()->statusAt(row).retweetedStatus().isNull());
    EXPECT_FALSE(column().showRetweets());

    menu = openMoreMenu(stack_);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(titles(menu).contains(QStringLiteral("Show Retweets")));
    choose(menu, QStringLiteral("Show Retweets"));
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 200; }));
    EXPECT_TRUE(column().showRetweets());
}

TEST_F(ColumnTest, TheSearchFieldFiltersByTheTrimmedTextAndClearingBringsTheColumnBack) {
    const std::vector<model::Status> all = fixtureStatuses(200);
    storeOlder(all);
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    const QString word = QStringLiteral("release");
    const auto matching = std::count_if(all.begin(), all.end(), [&](const model::Status& s) {
        return s.displayText().contains(word, Qt::CaseInsensitive) ||
               s.user().name().contains(word, Qt::CaseInsensitive) ||
               s.user().screenName().contains(word, Qt::CaseInsensitive);
    });
    ASSERT_GT(matching, 0);
    ASSERT_LT(matching, 200);

    QTest::mouseClick(view->searchField(), Qt::LeftButton);
    QTest::keyClicks(view->searchField(), QStringLiteral("  ") + word + QStringLiteral("  "));
    EXPECT_EQ(view->controller()->searchQuery(), word);
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == int(matching); }));

    // A search column never loads older statuses at its bottom.
    service->clearRequests();
    wheel(view, -200);
    waitForQueuedWork(); // nothing must be fetched: a request would have started by now
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty());

    view->searchField()->selectAll();
    QTest::keyClick(view->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(view->controller()->searchQuery(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 200; }));
}

TEST_F(ColumnTest, ASavedSearchColumnsTableTakesTheFilteredRowsAsTheSearchFieldNarrowsThem) {
    ASSERT_EQ(service->addTweets(QStringLiteral("Zebra herd"), QStringLiteral("grace_hopper"), 30).size(), 30);
    ASSERT_EQ(service->addTweets(QStringLiteral("Zebra okapi"), QStringLiteral("grace_hopper"), 1).size(), 1);
    model::TwitterSavedSearch search = model::TwitterSavedSearch::make();
    search.setId(QStringLiteral("7"));
    search.setName(QStringLiteral("Zebras"));
    search.setQuery(QStringLiteral("Zebra"));
    stack_ = new nuvra::kit::NavigationStack;
    stack_->resize(420, 800);
    auto* view = new TimelineView(account_, timeline_screens::TimelineKind::savedSearch(search), std::nullopt, true,
                                  QStringLiteral("No tweets"));
    stack_->push(view, false);
    stack_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_));
    ASSERT_TRUE(waitFor([&] { return ready(view) && view->controller()->count() == 31; }));
    nuvra::kit::TableView* table = view->tableView();
    ASSERT_EQ(table->numberOfRows(0), 31);

    // Each key narrows the rows at once; whatever the reader does before the next turn of the
    // event loop (a scroll here) meets the rows the column now holds.
    QTest::mouseClick(view->searchField(), Qt::LeftButton);
    QTest::keyClicks(view->searchField(), QStringLiteral("okapi"));
    ASSERT_EQ(view->controller()->count(), 1);
    EXPECT_EQ(table->numberOfRows(0), 1);
    EXPECT_NO_THROW(wheel(view, -20));
    ASSERT_EQ(table->numberOfRows(0), 1);
    const status::StatusTableViewCell* cell = cellAt(view, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->id(), std::optional(view->controller()->statusAt(0).id()));

    // Clearing the field brings every row back, as the table's rows too.
    view->searchField()->selectAll();
    QTest::keyClick(view->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(table->numberOfRows(0), 31);
}

// ---- like and retweet ------------------------------------------------------------------------------

TEST_F(ColumnTest, LikeAndRetweetMarkAtOnceAndAFailedRequestPutsTheMarkBackWithTheBanner) {
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    testsupport::AnnouncedTexts errors;

    struct Case {
        settings::StatusAction action;
        QString route;
    };
    const Case cases[] = {{settings::StatusAction::like, QStringLiteral("/1.1/favorites/create.json")},
                          {settings::StatusAction::retweet, QStringLiteral("/1.1/statuses/retweet/%1.json")}};
    // The marks a row shows: those of the status a retweet carries.
    const auto marked = [&](int row, bool like) {
        model::Status shown = view->controller()->statusAt(row);
        if (!shown.retweetedStatus().isNull())
            shown = shown.retweetedStatus();
        return like ? shown.likedByMe() : shown.retweetedByMe();
    };
    int row = 0;
    for (const Case& c : cases) {
        const bool like = c.action == settings::StatusAction::like;
        // Success: the mark flips before the answer, and the store follows the answer.
        while (row < view->controller()->count() && marked(row, like))
            ++row;
        status::StatusTableViewCell* cell = cellAt(view, row);
        ASSERT_TRUE(cell);
        const QString id = view->controller()->statusAt(row).id();
        status::ToggleButton* button = like ? cell->likeButton() : cell->retweetButton();
        // The press lands on the icon, as the pointer's would.
        QTest::mouseClick(button->button(), Qt::LeftButton);
        EXPECT_TRUE(button->isActive());
        ASSERT_TRUE(waitFor([&] { return marked(*view->controller()->row(id), like); }));
        EXPECT_TRUE(button->isActive());

        // Failure: marked at once, then put back, with the error banner. The row is one not yet
        // marked, so the request goes to the route that fails.
        ++row;
        while (row < view->controller()->count() && marked(row, like))
            ++row;
        cell = cellAt(view, row);
        ASSERT_TRUE(cell);
        const QString failingId = view->controller()->statusAt(row).id();
        const model::Status failing = view->controller()->statusAt(row);
        const QString requestedId = failing.retweetedStatus().isNull() ? failingId : failing.retweetedStatus().id();
        ASSERT_TRUE(service->setFault(c.route.arg(requestedId), 500));
        button = like ? cell->likeButton() : cell->retweetButton();
        const bool was = button->isActive();
        errors.clear();
        QTest::mouseClick(button->button(), Qt::LeftButton);
        // At once: the local service answers with the fault within milliseconds.
        EXPECT_EQ(button->isActive(), !was);
        ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
        waitFor([&] { return button->isActive() == was; }, 5000);
        EXPECT_EQ(button->isActive(), was);
        EXPECT_EQ(marked(*view->controller()->row(failingId), like), was);
        ASSERT_TRUE(service->clearFaults());
        ++row;
    }
}

// Records the fades a mark is given: each puts an opacity effect on it, the one child a mark is
// ever given (told as it is made, before it is more than a QObject).
struct FadeCounter : QObject {
    int fades = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            ++fades;
        return false;
    }
};

// A like or retweet that reaches the store from elsewhere (another window, a refresh) fades the
// mark of its row on screen in or out, on the row as it stands; a change of anything else the row
// shows (the author's new name) draws the row again.
TEST_F(ColumnTest, ALikeOrRetweetFromTheStoreFadesTheMarkOfItsRowAndOtherChangesRedrawIt) {
    nuvra::kit::setReducedMotionOverride(false);
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    int row = 0;
    while (row < view->controller()->count() &&
           (!view->controller()->statusAt(row).retweetedStatus().isNull() ||
            view->controller()->statusAt(row).likedByMe() || view->controller()->statusAt(row).retweetedByMe()))
        ++row;
    status::StatusTableViewCell* cell = cellAt(view, row);
    ASSERT_TRUE(cell) << "a plain row on screen";
    const QString id = view->controller()->statusAt(row).id();
    FadeCounter likeFades, retweetFades;
    cell->likedByMe()->installEventFilter(&likeFades);
    cell->retweetedByMe()->installEventFilter(&retweetFades);
    const auto storeMarks = [&](bool liked, bool retweeted) {
        model::Status changed(view->controller()->statusAt(row).object().detached());
        changed.setLikedByMe(liked);
        changed.setRetweetedByMe(retweeted);
        ASSERT_FALSE(model::Status::updateStoredCopies(changed, kDemo));
    };
    const auto settled = [&](bool marked) {
        return cellAt(view, row) == cell && cell->likedByMe()->isVisible() == marked &&
               cell->retweetedByMe()->isVisible() == marked && !cell->likedByMe()->graphicsEffect() &&
               !cell->retweetedByMe()->graphicsEffect();
    };

    storeMarks(true, true);
    ASSERT_TRUE(waitFor([&] { return cell->likeButton()->isActive() && cell->retweetButton()->isActive(); }));
    EXPECT_EQ(likeFades.fades, 1) << "the liked mark shows without a fade";
    EXPECT_EQ(retweetFades.fades, 1) << "the retweeted mark shows without a fade";
    EXPECT_TRUE(waitFor([&] { return settled(true); }));

    storeMarks(false, false);
    ASSERT_TRUE(waitFor([&] { return !cell->likeButton()->isActive() && !cell->retweetButton()->isActive(); }));
    EXPECT_EQ(likeFades.fades, 2);
    EXPECT_EQ(retweetFades.fades, 2);
    EXPECT_TRUE(waitFor([&] { return settled(false); }));
    EXPECT_EQ(view->controller()->row(id), std::optional<int>(row));

    // The author renamed: the row shows the new name.
    ASSERT_FALSE(realm().safeWrite([&] {
        for (const store::Object& copy :
             realm().objects(QStringLiteral("Status")).filter(QStringLiteral("id == %@"), {id}).objects())
            model::Status(copy).user().setName(QStringLiteral("Renamed Author"));
    }));
    EXPECT_TRUE(waitFor([&] { return cellAt(view, row) && cellAt(view, row)->name()->text() == "Renamed Author"; }));
    nuvra::kit::setReducedMotionOverride(std::nullopt);
}

} // namespace

// ---- the list column ---------------------------------------------------------------------------------

namespace {

struct MembersRecorder : timeline_screens::TwitterListViewDelegate {
    void showMembers(const model::TwitterList& list) override { asked.append(list.id()); }
    void editList(const model::TwitterList& list) override { edited.append(list.id()); }
    QStringList asked;
    QStringList edited;
};

} // namespace

TEST_F(ColumnTest, TheListColumnAddsMembersAndEditOrFollowToItsMenu) {
    struct Case {
        const char* listId;
        const char* ownerId;
        bool following;
        QStringList titles;
    };
    // The sample's lists: the first is the demo account's own, the fourth another's it follows.
    const Case cases[] = {
        {"1600000000000000001", "1000000001", false, {"Hide Retweets", "Members", "Edit", "Cancel"}},
        {"1600000000000000004", "1000000002", true, {"Hide Retweets", "Members", "Unfollow", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listId);
        model::TwitterList list = model::TwitterList::make();
        ASSERT_FALSE(realm().safeWrite([&] {
            model::User owner = model::User::make();
            owner.setId(QString::fromLatin1(c.ownerId));
            list.setId(QString::fromLatin1(c.listId));
            list.setName(QStringLiteral("A list"));
            list.setUser(owner);
            list.setFollowing(c.following);
            realm().add(list.object(), store::UpdatePolicy::Modified);
        }));
        MembersRecorder members;
        delete stack_;
        stack_ = new nuvra::kit::NavigationStack;
        stack_->resize(420, 800);
        auto* view =
            new timeline_screens::TwitterListView(account_, list, std::nullopt, true, QStringLiteral("No tweets"));
        view->setListDelegate(&members);
        stack_->push(view, false);
        stack_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_));

        QMenu* menu = openMoreMenu(stack_);
        ASSERT_TRUE(menu);
        EXPECT_EQ(titles(menu), c.titles);
        choose(menu, QStringLiteral("Members"));
        EXPECT_EQ(members.asked, QStringList{QString::fromLatin1(c.listId)});

        menu = openMoreMenu(stack_);
        ASSERT_TRUE(menu);
        if (c.titles.contains(QStringLiteral("Edit"))) {
            choose(menu, QStringLiteral("Edit"));
            ASSERT_TRUE(waitFor([&] { return !members.edited.isEmpty(); }));
            EXPECT_EQ(members.edited, QStringList{QString::fromLatin1(c.listId)});
            continue;
        }
        choose(menu, QStringLiteral("Unfollow"));
        ASSERT_TRUE(waitFor([&] { return !view->list().following(); }));
        const QList<QUrlQuery> sent = requestsTo(QStringLiteral("/1.1/lists/subscribers/destroy.json"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].queryItemValue(QStringLiteral("list_id")), QString::fromLatin1(c.listId));
        menu = openMoreMenu(stack_);
        ASSERT_TRUE(menu);
        EXPECT_TRUE(titles(menu).contains(QStringLiteral("Follow")));
        menu->close();
    }
}

// The account's lists are stored again whole after a membership change (the memberships sheet
// fetches them) and renamed copy by copy after an edit: the open list keeps its menu and takes the
// new name.
TEST_F(ColumnTest, TheOpenListFollowsItsStoredListThroughARewriteAndARename) {
    const auto storeLists = [&](const char* name) {
        model::AccountSync::storeLists(
            api::JSON::fromData(QStringLiteral(R"([{"id_str": "1600000000000000001", "name": "%1", "slug": "qt",
                "created_at": "Wed Mar 14 09:12:00 +0000 2012", "mode": "private",
                "user": {"id_str": "1000000001", "name": "Nuvra Demo", "screen_name": "nuvra_demo"}}])")
                                    .arg(QLatin1String(name))
                                    .toUtf8()),
            kDemo);
    };
    storeLists("Qt folks");
    const model::AccountLists lists(realm().object(QString::fromLatin1(model::AccountLists::kClassName), kDemo));
    ASSERT_EQ(lists.lists().size(), 1);
    MembersRecorder members;
    delete stack_;
    stack_ = new nuvra::kit::NavigationStack;
    stack_->resize(420, 800);
    auto* view = new timeline_screens::TwitterListView(account_, lists.lists().at(0), std::nullopt, true,
                                                       QStringLiteral("No tweets"));
    view->setListDelegate(&members);
    stack_->push(view, false);
    stack_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_));
    const QStringList own{"Hide Retweets", "Members", "Edit", "Cancel"};
    QMenu* menu = openMoreMenu(stack_);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), own);
    menu->close();

    storeLists("Qt folks"); // the same lists, written again
    menu = openMoreMenu(stack_);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), own) << "after the lists were written again";
    choose(menu, QStringLiteral("Members"));
    EXPECT_EQ(members.asked, QStringList{QStringLiteral("1600000000000000001")});

    storeLists("Qt friends");
    ASSERT_TRUE(waitFor([&] { return view->title() == QLatin1String("Qt friends"); }, 5000));
    EXPECT_EQ(nuvra::kit::NavigationItem::of(view)->title(), QStringLiteral("Qt friends"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Qt friends"));
    menu = openMoreMenu(stack_);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), own) << "after the rename";
    menu->close();
}

TEST_F(ColumnTest, FollowingAListReachesTheServiceAndARefusalSaysSoAndOffersFollowAgain) {
    // Another user's list of the sample, stored as not followed.
    model::TwitterList list = model::TwitterList::make();
    ASSERT_FALSE(realm().safeWrite([&] {
        model::User owner = model::User::make();
        owner.setId(QStringLiteral("1000000002"));
        list.setId(QStringLiteral("1600000000000000004"));
        list.setName(QStringLiteral("Their list"));
        list.setUser(owner);
        list.setFollowing(false);
        realm().add(list.object(), store::UpdatePolicy::Modified);
    }));
    testsupport::AnnouncedTexts errors;
    delete stack_;
    stack_ = new nuvra::kit::NavigationStack;
    stack_->resize(420, 800);
    auto* view = new timeline_screens::TwitterListView(account_, list, std::nullopt, true, QStringLiteral("No tweets"));
    stack_->push(view, false);
    stack_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_));
    const QString create = QStringLiteral("/1.1/lists/subscribers/create.json");
    const QString destroy = QStringLiteral("/1.1/lists/subscribers/destroy.json");

    struct Step {
        const char* choice;
        const char* faultyRoute; // nullptr: the service accepts it
        bool followingAfter;
        const char* error; // followed by the list's name
    };
    const Step steps[] = {
        {"Follow", "/1.1/lists/subscribers/create.json", false, "Cannot follow "},
        {"Follow", nullptr, true, nullptr},
        {"Unfollow", "/1.1/lists/subscribers/destroy.json", true, "Cannot unfollow "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.choice);
        service->clearFaults();
        if (step.faultyRoute) {
            ASSERT_TRUE(service->setFault(QString::fromLatin1(step.faultyRoute), 500));
        }
        service->clearRequests();
        errors.clear();
        QMenu* menu = openMoreMenu(stack_);
        ASSERT_TRUE(menu);
        choose(menu, QString::fromLatin1(step.choice));
        const QString route = QString::fromLatin1(step.choice) == QLatin1String("Follow") ? create : destroy;
        const QString name = view->list().name(); // the service's own, once it has answered
        ASSERT_TRUE(waitFor([&] { return requestsTo(route).size() == 1; }));
        if (step.error) {
            ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
            EXPECT_EQ(errors.texts(), QStringList{QString::fromLatin1(step.error) + name});
        } else {
            EXPECT_EQ(requestsTo(route)[0].queryItemValue(QStringLiteral("list_id")),
                      QStringLiteral("1600000000000000004"));
            ASSERT_TRUE(waitFor([&] { return view->list().following(); }));
            EXPECT_TRUE(errors.isEmpty());
        }
        EXPECT_EQ(view->list().following(), step.followingAfter);
        // The menu offers what the service holds.
        menu = openMoreMenu(stack_);
        ASSERT_TRUE(menu);
        EXPECT_TRUE(titles(menu).contains(step.followingAfter ? QStringLiteral("Unfollow") : QStringLiteral("Follow")));
        menu->close();
    }
    service->clearFaults();
}

// ---- pull to refresh --------------------------------------------------------------------------------

namespace {

// A touchpad scroll as the window system delivers it (positive y: the fingers pull the rows down).
void touchpadScroll(QWidget* under, QPoint delta, Qt::ScrollPhase phase) {
    const QPoint at = under->rect().center();
    QWheelEvent event(at, under->mapToGlobal(at), delta, delta * 2, Qt::NoButton, Qt::NoModifier, phase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(under, &event);
}

void pull(QWidget* viewport, const QList<int>& steps) {
    touchpadScroll(viewport, {0, steps.first()}, Qt::ScrollBegin);
    for (const int step : steps.mid(1))
        touchpadScroll(viewport, {0, step}, Qt::ScrollUpdate);
}

} // namespace

TEST_F(ColumnTest, PullingTheRowsDownAtTheTopRefreshesTheColumnOnceLetGo) {
    nuvra::kit::RefreshControl* control = nullptr;
    TimelineView* view = showRefreshableColumn(control);
    ASSERT_FALSE(HasFailure());
    QWidget* viewport = view->tableView()->viewport();

    // Away from the top the same scroll only moves the rows.
    wheel(view, -10);
    const int scrolled = view->tableView()->contentOffset();
    ASSERT_GT(scrolled, 200);
    pull(viewport, {30, 40});
    touchpadScroll(viewport, {}, Qt::ScrollEnd);
    EXPECT_LT(view->tableView()->contentOffset(), scrolled);
    EXPECT_FALSE(control->isRefreshing());

    // At the top: short of the trigger it springs back; past it the control turns, and the column
    // fetches when the fingers let go.
    view->tableView()->scrollToTop();
    pull(viewport, {20, 20});
    EXPECT_TRUE(control->isVisible());
    touchpadScroll(viewport, {}, Qt::ScrollEnd);
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_FALSE(control->isVisible());
    pull(viewport, {30, 40});
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_TRUE(control->isDragging());
    EXPECT_EQ(view->tableView()->contentOffset(), 0);
    waitForQueuedWork(); // nothing must be fetched: a request would have started by now
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty()) << "nothing is fetched while the rows are held";
    touchpadScroll(viewport, {}, Qt::ScrollEnd);
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kHomePath).isEmpty(); }));
    EXPECT_TRUE(control->isRefreshing()) << "the control stays a second after the refresh";
    ASSERT_TRUE(waitFor([&] { return !control->isRefreshing(); }, 20000));
    EXPECT_FALSE(control->isVisible());
}

// A refresh that fails while the column shows stored statuses stays quiet: the rows stay, with
// neither the failed state nor a banner.
TEST_F(ColumnTest, AFailedRefreshOverStoredStatusesStaysQuiet) {
    testsupport::AnnouncedTexts errors;
    nuvra::kit::RefreshControl* control = nullptr;
    TimelineView* view = showRefreshableColumn(control);
    ASSERT_FALSE(HasFailure());
    const int shown = view->controller()->count();
    ASSERT_GT(shown, 0);
    ASSERT_TRUE(service->setFault(kHomePath, 500));
    QWidget* viewport = view->tableView()->viewport();
    view->tableView()->scrollToTop();
    pull(viewport, {30, 40});
    touchpadScroll(viewport, {}, Qt::ScrollEnd);
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kHomePath).isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return view->controller()->loadFailure().has_value(); })) << "the refresh is over";
    ASSERT_TRUE(waitFor([&] { return !control->isRefreshing(); }, 20000));
    EXPECT_TRUE(view->emptyView()->isHidden());
    EXPECT_TRUE(view->loadingView()->isHidden());
    EXPECT_EQ(view->controller()->count(), shown);
    EXPECT_TRUE(view->tableView()->cellForRow({0, 0})->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.texts().value(0).toStdString();
}

TEST_F(ColumnTest, AFingerPullingTheRowsDownAtTheTopRefreshesTheColumnOnceLetGo) {
    nuvra::kit::RefreshControl* control = nullptr;
    TimelineView* view = showRefreshableColumn(control);
    ASSERT_FALSE(HasFailure());
    QWidget* viewport = view->tableView()->viewport();
    static QPointingDevice* screen = QTest::createTouchDevice();

    // Up past the slop, then the rows follow the finger.
    QTest::touchEvent(viewport, screen).press(0, {200, 600});
    QTest::touchEvent(viewport, screen).move(0, {200, 590});
    QTest::touchEvent(viewport, screen).move(0, {200, 290});
    EXPECT_EQ(view->tableView()->contentOffset(), 300);
    QTest::touchEvent(viewport, screen).release(0, {200, 290});
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_FALSE(control->isDragging());

    // Down again: the rows come back to their top, and what the finger pulls past it turns the
    // control; the column fetches when the finger lets go.
    QTest::touchEvent(viewport, screen).press(0, {200, 200});
    QTest::touchEvent(viewport, screen).move(0, {200, 210});
    QTest::touchEvent(viewport, screen).move(0, {200, 510});
    EXPECT_EQ(view->tableView()->contentOffset(), 0);
    EXPECT_FALSE(control->isVisible());
    QTest::touchEvent(viewport, screen).move(0, {200, 540});
    EXPECT_TRUE(control->isVisible());
    EXPECT_FALSE(control->isRefreshing()) << "short of the trigger";
    QTest::touchEvent(viewport, screen).move(0, {200, 590});
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_TRUE(control->isDragging());
    EXPECT_EQ(view->tableView()->contentOffset(), 0);
    waitForQueuedWork(); // nothing must be fetched: a request would have started by now
    EXPECT_TRUE(requestsTo(kHomePath).isEmpty()) << "nothing is fetched while the finger holds the rows";
    QTest::touchEvent(viewport, screen).release(0, {200, 590});
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kHomePath).isEmpty(); }));
    EXPECT_TRUE(control->isRefreshing()) << "the control stays a second after the refresh";
    ASSERT_TRUE(waitFor([&] { return !control->isRefreshing(); }, 20000));
    EXPECT_FALSE(control->isVisible());
}

// In a column where nothing arrives, the ages of the rows in view follow the clock, minute by
// minute, from one tick they share; rows out of view follow nothing. Last of the file: the hours the
// clock moves set off refreshes whose answers may come after the test.
TEST_F(ColumnTest, TheAgesOfTheRowsInViewFollowTheClockInAQuietColumn) {
    std::vector<model::Status> statuses = fixtureStatuses(40);
    for (size_t i = 0; i < statuses.size(); ++i)
        statuses[i].setTimestamp(clock_.now().addSecs(-3 * 60 - qint64(i) * 97));
    storeOlder(statuses);
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    auto agesShownRight = [&] {
        const auto rows = view->tableView()->indexPathsForVisibleRows();
        if (rows.isEmpty())
            return false;
        for (const nuvra::kit::IndexPath& row : rows) {
            status::StatusTableViewCell* cell = cellAt(view, row.row);
            const std::optional<QDateTime> date = view->controller()->statusAt(row.row).timestamp();
            const QString expected = status::TimestampLabel::relativeText(date->secsTo(clock_.now()), cell->locale());
            if (cell->timestamp()->text() != expected) {
                ADD_FAILURE() << "row " << row.row << " shows " << cell->timestamp()->text().toStdString() << ", not "
                              << expected.toStdString();
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(agesShownRight());
    const QString topAge = cellAt(view, 0)->timestamp()->text();
    for (int minutes : {1, 18, 45}) {
        SCOPED_TRACE(minutes);
        clock_.advance(std::chrono::minutes(minutes));
        EXPECT_TRUE(agesShownRight());
    }
    EXPECT_NE(cellAt(view, 0)->timestamp()->text(), topAge);
    int shownLabels = 0;
    for (const status::TimestampLabel* label : view->findChildren<status::TimestampLabel*>())
        shownLabels += label->isVisible() ? 1 : 0;
    EXPECT_EQ(status::MinuteTick::followerCount(), shownLabels) << "only the labels shown follow the tick";
}

// A refresh of the timer's that fails, rate-limited or with the service failing, marks the column
// quietly above its rows: since when it is not updated and why. The next answered refresh takes the
// mark away.
TEST_F(ColumnTest, AFailingBackgroundRefreshMarksTheColumnUntilOneIsAnswered) {
    testsupport::AnnouncedTexts errors;
    nuvra::kit::RefreshControl* control = nullptr;
    TimelineView* view = showRefreshableColumn(control);
    ASSERT_FALSE(HasFailure());
    auto* controller = dynamic_cast<timelines::PersistedTimelineController*>(view->controller());
    ASSERT_TRUE(controller);
    const auto updater = std::dynamic_pointer_cast<timelines::TimelineUpdater>(controller->updater());
    ASSERT_TRUE(updater && updater->hasRefreshTimer());
    // The timer's own tick, and the run it starts to its end.
    const auto timerRefresh = [&] {
        const int before = int(requestsTo(kHomePath).size());
        clock_.advance(std::chrono::minutes(3));
        if (!waitFor([&] { return int(requestsTo(kHomePath).size()) > before; }))
            return false;
        bool ended = false;
        updater->afterQueuedWork([&ended] { ended = true; });
        return waitFor([&] { return ended; });
    };
    ASSERT_TRUE(timerRefresh()) << "an answered refresh first: the time the mark names";
    const QString answeredAt = QLocale().toString(clock_.now().toLocalTime().time(), QLocale::ShortFormat);
    EXPECT_TRUE(view->refreshNotice()->isHidden());
    const int shown = view->controller()->count();

    struct Case {
        const char* what;
        int status;
        QString says;
    };
    const Case cases[] = {
        {"rate limited", 429, QStringLiteral("Rate limit exceeded.")},
        {"the service failing", 500, QStringLiteral("The service failed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(service->setFault(
            QJsonObject{{"route", kHomePath}, {"status", c.status}, {"count", 1}, {"rateLimitReset", 1}}));
        ASSERT_TRUE(timerRefresh());
        const nuvra::timeline_screens::RefreshNotice* notice = view->refreshNotice();
        ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
        EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Not updated since %1.").arg(answeredAt)))
            << notice->text().toStdString();
        EXPECT_TRUE(notice->text().contains(c.says)) << notice->text().toStdString();
        EXPECT_FALSE(notice->text().contains(QLatin1String("HTTP"))) << notice->text().toStdString();
        EXPECT_LE(notice->geometry().bottom(), view->tableView()->geometry().top()) << "it covers no row";
        EXPECT_GT(notice->height(), 0);
        EXPECT_EQ(view->controller()->count(), shown) << "the rows stay";
    }
    EXPECT_TRUE(errors.isEmpty()) << "no banner: " << errors.texts().value(0).toStdString();

    ASSERT_TRUE(service->clearFaults());
    ASSERT_TRUE(timerRefresh());
    EXPECT_TRUE(waitFor([&] { return view->refreshNotice()->isHidden(); }));
    EXPECT_EQ(view->tableView()->geometry().top(), 0);
}

// The badge counts what others posted above the reader: the account's own statuses that arrive
// there are not news to the user.
TEST_F(ColumnTest, TheBadgeLeavesTheAccountsOwnStatusesUncounted) {
    const std::vector<model::Status> all = fixtureStatuses(80);
    storeOlder({all.begin() + 20, all.end()});
    TimelineView* view = showColumn();
    ASSERT_TRUE(waitFor([&] { return ready(view); }));
    while (firstVisibleRow(view) < 10)
        wheel(view, -3);
    std::thread writer([] {
        const std::vector<model::Status> all = fixtureStatuses(80); // made on the writing thread
        const store::RealmRef realm = store::Realm::openDefault();
        ASSERT_TRUE(realm);
        ASSERT_FALSE(realm->safeWrite([&] {
            model::User own = model::User::make();
            own.setId(kDemo);
            own.setScreenName(ServiceProcess::account(0).screenName);
            store::List list = model::HomeTimeline::find(*realm, kDemo).statuses().list();
            for (int i = 19; i >= 0; --i) {
                model::Status status = all[size_t(i)];
                if (i % 4 == 0) // five of the twenty are the account's own
                    status.setUser(own);
                list.insert(0, status.object());
            }
        }));
    });
    writer.join();
    ASSERT_TRUE(waitFor([&] { return view->controller()->count() == 80; }));
    ASSERT_TRUE(waitFor([&] { return view->lastUnreadRow() >= 20; }, 5000));
    int own = 0;
    for (int row = 0; row < view->lastUnreadRow(); ++row)
        own += view->controller()->statusAt(row).user().id() == kDemo ? 1 : 0;
    EXPECT_EQ(own, 5);
    EXPECT_EQ(view->unreadCounter()->text(), QString::number(view->lastUnreadRow() - own));
    // Reading upwards past them keeps the count of the others.
    while (firstVisibleRow(view) > 3)
        wheel(view, 2);
    int ownAbove = 0;
    for (int row = 0; row < view->lastUnreadRow(); ++row)
        ownAbove += view->controller()->statusAt(row).user().id() == kDemo ? 1 : 0;
    EXPECT_EQ(view->unreadCounter()->text(), QString::number(view->lastUnreadRow() - ownAbove));
}
