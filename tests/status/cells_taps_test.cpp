/*
 * Sends synthetic mouse and context-menu events to status rows and compares what their delegates
 * hear, written as lines of text, with an expected list. The recorders turn a callback into a
 * line, and take() hands the lines over and empties the list, so a check sees just what came in
 * since the one before. TapTest drives a single timeline cell in its own window; the other tests
 * run three kinds of row through one template, or put timeline cells into a table to cover reuse,
 * row selection and menus. Rows are configured, sized and shown before a click, because the click
 * points are read from the finished layout.
 */
#include "cells_test_support.h"
#include "kit/TableView.h"
#include "status/StatusDetailTableViewCell.h"
#include "status/StatusReplyTableViewCell.h"

#include <QScrollBar>
#include <gtest/gtest.h>

using namespace nuvra::status;
using namespace cellstest;

namespace {

// "image <index> of <ids of all the media>"
QString describeImage(int index, const QList<MediaEntity>& entities) {
    // The ids keep the order of the list, so one comparison covers the index, the media and their
    // order: index 2 with q1, q2 and q3 gives "image 2 of q1,q2,q3".
    QStringList ids;
    for (const MediaEntity& entity : entities)
        ids.append(entity.id());
    return QStringLiteral("image %1 of ").arg(index) + ids.join(QLatin1Char(','));
}

// Writes every report of a cell as one line of text.
struct Recorder : StatusTableViewCellDelegate {
    void didTapAvatar(StatusTableViewCell* cell) override { add(cell, QStringLiteral("avatar")); }
    void didTapInReplyTo(StatusTableViewCell* cell) override { add(cell, QStringLiteral("inReplyTo")); }
    void didTapQuotedStatus(StatusTableViewCell* cell) override { add(cell, QStringLiteral("quoted")); }
    void didTapRetweetedBy(StatusTableViewCell* cell) override { add(cell, QStringLiteral("retweetedBy")); }
    void didSelectLink(StatusTableViewCell* cell, const StatusLink& link) override {
        add(cell, QStringLiteral("link ") + describe(link));
        // The copy keeps the link's fields for checks that the text line cannot make, such as
        // comparing the QUrl itself.
        lastLink = link;
    }
    void didLongPressLink(StatusTableViewCell* cell, const StatusLink& link, QWidget* source,
                          const QPoint& point) override {
        add(cell, QStringLiteral("longPress ") + describe(link));
        lastLink = link;
        lastSource = source;
        lastPoint = point;
    }
    void didSelectMedia(StatusTableViewCell* cell, const MediaEntity& entity) override {
        add(cell, QStringLiteral("media ") + entity.id());
    }
    void didSelectImage(StatusTableViewCell* cell, int index, const QList<MediaEntity>& entities) override {
        add(cell, describeImage(index, entities));
    }
    void didSelectAction(StatusTableViewCell* cell, nuvra::settings::StatusAction action) override {
        add(cell, QStringLiteral("action ") + statusActionName(action));
    }
    // Every callback reports through here, so lastCell belongs to the newest line.
    void add(StatusTableViewCell* cell, const QString& line) {
        lines.append(line);
        lastCell = cell;
    }
    // Only the lines are reset; lastCell, lastLink, lastSource and lastPoint keep their values.
    // The long-press waits depend on the emptying: they wait for a non-empty list, so a leftover
    // line would end them at once.
    QStringList take() { return std::exchange(lines, {}); }
    QStringList lines;
    StatusTableViewCell* lastCell = nullptr;
    QWidget* lastSource = nullptr;
    QPoint lastPoint;
    // Empty until the first link report, so a test asserts that it holds a value before reading
    // it.
    std::optional<StatusLink> lastLink;
};

// Adds a reply target and a quoted status to the three links of linkedStatus, so that a single
// cell shows all the targets the tap test needs.
Status richStatus() {
    Status status = linkedStatus(QStringLiteral("100"));
    status.setInReplyToStatusId(QStringLiteral("99"));
    status.setInReplyToScreenName(QStringLiteral("ben"));
    Status quoted = makeStatus(QStringLiteral("quoted words"), QStringLiteral("98"));
    status.setQuotedStatus(quoted);
    return status;
}

// Clicks the widget under the point, as the window would deliver the click.
void click(QWidget* widget, const QPoint& point) {
    // QTest::mouseClick sends the event straight to the widget it is given, without looking for a
    // child under the point. childAt does that search and returns null where no child lies, in
    // which case the widget itself is clicked. The point is then mapped, since the target expects
    // its own coordinates.
    QWidget* target = widget->childAt(point) ? widget->childAt(point) : widget;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, point));
}

class TapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout is a stored setting and StatusCellInTable also sets it to 1, so it is put
        // back to 0 before each test's cell is created.
        setLayout(0);
        cell = std::make_unique<StatusTableViewCell>();
        cell->setStatusDelegate(&recorder);
    }
    void show(const Status& status) {
        // Configuring comes first because showAt asks the cell for its preferred height, which has
        // to be that of the new content. A test may call this again to reuse the cell for another
        // status.
        cell->configure(status);
        showAt(*cell, 420);
    }
    // Declared before the cell and therefore destroyed after it, so the cell's delegate outlives
    // the cell.
    Recorder recorder;
    std::unique_ptr<StatusTableViewCell> cell;
};

} // namespace

TEST_F(TapTest, EveryTapReachesTheDelegateWithItsArgument) {
    show(richStatus());
    click(cell->avatar(), cell->avatar()->rect().center());
    click(cell->inReplyTo()->label(), QPoint(10, cell->inReplyTo()->label()->height() / 2));
    click(cell->quoted(), QPoint(cell->quoted()->width() - 6, 6));
    for (const QString& link : {QStringLiteral("hashtag://news"), QStringLiteral("user://12/anna"),
                                QStringLiteral("https://example.org/story")}) {
        // Where a link lies depends on fonts and line breaks, so its place is searched for by
        // value in the laid-out text. No match gives nullopt, hence the assertion before the point
        // is used.
        const auto point = pointOnLink(cell->text(), link);
        ASSERT_TRUE(point) << qPrintable(link);
        click(cell->text(), *point);
    }
    click(cell->replyButton()->button(), QPoint(15, 15));
    click(cell->quoteButton()->button(), QPoint(15, 15));
    click(cell->retweetButton()->button(), QPoint(15, 15));
    click(cell->likeButton()->button(), QPoint(15, 15));
    // Comparing the whole list in click order also catches a target that reports twice, not at
    // all, or through a neighbour's callback.
    EXPECT_EQ(
        recorder.take(),
        (QStringList{QStringLiteral("avatar"), QStringLiteral("inReplyTo"), QStringLiteral("quoted"),
                     QStringLiteral("link hashtag news"), QStringLiteral("link user 12 anna"),
                     QStringLiteral("link web https://example.org/story"), QStringLiteral("action reply"),
                     QStringLiteral("action quote"), QStringLiteral("action retweet"), QStringLiteral("action like")}));
    EXPECT_EQ(recorder.lastCell, cell.get());

    // Text outside links, the name and the screen name report nothing: the row takes those clicks.
    click(cell->text(), *pointOffLinks(cell->text()));
    click(cell->name(), QPoint(3, 5));
    EXPECT_TRUE(recorder.take().isEmpty());
}

