// Which thread waited for a file's data to reach the disk, seen from inside the test program.
#pragma once

#include <thread>

// The thread that last called fdatasync (as QSaveFile::commit does to make a written file durable,
// and QSettings when it writes its file); a default id when none has since ForgetDiskSync. The test
// program's own fdatasync stands in front of the C library's, notes the caller and passes the call on.
std::thread::id LastDiskSyncThread();
// How many times fdatasync was called since ForgetDiskSync.
int DiskSyncs();
void ForgetDiskSync();
