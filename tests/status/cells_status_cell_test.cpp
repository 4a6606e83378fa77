#include "cells_test_support.h"
#include "app/ThemeNotifications.h"
#include "app/Theme.h"
#include "kit/Motion.h"
#include "kit/TextMetricsCache.h"
#include "platform/NotificationCenter.h"
#include "status/AvatarView.h"
#include "status/StatusReplyTableViewCell.h"

#include <QAccessible>
#include <QPainter>
#include <QFontMetricsF>
#include <QSequentialAnimationGroup>

#include <cmath>
#include <gtest/gtest.h>

using namespace nuvra::app;

using namespace nuvra::status;
using namespace cellstest;

namespace {

// The statuses the layouts are checked with.
Status plain() {
    return linkedStatus(QStringLiteral("1"));
}

Status reply() {
    Status status = makeStatus(QStringLiteral("Sure, see you there"), QStringLiteral("2"));
    status.setInReplyToStatusId(QStringLiteral("1"));
    status.setInReplyToScreenName(QStringLiteral("ben"));
    return status;
}

Status retweetOfQuote() {
    Status quotedStatus = makeStatus(QStringLiteral("the quoted words"), QStringLiteral("30"));
    quotedStatus.setUser(makeUser(QStringLiteral("31"), QStringLiteral("carl"), QStringLiteral("Carl")));
    Status inner = makeStatus(QStringLiteral("inner text with a quote"), QStringLiteral("20"));
    inner.setUser(makeUser(QStringLiteral("21"), QStringLiteral("dora"), QStringLiteral("Dora")));
    inner.setQuotedStatus(quotedStatus);
    Status outer = makeStatus(QStringLiteral("RT @dora: inner text"), QStringLiteral("40"));
    outer.setUser(makeUser(QStringLiteral("41"), QStringLiteral("eve"), QStringLiteral("Eve")));
    outer.setRetweetedStatus(inner);
    return outer;
}

Status likedRetweet() {
    Status inner = makeStatus(QStringLiteral("liked inner"), QStringLiteral("50"));
    inner.setLikedByMe(true);
    Status outer = makeStatus(QStringLiteral("RT"), QStringLiteral("51"));
    outer.setUser(makeUser(QStringLiteral("52"), QStringLiteral("fred")));
    outer.setRetweetedStatus(inner);
    return outer;
}

Status onePhoto(double ratio) {
    Status status = makeStatus(QStringLiteral("a tall photo"), QStringLiteral("60"));
    addMedia(status, MediaEntity::Type::photo, QStringLiteral("m1"), QString(), ratio);
    return status;
}

Status twoPhotos() {
    Status status = makeStatus(QStringLiteral("two photos"), QStringLiteral("70"));
    addMedia(status, MediaEntity::Type::photo, QStringLiteral("m1"), QString(), 0.5);
    addMedia(status, MediaEntity::Type::photo, QStringLiteral("m2"), QString(), 2.0);
    return status;
}

struct Fixture {
    const char* name;
    Status (*make)();
    QString id;
};

Status onePhotoHalf() {
    return onePhoto(0.5);
}

const Fixture kFixtures[] = {
    {"plain", plain, QStringLiteral("1")},
    {"reply", reply, QStringLiteral("2")},
    {"retweet of a quote", retweetOfQuote, QStringLiteral("40")},
    {"liked retweet", likedRetweet, QStringLiteral("51")},
    {"one photo of ratio 0.5", onePhotoHalf, QStringLiteral("60")},
    {"two photos", twoPhotos, QStringLiteral("70")},
};

constexpr int kWidth = 400;

class LayoutTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        setLayout(GetParam());
        setFullsizeMedia(true);
        setTweetActions(true);
    }
};

} // namespace

// A table's new row is a hidden child of its list, configured before it is placed: its parts
// shown for the status (the quoted box, the retweeted-by line) are laid out at their places only,
// not first at the width a new widget has.
TEST_P(LayoutTest, ANewRowLaysEachTextOutOnceAtItsPlace) {
    QWidget list;
    list.resize(kWidth, 900);
    list.show();
    auto* cell = new StatusTableViewCell(QStringLiteral("status"), &list);
    cell->ensurePolished();
    nuvra::kit::TextMetricsCache::shared().clear();
    cell->configure(retweetOfQuote());
    cell->setGeometry(0, 0, kWidth, cell->preferredHeight(kWidth));
    cell->show();
    QApplication::processEvents();
    ASSERT_TRUE(cell->quoted()->isVisible());
    const QRect box = cell->quoted()->geometry();
    const QRect text = cell->quoted()->text->geometry();
    EXPECT_TRUE(QRect(QPoint(), box.size()).contains(text)) << "the quoted text is placed inside its box";
    EXPECT_GT(text.width(), box.width() / 2);
    EXPECT_EQ(nuvra::kit::TextMetricsCache::shared().count(), 3)
        << "the row's text, the quoted text and the retweeted-by line, each at one width";
}

