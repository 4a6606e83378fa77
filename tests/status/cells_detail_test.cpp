#include "cells_test_support.h"
#include "app/Theme.h"
#include "kit/PreviewMenu.h"
#include "status/StatusDetailTableViewCell.h"
#include "status/StatusReplyTableViewCell.h"
#include "status/TapRecognizer.h"
#include "status/TimestampLabel.h"
#include "support/EventLoopWaits.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace nuvra::app;

using namespace nuvra::status;
using namespace cellstest;

namespace {

void click(QWidget* widget, const QPoint& point) {
    QWidget* target = widget->childAt(point) ? widget->childAt(point) : widget;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, point));
}

void clickCentre(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Records the link and media calls both cells' delegates share, one line a call.
template <class Delegate>
struct LinkAndMediaRecorder : Delegate {
    void didSelectLink(const StatusLink& link) override { lines.append(QStringLiteral("link ") + describe(link)); }
    void didLongPressLink(const StatusLink& link, QWidget*, const QPoint&) override {
        lines.append(QStringLiteral("linkMenu ") + describe(link));
    }
    void didSelectMedia(const MediaEntity& e) override { lines.append(QStringLiteral("media ") + e.id()); }
    void didSelectImage(int i, const QList<MediaEntity>& all) override {
        lines.append(QStringLiteral("image %1 of %2").arg(i).arg(all.size()));
    }
    QStringList lines;
};

struct DetailRecorder : LinkAndMediaRecorder<StatusDetailTableViewCellDelegate> {
    void didTapAvatar() override { lines.append(QStringLiteral("avatar")); }
    void didTapQuotedStatus() override { lines.append(QStringLiteral("quoted")); }
    void didTapReply() override { lines.append(QStringLiteral("reply")); }
    void didTapQuote() override { lines.append(QStringLiteral("quote")); }
    void didTapRetweet(StatusDetailTableViewCell*) override { lines.append(QStringLiteral("retweet")); }
    void didTapLike(StatusDetailTableViewCell*) override { lines.append(QStringLiteral("like")); }
    void didLongPressLikeButton(CounterButton* b) override {
        lines.append(QStringLiteral("likeFrom"));
        anchor = b;
    }
    void didLongPressRetweetButton(CounterButton* b) override {
        lines.append(QStringLiteral("retweetFrom"));
        anchor = b;
    }
    void didTapMore(QWidget* b) override {
        lines.append(QStringLiteral("more"));
        anchor = b;
    }
    void didTapSourceLabel(QWidget* l) override {
        lines.append(QStringLiteral("source"));
        anchor = l;
    }
    void didTapRetweeters() override { lines.append(QStringLiteral("retweeters")); }
    QStringList take() { return std::exchange(lines, {}); }
    QWidget* anchor = nullptr;
};

Status focused() {
    Status status = linkedStatus(QStringLiteral("800"));
    status.setRetweetCount(1234);
    status.setLikeCount(0);
    status.setLikedByMe(true);
    status.setDisplaySource(QStringLiteral("Nuvra for Linux"));
    status.setInReplyToStatusId(QStringLiteral("799"));
    status.setQuotedStatus(makeStatus(QStringLiteral("quoted"), QStringLiteral("700")));
    addMedia(status, MediaEntity::Type::photo, QStringLiteral("p1"), QString(), 1.0);
    return status;
}

} // namespace

