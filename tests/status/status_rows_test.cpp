/*
 * Exercises the row views for statuses and users by configuring real widgets with fixture data and
 * then reading back their text, colours, geometry and delegate calls. Most tests follow one path:
 * build a status or user, configure the view, change the theme or text size, and check that the
 * content already shown follows without a second configure. The last test places four kinds of
 * cell in a table and compares pixels instead. Stored settings and the current theme are shared by
 * the whole process, so tests that change them remove the keys again. Geometry is read only once
 * the view has been given a size.
 */
#include "StatusFixtures.h"
#include "support/RowPixels.h"
#include "app/Theme.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"
#include "kit/TableView.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/SimpleTableViewCell.h"
#include "status/StatusReplyTableViewCell.h"
#include "status/StatusTableViewCell.h"
#include "status/UserTableViewCell.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace nuvra::app;

using namespace statustest;
using namespace nuvra::status;
using namespace nuvra::testsupport;

namespace {

// Falls back to the text's base colour where no colour run covers the position, so tinted and
// untinted characters can be compared in the same way.
QColor colourAt(const nuvra::kit::AttributedText& text, int position) {
    const auto run = text.foregrounds().at(position);
    return run ? run->value : text.attributes().foreground;
}

// The retweeter is the user of the outer status; the inner status, with id 5, is the one being
// retweeted. The row has to take its name from the outer one.
Status retweetBy(const QString& screenName) {
    Status outer = makeStatus(QStringLiteral("RT"));
    outer.setUser(makeUser(QStringLiteral("7"), screenName));
    outer.setRetweetedStatus(makeStatus(QStringLiteral("original"), QStringLiteral("5")));
    return outer;
}

// Records what a row reports, in order of arrival. The view pointer is only kept for comparison
// and is not owned.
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
    // In "@anna retweeted" the name fills positions 0 to 4, so this is its last letter. Position 6
    // is the "r" of "retweeted", which must be outside the tint.
    EXPECT_EQ(colourAt(title, 4), row.highlightColor());
    EXPECT_NE(colourAt(title, 6), row.highlightColor());

    // This status has no retweeted status inside it. The earlier title has to survive, because the
    // theme and size checks below still read it.
    row.configure(makeStatus(QStringLiteral("not a retweet")));
    EXPECT_EQ(row.label()->attributedText().text(), QStringLiteral("@anna retweeted"))
        << "a non-retweet changes nothing";

    // No configure call comes in between, so the row has to recolour the title it is already
    // showing.
    row.onThemeChange(*Theme::defaultDark(), QColor(9, 99, 199), QColor(1, 1, 1));
    EXPECT_EQ(colourAt(row.label()->attributedText(), 1), QColor(9, 99, 199)) << "the name takes the new tint at once";
    EXPECT_EQ(colourAt(row.label()->attributedText(), 7), Theme::defaultDark()->secondaryTextColor());

    row.onTextSizeChange(6);
    EXPECT_EQ(row.label()->attributedText().attributes().font.pixelSize(), 22)
        << "the shown title takes the new size at once";
    EXPECT_EQ(colourAt(row.label()->attributedText(), 1), QColor(9, 99, 199)) << "and keeps its colours";
    EXPECT_EQ(row.label()->attributedText().text(), QStringLiteral("@anna retweeted"));
    // Configuring after a size change must build the new title at the current size, not at the one
    // the row started with.
    row.configure(retweetBy(QStringLiteral("a_very_long_screen_name_that_cannot_fit_anywhere_at_all")));
    EXPECT_EQ(row.label()->attributedText().attributes().font.pixelSize(), 22);
    // Measured at 200, narrower than the row's own 300, so the name could not fit without being
    // cut.
    EXPECT_EQ(row.label()->layoutFor(200).lineCount, 1) << "a long name is cut at the end of one line";
}