// A reply quoting a reply: the row's text and its "Replying to" line, the quoted text and the
// quoted box's own "Replying to" line. A new row placed and shown lays each out once, at the width
// it has there, whether it is placed in sight or beyond its parent's edge (a table's row prepared
// ahead) and moved into sight later; none is laid out at a part's first width (100 px).
TEST_P(LayoutTest, ARowShownInOrOutOfSightLaysEachTextOutOnceAtItsWidth) {
    Status quoted = makeStatus(QStringLiteral("the quoted words of a reply"), QStringLiteral("30"));
    quoted.setUser(makeUser(QStringLiteral("31"), QStringLiteral("carl"), QStringLiteral("Carl")));
    quoted.setInReplyToStatusId(QStringLiteral("29"));
    quoted.setInReplyToScreenName(QStringLiteral("dora"));
    Status status = reply();
    status.setQuotedStatus(quoted);
    for (const bool inSight : {true, false}) {
        SCOPED_TRACE(inSight ? "placed in sight" : "placed beyond the edge");
        QWidget list;
        list.resize(kWidth, 900);
        list.show();
        auto* cell = new StatusTableViewCell(QStringLiteral("status"), &list);
        cell->ensurePolished();
        cell->hide();
        nuvra::kit::TextMetricsCache::shared().clear();
        cell->configure(status);
        const int height = cell->preferredHeight(kWidth);
        cell->setGeometry(0, inSight ? 0 : 2000, kWidth, height);
        cell->show();
        QApplication::processEvents();
        cell->move(0, 0);
        QApplication::processEvents();
        ASSERT_TRUE(cell->quoted()->isVisible());
        EXPECT_TRUE(QRect(QPoint(), cell->quoted()->size()).contains(cell->quoted()->text->geometry()))
            << "the quoted text is placed inside its box";
        EXPECT_GT(cell->quoted()->text->width(), cell->quoted()->width() / 2);
        EXPECT_EQ(nuvra::kit::TextMetricsCache::shared().count(), 4) << "four texts, each at one width";
    }
}

TEST_P(LayoutTest, FixturesGetTheLayoutsGeometry) {
    const auto layout = StatusCellLayout(GetParam());
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        StatusTableViewCell cell;
        ASSERT_EQ(cell.layout(), layout);
        const Status status = fixture.make();
        cell.configure(status);
        showAt(cell, kWidth);
        const StatusCellFrames& f = cell.framesForWidth(kWidth);

        // Avatar and separator.
        const int margin = layout == StatusCellLayout::regular ? 16 : 12;
        EXPECT_EQ(cell.avatar()->geometry(), QRect(margin, 12, 48, 48));
        EXPECT_EQ(cell.separatorInset(), layout == StatusCellLayout::regular ? 72 : 0);
        EXPECT_EQ(cell.contentView()->separatorInset(), cell.separatorInset());
        EXPECT_EQ(cell.id(), fixture.id);

        // The body column: right of the avatar (regular) or full width under it.
        const int bodyX = layout == StatusCellLayout::regular ? 72 : 12;
        const int bodyWidth = layout == StatusCellLayout::regular ? kWidth - 16 - 72 : kWidth - 24;
        EXPECT_EQ(f.body.x(), bodyX);
        EXPECT_EQ(f.body.width(), bodyWidth);
        if (layout != StatusCellLayout::regular) {
            EXPECT_EQ(f.body.y(), 12 + 48 + 8);
        }
        EXPECT_EQ(cell.text()->geometry().x(), bodyX);
        EXPECT_EQ(cell.height(), f.height);

        // Action bar: four 30-point toggles spread over at most 400 points from the body's left.
        EXPECT_EQ(f.actionBar.x(), bodyX);
        EXPECT_EQ(f.buttons[0].left(), bodyX);
        EXPECT_LE(f.buttons[3].right() + 1 - bodyX, 400);
        EXPECT_EQ(cell.likeButton()->size(), QSize(30, 30));
        EXPECT_EQ(cell.likeButton()->button()->imageInset(), 4);
        EXPECT_EQ(f.actionBar.bottom() + 1 + (layout == StatusCellLayout::regular ? 12 : 10), f.height);

        // Shown and hidden parts.
        const bool isRetweet = !status.retweetedStatus().isNull();
        const Status shown = isRetweet ? status.retweetedStatus() : status;
        EXPECT_EQ(cell.retweetedBy()->isHidden(), !isRetweet);
        EXPECT_EQ(cell.quoted()->isHidden(), shown.quotedStatus().isNull());
        EXPECT_EQ(cell.inReplyTo()->isHidden(), !shown.inReplyToStatusId().has_value());
        EXPECT_EQ(cell.mediaView()->isHidden(), shown.mediaEntities().isEmpty());
        EXPECT_EQ(cell.name()->text(), shown.user().name()) << "the author is the retweeted status's";
        EXPECT_EQ(cell.text()->text(), shown.displayText());
        EXPECT_EQ(cell.likedByMe()->isHidden(), !shown.likedByMe());
        EXPECT_EQ(cell.likeButton()->isActive(), shown.likedByMe());
        if (cell.quoted()->isVisible()) {
            EXPECT_EQ(cell.quoted()->name->text(), QStringLiteral("Carl"));
        }
        if (isRetweet) {
            EXPECT_TRUE(cell.retweetedBy()->label()->text().startsWith(QLatin1Char('@') + status.user().screenName()));
        }

        // Hidden views take no room: the text is followed by the next shown view.
        if (!cell.quoted()->isVisible() && !cell.mediaView()->isVisible() && !cell.retweetedBy()->isVisible() &&
            layout != StatusCellLayout::compact) {
            EXPECT_EQ(f.text.bottom() + 1 + 8, f.actionBar.y());
        }

        // Media: capped at 300 and fit to one medium's ratio in regular and wide; 70 x 70 in compact.
        const auto media = shown.mediaEntities();
        if (!media.isEmpty()) {
            const QRect strip = cell.mediaView()->geometry();
            if (layout == StatusCellLayout::compact) {
                EXPECT_EQ(strip.size(), QSize(70, 70));
                EXPECT_EQ(strip.right() + 1, bodyX + bodyWidth);
                EXPECT_EQ(cell.mediaView()->singleImageDisplayMode, StatusMediaView::DisplayMode::fill);
                EXPECT_FALSE(cell.mediaViewHeight().has_value());
            } else if (media.count() == 1) {
                EXPECT_EQ(strip.height(), std::min(300, int(bodyWidth / 0.5))) << "twice as tall as wide, at most 300";
                EXPECT_EQ(strip.height(), 300);
                EXPECT_DOUBLE_EQ(*cell.mediaViewHeight(), 2.0);
                EXPECT_EQ(cell.mediaView()->singleImageDisplayMode, StatusMediaView::DisplayMode::fit);
                EXPECT_NEAR(cell.mediaView()->tileFrame(0).width(), 150, 1) << "the photo is shown whole";
            } else {
                EXPECT_EQ(strip.height(), qRound(bodyWidth * 9.0 / 16.0)) << "two media keep 16:9";
                EXPECT_EQ(strip.width(), bodyWidth);
            }
        }
    }
}

