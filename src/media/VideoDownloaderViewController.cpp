#include "media/VideoDownloaderViewController.h"

#include "kit/Motion.h"
#include "platform/NetworkAddressPolicy.h"
#include "status/VideoVariants.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
        setAttribute(Qt::WA_DeleteOnClose);
        // It covers the window however the window is resized.
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.4)));
    }
    void mousePressEvent(QMouseEvent*) override {}
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    }
};

bool succeeded(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

} // namespace

VideoDownloaderViewController::VideoDownloaderViewController(const model::MediaEntity& entity, QWidget* parent)
    : QWidget(parent),
      entity_(entity),
      label_(new QLabel(tr("Downloading..."), this)),
      progressView_(new QProgressBar(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("VideoDownloaderViewController"));
    setAccessibleName(tr("Download"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(240, 160);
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

VideoDownloaderViewController::~VideoDownloaderViewController() {
    if (downloadTask_)
        downloadTask_->abort();
    removePartial();
}

QString VideoDownloaderViewController::downloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/downloads");
}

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
    if (!downloadURL_ || !host) {
        deleteLater();
        return;
    }
    auto* dimming = new DimmingView(host);
    dimming->setGeometry(host->rect());
    setParent(dimming);
    move((dimming->width() - width()) / 2, (dimming->height() - height()) / 2);
    dimming->show();
    dimming->raise();
    show();
    cancelButton_->setFocus();
    start();
}

void VideoDownloaderViewController::start() {
    if (!platform::isAllowedNetworkAddress(*downloadURL_)) {
        finish(std::nullopt);
        return;
    }
    if (!QDir().mkpath(downloadFolder())) {
        finish(std::nullopt);
        return;
    }
    target_ = QDir(downloadFolder()).filePath(fileNameFor(*downloadURL_));
    partial_ = std::make_unique<QFile>(target_ + QStringLiteral(".part"));
    if (!partial_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        partial_.reset();
        finish(std::nullopt);
        return;
    }
    network_ = new QNetworkAccessManager(this);
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(QNetworkRequest(*downloadURL_));
    downloadTask_ = reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (!platform::isAllowedNetworkAddress(to))
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // An answer that is not the video (an error page) is never written.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            reply->abort();
            return;
        }
        if (partial_)
            partial_->write(reply->readAll());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > 0)
            progressView_->setValue(int(1000.0f * float(received) / float(total)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (finished_)
            return;
        if (!succeeded(reply) || !partial_) {
            removePartial();
            finish(std::nullopt);
            return;
        }
        partial_->write(reply->readAll());
        const bool written = partial_->flush();
        partial_->close();
        QFile::remove(target_);
        const bool moved = written && partial_->rename(target_);
        partial_.reset();
        if (!moved) {
            removePartial();
            QFile::remove(target_ + QStringLiteral(".part"));
            finish(std::nullopt);
            return;
        }
        progressView_->setValue(1000);
        finish(target_);
    });
}

void VideoDownloaderViewController::removePartial() {
    if (!partial_)
        return;
    partial_->close();
    partial_->remove();
    partial_.reset();
}

void VideoDownloaderViewController::cancel() {
    if (finished_)
        return;
    if (downloadTask_) {
        QNetworkReply* task = downloadTask_;
        downloadTask_ = nullptr;
        task->disconnect(this);
        task->abort();
        task->deleteLater();
    }
    removePartial();
    finish(std::nullopt);
}

void VideoDownloaderViewController::finish(const std::optional<QString>& file) {
    if (finished_)
        return;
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
        QWidget* dimming = parentWidget();
        const auto completion = completionHandler;
        emit finished(file);
        if (completion)
            completion(file);
        if (dimming && dimming->objectName() == QLatin1String("downloadDimming"))
            dimming->close();
        else
            deleteLater();
    });
    kit::startAnimation(fade);
}

void VideoDownloaderViewController::onThemeChange(const app::Theme& theme, const QColor& tint, const QColor&) {
    setStyleSheet(QStringLiteral("#VideoDownloaderViewController { background: %1; border-radius: 8px; } "
                                 "QLabel { color: %2; } "
                                 "QProgressBar { background: %3; border: none; border-radius: 3px; } "
                                 "QProgressBar::chunk { background: %4; border-radius: 3px; }")
                      .arg(theme.mainBackground().name(), theme.primaryTextColor().name(),
                           theme.secondaryBackground().name(), tint.name()));
}

} // namespace nuvra::media
