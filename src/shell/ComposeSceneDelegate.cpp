/*
 * Builds a compose window from a user activity and keeps a copy of that activity current, so the
 * window can be opened again. connect() resolves the account, gathers the text, picture and
 * statuses or a kept draft, then creates the composer and shows it. From then on the composer's
 * signals drive the stored copy: keptDraftChanged() rewrites it and closing drops it, each
 * followed by restorationChanged. The lookup helpers return null objects when an id is missing or
 * the store cannot be opened.
 */
#include "shell/ComposeSceneDelegate.h"

#include "app/DesktopBridge.h"
#include "app/EventBannerHost.h"
#include "compose_screens/ComposeViewController.h"
#include "shell/ResolveAccount.h"
#include "store/Realm.h"

namespace nuvra::shell {

namespace {
model::Status storedStatus(const QString& accountId, const QVariant& id) {
    const QString statusId = id.toString();
    if (statusId.isEmpty())
        return {};
    store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return {};
    return model::Status::find(*realm, accountId, statusId);
}

// The value is the draft's creation time in milliseconds since the epoch, as keptDraftChanged()
// writes it: 1500 means 1.5 seconds after the epoch, in UTC. A missing or non-numeric value gives
// a null draft, which makes connect() build the composer from the rest of the activity.
model::StatusUpdateDraft keptDraft(const QString& accountId, const QVariant& createdAt) {
    bool number = false;
    const qint64 ms = createdAt.toLongLong(&number);
    if (!createdAt.isValid() || !number)
        return {};
    store::RealmRef realm = store::Realm::openDefault();
    if (!realm)
        return {};
    return model::StatusUpdateDraft::find(*realm, accountId, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

// The status the requester handed over, else the stored one with its id (a restored window).
model::Status statusOf(const app::UserActivity& activity, const QString& objectKey, const QString& idKey,
                       const QString& accountId) {
    // The type must match exactly; an absent object, another type or a null status falls through
    // to the lookup by id.
    const QVariant handedOver = activity.objects.value(objectKey);
    if (handedOver.metaType() == QMetaType::fromType<model::Status>())
        if (const auto status = handedOver.value<model::Status>(); !status.isNull())
            return status;
    return storedStatus(accountId, activity.userInfo.value(idKey));
}
} // namespace

ComposeSceneDelegate::ComposeSceneDelegate(QObject* parent) : SceneDelegate(parent) {}

bool ComposeSceneDelegate::belongsToAccount(const QString& accountId) const {
    // The composer's account takes precedence because it can differ from the one resolved in
    // connect(); account_ answers before a composer exists and after it is destroyed.
    if (composer_)
        return composer_->account().id() == accountId;
    return !account_.isNull() && account_.id() == accountId;
}

void ComposeSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    if (!activity)
        return;
    const QVariantMap& info = activity->userInfo;
    std::optional<QString> accountId;
    if (const QVariant id = info.value(app::ActivityKeys::kAccountId); id.metaType() == QMetaType::fromType<QString>())
        accountId = id.toString();
    account_ = resolveAccount(accountId);
    if (account_.isNull())
        return;
    // Stored once the account is known, so an unresolved account adds nothing to restore. The
    // objects are cleared in this copy alone: the status lookups below still read them from the
    // caller's activity.
    activity_ = activity;
    activity_->objects.clear();
    std::optional<QString> text;
    if (info.contains(app::ActivityKeys::kInitialText))
        text = info.value(app::ActivityKeys::kInitialText).toString();
    std::optional<QImage> image;
    if (info.contains(app::ActivityKeys::kInitialImage)) {
        // Bytes that do not decode leave the image unset, and the composer opens without a
        // picture.
        const QImage decoded = QImage::fromData(info.value(app::ActivityKeys::kInitialImage).toByteArray());
        if (!decoded.isNull())
            image = decoded;
    }
    const model::Status inReplyTo =
        statusOf(*activity, app::ActivityKeys::kInReplyTo, app::ActivityKeys::kInReplyToId, account_.id());
    const model::Status quoting =
        statusOf(*activity, app::ActivityKeys::kQuoting, app::ActivityKeys::kQuotingId, account_.id());
    const model::StatusUpdateDraft kept = keptDraft(account_.id(), info.value(app::ActivityKeys::kKeptDraft));
    if (kept.isNull()) {
        composer_ = new compose_screens::ComposeViewController(account_, text, inReplyTo, quoting, image);
    } else {
        // A kept draft replaces the initial text, picture, reply and quote, so the composer gets
        // just the account before resuming it.
        composer_ = new compose_screens::ComposeViewController(account_);
        composer_->resumeDraft(kept);
    }
    QObject::connect(composer_, &compose_screens::ComposeViewController::keptDraftChanged, this,
                     &ComposeSceneDelegate::keptDraftChanged);
    QObject::connect(composer_, &compose_screens::ComposeViewController::closed, this, [this] {
        // Reset before the signal, so listeners find nothing to restore; a later
        // keptDraftChanged() then returns early and cannot bring the activity back.
        activity_.reset();
        emit restorationChanged();
    });
    auto* host = new app::EventBannerHost(composer_);
    DesktopWindow* window = makeWindow();
    window->setRootViewController(host);
    window->setWindowTitle(QStringLiteral("New Tweet"));
    window->setMinimumSize(kMinimumSize);
    window->resize(kMinimumSize);
    app::DesktopBridge::hideSemaphoreButtons(window);
    window->show();
    // Writing starts at once: the new window takes the keyboard.
    window->raise();
    window->activateWindow();
}

// What was asked for at first is now in the kept draft, and so are the reply and the quote (a
// draft restored from the list may have changed them).
void ComposeSceneDelegate::keptDraftChanged() {
    if (!activity_ || !composer_)
        return;
    QVariantMap& info = activity_->userInfo;
    info.remove(app::ActivityKeys::kInitialText);
    info.remove(app::ActivityKeys::kInitialImage);
    info.insert(app::ActivityKeys::kAccountId, composer_->account().id());
    // Removing the key for a null status keeps a dropped reply or quote from returning with the
    // restored window.
    const auto setId = [&info](const QString& key, const model::Status& status) {
        if (status.isNull())
            info.remove(key);
        else
            info.insert(key, status.id());
    };
    setId(app::ActivityKeys::kInReplyToId, composer_->inReplyTo());
    setId(app::ActivityKeys::kQuotingId, composer_->quoting());
    // Without a kept draft the key goes too, and a restored window starts with the account, reply
    // and quote but no text.
    if (const std::optional<QDateTime>& createdAt = composer_->keptDraftCreatedAt())
        info.insert(app::ActivityKeys::kKeptDraft, createdAt->toMSecsSinceEpoch());
    else
        info.remove(app::ActivityKeys::kKeptDraft);
    emit restorationChanged();
}

} // namespace nuvra::shell