// The action bar is there only while "Show tweet actions in timeline" is on, which it is not until
// chosen; without it the row ends under its body, in every layout.
TEST_P(LayoutTest, TheActionBarFollowsShowTweetActionsAndIsOffUntilChosen) {
    nuvra::platform::UserDefaults::standard().remove(QString(nuvra::platform::SettingsKeys::kShowTweetActions));
    const int bottomInset = GetParam() == 0 ? 12 : 10;
    StatusTableViewCell plainRow;
    plainRow.configure(plain());
    showAt(plainRow, kWidth);
    EXPECT_FALSE(plainRow.showsActionBar());
    EXPECT_FALSE(plainRow.likeButton()->isVisible());
    const StatusCellFrames& without = plainRow.framesForWidth(kWidth);
    EXPECT_TRUE(without.actionBar.isEmpty());
    EXPECT_EQ(without.height, std::max(without.body.bottom() + 1 + bottomInset, 12 + 48 + 12));
    EXPECT_EQ(without.body.bottom(), without.text.bottom());
    // Asked for without actions shown, the bar stays hidden and its toggles hold the row's state.
    StatusTableViewCell likedRow;
    likedRow.configure(likedRetweet());
    showAt(likedRow, kWidth);
    EXPECT_TRUE(likedRow.likeButton()->isActive());
    EXPECT_FALSE(likedRow.retweetButton()->isActive());
    EXPECT_TRUE(likedRow.actionBar()->isHidden());
    likedRow.setLiked(false, false);
    EXPECT_FALSE(likedRow.likeButton()->isActive());

    setTweetActions(true);
    StatusTableViewCell actionsRow;
    actionsRow.configure(plain());
    showAt(actionsRow, kWidth);
    EXPECT_TRUE(actionsRow.likeButton()->isVisible());
    const StatusCellFrames& with = actionsRow.framesForWidth(kWidth);
    EXPECT_EQ(with.actionBar.y(), with.text.bottom() + 1 + 8);
    EXPECT_EQ(with.height, with.actionBar.bottom() + 1 + bottomInset);
    EXPECT_GT(with.height, without.height);
}

INSTANTIATE_TEST_SUITE_P(Cells, LayoutTest, ::testing::Values(0, 1, 2), [](const auto& info) {
    return std::string(info.param == 0 ? "regular" : info.param == 1 ? "wide" : "compact");
});

TEST(StatusCell, UnknownLayoutValuesReadAsRegularAndFullsizeOffFillsA16By9Strip) {
    setLayout(7);
    setFullsizeMedia(false);
    StatusTableViewCell cell;
    EXPECT_EQ(cell.layout(), StatusCellLayout::regular);
    EXPECT_EQ(cell.separatorInset(), 72);
    cell.configure(onePhoto(0.5));
    showAt(cell, kWidth);
    EXPECT_EQ(cell.mediaView()->singleImageDisplayMode, StatusMediaView::DisplayMode::fill);
    EXPECT_EQ(cell.mediaView()->height(), qRound(312 * 9.0 / 16.0)) << "no ratio of its own while not in fit mode";
    setFullsizeMedia(true);

    // A medium without sizes keeps 16:9.
    setLayout(0);
    StatusTableViewCell regular;
    regular.configure(onePhoto(0));
    showAt(regular, kWidth);
    EXPECT_EQ(regular.mediaView()->height(), qRound(312 * 9.0 / 16.0));
}

TEST(StatusCell, WideCellsKeepTheActionBarWithin400PointsAndLongNamesGiveWayFirst) {
    setLayout(0);
    setTweetActions(true);
    StatusTableViewCell cell;
    Status status = plain();
    status.setUser(makeUser(QStringLiteral("10"), QStringLiteral("anna"),
                            QStringLiteral("A remarkably long display name that cannot possibly fit in the line")));
    status.user().setVerified(true);
    status.setLikedByMe(true);
    status.setRetweetedByMe(true);
    cell.configure(status);
    showAt(cell, 900);
    const auto& f = cell.framesForWidth(900);
    EXPECT_EQ(f.buttons[3].right() + 1, 72 + 400);
    EXPECT_EQ(f.buttons[0].left(), 72);

    showAt(cell, 320);
    const auto& narrow = cell.framesForWidth(320);
    EXPECT_FALSE(cell.verifiedBadge()->isHidden());
    EXPECT_EQ(narrow.verifiedBadge.size(), QSize(18, 18));
    EXPECT_EQ(narrow.likedByMe.size(), QSize(14, 14));
    EXPECT_EQ(narrow.retweetedByMe.size(), QSize(16, 16));
    EXPECT_EQ(narrow.timestamp.right(), narrow.headerRow.right()) << "the timestamp keeps its place at the end";
    EXPECT_GT(narrow.timestamp.width(), 0);
    EXPECT_LT(narrow.name.width(), cell.name()->naturalWidth());
    EXPECT_TRUE(cell.name()->shownText().endsWith(QChar(0x2026)));
}

