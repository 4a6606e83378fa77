#pragma once

#include "settings/StatusAction.h"

namespace nuvra::status {

// The cell reports the settings' actions; this name stays for the screens that still spell it here.
using settings::StatusAction;

} // namespace nuvra::status
