#pragma once

class QWidget;

namespace nuvra::settings_screens {

// Pushes `screen` onto the navigation stack `from` sits in, animated. Without a stack the screen is
// deleted and nothing is shown.
void pushFrom(QWidget* from, QWidget* screen);

} // namespace nuvra::settings_screens
