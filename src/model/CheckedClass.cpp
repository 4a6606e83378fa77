/*
 * Walks the names and compares each one's position in the schema with its place in the list before
 * declaring the class.
 */
#include "model/CheckedClass.h"

namespace nuvra::model {

store::ClassRef declareCheckedClass(store::ObjectSchema schema, std::initializer_list<const char*> namesInOrder) {
    int index = 0;
    for (const char* name : namesInOrder) {
        Q_ASSERT_X(schema.indexOf(QString::fromLatin1(name)) == index, "declareCheckedClass", name);
        ++index;
    }
    // Catches a property that was added to the schema but not to the names.
    Q_ASSERT(index == schema.propertyCount());
    return store::declareClass(std::move(schema));
}

} // namespace nuvra::model
