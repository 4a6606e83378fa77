#pragma once

// The keys live with the typed accessors in the platform layer, below every reader.
#include "platform/SettingsKeys.h"
