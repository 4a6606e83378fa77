#include "compose/GifDownload.h"

#include "compose/AttachmentFiles.h"
#include "platform/MainThread.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace nuvra::compose {

void downloadGif(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done) {
    platform::assertMainThread();
    // The manager lives with the context, so closing the screen ends the download with it.
    auto* network = new QNetworkAccessManager(context);
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    QNetworkReply* reply = network->get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [network, reply, done = std::move(done)] {
        network->deleteLater();
        const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        std::optional<QUrl> file;
        if (data.startsWith("GIF8")) {
            const QString path = newAttachmentPath(AttachmentType::gif);
            QFile out(path);
            if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size())
                file = QUrl::fromLocalFile(path);
            else
                QFile::remove(path);
        }
        done(file);
    });
}

} // namespace nuvra::compose