// The photos belong to the retweeted status and the outer one has none, so the image reports show
// that the cell presents the inner status's media next to the row for the retweet.
TEST_F(TapTest, RetweetedByRowAndMediaTiles) {
    Status outer = makeStatus(QStringLiteral("RT"), QStringLiteral("7"));
    outer.setUser(makeUser(QStringLiteral("70"), QStringLiteral("gus")));
    Status inner = makeStatus(QStringLiteral("two photos"), QStringLiteral("6"));
    addMedia(inner, MediaEntity::Type::photo, QStringLiteral("p1"), QString(), 1.0);
    addMedia(inner, MediaEntity::Type::photo, QStringLiteral("p2"), QString(), 1.0);
    outer.setRetweetedStatus(inner);
    show(outer);
    click(cell->retweetedBy(), QPoint(30, cell->retweetedBy()->height() / 2));
    const StatusMediaView* strip = cell->mediaView();
    // Tile 1 is clicked before tile 0, so an index that merely counted the clicks would not match.
    // The tile frames are in the media view's own coordinates, which is why the click goes to that
    // view.
    click(cell->mediaView(), strip->tileFrame(1).center().toPoint());
    click(cell->mediaView(), strip->tileFrame(0).center().toPoint());
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("retweetedBy"), QStringLiteral("image 1 of p1,p2"),
                                            QStringLiteral("image 0 of p1,p2")}));

    // The same cell now goes from a retweet with two photos to a plain status with one video. A
    // single medium is reported as the entity itself, without an index or a list.
    Status single = makeStatus(QStringLiteral("one video"), QStringLiteral("8"));
    addMedia(single, MediaEntity::Type::video, QStringLiteral("v1"), QString(), 1.0);
    show(single);
    click(cell->mediaView(), cell->mediaView()->tileFrame(0).center().toPoint());
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("media v1")});
}

namespace {

// The media and quoted-box reports of the focused and reply rows, written as Recorder writes them;
// their other reports are not wanted here.
template <class Delegate>
struct MediaRecorder : Delegate {
    // The callbacks here carry no cell, unlike those of Recorder, so one template can serve both
    // delegate interfaces. The empty bodies keep link reports out of the compared lines.
    void didSelectLink(const StatusLink&) override {}
    void didLongPressLink(const StatusLink&, QWidget*, const QPoint&) override {}
    void didSelectMedia(const MediaEntity& entity) override { lines.append(QStringLiteral("media ") + entity.id()); }
    void didSelectImage(int index, const QList<MediaEntity>& entities) override {
        lines.append(describeImage(index, entities));
    }
    QStringList take() { return std::exchange(lines, {}); }
    QStringList lines;
};

// The tap on the quoted box is recorded as well, so a click that reached both the tile and the box
// would leave two lines and fail the comparison.
struct DetailMediaRecorder : MediaRecorder<StatusDetailTableViewCellDelegate> {
    void didTapAvatar() override {}
    void didTapQuotedStatus() override { lines.append(QStringLiteral("quoted")); }
    void didTapReply() override {}
    void didTapQuote() override {}
    void didTapRetweet(StatusDetailTableViewCell*) override {}
    void didTapLike(StatusDetailTableViewCell*) override {}
    void didLongPressLikeButton(CounterButton*) override {}
    void didLongPressRetweetButton(CounterButton*) override {}
    void didTapMore(QWidget*) override {}
    void didTapSourceLabel(QWidget*) override {}
    void didTapRetweeters() override {}
};

// In this interface the avatar and quoted-box callbacks carry the cell while the media callbacks
// do not, so only these two differ from the shared recorder.
struct ReplyMediaRecorder : MediaRecorder<StatusReplyTableViewCellDelegate> {
    void didTapAvatar(StatusReplyTableViewCell*) override {}
    void didTapQuotedStatus(StatusReplyTableViewCell*) override { lines.append(QStringLiteral("quoted")); }
};

// Shows the status in a new row of this kind, clicks tile `index` of the quoted box's media and
// returns what the row's delegate heard.
template <class Cell, class CellRecorder>
QStringList tapQuotedTile(const Status& status, int index) {
    // The recorder is declared first so that it outlives the cell that reports to it.
    CellRecorder recorder;
    Cell cell;
    // The setter has a different name on the timeline cell. With if constexpr, each instantiation
    // compiles only the call chosen for its cell type.
    if constexpr (std::is_same_v<Cell, StatusTableViewCell>)
        cell.setStatusDelegate(&recorder);
    else
        cell.setDelegate(&recorder);
    cell.configure(status);
    // The height follows from the configured content at this width, so the order is configure,
    // resize, show; the events are then processed before a tile frame is read.
    cell.resize(420, cell.preferredHeight(420));
    cell.show();
    QApplication::processEvents();
    const StatusMediaView* strip = cell.quoted()->iv;
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a list.
    EXPECT_TRUE(strip->isVisible());
    click(cell.quoted()->iv, strip->tileFrame(index).center().toPoint());
    return recorder.take();
}

} // namespace

