#pragma once

#include "app/ComposeContent.h"
#include "model/Account.h"
#include "model/ColumnType.h"
#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/TwitterList.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

namespace nuvra::app {

// The openers of the application's windows: each builds the user activity of its window kind with
// the account's id under "account_id" and asks for a new scene with it. Main thread only; none
// returns anything, and a window that cannot be described (a video without a playable variant) is
// not requested.
namespace SceneOpeners {

void openComposeWindow(const nuvra::model::Account& account, const ComposeContent& content = {});
void openSettingsWindow(const nuvra::model::Account& account);
// A video or animated GIF opens its best MPEG-4 rendition; any other medium opens as a one-photo set.
void openGalleryWindow(const nuvra::model::Account& account, const nuvra::model::MediaEntity& media);
void openGalleryWindow(const nuvra::model::Account& account, const QList<nuvra::model::MediaEntity>& entities,
                       int position);
void openColumnWindow(const nuvra::model::Account& account, const nuvra::model::ColumnType& columnType);
void openColumnWindow(const nuvra::model::Account& account, const nuvra::model::TwitterList& list);
void openColumnWindow(const nuvra::model::Account& account, const nuvra::model::TwitterSavedSearch& savedSearch);

// The variant a video or GIF plays: the "video/mp4" variant with the highest bitrate, the first of
// equals; none when there is no such variant or it has no address.
std::optional<QString> bestVideoUrl(const nuvra::model::MediaEntity& media);

} // namespace SceneOpeners

} // namespace nuvra::app

// namespace SceneOpeners
