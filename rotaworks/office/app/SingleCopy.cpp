// The lock file that keeps a second copy of Rotaworks from running.
#include "app/SingleCopy.h"

#include <QDir>

namespace rotaworks {

std::unique_ptr<QLockFile> AcquireSingleCopy(const QString& name) {
    auto lock = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")));
    // Never stale by age: only a holder that died frees the lock.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

} // namespace rotaworks
