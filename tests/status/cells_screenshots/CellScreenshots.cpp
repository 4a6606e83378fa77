// Renders the first statuses of the fixture timeline as status cells in a TableView, in the
// regular, wide and compact layouts, with the light and the dark palette, to PNG files for the eye.
// Avatars and media are small pictures drawn here, loaded through the image loader from files.
#include "api/JSON.h"
#include "app/Theme.h"
#include "model/Status.h"
#include "platform/UserDefaults.h"
#include "kit/ImageLoader.h"
#include "support/LocalPictureServer.h"
#include "kit/TableView.h"
#include "platform/SettingsKeys.h"
#include "status/StatusDetailTableViewCell.h"
#include "status/StatusReplyTableViewCell.h"
#include "status/StatusTableViewCell.h"

#include <QVBoxLayout>
#include "support/HomeTimelineFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QThread>
#include <cstdio>

using namespace nuvra::api;
using namespace nuvra::app;

using nuvra::model::Status;
using namespace nuvra::status;

namespace {

// The detail page at the end takes statuses by index, up to 7, so the fixture has to yield at
// least eight.
constexpr int kRows = 14;

// Writes the picture first and then returns the address under which the local server offers it, so
// the cells load it like a remote image.
QString savePicture(const QImage& image, const QString& folder, const QString& name) {
    image.save(QDir(folder).filePath(name));
    // Made on the first call and kept for the rest of the run, so it serves the folder of that
    // first call; later calls have to pass the same one, as Pictures does. Its parent is the
    // application, which must therefore exist before the first picture is saved.
    static auto* server = new LocalPictureServer(folder, qApp);
    return server->urlOf(name).toString();
}

// Round-ish coloured avatars with an initial, and landscape, portrait and square photos.
struct Pictures {
    explicit Pictures(const QString& where) : folder(where) {
        // QImage::save does not create missing folders, so the folder has to be there before the
        // first picture.
        QDir().mkpath(folder);
        for (int i = 0; i < 8; ++i) {
            QImage image(96, 96, QImage::Format_RGB32);
            // Steps of 45 degrees spread the eight hues evenly round the colour circle, from 0 to
            // 315.
            image.fill(QColor::fromHsv(i * 45, 110, 215));
            QPainter painter(&image);
            QFont font = painter.font();
            font.setPixelSize(52);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar('A' + i)));
            painter.end();
            avatars.append(savePicture(image, folder, QStringLiteral("avatar%1.png").arg(i)));
        }
        const QSize sizes[] = {{800, 450}, {400, 800}, {600, 600}, {900, 500}, {500, 700}, {640, 480}};
        int i = 0;
        for (const QSize size : sizes) {
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, size.width(), size.height());
            gradient.setColorAt(0, QColor::fromHsv(i * 55, 150, 235));
            gradient.setColorAt(1, QColor::fromHsv(i * 55 + 40, 200, 110));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(QPen(QColor(255, 255, 255, 120), 6));
            painter.drawEllipse(image.rect().center(), size.width() / 5, size.width() / 5);
            painter.end();
            photos.append(savePicture(image, folder, QStringLiteral("photo%1.jpg").arg(i)));
            ++i;
        }
    }
    // A photo of the medium's own shape, so a picture shown whole fills its tile.
    QString photoFor(double aspectRatio, int index) {
        // A medium without a known ratio reports zero or less and gets a 16:9 picture.
        const double ratio = aspectRatio > 0 ? aspectRatio : 16.0 / 9.0;
        // Ratios equal to the hundredth share a picture within one colour. A 16:9 medium with
        // index 7 gets the key "177-1", and its file is shaped-177-1.jpg.
        const QString key = QStringLiteral("%1-%2").arg(int(ratio * 100)).arg(index % 6);
        if (!shaped.contains(key)) {
            // The longer side is 600 pixels and the other follows the ratio: 0.5 gives 300 x 600,
            // 2.0 gives 600 x 300.
            const QSize size(int(600 * std::min(1.0, ratio)), int(600 / std::max(1.0, ratio)));
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, size.width(), size.height());
            // The remainder keeps the hues in range: the largest is 5 * 55 + 40 = 315, below the
            // limit of 360.
            gradient.setColorAt(0, QColor::fromHsv((index % 6) * 55, 150, 235));
            gradient.setColorAt(1, QColor::fromHsv((index % 6) * 55 + 40, 200, 110));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(QPen(QColor(255, 255, 255, 120), 6));
            // Both radii come from the width, so this is a circle, and a picture drawn out of
            // proportion would show it as an oval.
            painter.drawEllipse(image.rect().center(), size.width() / 5, size.width() / 5);
            painter.end();
            shaped.insert(key, savePicture(image, folder, QStringLiteral("shaped-%1.jpg").arg(key)));
        }
        return shaped.value(key);
    }
    QString folder;
    QHash<QString, QString> shaped;
    QStringList avatars, photos;
};

