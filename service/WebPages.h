#pragma once

#include "HttpTypes.h"

#include <QByteArray>

#include <optional>

namespace nuvra::service {

// Plain web pages for the reader of linked pages (bookmark titles), unsigned, under /pages/:
// pages with titles, a slow one, a failing one, one without a title and one that is not HTML.
// None for another path.
std::optional<HttpResponse> webPage(const QByteArray& path);

} // namespace nuvra::service
