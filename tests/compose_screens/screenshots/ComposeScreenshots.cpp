// Renders the composer with the real widgets to PNG files, light and dark: empty, a reply with its
// quoted status, four pictures, the avatar's badge with two accounts, over the limit, the drafts
// list, the GIF search (against the local service), mention suggestions, and the recipients popup
// as a popover and as a sheet.
#include "app/DialogTheming.h"
#include "app/Theme.h"
#include "compose/AttachmentFiles.h"
#include "compose/AttachmentPickerController.h"
#include "compose/GifSearchViewController.h"
#include "compose_screens/ComposeTextField.h"
#include "compose_screens/ComposeViewController.h"
#include "compose_screens/DraftViewController.h"
#include "compose_screens/ReplyingToView.h"
#include "kit/PopupTransitionDelegate.h"
#include "model/AccountRows.h"
#include "model/StoreConfiguration.h"
#include "model/UserMentionEntity.h"
#include "settings/StoreClasses.h"
#include "store/Realm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace nuvra;
using namespace nuvra::app;
using compose_screens::ComposeViewController;

namespace {

// Not a test: a picture is taken once the loads and layouts a screen starts have had their time.
void settle(int ms) {
    QDeadlineTimer deadline(ms);
    // This lasts the full time even when nothing is left to do, so settle(300) costs 300 ms on
    // each call. The 10 ms bound keeps one busy batch of events from running far past the
    // deadline.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // The format follows from the .png ending. A path is printed only after a successful write, so
    // the output lists the pictures that were really made. The folder must exist already; main()
    // creates it.
    if (image.save(path))
        qInfo("%s", qPrintable(path));
}

// The object belongs to no store yet. main() adds its users to the realm, while replyTarget() only
// hangs them on a status.
model::User user(const QString& id, const QString& screenName, const QString& name) {
    model::User made = model::User::make();
    made.setId(id);
    made.setScreenName(screenName);
    made.setName(name);
    return made;
}

// The status is built in memory and never added to the realm. Its third mention carries the id
// that main() gives the composing account, so the reply also covers a status that mentions its own
// writer.
model::Status replyTarget(const QString& accountId) {
    model::Status status = model::Status::make();
    status.setId(QStringLiteral("990"));
    status.setAccountId(accountId);
    status.setUser(user(QStringLiteral("7"), QStringLiteral("ada_lovelace"), QStringLiteral("Ada Lovelace")));
    status.setText(
        QStringLiteral("The engine might compose elaborate pieces of music. @grace_hopper @alan_t @nuvra_demo"));
    status.setDisplayText(status.text());
    // One hour before now instead of a fixed date, so the age of the status is the same in every
    // run.
    status.setTimestamp(QDateTime::currentDateTimeUtc().addSecs(-3600));
    // The first entry spells out std::tuple so that the bare braces after it take the same type.
    for (const auto& [id, screenName, name] : {std::tuple{"8", "grace_hopper", "Grace Hopper"},
                                               {"9", "alan_t", "Alan Turing"},
                                               {"1000000001", "nuvra_demo", "Nuvra Demo"}}) {
        model::UserMentionEntity mention = model::UserMentionEntity::make();
        mention.setId(QString::fromLatin1(id));
        mention.setScreenName(QString::fromLatin1(screenName));
        mention.setName(QString::fromLatin1(name));
        status.userMentionEntities().append(mention);
    }
    return status;
}

// The composer as the content of a window of the compose scene's first size.
struct Window {
    // A default Status stands for no reply. The constructor returns only after the window has been
    // shown and given 300 ms, so a caller can grab it at once unless it changes something first.
    Window(const model::Account& account, const std::optional<QString>& text = std::nullopt,
           const model::Status& reply = {}) {
        widget.resize(680, 420);
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        composer = new ComposeViewController(account, text, reply);
        // The layout makes the composer a child of widget, which deletes it. The composer pointer
        // is therefore valid just as long as this Window and must not be deleted by hand.
        layout->addWidget(composer);
        widget.show();
        settle(300);
    }
    QWidget widget;
    ComposeViewController* composer;
};

// The local service's root, for the GIF search and the avatars; none when it cannot be started.
std::optional<QUrl> startService(QProcess& process) {
    // Port 0 lets the system choose a free port, so the real one has to be read from the service's
    // first line. The caller owns the process and must keep it alive as long as the URL is used.
    process.start(QStringLiteral(NUVRA_SERVICE_BINARY),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                   QStringLiteral(NUVRA_SOURCE_DIR "/service/data/sample.json")});
    if (!process.waitForReadyRead(10000))
        return std::nullopt;
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    // The part after the last space is the address: "listening on host:5000" gives "host:5000",
    // which then gets the scheme in front and a slash at the end. A first line with any other
    // beginning yields no URL.
    const QString address = line.section(QLatin1Char(' '), -1);
    if (!line.startsWith(QLatin1String("listening on")))
        return std::nullopt;
    return QUrl(QStringLiteral("http://") + address + QLatin1Char('/'));
}

} // namespace