// A tap on a medium of the quoted box opens that medium through the row's delegate, exactly as a
// tap on the row's own media does, in all three status rows; the box's own tap does not fire.
TEST(QuotedMediaTap, ReachesTheRowsDelegateWithTheTappedMedium) {
    setLayout(0);
    // The quoting statuses have no media of their own, so a media line can only come from the
    // quoted box.
    Status oneMedium = makeStatus(QStringLiteral("quoting one"), QStringLiteral("300"));
    Status quotedOne = makeStatus(QStringLiteral("one photo"), QStringLiteral("301"));
    addMedia(quotedOne, MediaEntity::Type::photo, QStringLiteral("q1"), QString(), 1.0);
    oneMedium.setQuotedStatus(quotedOne);
    Status threeMedia = makeStatus(QStringLiteral("quoting three"), QStringLiteral("302"));
    Status quotedThree = makeStatus(QStringLiteral("three photos"), QStringLiteral("303"));
    for (const char* id : {"q1", "q2", "q3"})
        addMedia(quotedThree, MediaEntity::Type::photo, QString::fromLatin1(id), QString(), 1.0);
    threeMedia.setQuotedStatus(quotedThree);

    struct Row {
        const char* name;
        // Each instantiation of tapQuotedTile has this same signature, so a plain function pointer
        // lets one loop run all three kinds of row.
        QStringList (*tap)(const Status&, int);
    };
    const Row rows[] = {
        {"timeline row", &tapQuotedTile<StatusTableViewCell, Recorder>},
        {"focused row", &tapQuotedTile<StatusDetailTableViewCell, DetailMediaRecorder>},
        {"reply row", &tapQuotedTile<StatusReplyTableViewCell, ReplyMediaRecorder>},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One medium arrives as the entity, several as an index into the full list. Tile 2 is the
        // last of three, so the second check also shows that the index counts from zero.
        EXPECT_EQ(row.tap(oneMedium, 0), QStringList{QStringLiteral("media q1")});
        EXPECT_EQ(row.tap(threeMedia, 2), QStringList{QStringLiteral("image 2 of q1,q2,q3")});
    }
}

TEST_F(TapTest, LinkLongPressReportsTheLabelAndThePoint) {
    show(richStatus());
    const auto point = pointOnLink(cell->text(), QStringLiteral("user://12/anna"));
    ASSERT_TRUE(point);
    // Press and release are sent separately because the report has to come while the button is
    // still down. The single expected line then shows that the release did not add an ordinary
    // link tap.
    QTest::mousePress(cell->text(), Qt::LeftButton, Qt::NoModifier, *point);
    ASSERT_TRUE(waitUntil([&] { return !recorder.lines.isEmpty(); }));
    QTest::mouseRelease(cell->text(), Qt::LeftButton, Qt::NoModifier, *point);
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("longPress user 12 anna")});
    EXPECT_EQ(recorder.lastSource, cell->text());
    // The reported point is in the text view's own coordinates, the same ones the press was sent
    // with.
    EXPECT_EQ(recorder.lastPoint, *point);

    // Deleted delegates get nothing.
    struct ObjectRecorder : QObject, Recorder{}* objectRecorder = new ObjectRecorder;
    // The new delegate is also a QObject, and after its deletion the cell must return null as its
    // delegate. The click that follows goes through the avatar's reporting path with no delegate
    // set, and must get through it without a call to the deleted object.
    cell->setStatusDelegate(objectRecorder);
    delete objectRecorder;
    EXPECT_EQ(cell->statusDelegate(), nullptr);
    click(cell->avatar(), cell->avatar()->rect().center());
}

