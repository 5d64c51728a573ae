// Reads import text files up to a bound, decodes them and splits their lines into fields.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rotaworks {

// Text files from outside (record and employee imports): read whole up to a bound, decoded as
// UTF-8 when they are valid UTF-8 (a byte-order mark is dropped), else in the PC's ANSI code page.

inline constexpr qint64 kMaxImportFileBytes = 64 * 1024 * 1024;

// The lines before the first empty one; CR LF, LF and a lone CR end a line.
QStringList ImportLines(const QByteArray& bytes, int codePage);

// The file's lines as ImportLines gives them; false with the reason when it cannot be read or is
// larger than the bound.
bool ReadImportFile(const QString& path, int codePage, QStringList* lines, QString* error);

// The PC's ANSI code page, the code page of the files the office program reads and writes.
int AnsiCodePage();

// Splits `line` from the left into `count` fields: each of the first count - 1 fields is the text
// up to the next TAB (the TAB removed); when no TAB remains that field is empty and nothing is
// removed; the last field is whatever remains, further TABs included.
QStringList SplitTabFields(const QString& line, int count);

} // namespace rotaworks
