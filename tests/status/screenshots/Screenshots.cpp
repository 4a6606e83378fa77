// Renders fixture statuses, users and the other status pieces to PNG files, for the eye.
// Usage: nuvra-screenshots [output folder]   (default: <build>/screenshots)
// Runs on the offscreen platform with its own settings and cache folders inside the output folder.

#include "StatusFixtures.h"
#include "app/Theme.h"
#include "kit/Icons.h"
#include "kit/RichTextView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "status/AvatarView.h"
#include "status/InReplyToView.h"
#include "status/QuotedStatusView.h"
#include "status/RetweetedByView.h"
#include "status/SimpleTableViewCell.h"
#include "status/StatusFonts.h"
#include "status/StatusMediaView.h"
#include "status/StatusText.h"
#include "status/TimestampLabel.h"
#include "status/UserTableViewCell.h"
#include "support/LocalPictureServer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

using namespace nuvra::app;

using namespace statustest;
using namespace nuvra::status;
using Type = MediaEntity::Type;

namespace {

// The output folder. It must be set before the first call to picture, which takes the server's
// root from it once and keeps it.
QString gOut;

// Returns the address under which the local server offers the named picture, drawing and saving it
// first if it does not exist yet. The server is created on the first call with qApp as an
// argument, so the QApplication has to exist by then.
QString picture(const QString& name, QSize size, QColor from, QColor to) {
    static auto* server = new LocalPictureServer(gOut + QStringLiteral("/images"), qApp);
    const QString path = gOut + QStringLiteral("/images/") + name;
    // The name alone decides. Later calls with the same name get the existing file whatever size
    // or colours they pass, and so does a later run into the same folder; after changing a
    // picture's colours, delete its file to see the change.
    if (QFile::exists(path))
        return server->urlOf(name).toString();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 3));
    // An ellipse centred in the picture, 40 percent of its width and half its height. For 1200 by
    // 800 it is 480 by 400 at (360, 200), so scaling and cropping of a tile can be judged by eye.
    painter.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.25, size.width() * 0.4, size.height() * 0.5));
    // Finishes the drawing before the image is written. QImage::save then takes the file format
    // from the extension in the name.
    painter.end();
    image.save(path);
    return server->urlOf(name).toString();
}

// The avatar file is named after the screen name, so statuses by the same user share one picture
// and should pass the same colour: the first call decides how it looks.
void withAvatar(Status& status, const QString& id, const QString& screenName, const QString& name, QColor colour) {
    User user = makeUser(id, screenName, name);
    user.setProfileImageUrl(
        picture(QStringLiteral("avatar-%1.png").arg(screenName), {96, 96}, colour, colour.darker(160)));
    status.setUser(user);
}

