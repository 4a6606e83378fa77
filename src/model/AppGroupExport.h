#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace nuvra::model {

class Account;

// Copies the stored accounts, their lists and the tint colour into the app-group suite
// "group.it.orbeck.ios.nuvra", which companion processes read:
//   "accounts":   [{"id", "username", "current", "profileImageUrl"}] in the store's order;
//   "lists":      {account id: [{"id", "name"}]};
//   "tint_color": AARRGGBB text, removed when there is none.
// The credentials never leave the keychain: no token or secret is written. Both exports return
// at once and run on the global default-priority queue.
class AppGroupExport {
public:
    static const QString kSuiteName;

    static void exportAccountsToAppGroup();
    static void exportListsToAppGroup();

    // The same work, on the calling thread (what the queued exports run).
    static void writeAccounts();
    static void writeLists();

    static QVariantMap accountExportRecord(const Account& account, const std::optional<QString>& currentAccount);

    // Where the tint text comes from: the theme's resolved tint, which the launch installs (the
    // themes live above this library). Without a source no tint is exported.
    using TintColorSource = std::function<std::optional<QString>()>;
    static void setTintColorSource(TintColorSource source);
    static std::optional<QString> tintColorText();

    static void runOnDefaultQueue(std::function<void()> block);
};

} // namespace nuvra::model
