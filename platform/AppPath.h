// The program folder every kept file lives in, and the seam that points tests at a temporary one.
#pragma once

#include <QString>

namespace platform {

// The folder of the running executable, with a trailing separator. Every file the programs keep
// lives relative to it. Tests point it at a temporary folder with setAppPath().
QString AppPath();
void setAppPath(const QString& folder);

} // namespace platform
