/*
 * Keeps the conversation list in step with the store: it starts a sync, observes the account's
 * messages and rebuilds the rows on each change, then tells the view to redraw. Sync results are
 * not handed over directly; they reach the rows through the store's notification. The end of a
 * sync only lifts the first-sync cover and stops the refresh indicator.
 */
#include "messages/MessagesController.h"

#include "messages/MessagesView.h"
#include "messages/UserPickerViewController.h"
#include "platform/LogCategories.h"
#include "platform/MainThread.h"

#include <QSet>

namespace nuvra::messages {

// The realm is opened only here. If that fails realm_ stays null, the other methods check for it,
// and a new controller is needed to try again.
MessagesController::MessagesController(const model::Account& account, MessagesView* view)
    : account_(account), view_(view), updater_(timelines::MessagesUpdater::updater(account)) {
    store::StoreError error;
    realm_ = store::Realm::openDefault(&error);
    if (!realm_) {
        qCWarning(lcMessages) << "the store cannot be opened for the conversation list";
        error_ = QObject::tr("Messages cannot be read");
    }
}

// Callbacks hold alive_ weakly and test it before touching the controller.
MessagesController::~MessagesController() {
    *alive_ = false;
}

void MessagesController::refresh() {
    platform::assertMainThread("MessagesController::refresh");
    if (!realm_) {
        if (view_)
            view_->updateEmptyState();
        return;
    }
    // Read before the sync starts, so it tells whether the account had ever been synced before
    // this one.
    const model::DirectMessageUpdate last = model::DirectMessageUpdate::find(*realm_, account_.id());
    firstRefresh_ = last.isNull() || !last.lastUpdate();
    std::weak_ptr<bool> alive = alive_;
    MessagesController* self = this;
    updater_->update(false, [alive, self] {
        if (alive.lock() && *alive.lock())
            self->updateCompleted();
    });
    const store::Results messages = model::DirectMessageEvent::ofAccount(*realm_, account_.id());
    // Keeping the token keeps the observation going.
    notificationToken_ = messages.observe([alive, self](const store::CollectionChange& change) {
        if (!alive.lock() || !*alive.lock())
            return;
        switch (change.kind) {
        // The initial result leaves firstRefresh_ alone: an empty store before the first sync does
        // not yet mean there are no messages.
        case store::CollectionChange::Kind::Initial: self->reload(); break;
        case store::CollectionChange::Kind::Update:
            self->firstRefresh_ = false;
            self->reload();
            break;
        case store::CollectionChange::Kind::Error:
            qCWarning(lcMessages) << "the account's messages cannot be followed:" << change.error;
            self->error_ = QObject::tr("Messages cannot be read: %1").arg(change.error);
            self->firstRefresh_ = false;
            if (self->view_)
                self->view_->updateEmptyState();
            break;
        }
    });
}

// Relies on the order of its input: the first message met for a partner is the newest. Partners A,
// B, A, C give the rows A, B, C, and the second A is skipped.
std::vector<model::DirectMessageEvent> MessagesController::newestPerPartner(const store::Results& newestFirst) {
    std::vector<model::DirectMessageEvent> rows;
    QSet<QString> partners;
    for (const store::Object& object : newestFirst) {
        model::DirectMessageEvent message(object);
        if (partners.contains(message.userId()))
            continue;
        partners.insert(message.userId());
        rows.push_back(std::move(message));
    }
    return rows;
}

void MessagesController::reload() {
    if (!realm_)
        return;
    conversations_ = newestPerPartner(model::DirectMessageEvent::ofAccountNewestFirst(*realm_, account_.id()));
    if (view_)
        view_->reloadConversations();
}

void MessagesController::markAllRead() {
    if (!realm_)
        return;
    const store::Results unread = model::DirectMessageEvent::unreadOfAccount(*realm_, account_.id());
    const store::MaybeError error = realm_->safeWrite([&] { unread.setValue(QStringLiteral("read"), true); });
    if (error) {
        qCWarning(lcMessages) << "marking all messages read failed:" << error->message;
        error_ = QObject::tr("Messages cannot be marked read: %1").arg(error->message);
        if (view_)
            view_->updateEmptyState();
    }
}

void MessagesController::updateCompleted() {
    // Saved and cleared before the view is called, because updateEmptyState() does nothing while
    // firstRefresh() is true.
    const bool wasFirst = firstRefresh_;
    firstRefresh_ = false;
    if (view_) {
        // The cover waits for the first sync; one that stored nothing (or failed) sends no
        // change, so its end takes the cover away.
        if (wasFirst)
            view_->crossDissolveEmptyState();
        view_->endRefreshing();
    }
}

} // namespace nuvra::messages
