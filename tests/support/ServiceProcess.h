#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

// Starts the local stand-in service (`nuvra-service`, path from $NUVRA_SERVICE) on a free loopback
// port with the sample data ($NUVRA_SOURCE_DIR/service/data/sample.json) or a given file, and
// stops it when destroyed. The control helpers talk to its unsigned /__control/ endpoints and
// wait for the answer (they spin a local event loop).
class ServiceProcess {
public:
    // The stand-in's test credentials (also in service/README.md).
    struct Credentials {
        QString consumerKey;
        QString consumerSecret;
        QString token;
        QString tokenSecret;
        QString userId;
        QString screenName;
    };

    explicit ServiceProcess(const QString& dataFile = QString());
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool isRunning() const { return port_ != 0; }
    // Stops the process (its state goes with it); start() runs it again on the same port, from the
    // same data, so a client pointed at it before finds it there again, and numbering every new
    // status above the ids the stopped one handed out (as a real service would).
    void stop();
    bool start();
    // For a test's SetUp: the service runs and is back at its start state (see reset).
    ::testing::AssertionResult readyForTest();
    QString errorString() const { return error_; }
    quint16 port() const { return port_; }

    QUrl baseUrl() const;       // http://127.0.0.1:PORT/  (sign-in paths "oauth/..." and media "media/...")
    QUrl apiBaseUrl() const;    // http://127.0.0.1:PORT/1.1/
    QUrl uploadBaseUrl() const; // http://127.0.0.1:PORT/1.1/  (media/upload.json)

    static QString sampleDataPath();
    static QString consumerKey();
    static QString consumerSecret();
    // Accounts with tokens: 0 "nuvra_demo" (the demo account), 1 "ada_lovelace", 2 "grace_hopper".
    static Credentials account(int index = 0);

    // Faults: {"route": "/1.1/statuses/home_timeline.json", "method": "GET", "status": 429,
    // "body": "malformed"|"truncated"|"empty"|"html", "delayMs": N, "count": K, "errorCode": C}.
    bool setFault(const QJsonObject& fault);
    bool setFault(const QString& route, int status, const QString& body = QString(), int count = -1, int delayMs = 0);
    bool clearFaults();
    // Faults, the request log, the state and the settings back to the start.
    bool reset();
    // The requests the service received, oldest first: method, path, query, form, params, bodyKind,
    // multipart {fields, files}, json, oauth, status, fault.
    QJsonArray requests();
    bool clearRequests();
    // Adds tweets above every existing one; returns them as tweet objects.
    QJsonArray addTweets(const QString& text, const QString& screenName = QString(), int count = 1);
    // Upload processing: {"checkAfterSecs": 0.1, "processingPolls": 2, "failProcessing": false}.
    bool setConfig(const QJsonObject& config);
    // Who approves on the authorize page, or deny the next sign-ins.
    bool setAuthorization(const QString& screenName, bool deny = false);

    // One unsigned control call; returns the decoded JSON answer (null on failure).
    QJsonValue control(const QByteArray& method, const QString& path, const QJsonObject& body = QJsonObject(),
                       int* status = nullptr);

private:
    std::unique_ptr<QProcess> process_;
    QString dataFile_;
    QTemporaryDir idsFolder_; // the file of the last id handed out, kept across stop and start
    quint16 port_ = 0;
    quint16 lastPort_ = 0;
    QString error_;
};
