#include "api/HTTPMethodType.h"

#include <array>

namespace nuvra::api {

namespace {
constexpr std::array<const char*, 8> kNames = {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};
}

QString methodName(HTTPMethodType method) {
    return QString::fromLatin1(kNames[static_cast<size_t>(method)]);
}

std::optional<HTTPMethodType> methodFromName(const QString& name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == QLatin1String(kNames[i]))
            return static_cast<HTTPMethodType>(i);
    return std::nullopt;
}

} // namespace nuvra::api