// A status row made of the pieces, as a timeline cell arranges them.
class DemoStatusCell : public nuvra::kit::TableViewCell, public ResponderTheme {
public:
    // The pieces are created by the member initialisers further down, which run before this body,
    // so the layouts can take them straight away. The "status" identifier is also the one main
    // registers and StatusList asks for.
    DemoStatusCell() : nuvra::kit::TableViewCell(QStringLiteral("status")) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(12, 10, 12, 10);
        outer->setSpacing(6);
        outer->addWidget(retweetedBy);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        avatar->setFixedSize(48, 48);
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* header = new QHBoxLayout;
        header->setSpacing(4);
        header->addWidget(name);
        // The stretch of 1 gives the screen name the width left between the name and the
        // timestamp, which pushes the timestamp to the right edge.
        header->addWidget(screenName, 1);
        header->addWidget(timestamp);
        column->addLayout(header);
        column->addWidget(inReplyTo);
        column->addWidget(text);
        column->addWidget(media);
        column->addWidget(quoted);
        row->addLayout(column, 1);
        outer->addLayout(row);
        // Ties the strip's height to its width, so the row height follows from the table's width
        // before any picture has loaded.
        media->setHeightForWidthRatio(16.0 / 9.0);
        // With the Ignored policy the text's own width has no influence on the layout, so a long
        // screen name cannot push the timestamp out of the row.
        screenName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The same instant that fixtureStatuses counts back from. Change both together, or the
        // ages in the pictures will no longer match the fixtures.
        timestamp->setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0)); });
        // Comes last in the constructor, so a theme change finds the row fully laid out.
        registerForThemeChanges();
    }
    // Fills the row from a status. For a retweet the outer status feeds just the "retweeted by"
    // line, and the avatar, names, text and media come from the retweeted one. Cells are reused,
    // so each optional piece is shown or hidden anew on every call.
    void configure(const Status& outer) {
        const bool retweet = !outer.retweetedStatus().isNull();
        const Status status = retweet ? outer.retweetedStatus() : outer;
        retweetedBy->setVisible(retweet);
        if (retweet)
            retweetedBy->configure(outer);
        avatar->setImage(status.user());
        name->setText(status.user().name());
        screenName->setText(QLatin1Char('@') + status.user().screenName());
        timestamp->setDate(status.timestamp());
        // Configure returns false for a status that is no reply and leaves the previous line in
        // the label, so without hiding it a reused cell would show the reply line of another
        // status.
        inReplyTo->setHidden(!inReplyTo->label()->configure(status));
        // The text carries its colour inside its attributes, so the colour current at this moment
        // is built in; onThemeChange has to replace it later.
        text->setAttributedText(attributedStatusText(status.displayText(), status.hashtagEntities(),
                                                     status.userMentionEntities(), status.urlEntities(),
                                                     {systemFont(15), primary, 1.5}));
        media->setHidden(status.mediaEntities().isEmpty());
        // Asks isHidden and not isVisible, because a child of a cell that is not on screen yet
        // counts as not visible even when it was never hidden.
        if (!media->isHidden())
            media->configure(status.mediaEntities());
        quoted->setHidden(status.quotedStatus().isNull());
        if (!quoted->isHidden())
            quoted->configure(status.quotedStatus());
    }
    void onThemeChange(const Theme& theme, const QColor& tint, const QColor& mutedTint) override {
        // Kept for later configure calls, which build the text with it.
        primary = theme.primaryTextColor();
        setBackgroundColor(theme.mainBackground());
        text->setLinkColor(tint);
        text->setActiveLinkColor(mutedTint);
        setTextColor(screenName, theme.secondaryTextColor());
        setTextColor(timestamp, theme.secondaryTextColor());
        setTextColor(name, theme.primaryTextColor());
        name->setFont(systemFont(15, QFont::Bold));
        // A cell that already shows a status needs its text recoloured here, since nobody
        // configures it again for a theme change. A cell not yet configured has no text, and the
        // first configure will use the new colour.
        if (!text->attributedText().text().isEmpty()) {
            nuvra::kit::AttributedText shown = text->attributedText();
            nuvra::kit::TextAttributes attributes = shown.attributes();
            attributes.foreground = primary;
            shown.applyAttributes(attributes);
            text->setAttributedText(shown);
        }
    }

    // Each piece is a child of the cell, so Qt deletes it together with the cell.
    RetweetedByView* retweetedBy = new RetweetedByView(this);
    AvatarView* avatar = new AvatarView(this);
    QLabel* name = new QLabel(this);
    QLabel* screenName = new QLabel(this);
    TimestampLabel* timestamp = new TimestampLabel(this);
    InReplyToView* inReplyTo = new InReplyToView(this);
    nuvra::kit::RichTextView* text = new nuvra::kit::RichTextView(this);
    StatusMediaView* media = new StatusMediaView(this);
    QuotedStatusView* quoted = new QuotedStatusView(this);
    QColor primary = Qt::black;
};

