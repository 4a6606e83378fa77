#pragma once

#include <QLoggingCategory>

// The store's log category, "nuvra.store". Values of stored objects are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcObjectStore)
