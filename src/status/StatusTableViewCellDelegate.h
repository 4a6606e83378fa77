/*
 * An abstract interface through which a status cell hands taps on its parts, links, media and
 * action buttons to its owner. Each callback passes the cell first, so one object can serve many
 * rows and tell them apart by the cell's id().
 */
#pragma once

#include "model/MediaEntity.h"
#include "settings/StatusAction.h"
#include "status/StatusLink.h"

#include <QList>
#include <QPoint>

class QWidget;

namespace nuvra::status {

// Only pointers to the cell appear below, so this declaration is enough and the cell's header can
// include this one without a cycle.
class StatusTableViewCell;

// Receives every tap of a status cell; the cell itself never navigates or sends a request.
class StatusTableViewCellDelegate {
public:
    virtual ~StatusTableViewCellDelegate() = default;
    virtual void didTapAvatar(StatusTableViewCell* cell) = 0;
    virtual void didTapInReplyTo(StatusTableViewCell* cell) = 0;
    virtual void didTapQuotedStatus(StatusTableViewCell* cell) = 0;
    virtual void didTapRetweetedBy(StatusTableViewCell* cell) = 0;
    virtual void didSelectLink(StatusTableViewCell* cell, const StatusLink& link) = 0;
    virtual void didLongPressLink(StatusTableViewCell* cell, const StatusLink& link, QWidget* sourceView,
                                  const QPoint& point) = 0;
    virtual void didSelectMedia(StatusTableViewCell* cell, const model::MediaEntity& entity) = 0;
    virtual void didSelectImage(StatusTableViewCell* cell, int index, const QList<model::MediaEntity>& entities) = 0;
    virtual void didSelectAction(StatusTableViewCell* cell, settings::StatusAction action) = 0;
};

} // namespace nuvra::status