// Works down through the retweeted and quoted statuses until it meets a null one. The counter is
// shared by the whole walk and carries on from row to row, so neighbours get different pictures:
// if an author takes avatar 0 and the one photo takes index 1, the retweeted author gets avatar 2.
void usePictures(Status status, Pictures& pictures, int& counter) {
    if (status.isNull())
        return;
    // Avatars repeat after eight: counter 8 gives the first one again. A status without a user
    // leaves the counter as it is.
    if (!status.user().isNull())
        status.user().setProfileImageUrl(pictures.avatars[counter++ % pictures.avatars.size()]);
    const auto media = status.mediaEntities();
    for (qsizetype i = 0; i < media.count(); ++i) {
        auto entity = media.at(i);
        entity.setMediaUrl(pictures.photoFor(entity.aspectRatio(), counter++));
    }
    usePictures(status.retweetedStatus(), pictures, counter);
    usePictures(status.quotedStatus(), pictures, counter);
}

class Rows : public nuvra::kit::TableViewDataSource {
public:
    explicit Rows(std::vector<Status> statuses) : statuses_(std::move(statuses)) {}
    int numberOfRows(const nuvra::kit::TableView&, int) const override { return int(statuses_.size()); }
    QString identifierForRow(const nuvra::kit::TableView&, nuvra::kit::IndexPath path) const override {
        return statuses_[size_t(path.row)].id();
    }
    nuvra::kit::TableViewCell* cellForRow(nuvra::kit::TableView& table, nuvra::kit::IndexPath path) override {
        // The cast holds only because main registers a factory for this identifier that makes
        // StatusTableViewCell objects; the two must change together.
        auto* cell =
            static_cast<StatusTableViewCell*>(table.dequeueReusableCell(QString(StatusTableViewCell::kIdentifier)));
        cell->configure(statuses_[size_t(path.row)]);
        return cell;
    }

private:
    std::vector<Status> statuses_;
};

