#pragma once

#include "model/MediaEntity.h"
#include "model/Status.h"
#include "model/User.h"
#include "status/ContextMenuItem.h"
#include "status/StatusAction.h"
#include "status/StatusLink.h"

#include <QList>
#include <QPoint>
#include <QUrl>
#include <optional>

class QMenu;
class QWidget;

namespace nuvra::timeline_screens {

class TimelineView;

// The navigation requests of a timeline screen (timelines, search results, threads, a user's
// tweets), answered by the navigation host of the column it sits in. `view` is the asking screen;
// links come as the text holds them (the private "user" and "hashtag" links are not read as
// addresses). Main thread.
class TimelineViewDelegate {
public:
    virtual ~TimelineViewDelegate() = default;
    virtual void didTapAvatar(TimelineView* view) = 0;
    virtual void didSelectStatus(TimelineView* view, const model::Status& status) = 0;
    virtual void didSelectUser(TimelineView* view, const model::User& user) = 0;
    virtual void didSelectConversationOf(TimelineView* view, const model::Status& status) = 0;
    virtual void didSelectLink(TimelineView* view, const status::StatusLink& link) = 0;
    virtual void didLongPressLink(TimelineView* view, const status::StatusLink& link, QWidget* sourceView,
                                  const QPoint& point) = 0;
    virtual void didSelectMedia(TimelineView* view, const model::MediaEntity& entity,
                                const std::optional<model::Status>& status) = 0;
    virtual void didSelectImage(TimelineView* view, int index, const QList<model::MediaEntity>& entities) = 0;
    virtual void commitPreview(TimelineView* view, QWidget* preview) = 0;
    virtual void perform(TimelineView* view, status::StatusAction action, const model::Status& status,
                         QWidget* sourceView) = 0;
    // The menu for the item (the caller owns it), or none.
    virtual QMenu* contextMenu(TimelineView* view, const status::ContextMenuItem& item) = 0;
    // The preview for the item (the caller owns it), or none.
    virtual QWidget* previewController(TimelineView* view, const status::ContextMenuItem& item) = 0;
};

} // namespace nuvra::timeline_screens