// Builds the statuses for the list picture. The order matters, because main picks entries by index
// for the media strips: 2 is the retweet, 3 to 5 are the galleries with two, three and four
// photos, and 6 is the video. Append new fixtures at the end, or adjust those indices.
std::vector<Status> fixtureStatuses() {
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
    std::vector<Status> list;

    Status plain =
        makeStatus(QStringLiteral("Shipping the new timeline today \U0001F680 #release notes by @grace_hopper at "
                                  "https://t.co/abc — thanks everyone who tested the builds this week!"),
                   QStringLiteral("1"));
    withAvatar(plain, QStringLiteral("2"), QStringLiteral("ada_lovelace"), QStringLiteral("Ada Lovelace"),
               QColor(80, 120, 200));
    // The entity positions are searched in the text and not written as numbers, because the rocket
    // before them takes two UTF-16 units and is easily miscounted. Each end is the start plus the
    // length: 8 for "#release", 13 for "@grace_hopper", 16 for the link.
    const QString shown = plain.displayText();
    const qsizetype tag = shown.indexOf(QStringLiteral("#release"));
    const qsizetype mention = shown.indexOf(QStringLiteral("@grace_hopper"));
    const qsizetype link = shown.indexOf(QStringLiteral("https://t.co/abc"));
    addHashtag(plain, tag, tag + 8, QStringLiteral("release"));
    addMention(plain, mention, mention + 13, QStringLiteral("3"), QStringLiteral("grace_hopper"));
    addUrl(plain, link, link + 16, QStringLiteral("https://example.com/notes"));
    plain.setTimestamp(now.addSecs(-3 * 60));
    list.push_back(plain);

    const QString replyText =
        QStringLiteral("@ada_lovelace @grace_hopper @linus Agreed, the anchored scrolling is the best part.");
    Status reply = makeStatus(replyText, QStringLiteral("2"));
    withAvatar(reply, QStringLiteral("4"), QStringLiteral("alan"), QStringLiteral("Alan Turing"), QColor(200, 120, 60));
    // The three mentions with their spaces take 14 + 14 + 7 = 35 characters, so the display text
    // starts at "Agreed". The names before it feed the reply line, and with three of them it ends
    // in "and 1 others".
    reply.setDisplayTextStart(35);
    reply.setDisplayText(replyText.mid(35));
    reply.setInReplyToStatusId(QStringLiteral("1"));
    reply.setInReplyToScreenName(QStringLiteral("ada_lovelace"));
    reply.setTimestamp(now.addSecs(-2 * 3600));
    list.push_back(reply);

    Status original = makeStatus(QStringLiteral("Sunset over the harbour, no filter."), QStringLiteral("3"));
    withAvatar(original, QStringLiteral("5"), QStringLiteral("grace_hopper"), QStringLiteral("Grace Hopper"),
               QColor(60, 160, 120));
    addMedia(original, Type::photo, QStringLiteral("p1"),
             picture(QStringLiteral("sunset.jpg"), {1200, 800}, QColor(250, 140, 60), QColor(90, 40, 120)), 1.5);
    original.setTimestamp(now.addSecs(-26 * 3600));
    // The text "RT" does not appear in the row, since DemoStatusCell shows the retweeted status.
    // The user set here is the one who retweeted.
    Status retweet = makeStatus(QStringLiteral("RT"), QStringLiteral("4"));
    withAvatar(retweet, QStringLiteral("4"), QStringLiteral("alan"), QStringLiteral("Alan Turing"),
               QColor(200, 120, 60));
    retweet.setRetweetedStatus(original);
    list.push_back(retweet);

    for (int count = 2; count <= 4; ++count) {
        Status gallery = makeStatus(QStringLiteral("%1 pictures from the trip #travel").arg(count),
                                    QStringLiteral("g%1").arg(count));
        withAvatar(gallery, QStringLiteral("6"), QStringLiteral("linus"), QStringLiteral("Linus"),
                   QColor(150, 80, 160));
        // The tag is the last word, so the size of the text serves as its end.
        addHashtag(gallery, gallery.displayText().indexOf(QLatin1Char('#')), gallery.displayText().size(),
                   QStringLiteral("travel"));
        // One colour for each possible tile. The file names depend on the tile and not on the
        // gallery, so the nine tiles of the three galleries share four pictures, and a fifth tile
        // would need a fifth colour.
        const QColor colours[] = {QColor(40, 120, 200), QColor(220, 80, 80), QColor(60, 170, 90), QColor(230, 190, 50)};
        for (int i = 0; i < count; ++i)
            addMedia(gallery, Type::photo, QStringLiteral("g%1-%2").arg(count).arg(i),
                     picture(QStringLiteral("trip-%1.jpg").arg(i), {800, 600}, colours[i], colours[i].darker(200)),
                     1.33);
        // Gives the galleries different ages: 15, 22 and 29 minutes.
        gallery.setTimestamp(now.addSecs(-(count * 7 + 1) * 60));
        list.push_back(gallery);
    }

    Status video = makeStatus(QStringLiteral("A short clip of the demo"), QStringLiteral("v"));
    withAvatar(video, QStringLiteral("2"), QStringLiteral("ada_lovelace"), QStringLiteral("Ada Lovelace"),
               QColor(80, 120, 200));
    addMedia(video, Type::video, QStringLiteral("v1"),
             picture(QStringLiteral("clip.jpg"), {640, 360}, QColor(20, 30, 60), QColor(60, 90, 160)), 16.0 / 9.0);
    video.setTimestamp(now.addSecs(-40));
    list.push_back(video);

    Status quoted = makeStatus(QStringLiteral("Replying to the question about caches: #layout is kept per width."),
                               QStringLiteral("q1"));
    withAvatar(quoted, QStringLiteral("5"), QStringLiteral("grace_hopper"), QStringLiteral("Grace Hopper"),
               QColor(60, 160, 120));
    addHashtag(quoted, quoted.displayText().indexOf(QLatin1Char('#')),
               quoted.displayText().indexOf(QLatin1Char('#')) + 7, QStringLiteral("layout"));
    // Makes the quoted status a reply with media of its own, so the quoted view is drawn with more
    // than plain text.
    quoted.setInReplyToStatusId(QStringLiteral("77"));
    quoted.setInReplyToScreenName(QStringLiteral("alan"));
    addMedia(quoted, Type::animatedGif, QStringLiteral("q-gif"),
             picture(QStringLiteral("chart.png"), {600, 300}, QColor(240, 240, 250), QColor(120, 160, 220)), 2.0);
    Status quoting = makeStatus(QStringLiteral("This is the thread to read \U0001F447"), QStringLiteral("q2"));
    withAvatar(quoting, QStringLiteral("4"), QStringLiteral("alan"), QStringLiteral("Alan Turing"),
               QColor(200, 120, 60));
    quoting.setQuotedStatus(quoted);
    // Five days back, so the list also shows a timestamp much older than the minutes and hours
    // above.
    quoting.setTimestamp(now.addSecs(-5 * 86400));
    list.push_back(quoting);
    return list;
}

