#pragma once

#include <QString>

#include <optional>

namespace nuvra::api {

enum class HTTPMethodType { OPTIONS, GET, HEAD, POST, PUT, DELETE, TRACE, CONNECT };

QString methodName(HTTPMethodType method);
// Exact, case-sensitive match with one of the eight names.
std::optional<HTTPMethodType> methodFromName(const QString& name);

} // namespace nuvra::api
