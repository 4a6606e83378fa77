/*
 * Runs the local service as a child process and drives it over HTTP. Starting reads the child's
 * standard output until a line names the port, and that port then builds the URLs and marks the
 * service as running. The helpers for faults, tweets, settings and the request log go through one
 * blocking control call, which gives null while no port is known, so they report false or an empty
 * array then. Stopping clears the port but remembers it for the next start.
 */
#include "support/ServiceProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

namespace {
// Applies twice in a row, to launching the program and then to waiting for its port, so a failing
// start can take about 20 seconds.
constexpr int kStartTimeoutMs = 10000;
constexpr int kControlTimeoutMs = 15000;
} // namespace

// The result of start() is dropped here; callers learn of a failure from isRunning() and
// errorString().
ServiceProcess::ServiceProcess(const QString& dataFile) : dataFile_(dataFile.isEmpty() ? sampleDataPath() : dataFile) {
    start();
}

ServiceProcess::~ServiceProcess() {
    stop();
}

bool ServiceProcess::start() {
    if (isRunning())
        return true;
    const QString program = qEnvironmentVariable("NUVRA_SERVICE");
    if (program.isEmpty()) {
        error_ = QStringLiteral("NUVRA_SERVICE is not set");
        return false;
    }
    error_.clear();
    process_ = std::make_unique<QProcess>();
    // Diagnostics go straight to the test's stderr, so an unread pipe never stalls the service.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setProgram(program);
    // A test that dies without running its destructors must not leave the service behind.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // lastPort_ is 0 on the first start, which leaves the port to the service. After a run on port
    // 40123, a restart passes 40123 again, so URLs handed out earlier stay valid.
    process_->setArguments({QStringLiteral("--port"), QString::number(lastPort_), QStringLiteral("--data"), dataFile_,
                            QStringLiteral("--ids-file"), idsFolder_.filePath(QStringLiteral("last-id"))});
    // The modifier set above runs in the child before the program is loaded. Linux ties the death
    // signal to the thread that created the child, so the thread calling start() must outlive the
    // service.
    process_->start();
    if (!process_->waitForStarted(kStartTimeoutMs)) {
        error_ = QStringLiteral("cannot start ") + program + QStringLiteral(": ") + process_->errorString();
        return false;
    }
    static const QRegularExpression kListening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartTimeoutMs) {
        // Waits in slices of 200 ms, so a child that exits early ends the loop soon instead of
        // using up the whole timeout. Complete lines still buffered are read before its state is
        // looked at.
        if (!process_->canReadLine() && !process_->waitForReadyRead(200)) {
            if (process_->state() != QProcess::Running)
                break;
            continue;
        }
        output += process_->readLine();
        const auto match = kListening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            port_ = static_cast<quint16>(match.captured(1).toUInt());
            lastPort_ = port_;
            return true;
        }
    }
    // Carries everything the child printed, which is often the only hint why it gave up.
    error_ = QStringLiteral("service did not start: ") + QString::fromUtf8(output);
    return false;
}

void ServiceProcess::stop() {
    // Cleared before the process is looked at, so control calls fail at once even if the child has
    // already gone. The check below uses the process state, not the port, so a child that ran but
    // never named its port is ended too.
    port_ = 0;
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    // A polite end first, then a forced one; the two waits bound this at about 6 seconds.
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

QUrl ServiceProcess::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

// The trailing slash matters: resolving "media/upload.json" against it keeps the 1.1 segment,
// which would be replaced without the slash.
QUrl ServiceProcess::apiBaseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/1.1/").arg(port_));
}

QUrl ServiceProcess::uploadBaseUrl() const {
    return apiBaseUrl();
}

// With NUVRA_SOURCE_DIR unset, the path is relative to the working directory.
QString ServiceProcess::sampleDataPath() {
    return QDir(qEnvironmentVariable("NUVRA_SOURCE_DIR")).filePath(QStringLiteral("service/data/sample.json"));
}

QString ServiceProcess::consumerKey() {
    return QStringLiteral("Qw3TnRk7LbV1xZc9HdM4sPf2G");
}

QString ServiceProcess::consumerSecret() {
    return QStringLiteral("Tr8uKe2WqL5nYa7PxC3vBm9ZdH4gJs6FtN1kRw0QyE5hUo8iVc");
}

