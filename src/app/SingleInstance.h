#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

namespace nuvra::app {

// One running instance per user session. The first launch listens on a local socket in the user's
// runtime folder; a later launch (the desktop opening a "nuvra-auth://" callback, one of the
// desktop entry's actions, or the user starting the program again) hands its URLs and shortcut
// items to that instance and quits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket path: "nuvra-instance-" and a key of the configuration folder, in a folder only
    // this user can enter (privateRuntimeFolder).
    static QString defaultServerName();
    static QString privateRuntimeFolder();
    // Sends the URLs to the instance listening on serverName; true when one took them.
    static bool forwardToRunningInstance(const QString& serverName, const QList<QUrl>& urls, int timeoutMs = 2000);
    // The same with the types of shortcut items chosen on the desktop entry.
    static bool forwardToRunningInstance(const QString& serverName, const QList<QUrl>& urls,
                                         const QStringList& shortcutItems, int timeoutMs = 2000);

    // Starts listening (replacing a socket file left by an instance that is gone); false when it cannot.
    bool listen();
    QString serverName() const { return serverName_; }

    // The URLs among a launch's arguments: those of the application's own schemes.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments);
    // The shortcut item types among a launch's arguments ("--shortcut-item=TweetAction", what the
    // desktop entry's actions run). A type is letters only; anything else is dropped.
    static QStringList shortcutItemsFromArguments(const QStringList& arguments);

signals:
    // Another launch handed over these URLs (empty: it was started without any).
    void urlsReceived(const QList<QUrl>& urls);
    // Another launch handed over shortcut items (after its URLs, if any).
    void shortcutItemsReceived(const QStringList& types);

private:
    void acceptConnection();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

// Routes an opened URL: a "nuvra-auth" callback goes to the running sign-in; others are ignored here.
void handleOpenedUrl(const QUrl& url);

} // namespace nuvra::app