int main(int argc, char** argv) {
    // Holds the cache folder, the store and the downloaded clip, and is deleted with its contents
    // at the end. Being declared first, it outlives everything in main() that uses those files.
    QTemporaryDir home;
    // The environment is set before QApplication exists, so that nothing started by it can read
    // the old values.
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("NUVRA_REDUCED_MOTION", "1");
    // The GIF grid's previews play through the build's video module.
    qputenv("NUVRA_PLUGIN_DIR", QByteArray(NUVRA_PLUGIN_FOLDER));
    QApplication app(argc, argv);
    // The sheets and their buttons in the theme's dialog colours, as the application gives them.
    nuvra::app::DialogTheming::install();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NUVRA_COMPOSE_SCREENSHOT_DIR);
    // Creates missing parent folders too, and an existing folder is fine. Without it each save()
    // would fail.
    QDir().mkpath(folder);
    // The default has to be set before openDefault() below. The store file lies in the temporary
    // folder, so each run starts with an empty store.
    store::Realm::setDefaultConfiguration(model::StoreConfiguration::make(
        home.filePath(QStringLiteral("default.realm")), settings::applicationStoreClasses()));
    const store::RealmRef realm = store::Realm::openDefault();
    QProcess service;
    QString clip; // the service's video, for the picker's video tile
    const std::optional<QUrl> serviceRoot = startService(service);
    // Without the service the run goes on: the users get no picture URLs, the GIF search is not
    // pointed at it, and the picker has no video tile.
    if (serviceRoot) {
        const QUrl gifs = serviceRoot->resolved(QUrl(QStringLiteral("/gifs/")));
        compose::GifSearchSettings::setCurrent(compose::GifSearchSettings{gifs, QStringLiteral("nuvra-gif-key")});
        QNetworkAccessManager network;
        QNetworkReply* reply =
            network.get(QNetworkRequest(serviceRoot->resolved(QUrl(QStringLiteral("/media/clip-320x180.mp4")))));
        QDeadlineTimer deadline(10000);
        // The reply makes progress only while events are processed. The deadline ends the wait
        // after 10 seconds if the service does not answer.
        while (!reply->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QFile file(home.filePath(QStringLiteral("clip.mp4")));
        // The file is opened last, so a failed download does not create an empty one. The clip
        // path is set only on success and stays empty otherwise, which later leaves out the video
        // tile.
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError && file.open(QIODevice::WriteOnly)) {
            file.write(reply->readAll());
            clip = file.fileName();
        } else {
            qWarning() << "no video for the picker:" << reply->errorString();
        }
        // The reply is a child of the network manager, so it is deleted here before the manager
        // goes at the end of the block.
        delete reply;
    }

    const QString accountId = QStringLiteral("1000000001");
    model::Account account = model::Account::make();
    account.setId(accountId);
    account.setName(QStringLiteral("Nuvra Demo"));
    account.setScreenName(QStringLiteral("nuvra_demo"));
    realm->safeWrite([&] {
        // All three screen names start with "gr", which is what the mentions picture types after
        // the at sign.
        for (const auto& [id, screenName, name] : {std::tuple{"21", "grace_hopper", "Grace Hopper"},
                                                   {"22", "greta_t", "Greta T."},
                                                   {"23", "graham_b", "Graham Bell"}}) {
            model::User made =
                user(QString::fromLatin1(id), QString::fromLatin1(screenName), QString::fromLatin1(name));
            if (serviceRoot)
                made.setProfileImageUrl(
                    serviceRoot->resolved(QUrl(QStringLiteral("/media/avatar-%1_normal.png").arg(made.screenName())))
                        .toString());
            realm->add(made.object(), store::UpdatePolicy::Modified);
        }
    });

    QList<compose::Attachment> pictures;
    for (int i = 0; i < 4; ++i) {
        QImage image(480, 320, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 480, 320);
        // The hue must stay below 360. The last picture (i = 3) runs from 250 to 310; a fifth
        // would reach 100 + 4 * 70 = 380.
        gradient.setColorAt(0, QColor::fromHsv(40 + i * 70, 160, 240));
        gradient.setColorAt(1, QColor::fromHsv(100 + i * 70, 200, 140));
        painter.fillRect(image.rect(), gradient);
        // Painting has to be finished before the image is read for writing.
        painter.end();
        // A picture that cannot be written is left out, so the list may hold fewer than four.
        if (const auto file = compose::writeImageFile(image, compose::AttachmentType::image))
            pictures.append(
                {compose::AttachmentStatus::ready, *file, std::nullopt, compose::AttachmentType::image, std::nullopt});
    }
    realm->safeWrite([&] {
        for (int i = 0; i < 2; ++i) {
            QList<model::DraftAttachment> media;
            // The first draft gets one picture and the second two, as far as there are that many.
            // Both refer to the same first file, which is also used by the composers and the
            // picker below.
            for (int j = 0; j <= i && j < pictures.size(); ++j)
                media.append(pictures[j].toDraft());
            realm->add(model::StatusUpdateDraft::make(accountId,
                                                      i == 0 ? QStringLiteral("A thought for later, with a picture")
                                                             : QStringLiteral("Two pictures from the weekend"),
                                                      {}, {}, media, std::nullopt)
                           .object());
        }
    });

    for (const ThemeStyle style : {ThemeStyle::Light, ThemeStyle::Dark}) {
        // The style is set before any window of the round is built. Each picture then has a block
        // of its own, so its window is gone before the next one opens.
        Theme::setStyle(false, style);
        const QString suffix = style == ThemeStyle::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        {
            Window window(account);
            save(window.widget.grab().toImage(), folder, QStringLiteral("compose-empty") + suffix);
        }
        {
            Window window(account, QStringLiteral("Absolutely, and poetry too."), replyTarget(accountId));
            // On top of the 300 ms from the constructor, for the quoted status.
            settle(200);
            save(window.widget.grab().toImage(), folder, QStringLiteral("compose-reply") + suffix);
        }
        {
            Window window(account, QStringLiteral("Four pictures from the coast"));
            for (const compose::Attachment& picture : pictures)
                window.composer->addAttachment(picture.url, std::nullopt, compose::AttachmentType::image);
            settle(500);
            save(window.widget.grab().toImage(), folder, QStringLiteral("compose-pictures") + suffix);
        }
        {
            // Each of the 14 spaces becomes a 22-character sentence, 308 characters in all. The
            // spaces inside the inserted sentences are not replaced again.
            Window window(
                account,
                QString(14, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("This is far too long. ")));
            save(window.widget.grab().toImage(), folder, QStringLiteral("compose-over-limit") + suffix);
        }
        {
            // A second stored account: the avatar's badge offers the switch.
            realm->safeWrite([&] {
                // The first entry has the id of the account the composer is opened with, so the
                // store holds that account and one other.
                for (const auto& [id, screenName] : {std::pair{accountId, QStringLiteral("nuvra_demo")},
                                                     {QStringLiteral("1000000002"), QStringLiteral("ada")}}) {
                    model::Account stored = model::Account::make();
                    stored.setId(id);
                    stored.setName(screenName);
                    stored.setScreenName(screenName);
                    realm->add(stored.object(), store::UpdatePolicy::Modified);
                }
            });
            {
                // The inner block destroys this window before the accounts are removed below, so
                // no open composer sees them vanish.
                Window window(account);
                save(window.widget.grab().toImage(), folder, QStringLiteral("compose-two-accounts") + suffix);
            }
            // Removes both accounts again, so the pictures after this one and the dark round start
            // without stored accounts.
            realm->safeWrite([&] { realm->remove(realm->objects(QStringLiteral("Account"))); });
        }
        {
            // The trailing space makes the typed "@gr" a word of its own.
            Window window(account, QStringLiteral("Thanks "));
            window.composer->composeField()->setFocus();
            QTest::keyClicks(window.composer->composeField(), QStringLiteral("@gr"));
            settle(800); // the avatars come from the service
            save(window.widget.grab().toImage(), folder, QStringLiteral("compose-mentions") + suffix);
        }
        {
            Window window(account);
            window.composer->showDrafts();
            settle(500);
            // The sheet is found by its object name and grabbed by itself, without the window
            // behind it. If it did not open, this picture is skipped and the run goes on.
            if (auto* sheet = window.widget.findChild<QDialog*>(QStringLiteral("draftsSheet"))) {
                save(sheet->grab().toImage(), folder, QStringLiteral("compose-drafts") + suffix);
                sheet->close();
            }
        }
        {
            Window window(account);
            window.composer->showGifSearch();
            // Until the tiles in view play their previews (a few seconds at most).
            QDeadlineTimer deadline(10000);
            // Looks the picker up on each call, since it and its cells may not be there yet; no
            // cells counts as not ready.
            const auto playing = [&] {
                auto* picker = window.widget.findChild<compose::GifSearchViewController*>();
                if (!picker || picker->cells().isEmpty())
                    return false;
                for (compose::GifCellView* cell : picker->cells())
                    if (cell->isDisplayed() && !cell->showsPreview() && !cell->previewFailed())
                        return false;
                return true;
            };
            while (!playing() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            settle(300);
            if (auto* sheet = window.widget.findChild<QDialog*>(QStringLiteral("gifSheet"))) {
                save(sheet->grab().toImage(), folder, QStringLiteral("compose-gif-search") + suffix);
                sheet->close();
            }
        }
        {
            // The picture picker with two photos picked and a video tile.
            QList<compose::LibraryItem> items;
            for (const compose::Attachment& picture : pictures)
                items.append({picture.url.toLocalFile(), compose::AttachmentType::image});
            // The video comes after the photos, so the clicks on cells 0 and 2 below pick photos
            // when all four were written.
            if (!clip.isEmpty())
                items.append({clip, compose::AttachmentType::video});
            compose::AttachmentPickerController picker(items, 4);
            picker.resize(470, 300);
            picker.show();
            // The tiles are reached by index right after this, so they must have been built by
            // then.
            settle(1500);
            QTest::mouseClick(picker.cells()[0], Qt::LeftButton);
            QTest::mouseClick(picker.cells()[2], Qt::LeftButton);
            settle(300);
            save(picker.grab().toImage(), folder, QStringLiteral("compose-picker") + suffix);
        }
        {
            // GStreamer's test pattern stands in for a camera.
            qputenv("NUVRA_CAMERA_SOURCE", "videotestsrc pattern=smpte is-live=true");
            Window window(account);
            window.composer->showCamera();
            settle(1000);
            save(window.widget.grab().toImage(), folder, QStringLiteral("compose-camera") + suffix);
            qunsetenv("NUVRA_CAMERA_SOURCE");
        }
        // The widths lie on either side of the 600 used for the file name: 480 is saved as the
        // sheet, 680 as the popover. How the popup is drawn below depends on isSheet(), not on the
        // width.
        for (const int width : {680, 480}) {
            Window window(account, QStringLiteral("Agreed!"), replyTarget(accountId));
            window.widget.resize(width, 460);
            settle(200);
            // Clicks near the top left corner; without a point, mouseClick() would hit the middle
            // of the view.
            QTest::mouseClick(window.composer->replyingToView(), Qt::LeftButton, {}, QPoint(30, 8));
            settle(500);
            kit::PopupTransitionDelegate* popup = window.composer->popupTransitionDelegate();
            QImage canvas = window.widget.grab().toImage();
            // Grabbing the window does not include a popover, which is a window of its own, so it
            // is painted in afterwards. The presenter is null when no popup is up, and then the
            // plain window is saved.
            if (popup->presenter() && !popup->isSheet()) {
                QPainter painter(&canvas);
                // The popover's position is in screen coordinates. With the window at (100, 50)
                // and the popover at (130, 110), it is drawn at (30, 60); whatever reaches past
                // the window's edge is cut off.
                painter.drawImage(window.widget.mapFromGlobal(popup->presenter()->pos()),
                                  popup->presenter()->grab().toImage());
            }
            save(canvas, folder,
                 (width < 600 ? QStringLiteral("compose-recipients-sheet") : QStringLiteral("compose-recipients")) +
                     suffix);
            // The popup is dismissed and given time to go while its composer still exists, since
            // the window is destroyed at the end of this block.
            popup->dismiss();
            settle(100);
        }
    }
    service.kill();
    // Waits for the process to end, so that the QProcess is not destroyed while it still runs. If
    // the service never started, both calls have nothing to do.
    service.waitForFinished();
    return 0;
}
