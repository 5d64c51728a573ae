// The lock file that keeps a second copy of Polldesk from running.
#include "app/SingleInstance.h"

#include <QDir>

namespace polldesk {

std::unique_ptr<QLockFile> TakeInstanceLock() {
    auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("R8_2011-01.lock")));
    // A lock left by a copy that crashed is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

} // namespace polldesk