// Link values reach the delegate exactly as the text holds them: a numeric user id is not read as
// an address, a tag keeps its case and its letters, a web address keeps its query and fragment.
TEST_F(TapTest, LinkValuesReachTheDelegateUnchanged) {
    struct Case {
        const char* name;
        QString word; // the linked word in the text
        // Selects which helper adds the entity and so which fields count: tag for a hashtag,
        // userId and screenName for a mention, expanded for a url. The other fields stay empty.
        enum { hashtag, mention, url } entity;
        QString tag, userId, screenName, expanded;
        QString expected;
    };
    // Serves as the input, as part of the expected line and as the QUrl to compare with. Its
    // escapes are already percent-encoded, which matches the fully encoded form that describe
    // writes.
    const QString web = QStringLiteral("https://example.org/a/b?q=caf%C3%A9&x=1#part-2");
    const Case cases[] = {
        {"small user id",
         QStringLiteral("@Zo"),
         Case::mention,
         {},
         QStringLiteral("7"),
         QStringLiteral("Zo"),
         {},
         QStringLiteral("user 7 Zo")},
        {"two-digit user id",
         QStringLiteral("@anna"),
         Case::mention,
         {},
         QStringLiteral("12"),
         QStringLiteral("anna"),
         {},
         QStringLiteral("user 12 anna")},
        {"long user id",
         QStringLiteral("@Ben_X"),
         Case::mention,
         {},
         QStringLiteral("4294967296123"),
         QStringLiteral("Ben_X"),
         {},
         QStringLiteral("user 4294967296123 Ben_X")},
        {"umlauts and accents",
         QString::fromUtf8("#ÜberCafé"),
         Case::hashtag,
         QString::fromUtf8("ÜberCafé"),
         {},
         {},
         {},
         QString::fromUtf8("hashtag ÜberCafé")},
        {"Japanese",
         QString::fromUtf8("#日本語"),
         Case::hashtag,
         QString::fromUtf8("日本語"),
         {},
         {},
         {},
         QString::fromUtf8("hashtag 日本語")},
        {"mixed case",
         QStringLiteral("#SwiftUI"),
         Case::hashtag,
         QStringLiteral("SwiftUI"),
         {},
         {},
         {},
         QStringLiteral("hashtag SwiftUI")},
        {"query and fragment",
         QStringLiteral("example.org/a"),
         Case::url,
         {},
         {},
         {},
         web,
         QStringLiteral("web ") + web},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("see ") + c.word + QStringLiteral(" and more words after it");
        Status status = makeStatus(text, QStringLiteral("50"));
        // The word follows the four characters of "see ", and end is exclusive: "@Zo" has size 3
        // and covers 4 to 7. QString sizes count UTF-16 units, so "#日本語" has size 4 and ends at 8.
        const int start = 4, end = 4 + int(c.word.size());
        if (c.entity == Case::hashtag)
            addHashtag(status, start, end, c.tag);
        else if (c.entity == Case::mention)
            addMention(status, start, end, c.userId, c.screenName);
        else
            addUrl(status, start, end, c.expanded);
        show(status);
        // The text has just one link, so its value is taken from the first run. The test thus does
        // not depend on how the value is spelled inside the text.
        const auto point = pointOnLink(cell->text(), cell->text()->attributedText().links().runs().at(0).value);
        ASSERT_TRUE(point);
        click(cell->text(), *point);
        EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("link ") + c.expected});
        ASSERT_TRUE(recorder.lastLink);
        if (c.entity == Case::url) {
            // Strict mode parses the address without correcting it, so the link is compared with
            // exactly the address that went in.
            EXPECT_EQ(recorder.lastLink->url, QUrl(web, QUrl::StrictMode));
        }

        QTest::mousePress(cell->text(), Qt::LeftButton, Qt::NoModifier, *point);
        ASSERT_TRUE(waitUntil([&] { return !recorder.lines.isEmpty(); }));
        QTest::mouseRelease(cell->text(), Qt::LeftButton, Qt::NoModifier, *point);
        EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("longPress ") + c.expected});

        // A secondary click is no long press: it goes on to the row's context menu.
        QContextMenuEvent press(QContextMenuEvent::Mouse, *point, cell->text()->mapToGlobal(*point));
        // sendEvent returns after the event has been handled, so the list can be checked at once,
        // without a wait.
        QCoreApplication::sendEvent(cell->text(), &press);
        EXPECT_TRUE(recorder.take().isEmpty());

        // The context menu reads the same link the same way.
        const auto item = cell->contextMenuItem(status, cell->text()->mapTo(cell.get(), *point));
        ASSERT_TRUE(item);
        // The kinds are tried in turn, and what is neither a user nor a hashtag must be a url.
        // That is asserted before the pointer from as is used.
        if (const auto* user = item->as<ContextMenuItem::User>()) {
            const auto name = std::get<ContextMenuScreenName>(user->userType);
            EXPECT_EQ(QStringLiteral("user ") + name.id + QLatin1Char(' ') + name.screenName, c.expected);
        } else if (const auto* tag = item->as<ContextMenuItem::Hashtag>()) {
            EXPECT_EQ(QStringLiteral("hashtag ") + tag->tag, c.expected);
        } else {
            ASSERT_EQ(item->kind(), ContextMenuItem::Kind::url);
            EXPECT_EQ(item->as<ContextMenuItem::Url>()->url, QUrl(web, QUrl::StrictMode));
        }
    }
}

