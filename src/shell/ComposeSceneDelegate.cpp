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
    return model::Status(realm->objects(QStringLiteral("Status"))
                             .filter(QStringLiteral("accountId == %@ AND id == %@"), {accountId, statusId})
                             .first());
}

// The status the requester handed over, else the stored one with its id (a restored window).
model::Status statusOf(const app::UserActivity& activity, const QString& objectKey, const QString& idKey,
                       const QString& accountId) {
    const QVariant handedOver = activity.objects.value(objectKey);
    if (handedOver.metaType() == QMetaType::fromType<model::Status>())
        if (const auto status = handedOver.value<model::Status>(); !status.isNull())
            return status;
    return storedStatus(accountId, activity.userInfo.value(idKey));
}
} // namespace

ComposeSceneDelegate::ComposeSceneDelegate(QObject* parent) : SceneDelegate(parent) {}

bool ComposeSceneDelegate::belongsToAccount(const QString& accountId) const {
    if (composer_)
        return composer_->account().id() == accountId;
    return !account_.isNull() && account_.id() == accountId;
}

void ComposeSceneDelegate::connect(const std::optional<app::UserActivity>& activity) {
    if (!activity)
        return;
    const QVariantMap& info = activity->userInfo;
    std::optional<QString> accountId;
    if (const QVariant id = info.value(app::ActivityKeys::accountId); id.metaType() == QMetaType::fromType<QString>())
        accountId = id.toString();
    account_ = resolveAccount(accountId);
    if (account_.isNull())
        return;
    activity_ = activity;
    activity_->objects.clear();
    std::optional<QString> text;
    if (info.contains(app::ActivityKeys::initialText))
        text = info.value(app::ActivityKeys::initialText).toString();
    std::optional<QImage> image;
    if (info.contains(app::ActivityKeys::initialImage)) {
        const QImage decoded = QImage::fromData(info.value(app::ActivityKeys::initialImage).toByteArray());
        if (!decoded.isNull())
            image = decoded;
    }
    const model::Status inReplyTo =
        statusOf(*activity, app::ActivityKeys::inReplyTo, app::ActivityKeys::inReplyToId, account_.id());
    const model::Status quoting =
        statusOf(*activity, app::ActivityKeys::quoting, app::ActivityKeys::quotingId, account_.id());
    composer_ = new compose_screens::ComposeViewController(account_, text, inReplyTo, quoting, image);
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

} // namespace nuvra::shell
