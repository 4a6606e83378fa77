/*
 * Turns a request for a compose, settings, gallery or column window into a UserActivity and passes
 * it to requestSceneActivation. activityFor starts the activity with its type and account id, and
 * the opener then adds what that window needs: plain values in userInfo, and for a compose window
 * also whole statuses in objects. A single medium either goes through the list overload of
 * openGalleryWindow or takes its address from bestVideoUrl. No state is kept here between calls.
 */
#include "app/SceneOpeners.h"

#include "app/UserActivity.h"

#include <QBuffer>

namespace nuvra::app {

using namespace nuvra::model;

namespace SceneOpeners {
namespace {

UserActivity activityFor(const QString& type, const Account& account) {
    return {type, {{ActivityKeys::kAccountId, account.id()}}};
}

} // namespace

void openComposeWindow(const Account& account, const ComposeContent& content) {
    const auto& [text, inReplyTo, quoting, image] = content;
    UserActivity activity = activityFor(ActivityTypes::kCompose, account);
    if (text)
        activity.userInfo.insert(ActivityKeys::kInitialText, *text);
    // The ids let a restored window look the statuses up again; the copies reach the new window
    // even when the status was only fetched for a screen and never stored.
    if (inReplyTo && !inReplyTo->isNull()) {
        activity.userInfo.insert(ActivityKeys::kInReplyToId, inReplyTo->id());
        activity.objects.insert(ActivityKeys::kInReplyTo, QVariant::fromValue(Status(inReplyTo->object().detached())));
    }
    // Independent of the reply above: one activity can carry both statuses, each under its own
    // pair of keys.
    if (quoting && !quoting->isNull()) {
        activity.userInfo.insert(ActivityKeys::kQuotingId, quoting->id());
        activity.objects.insert(ActivityKeys::kQuoting, QVariant::fromValue(Status(quoting->object().detached())));
    }
    // A null image, or one that fails to encode, leaves the key out and the window is still
    // requested. Quality 100 is the top of Qt's scale; JPEG has no alpha channel, so transparency
    // is lost.
    if (image && !image->isNull()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (image->save(&buffer, "JPEG", 100))
            activity.userInfo.insert(ActivityKeys::kInitialImage, jpeg);
    }
    requestSceneActivation(activity);
}

void openSettingsWindow(const Account& account) {
    requestSceneActivation(activityFor(ActivityTypes::kSettings, account));
}

std::optional<QString> bestVideoUrl(const MediaEntity& media) {
    std::optional<VideoEntityVariant> best;
    for (const VideoEntityVariant& variant : media.variants()) {
        if (variant.contentType() != QStringLiteral("video/mp4"))
            continue;
        // The strict comparison keeps the earlier of two equals: with bitrates 800, 2000 and 2000
        // the second variant wins and the third does not replace it.
        if (!best || variant.bitrate() > best->bitrate())
            best = variant;
    }
    // The address is checked only after the choice, so a best variant without one gives no result
    // even if a lower bitrate has an address.
    if (!best || !best->url() || best->url()->isEmpty())
        return std::nullopt;
    return best->url();
}

void openGalleryWindow(const Account& account, const MediaEntity& media) {
    const std::optional<MediaEntity::Type> type = media.type();
    // An absent type equals neither value, so such a medium takes the photo path.
    const bool playable = type == MediaEntity::Type::video || type == MediaEntity::Type::animatedGif;
    if (!playable) {
        openGalleryWindow(account, QList<MediaEntity>{media}, 0);
        return;
    }
    const std::optional<QString> url = bestVideoUrl(media);
    if (!url)
        return;
    UserActivity activity = activityFor(ActivityTypes::kGallery, account);
    activity.userInfo.insert(ActivityKeys::kVideoUrl, *url);
    activity.userInfo.insert(ActivityKeys::kIsGif, type == MediaEntity::Type::animatedGif);
    requestSceneActivation(activity);
}

void openGalleryWindow(const Account& account, const QList<MediaEntity>& entities, int position) {
    UserActivity activity = activityFor(ActivityTypes::kGallery, account);
    QStringList urls;
    // One address is added per entity, in order, so position means the same in urls as in
    // entities.
    for (const MediaEntity& entity : entities)
        urls.append(entity.mediaUrl());
    activity.userInfo.insert(ActivityKeys::kEntities, urls);
    activity.userInfo.insert(ActivityKeys::kPosition, position);
    requestSceneActivation(activity);
}

void openColumnWindow(const Account& account, const ColumnType& columnType) {
    UserActivity activity = activityFor(ActivityTypes::kColumn, account);
    activity.userInfo.insert(ActivityKeys::kColumnType, columnType.typeId());
    requestSceneActivation(activity);
}

void openColumnWindow(const Account& account, const TwitterList& list) {
    UserActivity activity = activityFor(ActivityTypes::kColumn, account);
    activity.userInfo.insert(ActivityKeys::kListId, list.id());
    requestSceneActivation(activity);
}

void openColumnWindow(const Account& account, const TwitterSavedSearch& savedSearch) {
    UserActivity activity = activityFor(ActivityTypes::kColumn, account);
    activity.userInfo.insert(ActivityKeys::kSearchId, savedSearch.id());
    requestSceneActivation(activity);
}

} // namespace SceneOpeners

} // namespace nuvra::app

// namespace SceneOpeners
