#include "store/StoreLog.h"

Q_LOGGING_CATEGORY(lcObjectStore, "nuvra.store", QtInfoMsg)