TEST(QuotedStatus, StripAndReplyLineFollowTheStatusAndEntitiesAreColouredNotLinked) {
    // Without a stored value the box takes its default arrangement. This must come before the box
    // is built, since the choice is made during construction.
    nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kStatusCellLayout);
    QuotedStatusView box;
    ASSERT_FALSE(box.isCompact());
    box.resize(320, 400);
    box.show();

    Status quoted = makeStatus(QStringLiteral("#tag and #hidden"));
    // The ranges are start and end, with the end excluded: "#tag" is 0 to 4 and "#hidden" is 9 to
    // 16 of the 16 characters. Positions 1 and 10, used in the checks, therefore fall inside the
    // first and second hashtag.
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
    // 320 * 9 / 16 = 180.
    EXPECT_EQ(box.iv->heightForWidth(320), 180) << "quoted media always show at 16:9";
    EXPECT_EQ(box.iv->singleImageDisplayMode, StatusMediaView::DisplayMode::fill);

    // The same box is configured again, so the reply line and media shown for the previous status
    // have to be hidden. A default user has no screen name, which leaves just the "@" sign.
    Status plain = makeStatus(QStringLiteral("plain"));
    plain.setUser(User());
    box.configure(plain);
    EXPECT_TRUE(box.inReplyTo->isHidden());
    EXPECT_TRUE(box.iv->isHidden());
    EXPECT_EQ(box.screenName->text(), QStringLiteral("@"));

    // Brings the hashtags back, as the plain status has no entities whose colour could be checked.
    box.configure(quoted);
    box.onThemeChange(*Theme::defaultDark(), QColor(200, 0, 0), QColor(100, 0, 0));
    EXPECT_EQ(colourAt(box.text->attributedText(), 1), QColor(200, 0, 0)) << "entities take the new tint at once";
    EXPECT_EQ(colourAt(box.text->attributedText(), 10), Theme::defaultDark()->primaryTextColor());
    // Step 5 gives 20 pixels here. The size change rebuilds the text's font and must carry over
    // the colours set by the theme change just before it.
    box.onTextSizeChange(5);
    EXPECT_EQ(box.text->attributedText().attributes().font.pixelSize(), 20);
    EXPECT_EQ(colourAt(box.text->attributedText(), 1), QColor(200, 0, 0)) << "a text-size change keeps them too";
    EXPECT_EQ(box.text->attributedText().text(), QStringLiteral("#tag and #hidden"));
}

TEST(QuotedStatus, LongNamesAreElidedAndLeaveRoomForTheScreenName) {
    nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kStatusCellLayout);
    QuotedStatusView box;
    box.resize(260, 200);
    box.show();
    QCoreApplication::processEvents();
    Status quoted = makeStatus(QStringLiteral("words"));
    quoted.setUser(makeUser(QStringLiteral("3"), QStringLiteral("screen_name_here"),
                            QStringLiteral("A display name far too long for any narrow column at all")));
    box.configure(quoted);
    // Qt posts layout requests as events, so the labels have their new geometry only after these
    // are processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.name->shownText().endsWith(QChar(0x2026))) << "cut with an ellipsis, not mid-letter";
    EXPECT_LE(box.name->geometry().right(), box.screenName->x());
    EXPECT_GT(box.screenName->width(), 0) << "the screen name keeps a share of the line";
    // A widget's geometry is relative to its parent, so the right edge is compared with the
    // header's width and not with that of the box.
    const QWidget* header = box.name->parentWidget();
    EXPECT_LE(box.screenName->geometry().right(), header->width());

    // Short texts keep their natural widths.
    quoted.setUser(makeUser(QStringLiteral("3"), QStringLiteral("ann"), QStringLiteral("Ann")));
    box.configure(quoted);
    EXPECT_EQ(box.name->shownText(), QStringLiteral("Ann"));
    EXPECT_EQ(box.screenName->shownText(), QStringLiteral("@ann"));
}

TEST(QuotedStatus, CompactArrangementPutsASquareThumbnailBesideTheText) {
    // The value 2 selects the compact arrangement. It is needed only while the constructor runs:
    // the key is removed on the line after it, and the box must still be compact.
    nuvra::platform::UserDefaults::standard().setValue(nuvra::platform::SettingsKeys::kStatusCellLayout, 2);
    QuotedStatusView box;
    nuvra::platform::UserDefaults::standard().remove(nuvra::platform::SettingsKeys::kStatusCellLayout);
    ASSERT_TRUE(box.isCompact());
    Status quoted = makeStatus(QStringLiteral("four pictures"));
    for (int i = 0; i < 4; ++i)
        addMedia(quoted, MediaEntity::Type::photo, QString::number(i), QStringLiteral("::bad::"));
    box.configure(quoted);
    // The height depends on the width, so the layout is asked what it needs at 320 before the box
    // is shown.
    box.resize(320, box.layout()->totalHeightForWidth(320));
    box.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.iv->size(), QSize(70, 70));
    EXPECT_GT(box.iv->x(), box.text->x());
    // Four pictures form a two by two grid in the 70 pixel square: 34 + 2 + 34 = 70, with the 2 as
    // the gap between tiles.
    EXPECT_EQ(box.iv->tileFrame(0), QRectF(0, 0, 34, 34));
    EXPECT_EQ(box.iv->placedTileCount(), 4);
}

