#pragma once

#include "model/Account.h"
#include "model/DirectMessageEvent.h"
#include "store/Realm.h"
#include "timelines/MessagesUpdater.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace nuvra::messages {

class MessagesView;

// The rows of the conversation list: the newest stored message of each conversation partner, the
// most recent first, read again from the store on every change of the account's messages. Starts
// the account's messages sync when the list loads. A store that cannot be opened or observed is
// logged and reported to the view as an error text. Owned by its view. Main thread only.
class MessagesController {
public:
    MessagesController(const model::Account& account, MessagesView* view);
    ~MessagesController();

    const std::vector<model::DirectMessageEvent>& conversations() const { return conversations_; }
    bool firstRefresh() const { return firstRefresh_; }
    const std::optional<QString>& error() const { return error_; }
    const std::shared_ptr<timelines::MessagesUpdater>& updater() const { return updater_; }

    // Asks the updater to sync and follows the account's stored messages.
    void refresh();
    // The grouping: one row per partner, newest message first.
    void reload();
    // Sets read on every message of the account.
    void markAllRead();
    // The end of a sync the list started.
    void updateCompleted();

    // The newest message per partner among `messages` given newest first (pure).
    static std::vector<model::DirectMessageEvent> newestPerPartner(const store::Results& newestFirst);

private:
    model::Account account_;
    QPointer<MessagesView> view_;
    store::RealmRef realm_;
    std::shared_ptr<timelines::MessagesUpdater> updater_;
    std::vector<model::DirectMessageEvent> conversations_;
    bool firstRefresh_ = false;
    std::optional<QString> error_;
    store::NotificationToken notificationToken_;
    // Lets completions of syncs that end after the controller is gone do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace nuvra::messages
