#pragma once

#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/User.h"
#include "status/ContextMenuItem.h"
#include "settings/StatusAction.h"
#include "status/StatusLink.h"

#include <QList>
#include <QPoint>
#include <optional>

class QMenu;
class QWidget;

namespace nuvra::status {

// What a row of a list asks for: a status, a user, a link, a medium or an image opened, a link's
// action sheet, a status action, a context menu with its preview, and the preview committed. The
// navigation host of the column answers every one of them, once, for every screen; a screen hands
// its rows the host as their routes (status rows through StatusRowRouter) and keeps in its own
// delegate only what it asks for itself. Links come as the text holds them (the private "user" and
// "hashtag" links are not read as addresses). Main thread.
class RowRoutes {
public:
    virtual ~RowRoutes() = default;
    virtual void didSelectStatus(const model::Status& status) = 0;
    virtual void didSelectUser(const model::User& user) = 0;
    // The in-reply-to line of the status was tapped.
    virtual void didSelectConversationOf(const model::Status& status) = 0;
    virtual void didSelectLink(const StatusLink& link) = 0;
    // The link's action sheet at the point in sourceView; none when there is nothing to offer.
    virtual QMenu* didLongPressLink(const StatusLink& link, QWidget* sourceView, const QPoint& point) = 0;
    virtual void didSelectMedia(const model::MediaEntity& entity, const std::optional<model::Status>& status) = 0;
    virtual void didSelectImage(int index, const QList<model::MediaEntity>& entities) = 0;
    // Never like or retweet: the rows toggle those themselves.
    virtual void perform(settings::StatusAction action, const model::Status& status, QWidget* sourceView) = 0;
    // The menu for the item (the caller owns it), or none.
    virtual QMenu* contextMenu(const ContextMenuItem& item) = 0;
    // The preview for the item (the caller owns it), or none.
    virtual QWidget* previewController(const ContextMenuItem& item) = 0;
    // Shows the full screen of a committed preview; takes the preview.
    virtual void commitPreview(QWidget* preview) = 0;
};

} // namespace nuvra::status
