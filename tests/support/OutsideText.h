#pragma once

// A picture file that tells whether anything opened it: for tests that outside text (a name that
// holds <img src='file:///…'>) never makes a label read a local file.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

class FileOpenProbe {
public:
    // A small green PNG in a folder of its own, watched from now on (its own writing is not seen).
    explicit FileOpenProbe(const QString& name = QStringLiteral("probe.png")) : path_(dir_.filePath(name)) {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(QColor(0, 200, 0));
        picture.save(path_, "PNG");
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(fd_, path_.toLocal8Bit().constData(), IN_OPEN);
    }
    ~FileOpenProbe() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileOpenProbe(const FileOpenProbe&) = delete;
    FileOpenProbe& operator=(const FileOpenProbe&) = delete;

    bool watching() const { return fd_ >= 0; }
    QString path() const { return path_; }
    QString url() const { return QUrl::fromLocalFile(path_).toString(); }

    // Whether the file has been opened since the probe was made or last asked. The kernel queues
    // the event at the open itself, so a look after the work that might open it sees it.
    bool opened() {
        alignas(inotify_event) char buffer[4096];
        bool seen = false;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0) {
                seen = true;
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return seen;
        }
    }

    // A text with markup that would show this file's picture if taken for rich text.
    QString markup(const QString& visible) const {
        return QStringLiteral("<b>%1</b><img src='%2' width=40 height=20> & <i>co</i>").arg(visible, url());
    }

private:
    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
};

// The labels in the widget and under it whose text holds `text`.
inline QList<QLabel*> labelsHolding(QWidget* root, const QString& text) {
    QList<QLabel*> found;
    if (auto* label = qobject_cast<QLabel*>(root); label && label->text().contains(text))
        found.append(label);
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text().contains(text))
            found.append(label);
    return found;
}
