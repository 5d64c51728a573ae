// A text file written line by line in a Windows code page, whole or not at all.
#pragma once

#include <QSaveFile>
#include <QString>

namespace platform {

// Writes the lines of a text file in a code page (936 GBK …, 65001 UTF-8, no byte-order mark),
// each ended by CR LF. The text is gathered and converted some dozen kilobytes at a time, not line
// by line. The file is built beside the target and replaces it only on `commit`; a file dropped
// before that leaves an existing one as it was.
class CodePageFile {
public:
    CodePageFile(const QString& path, int codePage);
    CodePageFile(const CodePageFile&) = delete;
    CodePageFile& operator=(const CodePageFile&) = delete;

    bool open();
    // False once a write failed; the rest is then not written.
    bool writeLine(const QString& line);
    // Writes what is gathered and puts the file in place.
    bool commit();
    void cancel();
    QString errorString() const;

private:
    bool flush();
    QSaveFile file_;
    int codePage_;
    QString pending_;
    bool failed_ = false;
};

} // namespace platform