TEST(FocusedCell, ShowsTheStatusInFull) {
    StatusDetailTableViewCell cell;
    cell.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    cell.configure(focused());
    cell.resize(420, cell.preferredHeight(420));
    cell.show();
    EXPECT_EQ(cell.retweetButton()->label()->text(), QStringLiteral("1,234"));
    EXPECT_TRUE(cell.likeButton()->label()->isHidden()) << "a zero count is hidden";
    EXPECT_TRUE(cell.likeButton()->isHighlighted());
    EXPECT_FALSE(cell.retweetButton()->isHighlighted());
    EXPECT_EQ(cell.likeButton()->button()->iconName(), QStringLiteral("heart.fill"));
    EXPECT_EQ(cell.sourceView()->text(), QStringLiteral("via Nuvra for Linux"));
    EXPECT_FALSE(cell.inReplyToIndicator()->isHidden());
    EXPECT_EQ(cell.inReplyToIndicator()->geometry(), QRect(35, 0, 2, 10));
    EXPECT_EQ(cell.avatar()->geometry(), QRect(12, 12, 48, 48));
    EXPECT_EQ(cell.text()->attributedText().attributes().font.pixelSize(), 18);
    EXPECT_EQ(cell.mediaView()->singleImageDisplayMode, StatusMediaView::DisplayMode::center);
    EXPECT_EQ(cell.mediaView()->height(), std::min(400, 420 - 24)) << "a square medium, capped at 400";
    EXPECT_EQ(cell.id(), QStringLiteral("800"));
    EXPECT_EQ(cell.timestamp()->text(),
              TimestampLabel::absoluteText(*focused().timestamp(), QLocale(QLocale::English, QLocale::UnitedStates)))
        << "the same absolute form as the timeline's timestamp";

    // Another status resets everything.
    Status bare = makeStatus(QStringLiteral("plain"), QStringLiteral("801"));
    bare.setUser(User());
    Status retweet = makeStatus(QStringLiteral("RT"), QStringLiteral("802"));
    retweet.setRetweetedStatus(bare);
    cell.configure(retweet);
    EXPECT_TRUE(cell.inReplyToIndicator()->isHidden());
    EXPECT_TRUE(cell.sourceView()->isHidden());
    EXPECT_TRUE(cell.mediaView()->isHidden());
    EXPECT_TRUE(cell.quoted()->isHidden());
    EXPECT_FALSE(cell.retweetedBy()->isHidden());
    EXPECT_EQ(cell.timestamp()->text(), QStringLiteral("--"));
    EXPECT_EQ(cell.screenName()->text(), QStringLiteral("@"));
    EXPECT_EQ(cell.name()->text(), QString());
    EXPECT_FALSE(cell.likeButton()->isHighlighted());
    EXPECT_TRUE(cell.retweetButton()->label()->isHidden());
    EXPECT_EQ(cell.id(), QStringLiteral("802")) << "the retweet's own id";

    // Two media keep 16:9.
    Status two = makeStatus(QStringLiteral("two"), QStringLiteral("803"));
    addMedia(two, MediaEntity::Type::photo, QStringLiteral("a"), QString(), 0.3);
    addMedia(two, MediaEntity::Type::photo, QStringLiteral("b"), QString(), 0.3);
    cell.configure(two);
    cell.resize(420, cell.preferredHeight(420));
    EXPECT_EQ(cell.mediaView()->height(), qRound(396 * 9.0 / 16.0));

    cell.onThemeChange(*Theme::defaultDark(), QColor(1, 100, 200), QColor(9, 9, 9));
    EXPECT_EQ(static_cast<ColorFillView*>(cell.inReplyToIndicator())->color(), QColor(9, 9, 9));
    EXPECT_EQ(cell.text()->linkColor(), QColor(1, 100, 200));
}

// What a screen reader hears of the focused status: counts that say what they count, photos that
// say whose they are and where they stand, and the quoted status as a group that reads its author
// and words.
TEST(FocusedCell, AScreenReaderHearsTheCountsPhotosAndQuote) {
    const auto heard = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? std::pair(face->role(), face->text(QAccessible::Name))
                    : std::pair(QAccessible::NoRole, QString());
    };
    StatusDetailTableViewCell cell;
    cell.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    Status status = focused();
    status.setLikeCount(2);
    addMedia(status, MediaEntity::Type::photo, QStringLiteral("p2"), QString(), 1.0);
    cell.configure(status);
    cell.resize(420, cell.preferredHeight(420));
    cell.show();
    EXPECT_EQ(heard(cell.retweetButton()->label()).second, QStringLiteral("1,234 retweets"));
    EXPECT_EQ(heard(cell.likeButton()->label()).second, QStringLiteral("2 likes"));
    EXPECT_EQ(heard(cell.mediaView()->views()[0]),
              std::pair(QAccessible::Graphic, QStringLiteral("Photo 1 of 2 by @anna")));
    EXPECT_EQ(heard(cell.mediaView()->views()[1]).second, QStringLiteral("Photo 2 of 2 by @anna"));
    EXPECT_EQ(heard(cell.quoted()),
              std::pair(QAccessible::Grouping, QStringLiteral("Quoted tweet by Anna, @anna: quoted")));

    Status one = makeStatus(QStringLiteral("one"), QStringLiteral("804"));
    one.setLikeCount(1);
    addMedia(one, MediaEntity::Type::video, QStringLiteral("v"), QString(), 1.0);
    cell.configure(one);
    EXPECT_EQ(heard(cell.likeButton()->label()).second, QStringLiteral("1 like"));
    EXPECT_EQ(heard(cell.mediaView()->views()[0]).second, QStringLiteral("Video by @anna")) << "alone, no place";
}

