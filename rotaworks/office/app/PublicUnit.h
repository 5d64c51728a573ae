// Empties a folder without following symbolic links out of it.
#pragma once

#include <QString>

namespace rotaworks {

// Empties the folder: every entry below it goes, each sub-folder after its own content. A symbolic
// link is removed as a link, never followed, so nothing outside the folder is touched; an entry
// that cannot be deleted is passed over. False when the folder cannot be listed.
bool DeleteTree(const QString& folder);

// Removes the folder and everything in it. False for an empty name, a missing folder, or a folder
// that is still there afterwards (something in it could not be deleted).
bool DeleteDir(const QString& folder);

} // namespace rotaworks
