#pragma once

#include <QString>

#include <optional>

namespace nuvra::api {

enum class HTTPMethodType { OPTIONS, GET, HEAD, POST, PUT, DELETE, TRACE, CONNECT };

QString methodName(HTTPMethodType method);

} // namespace nuvra::api
