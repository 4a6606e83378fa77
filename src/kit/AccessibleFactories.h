#pragma once

#include <QAccessible>

namespace nuvra::kit {

// The kit's accessibility factories (its widgets' and its controls'). They are installed with Qt's
// the first time a kit widget is made, which is after the application object has installed its
// own, so that Qt asks ours first for the kit's classes.
using AccessibleFactory = QAccessibleInterface* (*)(const QString& className, QObject* object);

// Adds a factory, installed with the others (at once when they are installed already). Called in
// the static initialisation of the file that defines the factory.
bool addAccessibleFactory(AccessibleFactory factory);

// Installs every added factory. Idempotent; every kit widget calls it when it is made.
void installAccessibleFactories();

} // namespace nuvra::kit
