/*
 * Downloads one video while showing a small modal sheet, then hands the saved file to its caller.
 * The address is worked out in the constructor; presenting puts the sheet on a dimming view over
 * the opener's window and starts the download. Success and cancelling meet in one closing step,
 * which fades the sheet, reports the result and removes sheet and backdrop together. A failure
 * leaves the sheet open instead, and its button then leads to that same step with no file.
 */
#include "media/VideoDownloaderViewController.h"

#include "kit/Motion.h"
#include "kit/FileDownload.h"
#include "status/VideoFetch.h"
#include "status/VideoVariants.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace nuvra::media {

namespace {

constexpr int kFadeOutMs = 500;

// Dims the window under the sheet and takes every click meant for it.
class DimmingView : public QWidget {
public:
    explicit DimmingView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("downloadDimming"));
        // The sheet becomes a child of this view, so closing the view deletes both.
        setAttribute(Qt::WA_DeleteOnClose);
        // It covers the window however the window is resized.
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The base result is passed on, so the window still handles its own resize.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.4)));
    }
    // The empty body leaves the event accepted, so Qt does not pass the press on to the window
    // below.
    void mousePressEvent(QMouseEvent*) override {}
    // Keeps the sheet centred: a 240 x 160 sheet in an 800 x 600 window sits at (280, 220).
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    }
};

} // namespace

VideoDownloaderViewController::VideoDownloaderViewController(const model::MediaEntity& entity, QWidget* parent)
    : QWidget(parent),
      entity_(entity),
      label_(new QLabel(tr("Downloading..."), this)),
      progressView_(new QProgressBar(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("VideoDownloaderViewController"));
    setAccessibleName(tr("Download"));
    // A QWidget subclass does not draw a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(240, 160);
    // A failure names what came from outside (an address): shown as it stands.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    // Progress counts in thousandths, not bytes, because the bar takes int values and a file size
    // is a qint64.
    progressView_->setRange(0, 1000);
    progressView_->setValue(0);
    progressView_->setTextVisible(false);
    progressView_->setFixedHeight(6);
    progressView_->setAccessibleName(tr("Progress"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addStretch();
    layout->addWidget(label_, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(progressView_);
    layout->addStretch();
    layout->addWidget(cancelButton_, 0, Qt::AlignHCenter);
    connect(cancelButton_, &QPushButton::clicked, this, &VideoDownloaderViewController::cancel);
    downloadURL_ = status::playableAddress(entity_);
    registerForThemeChanges();
}

VideoDownloaderViewController::~VideoDownloaderViewController() = default;

QString VideoDownloaderViewController::downloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/downloads");
}

// Turns a remote path into a single name inside the download folder. The path is decoded before it
// is split, so an encoded slash separates too: "/v/..%2Fclip.mp4" becomes "/v/../clip.mp4" and
// gives "clip.mp4". A path that ends in a slash leaves an empty name and gives "video.mp4". At
// most the first 200 characters are kept.
QString VideoDownloaderViewController::fileNameFor(const QUrl& url) {
    // Either slash separates: only what follows the last one is kept.
    QString path = url.path(QUrl::FullyDecoded);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString name = path.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("video.mp4");
    return name.left(200);
}

void VideoDownloaderViewController::presentOver(QWidget* opener) {
    QWidget* host = opener ? opener->window() : nullptr;
    // With no address or no window, neither the signal nor the completion handler runs; the sheet
    // just deletes itself once control is back in the event loop.
    if (!downloadURL_ || !host) {
        deleteLater();
        return;
    }
    auto* dimming = new DimmingView(host);
    dimming->setGeometry(host->rect());
    // The backdrop now owns the sheet. Changing the parent hides a widget, so show() has to come
    // after this.
    setParent(dimming);
    move((dimming->width() - width()) / 2, (dimming->height() - height()) / 2);
    dimming->show();
    dimming->raise();
    show();
    cancelButton_->setFocus();
    start();
}

// Needs downloadURL_ to be set, which presentOver() has checked before calling. The download is a
// child of the sheet and so goes away with it.
void VideoDownloaderViewController::start() {
    const QString target = QDir(downloadFolder()).filePath(fileNameFor(*downloadURL_));
    const bool animatedGif = entity_.type() == model::MediaEntity::Type::animatedGif;
    download_ = new kit::FileDownload(*downloadURL_, target, status::videoLimits(animatedGif),
                                      kit::FileDownload::Keep::file, this);
    connect(download_, &kit::FileDownload::progress, this, [this](qint64 received, qint64 total) {
        // Without a known total the bar stays where it is, which also avoids dividing by zero.
        // 250,000 of 1,000,000 bytes sets it to 250.
        if (total > 0)
            progressView_->setValue(int(1000.0f * float(received) / float(total)));
    });
    connect(download_, &kit::FileDownload::finished, this, [this, target](bool ok, const QString& failure) {
        // finished_ stays false after a failure, so the button, now "Close", can still go through
        // cancel() and report that there is no file.
        if (!ok) {
            showFailure(failure);
            return;
        }
        progressView_->setValue(1000);
        finish(target);
    });
    download_->start();
}

// The sheet stays, saying why, until the user closes it: nothing was saved.
void VideoDownloaderViewController::showFailure(const QString& failure) {
    failure_ = failure;
    label_->setText(tr("The video could not be downloaded.") + QLatin1Char(' ') + failure);
    progressView_->hide();
    cancelButton_->setText(tr("Close"));
    cancelButton_->setFocus();
}

// Serves both as "Cancel" during the download and as "Close" after a failure. Once finish() has
// begun it does nothing, so a file already reported as saved is not cancelled during the fade.
void VideoDownloaderViewController::cancel() {
    if (finished_)
        return;
    if (download_)
        download_->cancel();
    finish(std::nullopt);
}

void VideoDownloaderViewController::finish(const std::optional<QString>& file) {
    if (finished_)
        return;
    // Set before the fade rather than after it, so that a second call arriving meanwhile cannot
    // report twice.
    finished_ = true;
    cancelButton_->setEnabled(false);
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(kit::animationDuration(kFadeOutMs));
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, [this, file] {
        // The backdrop and the handler are read into locals before outside code runs, so a slot
        // that replaces completionHandler does not change what is called here. The signal comes
        // first, then the handler, then the removal.
        QWidget* dimming = parentWidget();
        const auto completion = completionHandler;
        emit finished(file);
        if (completion)
            completion(file);
        // On its backdrop the sheet is deleted along with it; under another parent, or none, it
        // deletes only itself.
        if (dimming && dimming->objectName() == QLatin1String("downloadDimming"))
            dimming->close();
        else
            deleteLater();
    });
    kit::startAnimation(fade);
}

// The background rule selects by object name, so it must match the name set in the constructor;
// the label and bar rules apply to the children.
void VideoDownloaderViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setStyleSheet(QStringLiteral("#VideoDownloaderViewController { background: %1; border-radius: 8px; } "
                                 "QLabel { color: %2; } "
                                 "QProgressBar { background: %3; border: none; border-radius: 3px; } "
                                 "QProgressBar::chunk { background: %4; border-radius: 3px; }")
                      .arg(theme.mainBackground().name(), theme.primaryTextColor().name(),
                           theme.secondaryBackground().name(), tint.name()));
}

} // namespace nuvra::media
