#include "StatusFixtures.h"
#include "app/Theme.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsKeys.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/SimpleTableViewCell.h"
#include "status/UserTableViewCell.h"

#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace statustest;
using namespace nuvra::status;

namespace {

QColor colourAt(const platform::AttributedText& text, int position) {
    const auto run = text.foregrounds().at(position);
    return run ? run->value : text.attributes().foreground;
}

Status retweetBy(const QString& screenName) {
    Status outer = makeStatus(QStringLiteral("RT"));
    outer.setUser(makeUser(QStringLiteral("7"), screenName));
    outer.setRetweetedStatus(makeStatus(QStringLiteral("original"), QStringLiteral("5")));
    return outer;
}

struct LinkDelegate : UserTableViewCellDelegate {
    void didSelectLink(const StatusLink& link) override { selected.append(link); }
    void didLongPressLink(const StatusLink& link, QWidget* view, const QPoint& point) override {
        longPressed.append(link);
        lastView = view;
        lastPoint = point;
    }
    QList<StatusLink> selected, longPressed;
    QWidget* lastView = nullptr;
    QPoint lastPoint;
};

} // namespace

TEST(RetweetedBy, NamesTheRetweeterWithTheNameInTheTint) {
    RetweetedByView row;
    row.resize(300, 24);
    row.configure(retweetBy(QStringLiteral("anna")));
    const auto title = row.label()->attributedText();
    EXPECT_EQ(title.text(), QStringLiteral("@anna retweeted"));
    EXPECT_EQ(colourAt(title, 0), row.highlightColor());
    EXPECT_EQ(colourAt(title, 4), row.highlightColor());
    EXPECT_NE(colourAt(title, 6), row.highlightColor());

    row.configure(makeStatus(QStringLiteral("not a retweet")));
    EXPECT_EQ(row.label()->attributedText().text(), QStringLiteral("@anna retweeted")) << "a non-retweet changes nothing";

    row.onThemeChange(*Theme::defaultDark(), QColor(9, 99, 199), QColor(1, 1, 1));
    EXPECT_EQ(colourAt(row.label()->attributedText(), 1), QColor(9, 99, 199)) << "the name takes the new tint at once";
    EXPECT_EQ(colourAt(row.label()->attributedText(), 7), Theme::defaultDark()->secondaryTextColor());

    const QFont before = row.label()->attributedText().attributes().font;
    row.onTextSizeChange(6);
    EXPECT_EQ(row.label()->attributedText().attributes().font, before) << "the font changes with the next configure";
    row.configure(retweetBy(QStringLiteral("a_very_long_screen_name_that_cannot_fit_anywhere_at_all")));
    EXPECT_EQ(row.label()->attributedText().attributes().font.pixelSize(), 22);
    EXPECT_EQ(row.label()->layoutFor(200).lineCount, 1) << "a long name is cut at the end of one line";
}

TEST(QuotedStatus, StripAndReplyLineFollowTheStatusAndEntitiesAreColouredNotLinked) {
    platform::UserDefaults::standard().remove(SettingsKeys::statusCellLayout);
    QuotedStatusView box;
    ASSERT_FALSE(box.isCompact());
    box.resize(320, 400);
    box.show();

    Status quoted = makeStatus(QStringLiteral("#tag and #hidden"));
    addHashtag(quoted, 0, 4, QStringLiteral("tag"));
    addHashtag(quoted, 9, 16, QStringLiteral("hidden"), false);
    quoted.setInReplyToStatusId(QStringLiteral("42"));
    quoted.setInReplyToScreenName(QStringLiteral("ben"));
    addMedia(quoted, MediaEntity::Type::photo, QStringLiteral("p"), QStringLiteral("::bad::"), 0.5);
    box.configure(quoted);
    EXPECT_FALSE(box.inReplyTo->isHidden());
    EXPECT_FALSE(box.iv->isHidden());
    EXPECT_EQ(box.name->text(), QStringLiteral("Anna"));
    EXPECT_EQ(box.screenName->text(), QStringLiteral("@anna"));
    const auto text = box.text->attributedText();
    EXPECT_TRUE(text.links().isEmpty());
    EXPECT_NE(colourAt(text, 1), colourAt(text, 10)) << "a display hashtag is tinted, a hidden one is not";
    EXPECT_EQ(box.iv->heightForWidth(320), 180) << "quoted media always show at 16:9";
    EXPECT_EQ(box.iv->singleImageDisplayMode, StatusMediaView::DisplayMode::fill);

    Status plain = makeStatus(QStringLiteral("plain"));
    plain.setUser(User());
    box.configure(plain);
    EXPECT_TRUE(box.inReplyTo->isHidden());
    EXPECT_TRUE(box.iv->isHidden());
    EXPECT_EQ(box.screenName->text(), QStringLiteral("@"));

    box.configure(quoted);
    box.onThemeChange(*Theme::defaultDark(), QColor(200, 0, 0), QColor(100, 0, 0));
    EXPECT_EQ(colourAt(box.text->attributedText(), 1), Theme::defaultDark()->primaryTextColor())
        << "until the next configure, entities show in the primary colour";
    box.configure(quoted);
    EXPECT_EQ(colourAt(box.text->attributedText(), 1), QColor(200, 0, 0));
}

