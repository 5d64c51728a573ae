// The lock file that keeps a second copy of Rotaworks from running.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace rotaworks {

// Keeps a second copy of the program from running: a lock file named after `name` in the temporary
// folder, held for the whole run. Empty when another running copy holds it.
std::unique_ptr<QLockFile> AcquireSingleCopy(const QString& name);

} // namespace rotaworks
