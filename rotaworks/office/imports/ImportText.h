// Reads import text files a line at a time up to a bound, decodes them and splits their lines into fields.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

namespace rotaworks {

// Text files from outside (record and employee imports), read a line at a time up to a bound,
// decoded as UTF-8 when the whole file is valid UTF-8 (a byte-order mark is dropped), else in the
// PC's ANSI code page.

inline constexpr qint64 kMaxImportFileBytes = 64 * 1024 * 1024;

// The lines of an import file, one at a time, so that a file of millions of lines never sits in
// memory whole. CR LF, LF and a lone CR end a line; the first empty line ends the contents.
class ImportLineReader {
public:
    ImportLineReader();
    ~ImportLineReader();
    ImportLineReader(const ImportLineReader&) = delete;
    ImportLineReader& operator=(const ImportLineReader&) = delete;

    // False with the reason when the file cannot be read or is larger than the bound.
    bool Open(const QString& path, int codePage, QString* error);
    // The same over bytes in memory.
    void Open(const QByteArray& bytes, int codePage);
    // The next line; false at the end of the contents, or when reading failed (Error() then says why).
    bool Next(QString* line);
    QString Error() const { return error_; }

private:
    bool start(int codePage, QString* error);
    bool fill();

    std::unique_ptr<QIODevice> device_;
    int codePage_ = 936;
    bool utf8_ = true;
    bool ended_ = false;
    QByteArray buffer_;
    qsizetype at_ = 0;
    QString error_;
};

// The lines before the first empty one, as ImportLineReader gives them.
QStringList ImportLines(const QByteArray& bytes, int codePage);

// True when a line holds a NUL character: no database text column can take it (a server refuses it,
// the file would cut the text there), so such a line is refused.
bool HasNulCharacter(const QString& line);

// The PC's ANSI code page, the code page of the files the office program reads and writes.
int AnsiCodePage();

// Splits `line` from the left into `count` fields: each of the first count - 1 fields is the text
// up to the next TAB (the TAB removed); when no TAB remains that field is empty and nothing is
// removed; the last field is whatever remains, further TABs included.
QStringList SplitTabFields(const QString& line, int count);

} // namespace rotaworks
