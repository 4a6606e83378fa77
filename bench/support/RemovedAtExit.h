#pragma once

#include <QString>

// Removes the folder, with everything in it, when the program ends. For the temporary folder of
// an object a bench keeps for the program's life and never destroys (a store that outlives every
// benchmark, the pictures server the application owns), whose own destructor would have removed it.
void removeFolderAtExit(const QString& path);