// Not a test: a picture is taken once the animations and loads a screen starts have had their time.
void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // Waits the full time whatever happens, since nothing here reports that a load has finished.
    // Events run in slices of at most about 20 ms, and the short sleep keeps the loop from taking
    // a whole processor.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char** argv) {
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_CELL_SCREENSHOT_DIR);
    // Settings and caches of this program stay inside its output folder.
    QDir().mkpath(folder);
    // These are set before the application object is made and before any setting is read, so that
    // no path is worked out from the user's own folders.
    qputenv("XDG_CONFIG_HOME", QDir(folder).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", QDir(folder).filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(folder).filePath(QStringLiteral("data")).toLocal8Bit());
    // A platform chosen by the caller is kept; otherwise the program runs without a display. Qt
    // picks its platform while QApplication is constructed, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Pictures pictures(QDir(folder).filePath(QStringLiteral("pictures")));
    std::vector<Status> statuses =
        Status::fromJsonArray(JSON::fromData(homeTimelineFixture(kRows)), QStringLiteral("1001"));
    int counter = 0;
    for (Status& status : statuses)
        usePictures(status, pictures, counter);
    // Show the like, retweet and verified marks on a few rows.
    if (statuses.size() > 3) {
        statuses[1].setLikedByMe(true);
        statuses[2].setRetweetedByMe(true);
        statuses[3].setLikedByMe(true);
        // Row 3 carries both marks and is also the focused status of the detail page.
        statuses[3].setRetweetedByMe(true);
    }

    // The position of each name is the number stored in the layout setting, so the order must
    // follow the layout values 0, 1 and 2.
    const char* layouts[] = {"regular", "wide", "compact"};
    int written = 0;
    for (int layout = 0; layout < 3; ++layout) {
        for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
            // Setting and theme are in place before the table makes its cells, and each pass
            // starts with a new table, so no cell is left over from another layout.
            nuvra::platform::UserDefaults::standard().setValue(
                QString(nuvra::platform::SettingsKeys::kStatusCellLayout), qlonglong(layout));
            Theme::setStyle(false, style);
            // Declared before the table, so it is destroyed after it and the table's pointer to it
            // stays valid.
            Rows rows(statuses);
            nuvra::kit::TableView table;
            table.registerCell(QString(StatusTableViewCell::kIdentifier), [] { return new StatusTableViewCell(); });
            table.setDataSource(&rows);
            table.resize(440, 1700);
            QPalette palette = table.viewport()->palette();
            palette.setColor(QPalette::Base, Theme::current(InterfaceStyle::Unspecified)->mainBackground());
            table.viewport()->setPalette(palette);
            table.show();
            settle(600); // images decode off the main thread and land
            // Fills the rows again now that the pictures have had time to load.
            table.reloadData();
            settle(100);
            const QString name = QStringLiteral("%1-%2.png")
                                     .arg(QLatin1String(layouts[layout]),
                                          style == ThemeStyle::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QString path = QDir(folder).filePath(name);
            // Only a file that was really saved is printed and counted.
            if (table.grab().save(path)) {
                std::printf("%s\n", qPrintable(path));
                ++written;
            }
        }
    }
    // The status-detail cells: a chain row, the focused status and a thread of two replies.
    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        // The layout setting still holds 2, the last value of the loop above.
        Theme::setStyle(false, style);
        QWidget page;
        page.resize(440, 1300);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Theme::current(InterfaceStyle::Unspecified)->mainBackground());
        page.setPalette(palette);
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Heights are measured at 440, the width of the page; with no margins in the column, the
        // cells get exactly that width.
        struct Row {
            nuvra::kit::TableViewCell* cell;
            int height;
        };
        std::vector<Row> rows;
        // Polished before they are filled and measured, as a table does with the cells it takes.
        auto* chain = new StatusReplyTableViewCell();
        chain->ensurePolished();
        chain->configure(statuses[5]);
        chain->showThreadLines(false, true);
        rows.push_back({chain, chain->preferredHeight(440)});
        auto* focusedCell = new StatusDetailTableViewCell();
        focusedCell->ensurePolished();
        Status focusedStatus = statuses[3];
        focusedStatus.setDisplaySource(QStringLiteral("Nuvra for Linux"));
        focusedStatus.setInReplyToStatusId(QStringLiteral("1"));
        focusedStatus.setRetweetCount(1234);
        focusedStatus.setLikeCount(56);
        focusedCell->configure(focusedStatus);
        // Measured after configure, because the height depends on what the cell shows.
        rows.push_back({focusedCell, focusedCell->preferredHeight(440)});
        for (int i = 0; i < 2; ++i) {
            auto* reply = new StatusReplyTableViewCell();
            reply->ensurePolished();
            reply->configure(statuses[size_t(6 + i)]);
            // The first reply passes (false, true) and the second (true, false).
            reply->showThreadLines(i > 0, i < 1);
            rows.push_back({reply, reply->preferredHeight(440)});
        }
        for (const Row& row : rows) {
            row.cell->setFixedHeight(row.height);
            // The cells are made without a parent; the layout hands them to the page, which
            // deletes them at the end of each pass.
            column->addWidget(row.cell);
        }
        // Takes up the height left over, so the cells stay together at the top.
        column->addStretch();
        page.show();
        settle(600);
        const QString path = QDir(folder).filePath(style == ThemeStyle::Dark ? QStringLiteral("detail-dark.png")
                                                                             : QStringLiteral("detail-light.png"));
        if (page.grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
            ++written;
        }
    }
    // Three layouts and the detail page, each in two styles, make 3 * 2 + 2 = 8 files; one failed
    // save makes the program return 1.
    return written == 8 ? 0 : 1;
}
