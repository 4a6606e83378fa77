#pragma once

#include "model/Status.h"

#include <vector>

// A screen opened in an application that has shown statuses already finds their fonts, fallbacks
// and glyphs loaded. Each status laid out and painted once in a status cell `width` wide does that
// for a bench, so a screen's first frames pay for their rows, not for the process's first text.
void warmUpStatusText(const std::vector<nuvra::model::Status>& statuses, int width);