TEST(StatusCell, LikeAndRetweetFlipAndPulseAtOnceTheMarksWaitForTheAnswer) {
    setLayout(0);
    struct Recorder : StatusTableViewCellDelegate {
        void didTapAvatar(StatusTableViewCell*) override {}
        void didTapInReplyTo(StatusTableViewCell*) override {}
        void didTapQuotedStatus(StatusTableViewCell*) override {}
        void didTapRetweetedBy(StatusTableViewCell*) override {}
        void didSelectLink(StatusTableViewCell*, const StatusLink&) override {}
        void didLongPressLink(StatusTableViewCell*, const StatusLink&, QWidget*, const QPoint&) override {}
        void didSelectMedia(StatusTableViewCell*, const MediaEntity&) override {}
        void didSelectImage(StatusTableViewCell*, int, const QList<MediaEntity>&) override {}
        void didSelectAction(StatusTableViewCell*, nuvra::settings::StatusAction action) override {
            actions.append(action);
        }
        QList<nuvra::settings::StatusAction> actions;
    } recorder;
    StatusTableViewCell cell;
    cell.setStatusDelegate(&recorder);
    cell.configure(plain());
    showAt(cell, kWidth);

    struct Case {
        ToggleButton* button;
        QWidget* mark;
        nuvra::settings::StatusAction action;
        void (StatusTableViewCell::*confirm)(bool, bool);
    };
    const Case cases[] = {
        {cell.likeButton(), cell.likedByMe(), nuvra::settings::StatusAction::like, &StatusTableViewCell::setLiked},
        {cell.retweetButton(), cell.retweetedByMe(), nuvra::settings::StatusAction::retweet,
         &StatusTableViewCell::setRetweeted},
    };
    // What a screen reader hears of the toggle: a checkable button, checked while it is on.
    const auto heard = [](ToggleButton* button) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(button->button())->state();
        return std::pair<bool, bool>(state.checkable, state.checked);
    };
    for (const Case& c : cases) {
        recorder.actions.clear();
        const QString offIcon = c.button->button()->iconName();
        EXPECT_EQ(heard(c.button), std::pair(true, false));
        QTest::mouseClick(c.button->button(), Qt::LeftButton);
        EXPECT_TRUE(c.button->isActive());
        EXPECT_EQ(heard(c.button), std::pair(true, true));
        EXPECT_TRUE(c.button->findChild<QSequentialAnimationGroup*>(QStringLiteral("layerAnimation")))
            << "turning on pulses";
        EXPECT_EQ(c.button->button()->tint(), c.button->activeTintColor());
        EXPECT_EQ(c.button->button()->iconName(), c.button->activeImage());
        ASSERT_EQ(recorder.actions, QList<nuvra::settings::StatusAction>{c.action});
        EXPECT_TRUE(c.mark->isHidden()) << "the header mark waits for the delegate's answer";

        const int played = FeedbackGenerator::playedTotal();
        (cell.*c.confirm)(true, false);
        EXPECT_FALSE(c.mark->isHidden());
        EXPECT_EQ(FeedbackGenerator::playedTotal(), played) << "no haptics when not animated";
        (cell.*c.confirm)(true, true);
        EXPECT_EQ(FeedbackGenerator::playedTotal(), played + 1);

        ASSERT_TRUE(waitUntil(
            [&] { return !c.button->findChild<QSequentialAnimationGroup*>(QStringLiteral("layerAnimation")); }));
        QTest::mouseClick(c.button->button(), Qt::LeftButton);
        EXPECT_FALSE(c.button->isActive());
        EXPECT_FALSE(c.button->findChild<QSequentialAnimationGroup*>(QStringLiteral("layerAnimation")))
            << "turning off does not pulse";
        EXPECT_EQ(c.button->button()->iconName(), offIcon);
        EXPECT_EQ(recorder.actions.size(), 2);
    }
    EXPECT_EQ(cell.likeButton()->activeImage(), QStringLiteral("heart.fill"));
    EXPECT_EQ(cell.retweetButton()->activeImage(), cell.retweetButton()->image());

    // The next configure shows the stored state again.
    cell.configure(plain());
    EXPECT_FALSE(cell.likeButton()->isActive());
    EXPECT_TRUE(cell.likedByMe()->isHidden());
    EXPECT_EQ(heard(cell.likeButton()), std::pair(true, false));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cell.avatar())->text(QAccessible::Name),
              QStringLiteral("Picture of ") + plain().user().name())
        << "the avatar reads as whose picture it is";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cell.likedByMe())->text(QAccessible::Name),
              QStringLiteral("Liked by you"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cell.retweetedByMe())->text(QAccessible::Name),
              QStringLiteral("Retweeted by you"));

    // Without a delegate the toggles still flip.
    cell.setStatusDelegate(nullptr);
    QTest::mouseClick(cell.likeButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(cell.likeButton()->isActive());
}