// An index other than 1 or 2, negative ones included, gives the demo account.
ServiceProcess::Credentials ServiceProcess::account(int index) {
    switch (index) {
    case 1:
        return {consumerKey(),
                consumerSecret(),
                QStringLiteral("1000000002-AdaAccessToken00000000000000000000000000"),
                QStringLiteral("AdaTokenSecret00000000000000000000000000000"),
                QStringLiteral("1000000002"),
                QStringLiteral("ada_lovelace")};
    case 2:
        return {consumerKey(),
                consumerSecret(),
                QStringLiteral("1000000003-GraceAccessToken000000000000000000000000"),
                QStringLiteral("GraceTokenSecret000000000000000000000000000"),
                QStringLiteral("1000000003"),
                QStringLiteral("grace_hopper")};
    default:
        return {consumerKey(),
                consumerSecret(),
                QStringLiteral("1000000001-NuvraDemoAccessToken0000000000000000000"),
                QStringLiteral("NuvraDemoTokenSecret000000000000000000000000"),
                QStringLiteral("1000000001"),
                QStringLiteral("nuvra_demo")};
    }
}

// Runs a nested event loop, so timers and queued events of the test can fire before this returns.
// A status of 0 means that no HTTP answer came; an error answer still has its status reported and
// its body parsed.
QJsonValue ServiceProcess::control(const QByteArray& method, const QString& path, const QJsonObject& body,
                                   int* status) {
    if (status)
        *status = 0;
    if (!isRunning())
        return {};
    QNetworkAccessManager manager;
    QNetworkRequest request(baseUrl().resolved(QUrl(path.startsWith(QLatin1Char('/')) ? path.mid(1) : path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A GET without a body sends no payload, while other methods send "{}" for an empty object.
    const QByteArray payload =
        body.isEmpty() && method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kControlTimeoutMs, &loop, &QEventLoop::quit);
    // A reply already finished would never quit the loop, and the call would then sit out the full
    // timeout.
    if (!reply->isFinished())
        loop.exec();
    QJsonValue result;
    if (reply->isFinished()) {
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        result = doc.isArray() ? QJsonValue(doc.array()) : doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

bool ServiceProcess::setFault(const QJsonObject& fault) {
    return control("POST", QStringLiteral("/__control/fault"), fault).toObject().value(QLatin1String("ok")).toBool();
}

// Status 0, an empty body and a zero delay are left out of the request: route "/a" with status 0,
// count 1 and delayMs 500 sends just route, count and delayMs.
bool ServiceProcess::setFault(const QString& route, int status, const QString& body, int count, int delayMs) {
    QJsonObject fault{{QStringLiteral("route"), route}, {QStringLiteral("count"), count}};
    if (status)
        fault.insert(QStringLiteral("status"), status);
    if (!body.isEmpty())
        fault.insert(QStringLiteral("body"), body);
    if (delayMs)
        fault.insert(QStringLiteral("delayMs"), delayMs);
    return setFault(fault);
}

bool ServiceProcess::clearFaults() {
    return control("POST", QStringLiteral("/__control/faults/clear")).toObject().value(QLatin1String("ok")).toBool();
}

::testing::AssertionResult ServiceProcess::readyForTest() {
    // Checked ahead of the reset so that the test's failure shows the start error.
    if (!isRunning())
        return ::testing::AssertionFailure() << "the service is not running: " << error_.toStdString();
    if (!reset())
        return ::testing::AssertionFailure() << "the service did not reset";
    return ::testing::AssertionSuccess();
}

bool ServiceProcess::reset() {
    return control("POST", QStringLiteral("/__control/reset")).toObject().value(QLatin1String("ok")).toBool();
}

// A failed call also gives an empty array, so emptiness alone does not prove that nothing was
// requested.
QJsonArray ServiceProcess::requests() {
    return control("GET", QStringLiteral("/__control/requests")).toArray();
}

bool ServiceProcess::clearRequests() {
    return control("POST", QStringLiteral("/__control/requests/clear")).toObject().value(QLatin1String("ok")).toBool();
}

QJsonArray ServiceProcess::addTweets(const QString& text, const QString& screenName, int count) {
    QJsonObject body{{QStringLiteral("text"), text}, {QStringLiteral("count"), count}};
    if (!screenName.isEmpty())
        body.insert(QStringLiteral("screen_name"), screenName);
    return control("POST", QStringLiteral("/__control/tweets"), body).toArray();
}

bool ServiceProcess::setConfig(const QJsonObject& config) {
    return control("POST", QStringLiteral("/__control/config"), config).toObject().value(QLatin1String("ok")).toBool();
}

// The deny flag is sent even when false, so a later call can take back an earlier denial.
bool ServiceProcess::setAuthorization(const QString& screenName, bool deny) {
    QJsonObject body{{QStringLiteral("deny"), deny}};
    if (!screenName.isEmpty())
        body.insert(QStringLiteral("screen_name"), screenName);
    return control("POST", QStringLiteral("/__control/authorize"), body).toObject().value(QLatin1String("ok")).toBool();
}
