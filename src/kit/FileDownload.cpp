/*
 * Streams a web address into a partial file beside its target and moves it into place at the end.
 * start() checks the address, makes the folder and opens the partial file, then send() hands three
 * callbacks to the fetch: one for the head, one for each run of bytes, one for the end. Those
 * callbacks do nothing once fetch_ is cleared or done_ is set, so whichever outcome comes first is
 * the one that counts. Failures go through fail(), which cleans up before it emits; success is
 * settled in fetchFinished().
 */
#include "kit/FileDownload.h"

#include "platform/HttpFetch.h"
#include "platform/MainThread.h"
#include "platform/NetworkAddressPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

namespace nuvra::kit {

namespace {

// How often, in bytes written, the free space of the disk is looked at again.
constexpr qint64 kSpaceCheckBytes = 4 * 1024 * 1024;

} // namespace

FileDownload::FileDownload(const QUrl& url, const QString& path, Limits limits, Keep keep, QObject* parent)
    : QObject(parent), url_(url), path_(path), limits_(limits), keep_(keep) {}

FileDownload::~FileDownload() {
    stopReply();
    removePartial();
    // Only after a success is the file at path_ the one this object put there; after a failure or
    // a cancel, whatever lies there is left alone.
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
    // With this as the timer's context, the delayed call is dropped if the object is destroyed
    // first. A cancel() in between sets done_, so fail() then emits nothing.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        QTimer::singleShot(0, this, [this] { fail(tr("Its folder could not be made.")); });
        return;
    }
    partial_ = std::make_unique<QFile>(path_ + QStringLiteral(".part"));
    if (!partial_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The reason is copied out first because the reset destroys the file object that holds it.
        const QString why = partial_->errorString();
        partial_.reset();
        QTimer::singleShot(0, this, [this, why] { fail(tr("It could not be written to the disk: %1").arg(why)); });
        return;
    }
    send();
}

void FileDownload::send() {
    if (done_)
        return;
    platform::HttpFetch::Options options;
    options.bounds.maxBodyBytes = limits_.maxBytes;
    options.bounds.idleTimeoutMs = limits_.stallTimeoutMs;
    auto* fetch = new platform::HttpFetch(url_, options, this);
    fetch_ = fetch;
    fetch->setHeadHandler([this] { takeHeaders(); });
    fetch->setBodyReceiver([this](QByteArrayView bytes) { return takeBytes(bytes); });
    fetch->start([this] { fetchFinished(); });
}

// The answer's head: one that is no success fails here, before its body.
void FileDownload::takeHeaders() {
    if (!fetch_ || done_)
        return;
    const int status = fetch_->statusCode();
    if (status < 200 || status >= 300) {
        fail(tr("The server answered %1.").arg(status));
        return;
    }
    // -1 stands for a length the server did not give. It passes both tests below, and progress()
    // hands it on as the total.
    announced_ = fetch_->contentLength().value_or(-1);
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
    // A disk that cannot be examined counts as having room, so the download goes on and a full
    // disk shows up as a failed write.
    if (!disk.isValid())
        return true;
    return disk.bytesAvailable() - toCome >= limits_.diskMarginBytes;
}

bool FileDownload::takeBytes(QByteArrayView bytes) {
    if (!fetch_ || done_)
        return false;
    // Counted before the write, so a run of bytes that crosses the limit fails the download
    // without reaching the file.
    received_ += bytes.size();
    if (received_ > limits_.maxBytes) {
        fail(tr("It is larger than %1 MB.").arg(megabytes(limits_.maxBytes)));
        return false;
    }
    // The mark starts at 0, so the first bytes always cause a check. If they are 16384 bytes, the
    // next check comes once 4210688 have arrived.
    if (received_ >= nextSpaceCheck_) {
        nextSpaceCheck_ = received_ + kSpaceCheckBytes;
        // With an announced length, all that is still to come must fit: 10 MB announced and 4 MB
        // received asks for 6 MB above the margin. Without one, room for the next 4 MB is asked
        // for.
        if (!keepsFreeSpace(announced_ > 0 ? announced_ - received_ : kSpaceCheckBytes)) {
            fail(tr("There is not enough free space on the disk for it."));
            return false;
        }
    }
    if (partial_->write(bytes.data(), bytes.size()) != bytes.size()) {
        fail(tr("It could not be written to the disk: %1").arg(partial_->errorString()));
        return false;
    }
    emit progress(received_, announced_);
    return true;
}

void FileDownload::fetchFinished() {
    using Failure = platform::HttpFetch::Failure;
    if (!fetch_ || done_)
        return;
    platform::HttpFetch* fetch = fetch_;
    const int status = fetch->statusCode();
    switch (fetch->failure()) {
    case Failure::none: break;
    case Failure::refusedAddress:
        fail(tr("Its address is not one the app fetches: %1").arg(url_.toDisplayString()));
        return;
    case Failure::refusedRedirect:
        fail(tr("It was redirected to an address the app does not fetch: %1")
                 .arg(fetch->refusedRedirect()->toDisplayString()));
        return;
    case Failure::tooManyRedirects: fail(tr("It was redirected too many times.")); return;
    case Failure::tooLarge:
        // For an answer that is no success, the status tells the user more than the size of its
        // body.
        fail(status >= 300 ? tr("The server answered %1.").arg(status)
                           : tr("It is larger than %1 MB.").arg(megabytes(limits_.maxBytes)));
        return;
    case Failure::deadline:
    // A stop made by stopReply() is not reported here, as fetch_ is already cleared by then.
    case Failure::cancelled: fail(tr("The server stopped sending it.")); return;
    case Failure::network: {
        if (fetch->error() == QNetworkReply::TimeoutError) {
            fail(tr("The server stopped sending it."));
        } else if (status != 0 && announced_ >= 0 && received_ < announced_) {
            // For example, 600 bytes received of 1000 announced. With no announced length this
            // cannot be told, and the network's own error text is used.
            fail(tr("It ended before the length the server announced."));
        } else {
            const QString why = fetch->errorString();
            fail(why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
        }
        return;
    }
    }
    if (status < 200 || status >= 300) {
        fail(tr("The server answered %1.").arg(status));
        return;
    }
    stopReply();
    // close() returns nothing, so the flush result is kept to learn whether the last buffered
    // bytes could be written.
    const bool written = partial_->flush();
    partial_->close();
    // QFile::rename() does not replace an existing file, so an older one has to go first.
    QFile::remove(path_);
    if (!written || !partial_->rename(path_)) {
        const QString why = partial_->errorString();
        fail(tr("It could not be written to the disk: %1").arg(why));
        return;
    }
    // After the rename this object names the finished file, so it is only let go; removePartial()
    // here would delete the download.
    partial_.reset();
    done_ = true;
    succeeded_ = true;
    emit finished(true, QString());
}

void FileDownload::fail(const QString& failure) {
    if (done_)
        return;
    done_ = true;
    // The fetch is stopped and the partial file removed before the signal, so a receiver finds
    // nothing running and nothing left over.
    stopReply();
    removePartial();
    emit finished(false, failure);
}

void FileDownload::cancel() {
    done_ = true;
    stopReply();
    removePartial();
}

// The fetch may be the caller (its head or its body went here): it ends now and goes later.
void FileDownload::stopReply() {
    platform::HttpFetch* fetch = fetch_;
    fetch_.clear();
    if (!fetch)
        return;
    fetch->abort(); // its completion finds no fetch_
    fetch->deleteLater();
}

void FileDownload::removePartial() {
    if (!partial_)
        return;
    partial_->close();
    partial_->remove();
    partial_.reset();
}

} // namespace nuvra::kit
