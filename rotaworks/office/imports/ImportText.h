// Reads import text files a line at a time up to a bound, decodes them and splits their lines into fields.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace rotaworks {

// Text files from outside (record and employee imports), read a line at a time up to a bound,
// decoded as UTF-8 (a byte-order mark is dropped) unless a line that is no UTF-8 is one of the PC's
// ANSI code page, else in that code page. A line that holds a byte of neither is marked.

inline constexpr qint64 kMaxImportFileBytes = 64 * 1024 * 1024;
// No line of any import file holds more characters than this (no column is nearly as wide): a
// longer line is refused whole, whatever its fields.
inline constexpr qsizetype kMaxImportLineChars = 4096;
// The bytes of one line that are kept, enough for more than kMaxImportLineChars characters: a
// longer line is cut there, which keeps the memory of a run bounded and the line refused.
inline constexpr qsizetype kMaxImportLineBytes = 64 * 1024;

// The lines of an import file, one at a time, so that a file of millions of lines never sits in
// memory whole. CR LF, LF and a lone CR end a line; the first empty line ends the contents. A line
// longer than kMaxImportLineBytes is given cut to that many bytes.
class ImportLineReader {
public:
    ImportLineReader();
    ~ImportLineReader();
    ImportLineReader(const ImportLineReader&) = delete;
    ImportLineReader& operator=(const ImportLineReader&) = delete;

    // Asked before each piece of the file is read (also while the encoding is told): false stops
    // the reading there, as if the contents ended, and Stopped() then says so.
    void SetKeepGoing(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }
    // False with the reason when the file cannot be read, is no regular file (a FIFO or a device
    // could never end) or is larger than the bound; false without one when it was stopped.
    bool Open(const QString& path, int codePage, QString* error);
    // The same over bytes in memory.
    void Open(const QByteArray& bytes, int codePage);
    // The next line; false at the end of the contents, or when reading failed (Error() then says why).
    bool Next(QString* line);
    // Whether the line Next gave holds bytes that are no character of the file's encoding (a
    // damaged byte): such a line is no text that could be stored. It is given with a replacement
    // character in their place, to be shown.
    bool Undecodable() const { return undecodable_; }
    QString Error() const { return error_; }
    bool Stopped() const { return stopped_; }

private:
    bool start(int codePage, QString* error);
    // The next piece of the file, counted against the bound; empty at the end, when stopped or
    // when reading failed.
    QByteArray piece();
    bool fill();
    // The bytes of the next line, cut to kMaxImportLineBytes (cut_ tells); valid until the next call.
    bool nextBytes(QByteArrayView* line);

    std::unique_ptr<QIODevice> device_;
    int codePage_ = 936;
    bool utf8_ = true;
    bool ended_ = false;
    bool stopped_ = false;
    qint64 read_ = 0;
    std::function<bool()> keepGoing_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool skipLf_ = false;
    QByteArray head_;
    bool cut_ = false;
    bool undecodable_ = false;
    QString error_;
};

// The lines before the first empty one, as ImportLineReader gives them.
QStringList ImportLines(const QByteArray& bytes, int codePage);

// True when a line is longer than any import takes (see kMaxImportLineChars).
inline bool IsTooLongLine(const QString& line) {
    return line.size() > kMaxImportLineChars;
}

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
