#pragma once

#include <QString>

namespace nuvra::model {

// The client name inside the service's "source" anchor: the text of the first match of
// <a\s+[^>]*>(.+)</a> (case-insensitive, "." not crossing line breaks), or empty without one.
// Written by hand because it runs for every mapped status.
QString anchorText(const QString& source);

} // namespace nuvra::model
