#pragma once

#include "model/Status.h"

#include <vector>

// A screen opened in an application that has shown statuses already finds their fonts, fallbacks
// and glyphs loaded. Each status laid out and painted once in a status cell `width` wide does that
// for a bench, so a screen's first frames pay for their rows, not for the process's first text.
void warmUpStatusText(const std::vector<nuvra::model::Status>& statuses, int width);

// A timeline that has been shown has also had its rows' texts laid out ahead on the text workers
// (`kit::TextMetricsCache::prepare`), which opened their own fonts for them then. Laying the
// statuses' texts out there once, at a width no screen of a bench uses, does that for a bench
// without leaving metrics a screen would find; returns when the workers are done.
void warmUpTextWorkers(const std::vector<nuvra::model::Status>& statuses);
