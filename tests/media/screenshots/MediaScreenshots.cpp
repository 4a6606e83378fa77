// Renders the media screens with the real widgets to PNG files, light and dark: the picture pager,
// a zoomed picture, the player with its controls, the download sheet over it, the media window and
// the media column. Pictures and the video come from the local service.
#include "support/FixedTimeline.h"
#include "MediaFixtures.h"
#include "app/Theme.h"
#include "media/GalleryViewController.h"
#include "media/ImageGalleryViewController.h"
#include "media/ImageViewController.h"
#include "media/MediaTimelineView.h"
#include "media/VideoDownloaderViewController.h"
#include "media/VideoView.h"
#include "media/VideoViewController.h"
#include "status/VideoFetch.h"
#include "support/MisbehavingMediaHost.h"
#include "model/User.h"
#include "status/VideoPlayer.h"
#include "support/ServiceProcess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>

using namespace nuvra;
using namespace nuvra::app;

namespace {

// Not a test: a picture is taken once what a screen loads has arrived, or after the time given.
void settleUntil(const std::function<bool()>& done, int ms) {
    // The condition is tested before any events run, so one that already holds costs no time. A
    // condition that is always false turns this into a plain wait of `ms`. Running out of time is
    // not reported, and the caller takes its picture anyway.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The path is printed only when the file was written, so the output lists the pictures that were
// really made.
void save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.save(path))
        qInfo("%s", qPrintable(path));
}

