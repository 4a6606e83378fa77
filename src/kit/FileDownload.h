#pragma once

#include "platform/HttpFetch.h"

#include <QByteArrayView>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace nuvra::kit {

// Fetches one address into a file, through platform::HttpFetch: the address and every hop of a
// redirect are held to the app's address policy, and an answer that is no success fails at its head,
// its body never read. The bytes go to "<path>.part" as they arrive, so whatever the body's length
// only a read's worth is held in memory; the file is renamed to `path` (replacing one there) only
// when the whole body came, and no byte past the length it announced is taken. It fails, with a
// sentence the user can read, when the answer is not a success, when the body passes maxBytes (an
// announced length above it is refused before its body is taken), when the disk would keep less than
// diskMarginBytes free, when nothing arrives for stallTimeoutMs, or when the file cannot be written.
// A failure or a cancel removes what was written. Main thread only.
class FileDownload : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 0;
        qint64 diskMarginBytes = 0;
        int stallTimeoutMs = 30000;
    };
    // What becomes of the finished file when this object goes.
    enum class Keep { file, nothing };

    FileDownload(const QUrl& url, const QString& path, Limits limits, Keep keep, QObject* parent = nullptr);
    // Stops what runs; removes what was written, and the finished file too unless it is kept.
    ~FileDownload() override;

    // Sends the request; the outcome comes later (finished), even for an address refused unsent.
    void start();
    // Stops and removes what was written; finished is not emitted.
    void cancel();

    QUrl url() const { return url_; }
    QString path() const { return path_; }
    qint64 bytesReceived() const { return received_; }
    bool isRunning() const { return fetch_ != nullptr; }

    // How many megabytes a bound of bytes is, as the sentences name it.
    static qint64 megabytes(qint64 bytes) { return bytes / (1024 * 1024); }

signals:
    void progress(qint64 received, qint64 total);
    // Once: ok with the file at path(), or not with why (a sentence, ending in a full stop).
    void finished(bool ok, const QString& failure);

private:
    void send();
    void takeHeaders();
    bool takeBytes(QByteArrayView bytes);
    void fetchFinished();
    void fail(const QString& failure);
    void stopReply();
    void removePartial();
    bool keepsFreeSpace(qint64 toCome) const;

    QUrl url_;
    QString path_;
    Limits limits_;
    Keep keep_;
    QPointer<platform::HttpFetch> fetch_;
    std::unique_ptr<QFile> partial_;
    qint64 received_ = 0;
    qint64 announced_ = -1;
    qint64 nextSpaceCheck_ = 0;
    bool done_ = false;
    bool succeeded_ = false;
};

} // namespace nuvra::kit