// A screen reader walking a row finds what it shows, with no unnamed filler layers around it and
// no picture that says nothing but "Image".
TEST(StatusCell, AScreenReaderFindsNoUnnamedFillersInARow) {
    setLayout(0);
    StatusTableViewCell cell;
    cell.configure(retweetOfQuote());
    showAt(cell, kWidth);
    QStringList fillers;
    QStringList heard;
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* face, int depth) {
        if (!face || depth > 10)
            return;
        const QString name = face->text(QAccessible::Name);
        if ((face->role() == QAccessible::Client || face->role() == QAccessible::Graphic) &&
            (name.isEmpty() || name == QLatin1String("Image")))
            fillers << QString::fromLatin1(face->object()->metaObject()->className());
        heard << QStringLiteral("%1 %2").arg(int(face->role())).arg(name);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(&cell), 0);
    EXPECT_TRUE(fillers.isEmpty()) << fillers.join(u',').toStdString() << "\n" << heard.join(u'\n').toStdString();
    // What the row holds is still there.
    for (const QString& line :
         {QStringLiteral("%1 Like").arg(int(QAccessible::Button)),
          QStringLiteral("%1 Quoted tweet by Carl, @carl: the quoted words").arg(int(QAccessible::Grouping)),
          QStringLiteral("%1 Picture of Dora").arg(int(QAccessible::Graphic))})
        EXPECT_TRUE(heard.contains(line)) << line.toStdString() << " not in\n" << heard.join(u'\n').toStdString();
}

TEST(StatusCell, ThemeAndTextSizeRestyleTheShownText) {
    setLayout(0);
    StatusTableViewCell cell;
    cell.configure(plain());
    showAt(cell, kWidth);
    cell.onThemeChange(*Theme::defaultDark(), QColor(10, 200, 30), QColor(1, 2, 3));
    EXPECT_EQ(cell.text()->linkColor(), QColor(10, 200, 30));
    EXPECT_EQ(cell.text()->activeLinkColor(), QColor(1, 2, 3));
    EXPECT_EQ(cell.text()->attributedText().attributes().foreground, Theme::defaultDark()->primaryTextColor());
    EXPECT_EQ(cell.contentView()->backgroundColor(), Theme::defaultDark()->mainBackground());
    cell.likeButton()->onThemeChange(*Theme::defaultDark(), QColor(10, 200, 30), QColor(1, 2, 3));
    EXPECT_EQ(cell.likeButton()->activeTintColor(), QColor(10, 200, 30));
    EXPECT_EQ(cell.likeButton()->inactiveTintColor(), Theme::defaultDark()->secondaryTextColor());
    EXPECT_FLOAT_EQ(cell.likeButton()->highlightColor().alphaF(), 0.2f);
    const int before = cell.preferredHeight(kWidth);
    cell.onTextSizeChange(6);
    EXPECT_EQ(cell.text()->attributedText().attributes().font.pixelSize(), 23);
    EXPECT_EQ(cell.text()->attributedText().links().runs().size(), 3u) << "links stay";
    EXPECT_GT(cell.preferredHeight(kWidth), before);
}

// After every text-size change the retweeted-by line shows its words whole: a size whose line
// still fits the retweeter's avatar leaves the line as tall as it was, and its text still takes
// its own new height.
TEST(StatusCell, TheRetweetedByLineIsWholeAfterEachTextSizeChange) {
    setLayout(0);
    StatusTableViewCell cell;
    cell.configure(likedRetweet());
    showAt(cell, kWidth);
    const nuvra::kit::RichTextView* label = cell.retweetedBy()->label();
    ASSERT_TRUE(label->isVisible());
    for (const int size : {-4, 0, 8, -4, -1, 0}) {
        nuvra::app::ThemeNotifications::setTextSize(size);
        // The table gives the row its new height once every part has the new size.
        cell.resize(kWidth, cell.preferredHeight(kWidth));
        QApplication::processEvents();
        EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << "text size " << size;
        EXPECT_TRUE(cell.retweetedBy()->rect().contains(label->geometry())) << "text size " << size;
    }
}

// Counts the palette changes that reach a widget.
class PaletteChanges : public QObject {
public:
    explicit PaletteChanges(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::PaletteChange;
        return false;
    }
};

// The row's picture with the pictures that arrive over the network (avatars, media) blacked out.
QImage drawnWithoutPictures(StatusTableViewCell& cell) {
    QImage image = cell.grab().toImage();
    QPainter painter(&image);
    const QWidget* pictures[] = {cell.avatar(), cell.mediaView(), cell.quoted()->avatar, cell.quoted()->iv};
    for (const QWidget* picture : pictures)
        if (picture->isVisible())
            painter.fillRect(QRect(picture->mapTo(&cell, QPoint(0, 0)), picture->size()), Qt::black);
    return image;
}

// A status quoting another, with a photo of its own.
Status quoteWithPhoto() {
    Status quotedStatus = makeStatus(QStringLiteral("the quoted words"), QStringLiteral("80"));
    quotedStatus.setUser(makeUser(QStringLiteral("81"), QStringLiteral("carl"), QStringLiteral("Carl")));
    Status status = onePhoto(0.5);
    status.setQuotedStatus(quotedStatus);
    return status;
}

// Fills a row as a table does: hidden in its list, filled, measured, placed and shown.
void fillRow(StatusTableViewCell& cell, const Status& status) {
    cell.hide();
    cell.prepareForReuse();
    cell.configure(status);
    cell.setGeometry(0, 0, kWidth, cell.preferredHeight(kWidth));
    cell.show();
    QApplication::processEvents();
}

