// Empties a folder without following symbolic links out of it.
#include "app/PublicUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rotaworks {

// Empties a folder depth first; DeleteDir checks the path, calls this and then removes the folder
// itself. True means only that the folder could be listed, so DeleteDir judges success by whether
// the folder is gone.
bool DeleteTree(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) return false;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() follows links, so a link to a folder is told apart here and removed as a link,
        // leaving its target's contents alone.
        if (entry.isDir() && !entry.isSymLink()) {
            DeleteTree(entry.filePath());
            dir.rmdir(entry.fileName());
        } else {
            QFile::remove(entry.filePath());
        }
    }
    return true;
}

bool DeleteDir(const QString& folder) {
    // QDir takes an empty path as the current directory.
    if (folder.isEmpty()) return false;
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink()) return false;
    if (!DeleteTree(folder)) return false;
    QDir().rmdir(folder);
    return !QFileInfo::exists(folder);
}

} // namespace rotaworks
