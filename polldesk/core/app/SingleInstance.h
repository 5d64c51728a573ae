// The lock file that keeps a second copy of Polldesk from running.
#pragma once

#include <QLockFile>
#include <memory>

namespace polldesk {

// The lock that keeps a second copy of Polldesk from running: "R8_2011-01.lock" in the temporary
// folder, held for the life of the process. Null when another running copy holds it.
std::unique_ptr<QLockFile> TakeInstanceLock();

} // namespace polldesk
