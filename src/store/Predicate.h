#pragma once

#include "store/Arg.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace nuvra::store {

// A parsed predicate: a tree of AND / OR / NOT over comparisons of a key path with a value.
struct PredicateNode {
    enum class Kind { And, Or, Not, True, False, Compare };
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, In, BeginsWith, EndsWith, Contains, Like };

    Kind kind = Kind::True;
    std::vector<std::shared_ptr<const PredicateNode>> children;
    // Compare
    QStringList keyPath;
    Op op = Op::Equal;
    int flags = 0; // StringFlag bits
    bool nil = false;
    std::optional<Arg> value;
};

} // namespace nuvra::store
