#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <mutex>

namespace nuvra::platform {

// The application's log output: installs itself as Qt's message handler and writes one line
// per message ("time level category: text") to standard error. A LogCapture in scope also
// receives every message, so a test can check what reached the log.
class LogSink {
public:
    static void install();
    static QString format(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

struct LogRecord {
    QtMsgType type;
    QString category;
    QString message;
};

// Records every message logged (from any thread) while it exists, and passes each on to the
// handler that was installed before. Captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<LogRecord> records() const;
    // True when some message (or its category) contains text.
    bool contains(const QString& text) const;
    bool contains(const QByteArray& text) const { return contains(QString::fromUtf8(text)); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable std::mutex mutex_;
    QList<LogRecord> records_;
    QtMessageHandler previous_ = nullptr;
    LogCapture* outer_ = nullptr;
};

} // namespace nuvra::platform
