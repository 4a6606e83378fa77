// The reply decoder: any bytes either fail to parse or give a value that every reader walks.

#include "FuzzTarget.h"

#include "api/JSON.h"

using namespace nuvra::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const JSON json = JSON::fromData(QByteArrayView(data, qsizetype(size)));
    const QString text = json.prettyDescription();
    if (json.kind() != JSON::Kind::Invalid && !(json == json) && !text.contains(QLatin1String("nan")))
        __builtin_trap(); // a decoded value equals itself unless it holds NaN
    return 0;
}