// The user is derived from the arguments: id "11" gives user id "711", and "Anna Lind" gives the
// screen name "annalind". Different status ids therefore give different users, even under the same
// name.
model::Status statusWith(const QString& id, const QString& name, const QString& text,
                         const QList<model::MediaEntity>& media, bool liked = false) {
    model::User user = model::User::make();
    user.setId(QStringLiteral("7") + id);
    user.setName(name);
    user.setScreenName(name.toLower().remove(QLatin1Char(' ')));
    model::Status status = model::Status::make();
    status.setId(id);
    status.setUser(user);
    status.setText(text);
    status.setDisplayText(text);
    status.setLikedByMe(liked);
    for (const model::MediaEntity& entity : media)
        status.mediaEntities().append(entity);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The environment is filled in before the application and the service are created, so that
    // both find it when they start. Reduced motion is forced, while the three settings after it
    // keep a value the caller has already given.
    qputenv("NUVRA_REDUCED_MOTION", "1");
    if (qEnvironmentVariableIsEmpty("NUVRA_SERVICE"))
        qputenv("NUVRA_SERVICE", NUVRA_SERVICE_PATH);
    if (qEnvironmentVariableIsEmpty("NUVRA_SOURCE_DIR"))
        qputenv("NUVRA_SOURCE_DIR", NUVRA_SOURCE_PATH);
    // The build names the module file itself, and the setting takes the directory it lies in.
    if (qEnvironmentVariableIsEmpty("NUVRA_PLUGIN_DIR"))
        qputenv("NUVRA_PLUGIN_DIR", QFileInfo(QStringLiteral(NUVRA_VIDEO_MODULE)).path().toUtf8());
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_MEDIA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Lives until main() returns, because every screen below loads from it. If it does not start,
    // the run ends with 1 before any picture is made.
    ServiceProcess service;
    if (!service.isRunning()) {
        qWarning("the local service did not start: %s", qPrintable(service.errorString()));
        return 1;
    }
    const auto media = [&](const QString& name) {
        return service.baseUrl().resolved(QUrl(QStringLiteral("media/") + name));
    };
    // The ratio is passed by hand and has to agree with the size in the file name: 1200x800 is
    // 1.5, 900x1200 is 0.75 and 1600x600 is about 2.67. The name also serves as the id, so
    // different files get different ids.
    const auto photo = [&](const QString& name, double ratio) {
        model::MediaEntity entity = mediatest::photo(media(name));
        entity.setId(name);
        entity.setAspectRatio(ratio);
        return entity;
    };

    // The style is set before any widget of the pass exists, and each block builds its widgets
    // anew, so none of them has to change style while it is alive. The suffix keeps the second
    // pass from writing over the files of the first.
    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");

        // The pager on the second of three pictures, with its status; then zoomed in.
        {
            const model::Status status =
                statusWith(QStringLiteral("1"), QStringLiteral("Anna Lind"),
                           QStringLiteral("Morning light over the harbour, three ways. #photo @ben"), {});
            media::GalleryViewController pager({{photo(QStringLiteral("harbour-1200x800.jpg"), 1.5), status},
                                                {photo(QStringLiteral("boats-900x1200.jpg"), 0.75), status},
                                                {photo(QStringLiteral("pier-1600x600.jpg"), 2.67), status}},
                                               1);
            pager.resize(900, 640);
            pager.show();
            settleUntil([&] { return pager.currentPage() && !pager.currentPage()->isLoading(); }, 8000);
            save(pager.grab().toImage(), folder, QStringLiteral("media-pager") + suffix);
            media::ZoomingScrollView* zoom = pager.currentPage()->scrollView();
            // Zooms in as far as the view allows around a point in the middle of the width and low
            // in the window, then gives it 200 ms of events to redraw.
            zoom->zoomAround(QPointF(450, 500), zoom->maximumZoomScale(), false);
            settleUntil([] { return false; }, 200);
            save(pager.grab().toImage(), folder, QStringLiteral("media-zoomed") + suffix);
        }

        // The player with its controls up, and the download sheet over it.
        {
            media::VideoViewController player(mediatest::video(media(QStringLiteral("clip-320x180.mp4"))));
            player.resize(900, 560);
            player.show();
            // A failure ends the wait too, so a clip that cannot be played does not hold up the
            // run for the full 15 seconds.
            settleUntil([&] { return player.videoView()->isReady() || player.videoView()->hasFailed(); }, 15000);
            // Being ready does not mean that a frame has been delivered, so the first frame is
            // waited for separately. The 1200 ms after that let the clip play on a little.
            settleUntil([&] { return !player.videoView()->frame().isNull(); }, 5000);
            settleUntil([] { return false; }, 1200);
            // Called after the long waits and only 100 ms before the grab, so the controls are up
            // when the picture is taken.
            player.showControls();
            settleUntil([] { return false; }, 100);
            save(player.grab().toImage(), folder, QStringLiteral("media-player") + suffix);

            // player() can be null, for instance when the clip has failed, so it is tested before
            // the pause.
            if (player.videoView()->player())
                player.videoView()->player()->pause();
            // The sheet is a window of its own here, so a grab of the player does not contain it.
            // The two are put together by hand: the player's picture, a black layer of 102/255 or
            // 40 percent, and the sheet in the middle. A sheet 300 wide on a canvas of 900 starts
            // at x 300.
            QImage canvas = player.grab().toImage();
            media::VideoDownloaderViewController sheet(mediatest::video(media(QStringLiteral("clip-320x180.mp4"))));
            sheet.show();
            sheet.progressView()->setValue(420);
            settleUntil([] { return false; }, 100);
            QPainter painter(&canvas);
            painter.fillRect(canvas.rect(), QColor(0, 0, 0, 102));
            painter.drawImage((canvas.width() - sheet.width()) / 2, (canvas.height() - sheet.height()) / 2,
                              sheet.grab().toImage());
            // The painter has to let go of the canvas before the image is saved.
            painter.end();
            save(canvas, folder, QStringLiteral("media-downloader") + suffix);
        }

        // The player and the download sheet stopped by a body that never ends, at a narrowed bound.
        {
            // videoBounds() returns a reference to shared settings, so this must be a copy. It is
            // put back at the end of the block; otherwise the dark pass would play its ordinary
            // clip under the narrow bound of 4194304 bytes.
            const status::VideoBounds wide = status::videoBounds();
            status::videoBounds().videoBytes = 4LL * 1024 * 1024;
            MisbehavingMediaHost host;
            host.serve(QStringLiteral("/endless.mp4"), MisbehavingMediaHost::endless());
            const model::MediaEntity endless = mediatest::video(host.url(QStringLiteral("/endless.mp4")));
            media::VideoViewController player(endless);
            player.resize(900, 560);
            player.show();
            // The body has no end, so the player can only stop by going over the bound. Waiting
            // for the failure makes sure that the grab shows the message and not a player still
            // loading.
            settleUntil([&] { return player.videoView()->hasFailed(); }, 15000);
            settleUntil([] { return false; }, 100);
            save(player.grab().toImage(), folder, QStringLiteral("media-player-too-large") + suffix);

            QWidget window;
            window.resize(900, 560);
            window.show();
            auto* sheet = new media::VideoDownloaderViewController(endless);
            // A QPointer turns null when its object is deleted, so the wait below can keep asking
            // for the failure even if the sheet goes away in the meantime.
            QPointer<media::VideoDownloaderViewController> alive = sheet;
            sheet->presentOver(&window);
            settleUntil([&] { return alive && !alive->failure().isEmpty(); }, 15000);
            settleUntil([] { return false; }, 100);
            save(window.grab().toImage(), folder, QStringLiteral("media-downloader-too-large") + suffix);
            status::videoBounds() = wide;
        }

        // The media window on the first of three pictures.
        {
            media::ImageGalleryViewController window({media(QStringLiteral("harbour-1200x800.jpg")),
                                                      media(QStringLiteral("boats-900x1200.jpg")),
                                                      media(QStringLiteral("pier-1600x600.jpg"))},
                                                     0);
            window.resize(1024, 760);
            window.show();
            // currentPage() is tested on each look, since the wait must also cope with a window
            // that has no page yet.
            settleUntil([&] { return window.currentPage() && !window.currentPage()->isLoading(); }, 8000);
            save(window.grab().toImage(), folder, QStringLiteral("media-window") + suffix);
        }

        // The media column of a timeline: photos of several shapes, a video and a liked status.
        {
            model::MediaEntity video = mediatest::video(media(QStringLiteral("clip-320x180.mp4")));
            video.setId(QStringLiteral("v1"));
            // Replaces the media URL with that of a still picture, which gives the video's tile
            // something to show without playing the clip.
            video.setMediaUrl(media(QStringLiteral("thumb-v1-640x360.jpg")).toString());
            std::vector<model::Status> statuses{
                statusWith(QStringLiteral("11"), QStringLiteral("Anna Lind"), QStringLiteral("Harbour"),
                           {photo(QStringLiteral("harbour-1200x800.jpg"), 1.5)}, true),
                statusWith(QStringLiteral("12"), QStringLiteral("Ben Okafor"), QStringLiteral("Clip"), {video}),
                statusWith(QStringLiteral("13"), QStringLiteral("Carol Diaz"), QStringLiteral("Two boats"),
                           {photo(QStringLiteral("boats-900x1200.jpg"), 0.75),
                            photo(QStringLiteral("pier-1600x600.jpg"), 2.67)}),
            };
            model::Account account = model::Account::make();
            account.setId(QStringLiteral("1000000001"));
            // In place of a timeline from the service, the column gets a function that builds its
            // controller for the view it is handed. That function captures `statuses` by
            // reference, so the vector has to be declared before the column in order to outlive
            // it.
            media::MediaTimelineView column(account, [&](timelines::TimelineListView* view) {
                return std::make_shared<mediatest::FixedTimeline>(statuses, view);
            });
            column.resize(420, 900);
            column.show();
            // Several tiles load their pictures on their own and no single condition covers them
            // all, so the column gets a flat 2.5 seconds.
            settleUntil([] { return false; }, 2500);
            save(column.grab().toImage(), folder, QStringLiteral("media-column") + suffix);
        }
    }
    return 0;
}