// Where a screen reader comes to a part among the row's parts.
// Where a screen reader first meets the part among the row's content: the part, or the first of
// what it holds where it only places them.
int spokenIndex(StatusTableViewCell& cell, QWidget* part) {
    QAccessibleInterface* content = QAccessible::queryAccessibleInterface(cell.contentView());
    for (int i = 0; content && i < content->childCount(); ++i) {
        QAccessibleInterface* child = content->child(i);
        QObject* object = child ? child->object() : nullptr;
        if (object && object->isWidgetType() && (object == part || part->isAncestorOf(static_cast<QWidget*>(object))))
            return i;
    }
    return -1;
}

// A row filled first with a status of neither a quote nor media, then with one that has them (a
// recycled row of a table), shows them as a row that had them all along: the same height, the same
// picture, the parts in the order a screen reader walks them; filled again with the first status,
// it is that status's row again.
TEST(StatusCell, ARowFilledAgainWithAQuoteOrMediaShowsThemAsARowThatHadThem) {
    setFullsizeMedia(true);
    setTweetActions(true);
    const struct {
        const char* name;
        Status (*make)();
    } cases[] = {
        {"retweet of a quote", retweetOfQuote}, {"two photos", twoPhotos}, {"a quote with a photo", quoteWithPhoto}};
    for (const auto& [layout, textSize] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 6}, {2, -2}}) {
        setLayout(layout);
        nuvra::app::ThemeNotifications::setTextSize(textSize);
        for (const auto& fixture : cases) {
            SCOPED_TRACE(std::string(fixture.name) + ", layout " + std::to_string(layout) + ", text size " +
                         std::to_string(textSize));
            QWidget list;
            list.resize(kWidth, 1200);
            list.show();
            auto* recycled = new StatusTableViewCell(QString(StatusTableViewCell::kIdentifier), &list);
            recycled->ensurePolished();
            fillRow(*recycled, plain());
            const QImage plainPicture = drawnWithoutPictures(*recycled);
            const Status status = fixture.make();
            fillRow(*recycled, status);
            // A row whose parts were all there, styled and themed, before it was filled.
            auto* made = new StatusTableViewCell(QString(StatusTableViewCell::kIdentifier), &list);
            made->ensurePolished();
            fillRow(*made, status);
            fillRow(*made, status);
            made->move(0, recycled->height());

            const Status shown = status.retweetedStatus().isNull() ? status : status.retweetedStatus();
            EXPECT_EQ(recycled->quoted()->isVisible(), !shown.quotedStatus().isNull());
            EXPECT_EQ(recycled->mediaView()->isVisible(), !shown.mediaEntities().isEmpty());
            EXPECT_EQ(recycled->height(), made->height());
            EXPECT_EQ(recycled->quoted()->geometry(), made->quoted()->geometry());
            EXPECT_EQ(recycled->mediaView()->geometry(), made->mediaView()->geometry());
            EXPECT_EQ(drawnWithoutPictures(*recycled), drawnWithoutPictures(*made));
            // The text, the quote, the row's own media and the actions, those shown read in that order.
            int previous = -1;
            for (QWidget* part : {static_cast<QWidget*>(recycled->text()), static_cast<QWidget*>(recycled->quoted()),
                                  static_cast<QWidget*>(recycled->mediaView()), recycled->actionBar()}) {
                if (!part->isVisible())
                    continue;
                const int index = spokenIndex(*recycled, part);
                EXPECT_GT(index, previous)
                    << part->metaObject()->className() << " is not read after the part before it";
                previous = index;
            }

            fillRow(*recycled, plain());
            EXPECT_TRUE(recycled->quoted()->isHidden());
            EXPECT_TRUE(recycled->mediaView()->isHidden());
            EXPECT_EQ(drawnWithoutPictures(*recycled), plainPicture);
        }
    }
    nuvra::app::ThemeNotifications::setTextSize(0);
}

// A row draws each part in the colours its theme delivery hands it and holds its palette: a new
// palette of its list (the window's and the list's at each theme change) does not walk the row's
// widgets, and after a theme change the row is, pixel for pixel, the row that takes its list's new
// palette.
// An avatar without its picture yet shows the theme's media preview background, and follows a
// theme change.
TEST(StatusCell, AnAvatarWithoutItsPictureShowsTheThemesPreviewBackground) {
    auto& defaults = nuvra::platform::UserDefaults::standard();
    nuvra::kit::setReducedMotionOverride(true);
    defaults.setValue(QStringLiteral("useSystemTintMode"), false);
    Theme::setStyle(false, ThemeStyle::Light);
    // The colour as it shows over white (it may be translucent).
    const auto overWhite = [](const QColor& color) {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::white);
        QPainter(&pixel).fillRect(0, 0, 1, 1, color);
        return pixel.pixelColor(0, 0);
    };
    {
        QWidget holder;
        QPalette white = holder.palette();
        white.setColor(QPalette::Window, Qt::white);
        holder.setPalette(white);
        holder.setAutoFillBackground(true);
        auto* avatar = new AvatarView(&holder);
        avatar->setGeometry(0, 0, 48, 48);
        holder.resize(48, 48);
        holder.show();
        QApplication::processEvents();
        const auto centre = [&] { return holder.grab().toImage().pixelColor(24, 24); };
        EXPECT_EQ(centre(), overWhite(Theme::desktopLight()->mediaPreviewBackground()));
        Theme::setStyle(false, ThemeStyle::Dark);
        QApplication::processEvents();
        EXPECT_EQ(centre(), overWhite(Theme::desktopDark()->mediaPreviewBackground()));
        Theme::setStyle(false, ThemeStyle::Light);
    }
    defaults.remove(QStringLiteral("selectedThemeStyle"));
    defaults.remove(QStringLiteral("useSystemTintMode"));
    Theme::reloadResolver();
    nuvra::kit::setReducedMotionOverride(std::nullopt);
}

