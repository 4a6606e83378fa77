#pragma once

#include "app/ResponderTheme.h"
#include "model/MediaEntity.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nuvra::kit {
class FileDownload;
}

namespace nuvra::media {

// A small sheet that downloads the MPEG-4 rendition of a video or GIF into the downloader's own
// temporary folder and hands the file back: "Downloading...", a progress bar and "Cancel", centred
// over its opener on a dimmed backdrop. Only a successful answer is saved (an error page never is);
// the file is named after the last component of the rendition's path, with no path separator and no
// leading dot. The download is held to the address policy on every hop and to the bounds of its kind
// and of the disk (status/VideoFetch.h, kit/FileDownload.h). Cancelling, or a failure, removes what
// was written and reports no file, once; a failure first says why on the sheet, which stays until
// its button (then "Close") is pressed. The completion runs on the main thread after the sheet has
// faded out. Main thread only.
class VideoDownloaderViewController : public QWidget, public app::ResponderTheme {
    Q_OBJECT
public:
    explicit VideoDownloaderViewController(const model::MediaEntity& entity, QWidget* parent = nullptr);
    ~VideoDownloaderViewController() override;

    // The folder the downloads go to (under the application's cache folder).
    static QString downloadFolder();
    // The file name for a rendition's address: its path's last component, made safe; "video.mp4"
    // when nothing usable is left.
    static QString fileNameFor(const QUrl& url);

    // Called once with the downloaded file, or with none on cancel or failure. Set before presenting.
    std::function<void(const std::optional<QString>& file)> completionHandler;

    // Shows the sheet (240 x 160) centred over `opener`'s window on a dimmed backdrop and starts the
    // download. Without a rendition to download it closes at once and calls nothing.
    void presentOver(QWidget* opener);

    std::optional<QUrl> downloadURL() const { return downloadURL_; }
    QProgressBar* progressView() const { return progressView_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    bool isFinished() const { return finished_; }
    // Why the download failed, as the sheet says it; empty while none did.
    QString failure() const { return failure_; }
    QLabel* label() const { return label_; }

    void cancel();

    void onThemeChange(const app::Theme& theme, const QColor& tint, const QColor& mutedTint) override;

signals:
    void finished(const std::optional<QString>& file);

private:
    void start();
    void finish(const std::optional<QString>& file);
    void showFailure(const QString& failure);

    model::MediaEntity entity_;
    std::optional<QUrl> downloadURL_;
    QLabel* label_;
    QProgressBar* progressView_;
    QPushButton* cancelButton_;
    kit::FileDownload* download_ = nullptr;
    QString failure_;
    bool finished_ = false;
};

} // namespace nuvra::media