namespace {

// A table of status rows, as the list screens build it.
struct Rows : nuvra::kit::TableViewDataSource, nuvra::kit::TableViewDelegate {
    std::vector<Status> statuses;
    StatusTableViewCellDelegate* cellDelegate = nullptr;
    // Counted by the factory that a test registers with the table, not by cellForRow, so it tells
    // new cells from reused ones.
    int created = 0;
    QStringList selected;
    // One entry per menu request, including a request for which the cell offers no item, so the
    // size counts requests.
    QList<std::optional<ContextMenuItem>> menus;

    int numberOfRows(const nuvra::kit::TableView&, int) const override { return int(statuses.size()); }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return statuses[size_t(path.row)].id();
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // The cast relies on the test having registered a factory under this identifier that makes
        // StatusTableViewCell objects.
        auto* cell =
            static_cast<StatusTableViewCell*>(table.dequeueReusableCell(QString(StatusTableViewCell::kIdentifier)));
        // The delegate and the content are set on every request, since a dequeued cell may have
        // shown another row before.
        cell->setStatusDelegate(cellDelegate);
        cell->configure(statuses[size_t(path.row)]);
        return cell;
    }
    void didSelectRow(nuvra::kit::TableView&, nuvra::kit::IndexPath path) override {
        selected.append(statuses[size_t(path.row)].id());
    }
    void contextMenuRequested(nuvra::kit::TableView& table, nuvra::kit::IndexPath path, const QPoint& global) override {
        auto* cell = static_cast<StatusTableViewCell*>(table.cellForRow(path));
        // The table passes a global position, and the cell looks up its item in its own
        // coordinates.
        menus.append(cell->contextMenuItem(statuses[size_t(path.row)], cell->mapFromGlobal(global)));
    }
};

} // namespace

