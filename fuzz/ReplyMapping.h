#pragma once

#include "api/JSON.h"

#include <cstddef>
#include <cstdint>

// Decodes the input and hands the value (or each element of an array, and the "users", "lists" or
// "events" array of a page) to map.
template <typename Map>
void forEachReplyItem(const std::uint8_t* data, std::size_t size, Map map) {
    const nuvra::api::JSON json = nuvra::api::JSON::fromData(QByteArrayView(data, qsizetype(size)));
    auto mapAll = [&](const nuvra::api::JSON& value) {
        if (const auto items = value.asArray()) {
            for (const nuvra::api::JSON& item : *items)
                map(item);
        } else {
            map(value);
        }
    };
    mapAll(json);
    for (const char* key : {"users", "lists", "events", "statuses"}) {
        if (const auto page = json.memberIfPresent(QLatin1String(key)))
            mapAll(*page);
    }
}
