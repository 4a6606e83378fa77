#pragma once

#include "store/Arg.h"
#include "store/Notifications.h"
#include "store/Object.h"

#include <vector>

namespace nuvra::store {

struct ListData;

// An ordered list property: of objects (List) or of plain values (ValueList) — one class serves
// both; use at()/append(Object) for object lists and valueAt()/append(QVariant) for value lists.
// A list read from an unmanaged object edits that object; a list read from a managed object edits
// the store (inside a write). A standalone unmanaged list (made with the constructors or by
// detached()) can be given to Object::setList.
class List {
public:
    List() = default;
    // A standalone list of objects of `elementClass`.
    static List ofObjects(const QString& elementClass);
    // A standalone list of plain values.
    static List ofValues(PropertyType elementType);

    bool isNull() const { return !d_; }
    bool isManaged() const;
    bool holdsObjects() const;
    qsizetype count() const;
    qsizetype size() const { return count(); }
    bool isEmpty() const;

    Object at(qsizetype index) const;
    QVariant valueAt(qsizetype index) const;
    // -1 when absent.
    qsizetype indexOf(const Object& object) const;
    std::vector<Object> objects() const;
    QVariantList values() const;

    bool append(const Object& object);
    bool append(const std::vector<Object>& objects);
    bool append(const QVariant& value);
    bool insert(qsizetype index, const Object& object);
    // Inserts in one step, keeping their order (e.g. a page of newer statuses at the top).
    bool insert(qsizetype index, const std::vector<Object>& objects);
    bool insert(qsizetype index, const QVariant& value);
    bool remove(qsizetype index);
    bool removeAll();

    // The managed list as a live result: filter, sort, distinct and observe it.
    Results asResults() const;
    Results filter(const QString& predicate, const QList<Arg>& args = {}) const;

    // Change notifications of a managed list of objects (as asResults().observe).
    NotificationToken observe(std::function<void(const CollectionChange&)> callback) const;

    // A standalone unmanaged list with detached copies of the elements (plain values as they are).
    List detached() const;

    // NOLINTNEXTLINE(readability-identifier-naming): the store's own classes reach the shared state through it; the underscore keeps callers out
    const std::shared_ptr<ListData>& data_() const { return d_; }
    explicit List(std::shared_ptr<ListData> d) : d_(std::move(d)) {}

private:
    std::shared_ptr<ListData> d_;
};

} // namespace nuvra::store
