#include "kit/FileDownload.h"

#include "kit/ImageLoader.h"
#include "platform/Guarded.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"
#include "platform/TlsWarmUp.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTimer>

namespace nuvra::kit {

namespace {

// What the network layer holds for the reply before this takes it: the bound on what a download
// keeps in memory, whatever comes.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// How often, in bytes written, the free space of the disk is looked at again.
constexpr qint64 kSpaceCheckBytes = 4 * 1024 * 1024;

} // namespace

FileDownload::FileDownload(const QUrl& url, const QString& path, Limits limits, Keep keep, QObject* parent)
    : QObject(parent), url_(url), path_(path), limits_(limits), keep_(keep) {}

FileDownload::~FileDownload() {
    stopReply();
    removePartial();
    if (succeeded_ && keep_ == Keep::nothing)
        QFile::remove(path_);
}

void FileDownload::start() {
    platform::assertMainThread("FileDownload::start");
    if (!platform::isAllowedNetworkAddress(url_)) {
        // Refused unsent; the answer still comes on a later turn, as every other one does.
        QTimer::singleShot(
            0, this, [this] { fail(tr("Its address is not one the app fetches: %1").arg(url_.toDisplayString())); });
        return;
    }
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        QTimer::singleShot(0, this, [this] { fail(tr("Its folder could not be made.")); });
        return;
    }
    partial_ = std::make_unique<QFile>(path_ + QStringLiteral(".part"));
    if (!partial_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = partial_->errorString();
        partial_.reset();
        QTimer::singleShot(0, this, [this, why] { fail(tr("It could not be written to the disk: %1").arg(why)); });
        return;
    }
    // A secure request made before Qt's TLS backend is loaded would load it here, on the main thread.
    if (url_.scheme() == QLatin1String("https") && !platform::tlsWarmedUp())
        platform::afterTlsWarmUp(platform::guarded(this, [this] { send(); }));
    else
        send();
}

void FileDownload::send() {
    if (done_)
        return;
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(limits_.stallTimeoutMs);
    // The length announced is then the length of the bytes taken: a compressed body would pass it.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = platform::getFollowingPolicy(ImageLoader::shared().network(), request);
    reply->setReadBufferSize(kReadBufferBytes);
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &FileDownload::takeHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &FileDownload::takeBytes);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit progress(received, total); });
    connect(reply, &QNetworkReply::finished, this, &FileDownload::replyFinished);
}

void FileDownload::takeHeaders() {
    if (!reply_ || done_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect's own headers come too; its hop is checked where it is followed.
    if (status >= 300 && status < 400)
        return;
    if (status != 0 && (status < 200 || status >= 300)) {
        fail(tr("The server answered %1.").arg(status));
        return;
    }
    bool known = false;
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    announced_ = known ? length : -1;
    if (announced_ > limits_.maxBytes) {
        fail(tr("It is larger than %1 MB.").arg(megabytes(limits_.maxBytes)));
        return;
    }
    if (announced_ > 0 && !keepsFreeSpace(announced_))
        fail(tr("There is not enough free space on the disk for it."));
}

bool FileDownload::keepsFreeSpace(qint64 toCome) const {
    QStorageInfo disk(QFileInfo(path_).absolutePath());
    disk.refresh();
    if (!disk.isValid())
        return true;
    return disk.bytesAvailable() - toCome >= limits_.diskMarginBytes;
}

void FileDownload::takeBytes() {
    if (!reply_ || done_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) {
        // An error page, or a redirect's body: never written.
        reply_->read(reply_->bytesAvailable());
        return;
    }
    const QByteArray bytes = reply_->read(reply_->bytesAvailable());
    received_ += bytes.size();
    if (received_ > limits_.maxBytes) {
        fail(tr("It is larger than %1 MB.").arg(megabytes(limits_.maxBytes)));
        return;
    }
    if (announced_ >= 0 && received_ > announced_) {
        fail(tr("It is longer than the server announced."));
        return;
    }
    if (received_ >= nextSpaceCheck_) {
        nextSpaceCheck_ = received_ + kSpaceCheckBytes;
        if (!keepsFreeSpace(announced_ > 0 ? announced_ - received_ : kSpaceCheckBytes)) {
            fail(tr("There is not enough free space on the disk for it."));
            return;
        }
    }
    if (partial_->write(bytes) != bytes.size())
        fail(tr("It could not be written to the disk: %1").arg(partial_->errorString()));
}

void FileDownload::replyFinished() {
    if (!reply_ || done_)
        return;
    QNetworkReply* reply = reply_;
    if (const std::optional<QUrl> refused = platform::refusedRedirect(reply)) {
        fail(tr("It was redirected to an address the app does not fetch: %1").arg(refused->toDisplayString()));
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        fail(tr("The server stopped sending it."));
        return;
    }
    if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        fail(tr("It was redirected too many times."));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status >= 300)) {
        fail(tr("The server answered %1.").arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const QString why = reply->errorString();
        fail(why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
        return;
    }
    takeBytes();
    if (done_)
        return;
    if (announced_ >= 0 && received_ < announced_) {
        fail(tr("It ended before the length the server announced."));
        return;
    }
    stopReply();
    const bool written = partial_->flush();
    partial_->close();
    QFile::remove(path_);
    if (!written || !partial_->rename(path_)) {
        const QString why = partial_->errorString();
        fail(tr("It could not be written to the disk: %1").arg(why));
        return;
    }
    partial_.reset();
    done_ = true;
    succeeded_ = true;
    emit finished(true, QString());
}

void FileDownload::fail(const QString& failure) {
    if (done_)
        return;
    done_ = true;
    stopReply();
    removePartial();
    emit finished(false, failure);
}

void FileDownload::cancel() {
    done_ = true;
    stopReply();
    removePartial();
}

void FileDownload::stopReply() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_.clear();
    // Disconnected first: aborting emits finished at once.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void FileDownload::removePartial() {
    if (!partial_)
        return;
    partial_->close();
    partial_->remove();
    partial_.reset();
}

} // namespace nuvra::kit