TEST(FocusedCell, TheAuthorsNameIsShownWholeAndTheDateGivesWay) {
    struct Case {
        const char* name;
        bool verified;
    };
    // The column's default width, and a context menu's preview.
    for (const int width : {360, nuvra::kit::PreviewMenu::kPreviewSize.width()})
        for (const Case& c : {Case{"Ada Lovelace", false}, Case{"Grace Hopper", true}, Case{"News Bot 🤖", true}}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            Status status = makeStatus(QStringLiteral("Hello"), QStringLiteral("900"));
            User author = makeUser(QStringLiteral("11"), QStringLiteral("author"), QString::fromUtf8(c.name));
            author.setVerified(c.verified);
            status.setUser(author);
            status.setTimestamp(QDateTime(QDate(2026, 12, 24), QTime(15, 22, 3)));
            StatusDetailTableViewCell cell;
            cell.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
            cell.configure(status);
            cell.resize(width, cell.preferredHeight(width));
            cell.show();
            EXPECT_EQ(cell.name()->shownText(), QString::fromUtf8(c.name));
            EXPECT_FALSE(cell.timestamp()->shownText().isEmpty()) << "the date keeps a place, cut if need be";
            EXPECT_LE(cell.timestamp()->geometry().right(), width - 12);
            EXPECT_FALSE(cell.timestamp()->geometry().intersects(cell.name()->geometry()));
        }
}

TEST(FocusedCell, EveryActionReachesTheDelegate) {
    DetailRecorder recorder;
    StatusDetailTableViewCell cell;
    cell.setDelegate(&recorder);
    cell.configure(focused());
    cell.resize(420, cell.preferredHeight(420));
    cell.show();
    QApplication::processEvents();
    click(&cell, cell.avatar()->geometry().center());
    click(&cell, cell.quoted()->geometry().topLeft() + QPoint(cell.quoted()->width() - 5, 5));
    for (CounterButton* button :
         {cell.replyButton(), cell.quoteButton(), cell.retweetButton(), cell.likeButton(), cell.moreButton()})
        clickCentre(button->button());
    EXPECT_EQ(recorder.anchor, cell.moreButton()->button());
    clickCentre(cell.retweetButton()->label());
    clickCentre(cell.sourceView());
    EXPECT_EQ(recorder.anchor, cell.sourceView());
    const auto point = pointOnLink(cell.text(), QStringLiteral("hashtag://news"));
    ASSERT_TRUE(point);
    click(cell.text(), *point);
    clickCentre(cell.mediaView()->views()[0]);
    EXPECT_EQ(recorder.take(),
              (QStringList{QStringLiteral("avatar"), QStringLiteral("quoted"), QStringLiteral("reply"),
                           QStringLiteral("quote"), QStringLiteral("retweet"), QStringLiteral("like"),
                           QStringLiteral("more"), QStringLiteral("retweeters"), QStringLiteral("source"),
                           QStringLiteral("link hashtag news"), QStringLiteral("media p1")}));

    // A long press on like reports once, when it begins, and the release does not like.
    QTest::mousePress(cell.likeButton()->button(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return !recorder.lines.isEmpty(); }));
    EXPECT_EQ(recorder.lines, QStringList{QStringLiteral("likeFrom")});
    // Held on, nothing more must come: the press is recognised and no timer is left to recognise it again.
    const auto* held = cell.likeButton()->button()->findChild<LongPressRecognizer*>();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->hasFired());
    EXPECT_FALSE(held->isPressing());
    ASSERT_TRUE(waitForQueuedWork());
    QTest::mouseRelease(cell.likeButton()->button(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("likeFrom")});
    EXPECT_EQ(recorder.anchor, cell.likeButton());
    QTest::mousePress(cell.retweetButton()->button(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return !recorder.lines.isEmpty(); }));
    QTest::mouseRelease(cell.retweetButton()->button(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("retweetFrom")});
}

