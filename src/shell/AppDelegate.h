#pragma once

#include "shell/StoreRecovery.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace nuvra::shell {

// A shortcut item: a quick action offered outside the windows. On the desktop the launch's items
// are the desktop entry's actions (data/nuvra.desktop), which start the program with
// "--shortcut-item=TYPE"; the running instance hands the chosen item to its key main window.
struct ShortcutItem {
    QString type;  // "SearchAction", "TweetAction", "SwitchAccountAction"
    QString title; // "Search", "New Tweet"
    QVariantMap userInfo;
    bool operator==(const ShortcutItem&) const = default;
};

// The launch sequence, once per process, on the main thread, before the first window: the desktop
// bridge, usage reporting, the store (configured, migrated and opened once, with a way out when it
// cannot be opened), the registered settings, the app-group export and the shortcut items.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString storePath;  // the default store path when empty
        QString pluginPath; // the bridge plug-in; DesktopBridge::defaultPluginPath() when empty
        StoreRecoveryPrompt storePrompt = askAboutUnopenableStore;
    };

    explicit AppDelegate(QObject* parent = nullptr);

    // False when the launch cannot go on (the user chose to quit over an unopenable store).
    bool didFinishLaunching(const Options& options);

    // The steps run, in order: "bridge", "usage", "store", "defaults", "export", "shortcuts".
    QStringList launchSteps() const { return steps_; }
    bool bridgeLoaded() const { return bridgeLoaded_; }
    QList<ShortcutItem> shortcutItems() const { return shortcutItems_; }

private:
    // Records a launch step in launchSteps() and in the start-up trace.
    void step(const char* name);
    void followSystemAppearance();

    QStringList steps_;
    bool bridgeLoaded_ = false;
    bool followsSystemAppearance_ = false;
    QList<ShortcutItem> shortcutItems_;
};

} // namespace nuvra::shell