TEST(UserRow, FollowerLineDescriptionAndLinks) {
    // A fixed locale keeps the thousands separator in "12,345" independent of the machine's
    // settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(UserTableViewCell::followersText(12345, english), QStringLiteral("12,345 followers"));
    // One and zero have wordings of their own; the number itself appears from 2 upwards.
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
    // Baseline for the height without a description, taken from the same row that is reused below.
    const int withoutDescription = row.preferredHeight(360);

    User talker = makeUser(QStringLiteral("2"), QStringLiteral("talker"));
    talker.setDesc(QStringLiteral("friends with @bob"));
    UserMentionEntity bob = UserMentionEntity::make();
    bob.setId(QStringLiteral("12"));
    bob.setScreenName(QStringLiteral("bob"));
    // The list is not set back on the user, so the append has to reach the user's own mentions.
    // The click further down finds a link only if it does.
    auto mentions = talker.userMentionEntities();
    mentions.append(bob);
    row.configure(talker);
    EXPECT_FALSE(row.desc->isHidden()) << "a reused row shows the new user's description";
    EXPECT_GT(row.preferredHeight(360), withoutDescription);
    // Gives the description its full height before any position in it is worked out.
    row.resize(360, row.preferredHeight(360));

    const QTextLine line = row.desc->layoutFor(row.desc->width()).layout->lineAt(0);
    // In "friends with @bob" the mention runs from position 13 to 17. The point lies halfway
    // between those two x positions and halfway down the first line, so it hits the mention
    // whatever the font's widths are.
    const QPoint onMention(int((line.cursorToX(13) + line.cursorToX(17)) / 2), int(line.height() / 2));
    QTest::mouseClick(row.desc, Qt::LeftButton, {}, onMention);
    ASSERT_EQ(delegate.selected.size(), 1);
    EXPECT_EQ(delegate.selected[0].kind, StatusLink::Kind::user);
    EXPECT_EQ(delegate.selected[0].userId, QStringLiteral("12"));
    EXPECT_EQ(delegate.selected[0].screenName, QStringLiteral("bob"));
    // A context menu event stands for the long press. It is sent directly, so the delegate has
    // been called by the time sendEvent returns.
    QContextMenuEvent press(QContextMenuEvent::Mouse, onMention, row.desc->mapToGlobal(onMention));
    QCoreApplication::sendEvent(row.desc, &press);
    ASSERT_EQ(delegate.longPressed.size(), 1);
    EXPECT_EQ(delegate.lastView, row.desc);
    // The point arrives in the description label's own coordinates, matching the view passed with
    // it, and not in global ones.
    EXPECT_EQ(delegate.lastPoint, onMention);
}

