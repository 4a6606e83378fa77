#pragma once

#include "app/Theme.h"
#include "kit/FormRow.h"

namespace nuvra::app {

// A form's colours in a theme: rows on the main background over the secondary one.
kit::FormColors formColors(const Theme& theme, const QColor& tint);

} // namespace nuvra::app
