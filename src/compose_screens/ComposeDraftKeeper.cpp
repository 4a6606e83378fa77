/*
 * Mirrors a composition into the store as one draft, found again by its account id and creation
 * time together. contentChanged merely starts a timer; its tick, writeNow and save all end in
 * write, which takes a fresh snapshot, swaps the stored draft for it in one store write and
 * records the new identity through keep. adopt and discard change that identity without taking a
 * snapshot. An empty createdAt_ means that nothing is kept.
 */
#include "compose_screens/ComposeDraftKeeper.h"

#include "platform/MainThread.h"
#include "store/Realm.h"

namespace nuvra::compose_screens {

ComposeDraftKeeper::ComposeDraftKeeper(std::function<model::StatusUpdateDraft()> snapshot,
                                       std::function<void()> changed)
    : snapshot_(std::move(snapshot)), changed_(std::move(changed)) {}

void ComposeDraftKeeper::contentChanged() {
    // A running timer is not started again: changes at 0, 400 and 900 ms are written together at
    // 1000 ms.
    if (timer_.isActive())
        return;
    // The timer is a member: it stops with the keeper, so its tick never outlives it.
    timer_ = platform::Scheduler::shared().start(kWriteDelay, false, [this] { writeNow(); });
}

bool ComposeDraftKeeper::writeNow() {
    return write(std::nullopt);
}

bool ComposeDraftKeeper::save() {
    if (!write(QDateTime::currentDateTimeUtc()))
        return false;
    // The saved draft belongs to the drafts list from now on.
    accountId_.clear();
    // Without a creation time a later discard returns at once, so closing the composer after a
    // save leaves the saved draft in the store.
    createdAt_.reset();
    return true;
}

void ComposeDraftKeeper::adopt(const model::StatusUpdateDraft& stored) {
    timer_.stop();
    if (stored.isNull())
        keep({}, std::nullopt);
    else
        keep(stored.accountId(), stored.createdAt());
}

void ComposeDraftKeeper::discard() {
    timer_.stop();
    if (!createdAt_)
        return;
    if (store::RealmRef realm = store::Realm::openDefault()) {
        const model::StatusUpdateDraft kept = model::StatusUpdateDraft::find(*realm, accountId_, *createdAt_);
        if (!kept.isNull())
            realm->safeWrite([&] { (void)model::StatusUpdateDraft::remove(kept, *realm); });
    }
    // Comes last, because the lookup above needs the identity that this clears.
    keep({}, std::nullopt);
}

bool ComposeDraftKeeper::write(const std::optional<QDateTime>& stamp) {
    platform::assertMainThread("ComposeDraftKeeper");
    timer_.stop();
    store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return false;
    model::StatusUpdateDraft content = snapshot_();
    // Looked up under the account it was last written for, which differs from the content's once
    // the writer has switched accounts.
    const model::StatusUpdateDraft kept =
        createdAt_ ? model::StatusUpdateDraft::find(*realm, accountId_, *createdAt_) : model::StatusUpdateDraft();
    if (content.isNull() && kept.isNull()) {
        keep({}, std::nullopt);
        return true;
    }
    std::optional<QDateTime> createdAt;
    if (!content.isNull()) {
        // The stamp wins, then the time already kept. With neither, this is a first write, and the
        // creation time the content came with becomes the draft's identity.
        createdAt = stamp ? stamp : createdAt_;
        if (createdAt)
            content.setCreatedAt(*createdAt);
        else
            createdAt = content.createdAt();
    }
    // The old draft goes without its files: the content still holds them.
    if (realm->safeWrite([&] {
            if (!kept.isNull())
                (void)model::StatusUpdateDraft::remove(kept, *realm);
            if (!content.isNull())
                realm->add(content.object());
        }))
        return false;
    // safeWrite signals failure by a true result, which has returned above, so a failed write
    // leaves the old identity in place.
    keep(content.isNull() ? QString() : content.accountId(), createdAt);
    return true;
}

void ComposeDraftKeeper::keep(const QString& accountId, const std::optional<QDateTime>& createdAt) {
    // Only the creation time counts as a change to tell: a rewrite under another account with the
    // same time calls nobody.
    const bool changed = createdAt != createdAt_;
    accountId_ = accountId;
    createdAt_ = createdAt;
    if (changed && changed_)
        changed_();
}

} // namespace nuvra::compose_screens
