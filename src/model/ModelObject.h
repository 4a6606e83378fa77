#pragma once

#include "store/List.h"
#include "store/Object.h"

#include <QString>
#include <optional>

namespace nuvra::model {

// The base of the typed model classes: a thin view over one store object, unmanaged (as the
// JSON mappings build it) or managed (read back from the store). Copies refer to the same object.
// Properties are read and written by their index in the class's declaration.
class ModelObject {
public:
    ModelObject() = default;
    explicit ModelObject(store::Object object) : object_(std::move(object)) {}

    const store::Object& object() const { return object_; }
    bool isNull() const { return object_.isNull(); }
    explicit operator bool() const { return !object_.isNull(); }
    bool isManaged() const { return object_.isManaged(); }

protected:
    QString text(int property) const { return object_.string(property); }
    std::optional<QString> optionalText(int property) const { return object_.optionalString(property); }
    qint64 integer(int property) const { return object_.integer(property); }
    double real(int property) const { return object_.real(property); }
    bool flag(int property) const { return object_.boolean(property); }
    std::optional<QDateTime> optionalDate(int property) const;

    void setText(int property, const QString& value) { object_.setValue(property, value); }
    void setInteger(int property, qint64 value) { object_.setValue(property, QVariant(qlonglong(value))); }
    void setReal(int property, double value) { object_.setValue(property, value); }
    void setFlag(int property, bool value) { object_.setValue(property, value); }
    void setOptionalText(int property, const std::optional<QString>& value);
    void setOptionalDate(int property, const std::optional<QDateTime>& value);

    store::Object object_;
};

// An ordered list property seen as a list of one model class.
template <class T>
class ModelList {
public:
    ModelList() = default;
    explicit ModelList(store::List list) : list_(std::move(list)) {}

    qsizetype count() const { return list_.isNull() ? 0 : list_.count(); }
    qsizetype size() const { return count(); }
    bool isEmpty() const { return list_.isNull() || list_.isEmpty(); }
    T at(qsizetype index) const { return T(list_.at(index)); }
    T operator[](qsizetype index) const { return at(index); }
    bool append(const T& value) { return list_.append(value.object()); }
    const store::List& list() const { return list_; }

    // NOLINTNEXTLINE(readability-identifier-naming): the standard container's name, so range-for and algorithms find it
    class const_iterator {
    public:
        const_iterator(const ModelList* list, qsizetype index) : list_(list), index_(index) {}
        T operator*() const { return list_->at(index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const ModelList* list_;
        qsizetype index_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count()); }

private:
    store::List list_;
};

} // namespace nuvra::model