TEST(StatusCell, ARowHoldsItsPaletteYetDrawsAsARowThatTakesItsListsPalette) {
    setLayout(0);
    auto& defaults = nuvra::platform::UserDefaults::standard();
    nuvra::kit::setReducedMotionOverride(true);
    defaults.setValue(QStringLiteral("useSystemTintMode"), false);
    Theme::setStyle(false, ThemeStyle::Light);
    const auto listPalette = [](const ThemePtr& theme, const QPalette& base) {
        return theme->listPalette(theme->secondaryBackground(), theme->tint(), base);
    };
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        QWidget list;
        list.setPalette(listPalette(Theme::desktopLight(), list.palette()));
        auto* held = new StatusTableViewCell(QString(StatusTableViewCell::kIdentifier), &list);
        auto* taking = new StatusTableViewCell(QString(StatusTableViewCell::kIdentifier), &list);
        for (StatusTableViewCell* cell : {held, taking}) {
            cell->configure(fixture.make());
            cell->ensurePolished();
            cell->resize(kWidth, cell->preferredHeight(kWidth));
        }
        taking->move(0, held->height());
        list.resize(kWidth, held->height() + taking->height());
        list.show();
        QApplication::processEvents();

        PaletteChanges reached(held->text());
        list.setPalette(listPalette(Theme::desktopDark(), list.palette()));
        Theme::setStyle(false, ThemeStyle::Dark);
        EXPECT_EQ(reached.count, 0) << "the list's palette stops at the row";
        taking->setPalette(QPalette()); // takes its list's palette, as widgets do by default
        EXPECT_EQ(taking->palette().color(QPalette::Base), Theme::desktopDark()->secondaryBackground());
        EXPECT_NE(held->palette().color(QPalette::Base), Theme::desktopDark()->secondaryBackground());
        QApplication::processEvents();
        const QImage heldImage = drawnWithoutPictures(*held);
        EXPECT_EQ(heldImage, drawnWithoutPictures(*taking)) << "the held palette shows nowhere";
        EXPECT_EQ(heldImage.pixelColor(held->text()->geometry().bottomRight()), Theme::desktopDark()->mainBackground())
            << "the row is drawn in the new theme";
        Theme::setStyle(false, ThemeStyle::Light);
    }
    defaults.remove(QStringLiteral("selectedThemeStyle"));
    defaults.remove(QStringLiteral("useSystemTintMode"));
    Theme::reloadResolver();
    nuvra::kit::setReducedMotionOverride(std::nullopt);
}

