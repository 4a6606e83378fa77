#pragma once

#include "model/Status.h"
#include "kit/RichTextView.h"
#include "status/ContextMenuItem.h"
#include "status/QuotedStatusView.h"
#include "status/StatusLink.h"
#include "status/StatusMediaView.h"

#include <QRect>
#include <QWidget>
#include <optional>

namespace nuvra::status {

// What the status cells show a context menu from: the views a point is tested against, in this
// order: the avatar, the quoted box, a media tile, a link of the text, then the status itself.
// The cells give the views; the tests are shared.
class StatusCellContextMenuSource {
public:
    virtual ~StatusCellContextMenuSource() = default;

    virtual QWidget* cellView() const = 0;
    virtual QWidget* contentView() const = 0;
    virtual QWidget* avatarView() const = 0;
    virtual QuotedStatusView* quotedView() const = 0;
    virtual kit::RichTextView* textView() const = 0;
    virtual StatusMediaView* mediaStripView() const = 0;

    // The item under a point in the cell's coordinates, for the status the cell shows (the avatar,
    // quoted status and media of a retweet are those of the retweeted status). Never none.
    std::optional<ContextMenuItem> contextMenuItem(const model::Status& status, const QPoint& point) const;
    // The view under the point a preview grows from; none means the whole cell.
    QWidget* contextMenuSourceView(const QPoint& point) const;
    // A rectangle of a view inside the cell in the cell's coordinates.
    QRect convertRect(const QRect& rect, const QWidget* fromView) const;

private:
    bool quotedContains(const QPoint& point) const;
    std::optional<std::pair<EntityImageView*, int>> tileAt(const QPoint& point) const;
    std::optional<StatusLink> linkAt(const QPoint& point, QPoint* pointInText) const;
};

} // namespace nuvra::status