TEST(StatusCellInTable, RowsRecycleCellsAndClicksOutsideTheCellsTargetsSelectTheRow) {
    setLayout(1);
    Recorder recorder;
    Rows rows;
    rows.cellDelegate = &recorder;
    // The ids run down from 1000 to 801, so row 0 has the id 1000 that the selection check
    // expects.
    for (int i = 0; i < 200; ++i)
        rows.statuses.push_back(linkedStatus(QString::number(1000 - i)));
    nuvra::kit::TableView table;
    table.registerCell(QString(StatusTableViewCell::kIdentifier), [&rows] {
        ++rows.created;
        return new StatusTableViewCell();
    });
    table.setDelegate(&rows);
    table.setDataSource(&rows);
    table.resize(420, 700);
    table.show();
    QApplication::processEvents();
    // The cells made for the first screen are the measure for reuse: without it, scrolling through
    // 200 rows would make far more.
    const int firstScreen = rows.created;
    EXPECT_GT(firstScreen, 2);
    // A step of 300 is less than the table's height of 700, so neighbouring positions overlap and
    // no row is jumped over. Processing events after each step lets the table settle before the
    // next one.
    for (int y = 0; y < table.contentHeight(); y += 300) {
        table.verticalScrollBar()->setValue(y);
        QApplication::processEvents();
    }
    // The margin of three allows for positions where more rows are partly visible than on the
    // first screen.
    EXPECT_LE(rows.created, firstScreen + 3) << "scrolling reuses the cells of rows that left the screen";
    for (auto* visible : table.visibleCells())
        EXPECT_EQ(visible->reuseIdentifier(), QStringLiteral("StatusTableViewCell"));

    table.scrollToTop();
    QApplication::processEvents();
    // Fetched only after the return to the top, because the scrolling may have given row 0 a
    // different cell.
    auto* cell = static_cast<StatusTableViewCell*>(table.cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    click(cell->name(), QPoint(4, cell->name()->height() / 2));
    EXPECT_EQ(rows.selected, QStringList{QStringLiteral("1000")});
    EXPECT_TRUE(recorder.take().isEmpty());
    click(cell->avatar(), cell->avatar()->rect().center());
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("avatar")});
    EXPECT_EQ(rows.selected.size(), 1) << "a tap on the avatar does not select the row";

    // A held press outside links asks the table for the row's menu, like a secondary click.
    const QPoint onName(4, cell->name()->height() / 2);
    QTest::mousePress(cell->name(), Qt::LeftButton, Qt::NoModifier, onName);
    // The menu has to open while the button is held, so the release is sent only after the wait.
    // The count of 1 checked below is still the earlier click on the name.
    ASSERT_TRUE(waitUntil([&] { return !rows.menus.isEmpty(); }));
    QTest::mouseRelease(cell->name(), Qt::LeftButton, Qt::NoModifier, onName);
    ASSERT_TRUE(rows.menus[0]);
    EXPECT_EQ(rows.menus[0]->kind(), ContextMenuItem::Kind::status);
    EXPECT_EQ(rows.selected.size(), 1) << "the release of a held press selects nothing";
}

TEST(StatusCellInTable, ASecondaryClickOnALinkOpensTheLinksMenu) {
    setLayout(0);
    Recorder recorder;
    Rows rows;
    rows.cellDelegate = &recorder;
    rows.statuses.push_back(linkedStatus(QStringLiteral("10")));
    nuvra::kit::TableView table;
    table.registerCell(QString(StatusTableViewCell::kIdentifier), [] { return new StatusTableViewCell(); });
    table.setDelegate(&rows);
    table.setDataSource(&rows);
    table.resize(420, 500);
    table.show();
    QApplication::processEvents();
    auto* cell = static_cast<StatusTableViewCell*>(table.cellForRow({0, 0}));
    ASSERT_TRUE(cell);

    // The text holds a hashtag, a mention and a web link, in this order.
    const ContextMenuItem::Kind kinds[] = {ContextMenuItem::Kind::hashtag, ContextMenuItem::Kind::user,
                                           ContextMenuItem::Kind::url};
    const auto runs = cell->text()->attributedText().links().runs();
    ASSERT_EQ(runs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(runs[i].value.toStdString());
        const auto point = pointOnLink(cell->text(), runs[i].value);
        ASSERT_TRUE(point);
        // Emptied for each link, so that entry 0 and the size of 1 below belong to the current
        // event.
        rows.menus.clear();
        QContextMenuEvent click(QContextMenuEvent::Mouse, *point, cell->text()->mapToGlobal(*point));
        // The event goes to the text view, yet the entry is made in the table's delegate. The
        // check therefore covers the whole way from the text through the cell to the table.
        QCoreApplication::sendEvent(cell->text(), &click);
        ASSERT_EQ(rows.menus.size(), 1) << "the table's menu opens for the row";
        ASSERT_TRUE(rows.menus[0]);
        EXPECT_EQ(rows.menus[0]->kind(), kinds[i]) << "the menu is the link's, not the status's";
        EXPECT_TRUE(recorder.take().isEmpty()) << "no long press";
    }
}
