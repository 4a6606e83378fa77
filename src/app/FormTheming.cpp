/*
 * Maps a theme's palette onto the colour roles of a form; the tint comes from the caller, so it
 * may differ from the theme's own.
 */
#include "app/FormTheming.h"

namespace nuvra::app {

kit::FormColors formColors(const Theme& theme, const QColor& tint) {
    return {.formBackground = theme.secondaryBackground(),
            .rowBackground = theme.mainBackground(),
            .text = theme.primaryTextColor(),
            .secondaryText = theme.secondaryTextColor(),
            .tint = tint,
            .separator = theme.quotedBorder(),
            .selection = theme.tableCellSelection()};
}

} // namespace nuvra::app
