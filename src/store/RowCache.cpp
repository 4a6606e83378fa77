#include "store/RowCache.h"

#include <algorithm>
#include <vector>

namespace nuvra::store {

const QVariantList* RowCache::insert(qint64 key, QVariantList values) {
    if (rows_.size() >= capacity_ && !rows_.count(key))
        evict();
    Node& node = rows_[key];
    node.values = std::move(values);
    node.used = ++clock_;
    return &node.values;
}

void RowCache::evict() {
    std::vector<quint64> uses;
    uses.reserve(rows_.size());
    for (const auto& [key, node] : rows_)
        uses.push_back(node.used);
    const size_t drop = std::max<size_t>(1, uses.size() / 4);
    std::nth_element(uses.begin(), uses.begin() + qsizetype(drop - 1), uses.end());
    const quint64 threshold = uses[drop - 1];
    for (auto it = rows_.begin(); it != rows_.end();)
        it = it->second.used <= threshold ? rows_.erase(it) : std::next(it);
}

} // namespace nuvra::store
