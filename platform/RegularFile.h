// Opens files from outside for reading only when they are regular files of a bounded size.
#pragma once

#include <QFile>
#include <QString>

namespace platform {

// Opens `path` for reading when it is a regular file (a link to one included) of at most
// `maxBytes`. A FIFO, a device, a socket or a folder is refused at once, without waiting for a
// writer or reading a byte of it; so is a larger file. False with the reason in `error`.
bool OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error);

// What is left of an open file, read to `maxBytes` and one byte beyond at most, so that a caller
// tells a file larger than the bound (also one that grows meanwhile) by the size.
QByteArray ReadToBound(QFile& file, qint64 maxBytes);

// The whole of a regular file of at most `maxBytes`, read to that bound only (a file that grows
// meanwhile is refused too); false with the reason as OpenRegularFile gives it.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error);

// True when `a` and `b` are one file: the same device and inode (a hard or symbolic link, a second
// mount of the same disk), from stat(), which opens nothing; when either does not exist, the same
// name in the same folder.
bool SameFile(const QString& a, const QString& b);

} // namespace platform