class StatusList : public nuvra::kit::TableViewDataSource {
public:
    // Creating the list draws the pictures and starts the picture server if that has not happened
    // yet, so it needs the output folder and the QApplication first.
    std::vector<Status> statuses = fixtureStatuses();
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return int(statuses.size()); }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        // The row's identifier is the status id, so the ids in fixtureStatuses have to differ from
        // one another.
        return statuses[size_t(path.row)].id();
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // The cast holds because main registers "status" with a factory that makes DemoStatusCell
        // objects. Registering another class under that name would make it invalid.
        auto* cell = static_cast<DemoStatusCell*>(table.dequeueReusableCell(QStringLiteral("status")));
        cell->configure(statuses[size_t(path.row)]);
        return cell;
    }
};

class UserList : public nuvra::kit::TableViewDataSource {
public:
    std::vector<User> users;
    UserList() {
        struct Spec {
            const char* id;
            const char* screenName;
            const char* name;
            const char* desc;
            qint64 followers;
            QColor colour;
        };
        // The three users cover different cases: a follower count in the thousands, exactly one
        // and none, and a description that is missing in the middle row.
        const Spec specs[] = {
            {"2", "ada_lovelace", "Ada Lovelace", "Writes about engines and #math. Friends with @grace_hopper.", 12345,
             QColor(80, 120, 200)},
            {"5", "grace_hopper", "Grace Hopper", nullptr, 1, QColor(60, 160, 120)},
            {"4", "alan", "Alan Turing", "Puzzles, running and machines that think. example.com", 0,
             QColor(200, 120, 60)},
        };
        for (const Spec& spec : specs) {
            User user = makeUser(QString::fromLatin1(spec.id), QString::fromLatin1(spec.screenName),
                                 QString::fromLatin1(spec.name));
            user.setProfileImageUrl(picture(QStringLiteral("avatar-%1.png").arg(QString::fromLatin1(spec.screenName)),
                                            {96, 96}, spec.colour, spec.colour.darker(160)));
            user.setFollowersCount(spec.followers);
            // Without a description the user gets no entities either, since there is no text for
            // them to refer to.
            if (spec.desc) {
                user.setDesc(QString::fromUtf8(spec.desc));
                // Nothing is set back on the user after the appends, so this relies on the
                // returned lists writing through to it. Both described users get the same three
                // entities although each text contains just some of them: Ada's has the hashtag
                // and the mention, Alan's has the link.
                auto hashtags = user.hashtagEntities();
                HashtagEntity math = HashtagEntity::make();
                math.setText(QStringLiteral("math"));
                hashtags.append(math);
                auto mentions = user.userMentionEntities();
                UserMentionEntity grace = UserMentionEntity::make();
                grace.setId(QStringLiteral("5"));
                grace.setScreenName(QStringLiteral("grace_hopper"));
                mentions.append(grace);
                auto urls = user.urlEntities();
                UrlEntity site = UrlEntity::make();
                site.setDisplayUrl(QStringLiteral("example.com"));
                site.setExpandedUrl(QStringLiteral("https://example.com"));
                urls.append(site);
            }
            users.push_back(user);
        }
    }
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return int(users.size()); }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // As in StatusList, the identifier must be the one registered in main, where it stands for
        // UserTableViewCell.
        auto* cell = static_cast<UserTableViewCell*>(table.dequeueReusableCell(QStringLiteral("UserTableViewCell")));
        cell->configure(users[size_t(path.row)]);
        return cell;
    }
};

