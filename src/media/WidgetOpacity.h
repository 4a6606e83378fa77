#pragma once

class QWidget;

namespace nuvra::media {

// Sets how opaque the widget paints (0 unseen, 1 solid), giving it an opacity effect the first time.
// Main thread only.
void setOpacity(QWidget* widget, double alpha);

} // namespace nuvra::media