TEST(QuotedStatus, CompactArrangementPutsASquareThumbnailBesideTheText) {
    platform::UserDefaults::standard().setValue(SettingsKeys::statusCellLayout, 2);
    QuotedStatusView box;
    platform::UserDefaults::standard().remove(SettingsKeys::statusCellLayout);
    ASSERT_TRUE(box.isCompact());
    Status quoted = makeStatus(QStringLiteral("four pictures"));
    for (int i = 0; i < 4; ++i)
        addMedia(quoted, MediaEntity::Type::photo, QString::number(i), QStringLiteral("::bad::"));
    box.configure(quoted);
    box.resize(320, box.layout()->totalHeightForWidth(320));
    box.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.iv->size(), QSize(70, 70));
    EXPECT_GT(box.iv->x(), box.text->x());
    EXPECT_EQ(box.iv->tileFrame(0), QRectF(0, 0, 34, 34));
    EXPECT_EQ(box.iv->placedTileCount(), 4);
}

TEST(UserRow, FollowerLineDescriptionAndLinks) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(UserTableViewCell::followersText(12345, english), QStringLiteral("12,345 followers"));
    EXPECT_EQ(UserTableViewCell::followersText(1, english), QStringLiteral("One follower"));
    EXPECT_EQ(UserTableViewCell::followersText(0, english), QStringLiteral("No followers"));
    EXPECT_EQ(UserTableViewCell::followersText(2, english), QStringLiteral("2 followers"));

    UserTableViewCell row;
    LinkDelegate delegate;
    row.setDelegate(&delegate);
    row.resize(360, 100);
    row.show();
    User quiet = makeUser(QStringLiteral("1"), QStringLiteral("quiet"));
    quiet.setProfileImageUrl(QStringLiteral("not an address"));
    row.configure(quiet);
    EXPECT_TRUE(row.desc->isHidden());
    EXPECT_TRUE(row.avatar->pixmap().isNull());
    const int withoutDescription = row.preferredHeight(360);

    User talker = makeUser(QStringLiteral("2"), QStringLiteral("talker"));
    talker.setDesc(QStringLiteral("friends with @bob"));
    UserMentionEntity bob = UserMentionEntity::make();
    bob.setId(QStringLiteral("12"));
    bob.setScreenName(QStringLiteral("bob"));
    auto mentions = talker.userMentionEntities();
    mentions.append(bob);
    row.configure(talker);
    EXPECT_FALSE(row.desc->isHidden()) << "a reused row shows the new user's description";
    EXPECT_GT(row.preferredHeight(360), withoutDescription);
    row.resize(360, row.preferredHeight(360));

    const QTextLine line = row.desc->layoutFor(row.desc->width()).layout->lineAt(0);
    const QPoint onMention(int((line.cursorToX(13) + line.cursorToX(17)) / 2), int(line.height() / 2));
    QTest::mouseClick(row.desc, Qt::LeftButton, {}, onMention);
    ASSERT_EQ(delegate.selected.size(), 1);
    EXPECT_EQ(delegate.selected[0].kind, StatusLink::Kind::user);
    EXPECT_EQ(delegate.selected[0].userId, QStringLiteral("12"));
    EXPECT_EQ(delegate.selected[0].screenName, QStringLiteral("bob"));
    QContextMenuEvent press(QContextMenuEvent::Mouse, onMention, row.desc->mapToGlobal(onMention));
    QCoreApplication::sendEvent(row.desc, &press);
    ASSERT_EQ(delegate.longPressed.size(), 1);
    EXPECT_EQ(delegate.lastView, row.desc);
    EXPECT_EQ(delegate.lastPoint, onMention);
}

TEST(SimpleCell, RecoloursTheLabelsItHas) {
    SimpleTableViewCell plain(SimpleTableViewCell::Style::defaultStyle);
    SimpleTableViewCell detailed(SimpleTableViewCell::Style::value1);
    EXPECT_EQ(plain.detailTextLabel(), nullptr);
    ASSERT_NE(detailed.detailTextLabel(), nullptr);
    const ThemePtr dark = Theme::defaultDark();
    plain.onThemeChange(*dark, dark->tint(), dark->mutedTint());
    detailed.onThemeChange(*dark, dark->tint(), dark->mutedTint());
    EXPECT_EQ(plain.textLabel()->palette().color(QPalette::WindowText), dark->primaryTextColor());
    EXPECT_EQ(detailed.textLabel()->palette().color(QPalette::WindowText), dark->primaryTextColor());
    EXPECT_EQ(detailed.detailTextLabel()->palette().color(QPalette::WindowText), dark->secondaryTextColor());
}