class SimpleRows : public nuvra::kit::TableViewDataSource {
public:
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return 4; }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        static const SimpleTableViewCell::Style kStyles[] = {
            SimpleTableViewCell::Style::defaultStyle, SimpleTableViewCell::Style::value1,
            SimpleTableViewCell::Style::value2, SimpleTableViewCell::Style::subtitle};
        // Each row asks for an identifier of its own, "simple0" to "simple3". Main registers one
        // cell style under each, so the row number decides which style is shown.
        auto* cell =
            static_cast<SimpleTableViewCell*>(table.dequeueReusableCell(QStringLiteral("simple%1").arg(path.row)));
        cell->textLabel()->setText(QStringLiteral("Title of row %1").arg(path.row + 1));
        // The detail label can be null, so it is checked before the text is set.
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText(QStringLiteral("Detail %1").arg(path.row + 1));
        (void)kStyles;
        return cell;
    }
};

// Not a test: a picture is taken once the animations and loads a screen starts have had their time.
void settle(int milliseconds) {
    // Runs events for the whole time given, even when there is nothing left to do, because it has
    // no condition that could end it sooner.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Writes a widget as PNG into the output folder and prints the path. The widget has to be shown
// before the call, since the 600 ms spent here are the time in which it gets its layout, loads its
// pictures and finishes its animations.
void save(QWidget& widget, const QString& name) {
    settle(600);
    const QString path = gOut + QLatin1Char('/') + name;
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

void themeTable(nuvra::kit::TableView& table) {
    // Window and Base are both set, so the area around the rows gets the theme's background
    // whichever of the two roles the viewport paints with.
    QPalette palette = table.viewport()->palette();
    palette.setColor(QPalette::Window, Theme::current(InterfaceStyle::Unspecified)->mainBackground());
    palette.setColor(QPalette::Base, Theme::current(InterfaceStyle::Unspecified)->mainBackground());
    table.viewport()->setPalette(palette);
}

// Returns a captioned strip without a parent; the caller must put it into a layout, which gives it
// an owner.
QWidget* stripSample(const QString& title, const Status& status, StatusMediaView::DisplayMode mode) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(title));
    auto* strip = new StatusMediaView;
    strip->singleImageDisplayMode = mode;
    // The fixed size makes the samples comparable: at 150 high, a fitted photo with a ratio of 1.5
    // is 225 wide and leaves 75 of the 300 free.
    strip->setFixedSize(300, 150);
    strip->configure(status.mediaEntities());
    layout->addWidget(strip);
    return box;
}

} // namespace

