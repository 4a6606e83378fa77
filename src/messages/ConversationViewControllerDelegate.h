#pragma once

#include "model/MediaEntity.h"
#include "status/StatusLink.h"

#include <QPoint>

class QWidget;

namespace nuvra::messages {

class ConversationViewController;

// What the conversation screen asks of whoever opened it: the links and media of its bubbles.
class ConversationViewControllerDelegate {
public:
    virtual ~ConversationViewControllerDelegate() = default;
    virtual void didSelectLink(ConversationViewController* screen, const status::StatusLink& link) = 0;
    virtual void didLongPressLink(ConversationViewController* screen, const status::StatusLink& link, QWidget* view,
                                  const QPoint& point) = 0;
    virtual void didSelectMedia(ConversationViewController* screen, const model::MediaEntity& entity) = 0;
};

} // namespace nuvra::messages