TEST(SimpleCell, RecoloursTheLabelsItHas) {
    // The default style has no detail label, so the theme change below also covers the case where
    // that pointer is null.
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

namespace {

// A delegate that is a QObject, as the user-list screens are.
struct ScreenDelegate : QObject, LinkDelegate {};

// The name varies so that tests can choose a short or an overlong one. The description is fixed,
// which keeps the mention at positions 13 to 17.
User userWithMention(const QString& name) {
    User user = makeUser(QStringLiteral("2"), QStringLiteral("talker"), name);
    user.setDesc(QStringLiteral("friends with @bob"));
    UserMentionEntity bob = UserMentionEntity::make();
    bob.setId(QStringLiteral("12"));
    bob.setScreenName(QStringLiteral("bob"));
    auto mentions = user.userMentionEntities();
    mentions.append(bob);
    return user;
}

} // namespace

TEST(UserRow, TheDelegateIsHeldWeaklyAndLinksAfterItAreDropped) {
    UserTableViewCell row;
    row.resize(360, 100);
    row.show();
    row.configure(userWithMention(QStringLiteral("Talker")));
    row.resize(360, row.preferredHeight(360));
    // Because this delegate is a QObject, the row can notice its destruction and report a null
    // delegate afterwards.
    auto delegate = std::make_unique<ScreenDelegate>();
    row.setDelegate(delegate.get());
    ASSERT_EQ(row.delegate(), delegate.get());
    const QTextLine line = row.desc->layoutFor(row.desc->width()).layout->lineAt(0);
    const QPoint onMention(int((line.cursorToX(13) + line.cursorToX(17)) / 2), int(line.height() / 2));
    QTest::mouseClick(row.desc, Qt::LeftButton, {}, onMention);
    // Shows that the point really hits the link. Without this, the second click at the same point
    // would prove nothing.
    EXPECT_EQ(delegate->selected.size(), 1);

    delegate.reset();
    EXPECT_EQ(row.delegate(), nullptr) << "a screen that went away is no delegate";
    QTest::mouseClick(row.desc, Qt::LeftButton, {}, onMention); // reaches nothing, and does not crash
}

TEST(UserRow, LongNamesAreElidedAndATextSizeChangeRestylesTheDescription) {
    UserTableViewCell row;
    row.resize(240, 100);
    row.show();
    QCoreApplication::processEvents();
    row.configure(userWithMention(QStringLiteral("A display name far too long for any narrow column at all")));
    row.resize(240, row.preferredHeight(240));
    EXPECT_TRUE(row.name->shownText().endsWith(QChar(0x2026))) << "cut with an ellipsis, not mid-letter";
    // The name must stop at least 8 pixels short of the row's right edge.
    EXPECT_LE(row.name->geometry().right(), 240 - 8);

    // Taken at the starting text size, so the larger size can be shown to make the row taller at
    // the same width.
    const int before = row.preferredHeight(240);
    row.onTextSizeChange(6);
    EXPECT_EQ(row.desc->attributedText().attributes().font.pixelSize(), 21)
        << "the shown description takes the new size";
    // The single run is the "@bob" mention, which has to survive the restyling.
    EXPECT_EQ(row.desc->attributedText().links().runs().size(), 1u) << "its links stay";
    EXPECT_GT(row.preferredHeight(240), before);
    const ThemePtr dark = Theme::defaultDark();
    row.onThemeChange(*dark, dark->tint(), dark->mutedTint());
    // The theme change comes after the size change and must not put the description back to its
    // starting size.
    EXPECT_EQ(row.desc->attributedText().attributes().font.pixelSize(), 21);
    EXPECT_EQ(row.desc->attributedText().attributes().foreground, dark->primaryTextColor());
}

namespace {

// A list of three rows of one kind, each made and configured by the kind's maker.
class RowsOfAKind : public nuvra::kit::TableViewDataSource {
public:
    using Maker = std::function<nuvra::kit::TableViewCell*(nuvra::kit::TableViewCell* reused, int row)>;
    explicit RowsOfAKind(Maker maker) : maker_(std::move(maker)) {}
    int numberOfSections(const nuvra::kit::TableView&) const override { return 1; }
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return 3; }
    // The row number is unique because there is only one section.
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return QString::number(path.row);
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // The reuse identifier "row" has to match the one the table registers and the one given to
        // the cells when they are made.
        return maker_(table.dequeueReusableCell(QStringLiteral("row")), path.row);
    }

private:
    Maker maker_;
};

// Pairs a factory with the matching configure step. The configure step casts the cell without
// checking its type, so it may only receive cells made by the same entry.
struct RowKind {
    const char* name;
    std::function<nuvra::kit::TableViewCell*()> make;
    std::function<void(nuvra::kit::TableViewCell*, int row)> configure;
};