int main(int argc, char** argv) {
    // Set before anything else, because the folders, the environment and the pictures below all
    // build on it.
    gOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_SCREENSHOT_DIR);
    // Creates the output folder along with the images folder inside it. Saving a picture does not
    // create missing folders.
    QDir().mkpath(gOut + QStringLiteral("/images"));
    // Own settings and caches, so the user's are never read or written.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, (gOut + QStringLiteral("/home/") + QString::fromLatin1(name)).toLocal8Bit());
    // A platform chosen in the environment wins; otherwise no display is needed. Qt picks the
    // platform while the QApplication is constructed, so this has to stay above it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt derives the places for settings and caches from these names together with the XDG folders
    // set above, so they are given before the first widget or theme is used.
    QApplication::setOrganizationName(QStringLiteral("Nuvra"));
    QApplication::setApplicationName(QStringLiteral("NuvraScreenshots"));
    // Numbers and dates then look the same on every machine, which keeps the pictures comparable.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    for (ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        // The style is chosen before the tables are made, so cells and backgrounds are built with
        // the right colours from the start.
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("dark") : QStringLiteral("light");

        // Declared before the table, so it is destroyed after it and the table's data source stays
        // valid for as long as the table exists.
        StatusList statuses;
        nuvra::kit::TableView table;
        // The table calls this when it needs a new cell. The identifier has to match the one in
        // StatusList::cellForRow, which casts the result to this class.
        table.registerCell(QStringLiteral("status"), [] { return new DemoStatusCell; });
        table.setEstimatedRowHeight(120);
        table.setDataSource(&statuses);
        themeTable(table);
        // The picture shows what fits into the widget and nothing beyond it, so this height limits
        // how many rows appear; raise it when fixtures are added.
        table.resize(460, 2000);
        table.show();
        save(table, QStringLiteral("statuses-%1.png").arg(suffix));

        UserList users;
        nuvra::kit::TableView userTable;
        userTable.registerCell(QStringLiteral("UserTableViewCell"), [] { return new UserTableViewCell; });
        userTable.setDataSource(&users);
        themeTable(userTable);
        userTable.resize(420, 330);
        userTable.show();
        save(userTable, QStringLiteral("users-%1.png").arg(suffix));

        SimpleRows simple;
        nuvra::kit::TableView simpleTable;
        for (int i = 0; i < 4; ++i)
            simpleTable.registerCell(QStringLiteral("simple%1").arg(i), [i] {
                // The factory runs later, when the table needs the cell, so i is captured by
                // value. It selects the style and the identifier together, which keeps row 2, for
                // example, on Style(2) and "simple2".
                auto* cell = new SimpleTableViewCell(SimpleTableViewCell::Style(i), QStringLiteral("simple%1").arg(i));
                cell->setBackgroundColor(Theme::current(InterfaceStyle::Unspecified)->mainBackground());
                return cell;
            });
        simpleTable.setDataSource(&simple);
        themeTable(simpleTable);
        simpleTable.resize(360, 200);
        simpleTable.show();
        save(simpleTable, QStringLiteral("simple-cells-%1.png").arg(suffix));
    }
    // The loop ends with the dark theme, so the light one is restored for the pictures that
    // follow.
    Theme::setStyle(false, ThemeStyle::Light);

    QWidget strips;
    auto* grid = new QGridLayout(&strips);
    // A second set of the same statuses; their pictures already exist and are not drawn again. The
    // indices below follow the order in fixtureStatuses.
    const auto all = fixtureStatuses();
    // The ratio of 0 hides the portrait shape of the 400 by 600 picture from the strip, so the
    // tile falls back to 16:9, which is about 267 wide at this height.
    Status single = makeStatus(QStringLiteral("single"));
    addMedia(single, Type::photo, QStringLiteral("s"),
             picture(QStringLiteral("portrait.jpg"), {400, 600}, QColor(90, 180, 200), QColor(20, 60, 90)), 0.0);
    // Uses the same chart picture as the quoted status. With a ratio of 2 the tile is exactly 300
    // by 150 and fills the strip even though it is centred.
    Status gif = makeStatus(QStringLiteral("gif"));
    addMedia(gif, Type::animatedGif, QStringLiteral("gif"),
             picture(QStringLiteral("chart.png"), {600, 300}, QColor(240, 240, 250), QColor(120, 160, 220)), 2.0);
    grid->addWidget(
        stripSample(QStringLiteral("one photo, fit"), all[2].retweetedStatus(), StatusMediaView::DisplayMode::fit), 0,
        0);
    grid->addWidget(stripSample(QStringLiteral("one photo without sizes, center (16:9)"), single,
                                StatusMediaView::DisplayMode::center),
                    0, 1);
    // The mode given for the samples with several photos does not matter, as it applies to a
    // single tile.
    grid->addWidget(stripSample(QStringLiteral("two photos"), all[3], StatusMediaView::DisplayMode::fit), 1, 0);
    grid->addWidget(stripSample(QStringLiteral("three photos"), all[4], StatusMediaView::DisplayMode::fit), 1, 1);
    grid->addWidget(stripSample(QStringLiteral("four photos"), all[5], StatusMediaView::DisplayMode::fit), 2, 0);
    grid->addWidget(stripSample(QStringLiteral("video, fill"), all[6], StatusMediaView::DisplayMode::fill), 2, 1);
    grid->addWidget(stripSample(QStringLiteral("animated GIF, center"), gif, StatusMediaView::DisplayMode::center), 3,
                    0);
    strips.setAutoFillBackground(true);
    strips.show();
    save(strips, QStringLiteral("media-strips.png"));

    QWidget icons;
    auto* iconGrid = new QGridLayout(&icons);
    int index = 0;
    for (const QString& name : nuvra::kit::Icons::names()) {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        auto* image = new QLabel;
        image->setPixmap(nuvra::kit::Icons::pixmap(name, QSize(32, 32), QColor(29, 155, 240)));
        image->setAlignment(Qt::AlignCenter);
        auto* caption = new QLabel(name);
        caption->setAlignment(Qt::AlignCenter);
        QFont small = caption->font();
        small.setPixelSize(10);
        caption->setFont(small);
        column->addWidget(image);
        column->addWidget(caption);
        // Six icons to a row: index 7, for example, lands in row 1, column 1. The grid takes
        // ownership of the cell through the window it belongs to.
        iconGrid->addWidget(cell, index / 6, index % 6);
        ++index;
    }
    icons.setAutoFillBackground(true);
    icons.show();
    save(icons, QStringLiteral("icons.png"));
    // There is no call to exec: the event loop runs just inside settle, so the program ends as
    // soon as the last picture is written.
    return 0;
}
