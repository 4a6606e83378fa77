#pragma once

#include <QHash>
#include <QString>

namespace nuvra::api {

// Named character references, written with their "&" and ";" ("&quot;"), to the code point each
// stands for: the HTML 4.01 entity set plus "&apos;". Names are case-sensitive. Built once.
const QHash<QString, char32_t>& htmlNamedCharacterReferences();

} // namespace nuvra::api
