#include "api/HTTPMethodType.h"

#include <array>

namespace nuvra::api {

namespace {
constexpr std::array<const char*, 8> kNames = {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};
}

QString methodName(HTTPMethodType method) {
    return QString::fromLatin1(kNames[static_cast<size_t>(method)]);
}

} // namespace nuvra::api