// A row beyond its list's viewport (one prepared ahead) waits with its layout: a text-size change
// lays out the rows in sight at once, and one out of sight when it moves into sight or is prepared
// for display, at the new size.
TEST(StatusCell, ARowOutOfSightIsLaidOutAtTheNewTextSizeWhenItComesIntoSight) {
    setLayout(0);
    const struct {
        const char* name;
        void (*bring)(StatusTableViewCell&);
    } ways[] = {
        {"scrolled into sight", [](StatusTableViewCell& cell) { cell.move(0, 40); }},
        {"prepared for display", [](StatusTableViewCell& cell) { cell.prepareForDisplay(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget viewport;
        viewport.resize(kWidth, 300);
        auto* inSight = new StatusTableViewCell(QString(StatusTableViewCell::kIdentifier), &viewport);
        auto* beyond = new StatusTableViewCell(QString(StatusTableViewCell::kIdentifier), &viewport);
        for (StatusTableViewCell* cell : {inSight, beyond}) {
            cell->configure(plain());
            cell->ensurePolished();
            cell->resize(kWidth, cell->preferredHeight(kWidth));
        }
        beyond->move(0, 320);
        viewport.show();
        QApplication::processEvents();
        const QRect textBefore = beyond->text()->geometry();

        for (StatusTableViewCell* cell : {inSight, beyond})
            cell->onTextSizeChange(6);
        EXPECT_EQ(inSight->text()->geometry(), inSight->framesForWidth(kWidth).text) << "in sight: at once";
        EXPECT_EQ(beyond->text()->geometry(), textBefore) << "out of sight: not yet";
        EXPECT_NE(beyond->framesForWidth(kWidth).text, textBefore);
        way.bring(*beyond);
        EXPECT_EQ(beyond->text()->geometry(), beyond->framesForWidth(kWidth).text);
        EXPECT_EQ(beyond->name()->geometry(), beyond->framesForWidth(kWidth).name);
    }
}

// At every text size and in every layout the name's row is as tall as the bold face really is, so
// descenders ("Kenji") and emoji are never cut.
TEST(StatusCell, NamesKeepTheirDescendersAtEveryTextSize) {
    for (int layout : {0, 1, 2}) {
        setLayout(layout);
        for (int size = -4; size <= 8; ++size) {
            StatusTableViewCell cell;
            Status status = plain();
            status.setUser(makeUser(QStringLiteral("77"), QStringLiteral("kenji"), QStringLiteral("Kenji Yajima 😀")));
            cell.configure(status);
            cell.onTextSizeChange(size);
            showAt(cell, kWidth);
            const QFontMetricsF metrics(cell.name()->textFont());
            const int extent = int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
            const StatusCellFrames& frames = cell.framesForWidth(kWidth);
            EXPECT_GE(cell.name()->lineHeight(), extent) << "size " << size;
            EXPECT_GE(frames.name.height(), extent) << "layout " << layout << " size " << size;
            EXPECT_GE(cell.name()->height(), extent) << "layout " << layout << " size " << size;
            EXPECT_GE(frames.screenName.height(),
                      int(std::ceil(QFontMetricsF(cell.screenName()->textFont()).ascent() +
                                    QFontMetricsF(cell.screenName()->textFont()).descent())))
                << "layout " << layout << " size " << size;
        }
    }
    setLayout(0);
}

TEST(StatusCell, HoverShowsTheToggleHighlight) {
    ToggleButton toggle(QStringLiteral("heart"), QStringLiteral("heart.fill"));
    toggle.resize(30, 30);
    toggle.show();
    QHoverEvent hoverEnter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(&toggle, &hoverEnter);
    EXPECT_EQ(toggle.backgroundColor(), toggle.highlightColor());
    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
    QApplication::sendEvent(&toggle, &hoverLeave);
    EXPECT_FALSE(toggle.backgroundColor().isValid());
}

TEST(StatusCell, AFormatChangeLaysTheTimestampOutAgainInEveryVisibleRow) {
    setLayout(0);
    nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kDateFormat);
    StatusTableViewCell timeline;
    StatusReplyTableViewCell reply;
    const Status status = plain();
    timeline.configure(status);
    reply.configure(status);
    showAt(timeline, kWidth);
    reply.resize(kWidth, reply.preferredHeight(kWidth));
    reply.show();
    QApplication::processEvents();
    for (TimestampLabel* label : {timeline.timestamp(), reply.timestamp()}) {
        EXPECT_EQ(label->text(), QStringLiteral("5m"));
        EXPECT_GE(label->width(), label->sizeHint().width());
    }

    nuvra::platform::UserDefaults::standard().setValue(nuvra::platform::SettingsKeys::kDateFormat,
                                                       QStringLiteral("absolute"));
    nuvra::platform::NotificationCenter::defaultCenter().post(QString(TimestampLabel::kFormatChangeNotification));
    for (TimestampLabel* label : {timeline.timestamp(), reply.timestamp()}) {
        SCOPED_TRACE(label->parentWidget()->parentWidget()->metaObject()->className());
        EXPECT_NE(label->text(), QStringLiteral("5m"));
        EXPECT_GE(label->width(), label->sizeHint().width()) << "the whole date shows, not only its end";
        EXPECT_LE(label->geometry().right(), kWidth);
    }
    nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kDateFormat);
}

// The liked and retweeted marks show in the theme's tint. Most rows show neither: a mark hidden at
// a theme change takes the new tint when it shows, and a shown one takes it at once.
TEST(StatusCell, TheLikedAndRetweetedMarksShowInTheLatestTint) {
    StatusTableViewCell cell;
    cell.configure(plain());
    showAt(cell, kWidth);
    const Theme& light = *Theme::desktopLight();
    // The colour of the mark's most opaque pixel: its picture's ink.
    const auto ink = [](const nuvra::kit::ImageView* mark) {
        const QImage picture = mark->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QColor strongest(Qt::transparent);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.alpha() > strongest.alpha())
                    strongest = c;
        return strongest.rgb();
    };
    const QColor green(20, 150, 60), violet(130, 40, 200), orange(230, 120, 10);
    for (auto [mark, confirm] : {std::pair{cell.likedByMe(), &StatusTableViewCell::setLiked},
                                 std::pair{cell.retweetedByMe(), &StatusTableViewCell::setRetweeted}}) {
        cell.onThemeChange(light, green, green);
        ASSERT_TRUE(mark->isHidden());
        (cell.*confirm)(true, false);
        ASSERT_FALSE(mark->isHidden());
        EXPECT_EQ(ink(mark), green.rgb()) << "hidden at the change: in its tint when shown";
        cell.onThemeChange(light, violet, violet);
        EXPECT_EQ(ink(mark), violet.rgb()) << "shown: at once";
        (cell.*confirm)(false, false);
        cell.onThemeChange(light, orange, orange);
        Status marked = plain();
        marked.setLikedByMe(true);
        marked.setRetweetedByMe(true);
        cell.configure(marked);
        EXPECT_EQ(ink(mark), orange.rgb()) << "shown by a new status";
        cell.configure(plain());
    }
}

// A cell kept only to measure rows (a list's prototype) measures at each new text size without
// placing its parts, and places them at the new size if it is shown after all.
TEST(StatusCell, AMeasuringCellMeasuresAtTheNewTextSizeAndPlacesItsPartsOnlyWhenShown) {
    setLayout(0);
    StatusTableViewCell measuring;
    measuring.setMeasuresOnly(true);
    measuring.configure(plain());
    const int before = measuring.preferredHeight(kWidth);
    const QRect textBefore = measuring.text()->geometry();
    measuring.onTextSizeChange(6);
    EXPECT_GT(measuring.preferredHeight(kWidth), before);
    EXPECT_EQ(measuring.text()->geometry(), textBefore) << "its parts stay where they were";

    showAt(measuring, kWidth);
    EXPECT_EQ(measuring.text()->geometry(), measuring.framesForWidth(kWidth).text);
    EXPECT_EQ(measuring.name()->geometry(), measuring.framesForWidth(kWidth).name);
    measuring.onTextSizeChange(0);
    EXPECT_EQ(measuring.text()->geometry(), measuring.framesForWidth(kWidth).text) << "shown: at once";
}