namespace {

struct ReplyRecorder : LinkAndMediaRecorder<StatusReplyTableViewCellDelegate> {
    void didTapAvatar(StatusReplyTableViewCell* c) override {
        lines.append(QStringLiteral("avatar"));
        cell = c;
    }
    void didTapQuotedStatus(StatusReplyTableViewCell* c) override {
        lines.append(QStringLiteral("quoted"));
        cell = c;
    }
    StatusReplyTableViewCell* cell = nullptr;
};

} // namespace

TEST(ReplyCell, ThreadLinesFollowTheRowsPlaceAndConfigureLeavesThem) {
    // A thread of three: only below, both, only above; a lone reply: neither.
    struct Case {
        StatusReply reply;
        bool above;
        bool below;
    };
    const Case cases[] = {
        {{makeStatus(QStringLiteral("1")), false, true}, false, true},
        {{makeStatus(QStringLiteral("2")), true, true}, true, true},
        {{makeStatus(QStringLiteral("3")), true, false}, true, false},
        {{makeStatus(QStringLiteral("lone")), false, false}, false, false},
    };
    StatusReplyTableViewCell cell;
    cell.resize(420, 200);
    cell.show();
    for (const Case& c : cases) {
        cell.configure(c.reply.status);
        cell.showThreadLines(c.reply.isReply, c.reply.hasReply);
        cell.configure(c.reply.status);
        EXPECT_EQ(cell.inReplyToIndicator()->isVisible(), c.above);
        EXPECT_EQ(cell.replyIndicator()->isVisible(), c.below);
    }
    cell.resize(420, cell.preferredHeight(420));
    EXPECT_EQ(cell.replyIndicator()->geometry().top(), 12 + 48 + 2);
    EXPECT_EQ(cell.replyIndicator()->geometry().bottom(), cell.height() - 1);
    EXPECT_EQ(cell.text()->attributedText().attributes().font.pixelSize(), 15);
}

TEST(ReplyCell, MediaStays16By9AndTapsReachTheDelegate) {
    ReplyRecorder recorder;
    StatusReplyTableViewCell cell;
    cell.setDelegate(&recorder);
    Status tall = linkedStatus(QStringLiteral("900"));
    addMedia(tall, MediaEntity::Type::photo, QStringLiteral("t1"), QString(), 0.4);
    tall.setQuotedStatus(makeStatus(QStringLiteral("q"), QStringLiteral("901")));
    Status retweet = makeStatus(QStringLiteral("RT"), QStringLiteral("902"));
    retweet.setRetweetedStatus(tall);
    cell.configure(retweet);
    cell.resize(420, cell.preferredHeight(420));
    cell.show();
    QApplication::processEvents();
    EXPECT_EQ(cell.id(), QStringLiteral("902"));
    EXPECT_FALSE(cell.retweetedBy()->isHidden());
    EXPECT_EQ(cell.mediaView()->singleImageDisplayMode, StatusMediaView::DisplayMode::fill);
    EXPECT_EQ(cell.mediaView()->height(), qRound((420 - 80) * 9.0 / 16.0)) << "a tall medium is cropped into 16:9";

    click(&cell, cell.avatar()->geometry().center());
    click(&cell, cell.quoted()->geometry().topLeft() + QPoint(cell.quoted()->width() - 5, 5));
    const auto point = pointOnLink(cell.text(), QStringLiteral("https://example.org/story"));
    ASSERT_TRUE(point);
    click(cell.text(), *point);
    clickCentre(cell.mediaView()->views()[0]);
    EXPECT_EQ(recorder.lines,
              (QStringList{QStringLiteral("avatar"), QStringLiteral("quoted"),
                           QStringLiteral("link web https://example.org/story"), QStringLiteral("media t1")}));
    EXPECT_EQ(recorder.cell, &cell);

    // The context-menu defaults serve the reply cell too.
    const auto item = cell.contextMenuItem(retweet, cell.avatar()->geometry().center());
    ASSERT_EQ(item->kind(), ContextMenuItem::Kind::user);
    Status bare = makeStatus(QStringLiteral("x"), QStringLiteral("903"));
    bare.setUser(User());
    cell.configure(bare);
    EXPECT_EQ(cell.screenName()->text(), QStringLiteral("@"));
    EXPECT_TRUE(cell.mediaView()->isHidden());
}
