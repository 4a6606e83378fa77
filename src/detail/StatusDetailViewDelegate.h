#pragma once

#include "model/Status.h"

#include <QString>

class QWidget;

namespace nuvra::detail {

class StatusDetailView;

// What the status detail screen asks for itself, answered by the navigation host of the column it
// sits in. Its rows' taps, the status actions (reply, quote, bookmark, thread, share link, view on
// the service's site) and the context menus go to its routes (status::RowRoutes). Main thread.
class StatusDetailViewDelegate {
public:
    virtual ~StatusDetailViewDelegate() = default;
    // The retweet counter of the focused status was tapped.
    virtual void didSelectRetweeters(StatusDetailView* view, const model::Status& status) = 0;
    // The share menu for a status's text, anchored on the control that asked.
    virtual void shareText(StatusDetailView* view, const QString& text, QWidget* source) = 0;
    // The status's text in the outside translator.
    virtual void translate(StatusDetailView* view, const model::Status& status) = 0;
};

} // namespace nuvra::detail
