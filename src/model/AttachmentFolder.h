#pragma once

#include <QString>

namespace nuvra::model {

// The application's own folder for the files of composer attachments
// ("$XDG_CACHE_HOME/Nuvra/attachments"). Only files inside it are ever deleted for a draft.
QString attachmentsFolder();

// True when `path`, with symbolic links and ".." resolved, names an existing file inside `folder`
// (not the folder itself).
bool isInsideFolder(const QString& path, const QString& folder);

} // namespace nuvra::model
