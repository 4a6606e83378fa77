#pragma once

#include <QDir>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// Serves the pictures of one folder over plain HTTP on 127.0.0.1, so programs that draw fixture
// cells load them the way the application loads pictures (the image loader reads no local files).
// Answers "GET /<file name>" with the file's bytes; anything else with 404. Main thread only.
class LocalPictureServer : public QObject {
public:
    explicit LocalPictureServer(const QString& folder, QObject* parent = nullptr);

    bool isListening() const { return server_.isListening(); }
    // The address the picture with this file name is served at.
    QUrl urlOf(const QString& fileName) const;

private:
    void answer(QTcpSocket* socket);

    QDir folder_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
