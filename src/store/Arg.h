#pragma once

#include "store/Object.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace nuvra::store {

class Results;

// One argument of a predicate, bound as a parameter (never spliced into SQL): a plain value, an
// object, or a collection for IN (values, objects, or a result set).
class Arg {
public:
    enum class Kind { Value, Object, Objects, Results };

    Arg(const QVariant& value) : kind_(Kind::Value), value_(value) {}
    Arg(const QString& value) : kind_(Kind::Value), value_(value) {}
    Arg(const char* value) : kind_(Kind::Value), value_(QString::fromUtf8(value)) {}
    Arg(qint64 value) : kind_(Kind::Value), value_(qlonglong(value)) {}
    Arg(int value) : kind_(Kind::Value), value_(qlonglong(value)) {}
    Arg(double value) : kind_(Kind::Value), value_(value) {}
    Arg(bool value) : kind_(Kind::Value), value_(value) {}
    Arg(const QDateTime& value) : kind_(Kind::Value), value_(value) {}
    Arg(const QStringList& values) : kind_(Kind::Value), value_(values) {}
    Arg(const QVariantList& values) : kind_(Kind::Value), value_(values) {}
    Arg(std::nullptr_t) : kind_(Kind::Value) {}
    Arg(const Object& object) : kind_(Kind::Object), object_(object) {}
    Arg(const std::vector<Object>& objects)
        : kind_(Kind::Objects), objects_(std::make_shared<std::vector<Object>>(objects)) {}
    Arg(const Results& results);

    Kind kind() const { return kind_; }
    const QVariant& value() const { return value_; }
    const Object& object() const { return object_; }
    const std::vector<Object>& objects() const { return *objects_; }
    const Results& results() const { return *results_; }

private:
    Kind kind_;
    QVariant value_;
    Object object_;
    std::shared_ptr<std::vector<Object>> objects_;
    std::shared_ptr<Results> results_;
};

} // namespace nuvra::store
