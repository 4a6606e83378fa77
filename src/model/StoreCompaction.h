#pragma once

#include <QString>

namespace nuvra::model {

// Gives the space of deleted rows back to the file system: rebuilds the store file (VACUUM) and
// folds the write-ahead log into it. Runs on its own connection and waits (bounded) for a writer
// of another thread to finish; rows keep their ids. Returns false (and logs why) when the file
// could not be compacted, which leaves it whole.
bool compactStoreFile(const QString& path);

}  // namespace nuvra::model
