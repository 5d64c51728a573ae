// The POSIX locks this process holds, as the kernel lists them, and a WAL database that holds them.
#pragma once

#include "TempAppFolder.h"

#include <QFileDialog>
#include <QString>
#include <functional>

// Whether this process holds a POSIX lock on `path` that covers byte `offset`, as the kernel lists
// the locks of every process. The number of lines would not do: the kernel merges neighbouring
// locks of one kind, so it changes with the read mark SQLite happened to take.
bool HoldsLockOn(const QString& path, qulonglong offset);

// SQLite's shared lock on this byte of the shared memory tells the other programs that this one
// still uses the WAL: the last of them to close takes it exclusively, and deletes the WAL.
constexpr qulonglong kShmInUseByte = 128;
// A connection in WAL mode holds a shared lock on the database file from here on (the first byte of
// the range SQLite's readers share, two above its pending byte) for as long as it is open.
constexpr qulonglong kDbSharedByte = 0x40000002;

// "Tallydb.db" in WAL mode, open in this process on its own connection with a row written, so that
// its WAL and shared memory exist and this process holds SQLite's locks on them.
class OpenWalFile {
public:
    explicit OpenWalFile(const QString& path, const QString& connection = QStringLiteral("open_wal_file"));
    ~OpenWalFile();
    OpenWalFile(const OpenWalFile&) = delete;
    OpenWalFile& operator=(const OpenWalFile&) = delete;

    bool opened() const { return opened_; }
    const QString& path() const { return path_; }
    // Empty when this process still holds its locks and can write; else what is missing.
    QString lostLocks() const;

private:
    QString path_;
    QString connection_;
    bool opened_ = false;
};

// Runs `inside` on the file dialog that `start` opens modally, once it has listed its folder and
// the types of the files there have been looked for (where Qt's own dialog would read each file it
// lists), then closes the dialog. False when no file dialog came up.
bool WhileFileDialogOpen(const std::function<void()>& start, const std::function<void(QFileDialog&)>& inside);

// Runs the event loop of an open file dialog until every file of its folder has its type.
bool WaitUntilListed(QFileDialog& dialog);