// Ids start at 300, 400 and 500 for the kinds that have them, so the second status row, for
// example, has id 301.
const RowKind kRowKinds[] = {
    {"status", [] { return new StatusTableViewCell(QStringLiteral("row")); },
     [](nuvra::kit::TableViewCell* cell, int row) {
         static_cast<StatusTableViewCell*>(cell)->configure(
             makeStatus(QStringLiteral("A status of a timeline, long enough for a second line of text in its row"),
                        QString::number(300 + row)));
     }},
    {"reply", [] { return new StatusReplyTableViewCell(QStringLiteral("row")); },
     [](nuvra::kit::TableViewCell* cell, int row) {
         static_cast<StatusReplyTableViewCell*>(cell)->configure(
             makeStatus(QStringLiteral("A reply under a status"), QString::number(400 + row)));
     }},
    {"user", [] { return new UserTableViewCell(QStringLiteral("row")); },
     [](nuvra::kit::TableViewCell* cell, int row) {
         User user = makeUser(QString::number(500 + row), QStringLiteral("grace"), QStringLiteral("Grace"));
         user.setDesc(QStringLiteral("Writes compilers"));
         static_cast<UserTableViewCell*>(cell)->configure(user);
     }},
    {"plain", [] { return new SimpleTableViewCell(SimpleTableViewCell::Style::defaultStyle, QStringLiteral("row")); },
     [](nuvra::kit::TableViewCell* cell, int row) {
         static_cast<SimpleTableViewCell*>(cell)->textLabel()->setText(QStringLiteral("from:ada %1").arg(row));
     }},
};

} // namespace

// The row the arrow keys select is drawn on the theme's selection colour laid over the row's own
// background, in both themes: every part of it, the texts that paint their own pictures too.
TEST(SelectedRow, EveryKindOfRowShowsItsSelectionInBothThemes) {
    auto& defaults = nuvra::platform::UserDefaults::standard();
    defaults.setValue(QStringLiteral("useSystemTintMode"), false);
    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        Theme::setStyle(false, style);
        const ThemePtr theme =
            Theme::current(style == ThemeStyle::Light ? InterfaceStyle::Light : InterfaceStyle::Dark);
        for (const RowKind& kind : kRowKinds) {
            // Names the failing combination, such as "reply dark", out of the eight that four
            // kinds and two themes give.
            SCOPED_TRACE(std::string(kind.name) + (style == ThemeStyle::Light ? " light" : " dark"));
            nuvra::kit::TableView table;
            table.registerCell(QStringLiteral("row"), kind.make);
            // The maker configures the cell it is handed and returns that same cell, so it depends
            // on the factory registered above to supply one.
            RowsOfAKind rows([&](nuvra::kit::TableViewCell* cell, int row) {
                kind.configure(cell, row);
                return cell;
            });
            theme->applyListPalette(&table, theme->mainBackground(), theme->tint());
            table.setDataSource(&rows);
            table.resize(400, 600);
            table.show();
            table.setFocus();
            QTest::keyClick(&table, Qt::Key_Down);
            // The first press selects row 0 and the second moves on to row 1, leaving row 0
            // unselected as the reference for the plain background.
            QTest::keyClick(&table, Qt::Key_Down);
            ASSERT_EQ(table.selectedRow(), (nuvra::kit::IndexPath{0, 1}));
            QApplication::processEvents();

            const QImage picture = table.viewport()->grab().toImage();
            // Leaves out the bottom two pixel lines of each row, so that anything drawn along the
            // border between rows does not count.
            const QRect plainRow = table.rectForRow({0, 0}).adjusted(0, 0, 0, -2);
            const QRect selectedRow = table.rectForRow({0, 1}).adjusted(0, 0, 0, -2);
            // The background covers more of a row than its text does, so the most frequent colour
            // stands for the background.
            const QColor plain = mostCommonColour(picture, plainRow);
            const QColor expected = laidOver(theme->tableCellSelection(), plain);
            // If both colours were equal, an unselected row would pass the next check, so the test
            // stops here instead.
            ASSERT_NE(expected, plain);
            EXPECT_EQ(mostCommonColour(picture, selectedRow), expected) << "the selected row is not drawn as selected";
            // The most frequent colour alone would miss a small label that still fills its own
            // area with the plain background; a count of zero does not.
            EXPECT_EQ(pixelsOfColour(picture, selectedRow, plain), 0)
                << "parts of the selected row keep the plain background";
        }
    }
    // The keys are removed before the resolver is reloaded, so that later tests do not inherit the
    // theme chosen here.
    defaults.remove(QStringLiteral("selectedThemeStyle"));
    defaults.remove(QStringLiteral("useSystemTintMode"));
    Theme::reloadResolver();
}
