#include "platform/LogSink.h"

#include <QDateTime>

#include <atomic>
#include <cstdio>

namespace nuvra::platform {

namespace {

std::mutex captureMutex;
LogCapture* innermost = nullptr; // guarded by captureMutex

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "log";
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line = LogSink::format(type, context, message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString LogSink::format(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    return QStringLiteral("%1 %2 %3: %4")
        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), QLatin1String(levelName(type)),
             QLatin1String(context.category ? context.category : "default"), message);
}

void LogSink::install() {
    qInstallMessageHandler(writeLine);
}

LogCapture::LogCapture() {
    std::lock_guard lock(captureMutex);
    outer_ = innermost;
    innermost = this;
    previous_ = qInstallMessageHandler(handle);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(captureMutex);
    innermost = outer_;
    qInstallMessageHandler(previous_);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler forward = nullptr;
    {
        std::lock_guard lock(captureMutex);
        for (LogCapture* capture = innermost; capture; capture = capture->outer_) {
            std::lock_guard recordLock(capture->mutex_);
            capture->records_.append(
                {type, QString::fromLatin1(context.category ? context.category : "default"), message});
            forward = capture->previous_;
        }
    }
    if (forward)
        forward(type, context, message);
    else
        writeLine(type, context, message);
}

QList<LogRecord> LogCapture::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

bool LogCapture::contains(const QString& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& record : records_)
        if (record.message.contains(text) || record.category.contains(text))
            return true;
    return false;
}

} // namespace nuvra::platform
