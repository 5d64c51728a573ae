// Reads the cells of a worksheet from .xlsx directly and from .xls through the xlscells process.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <vector>

namespace rotaworks {

// The cells of one worksheet as text, row 1 first: rows[r][c] is the cell of sheet row r + 1 and
// column c + 1. Only the first `maxRows` rows and `maxCols` columns are kept; missing cells are
// empty. A number is given as a spreadsheet shows it: an .xlsx cell's integer as its file writes it,
// however many digits ("1001", never "1001.0"), any other number rounded to 15 significant digits
// ("0.3", "1.23456789012346E+19"); a cell that the file marks as a date as "yyyy-MM-dd" (with
// " HH:mm:ss" when it has a time of day).
struct SheetCells {
    std::vector<std::vector<QString>> rows;
    QString cell(int row, int col) const; // 0-based; empty outside the sheet
};

// Files from outside are bounded: no part of a workbook is inflated beyond this many bytes.
inline constexpr qint64 kMaxSheetPartBytes = 32 * 1024 * 1024;

// The worksheet that is active when the workbook opens (.xlsx), or the first one (.xls, whose
// reader knows no active sheet). The format is told by the file's first bytes, not its name; what
// is no regular file is refused unread. The reading may run on a thread of its own: once `stop`
// turns true it soon ends, false with the error "stopped".
// Whatever a file within the bounds holds, the reading keeps its memory within a few times
// kMaxSheetPartBytes: every element, shared string and style is bounded by its part's size, and no
// part is ever unpacked whole (each is read as it is inflated, and a stop ends it within a piece).
bool ReadSheetFile(const QString& path, int maxRows, int maxCols, SheetCells* out, QString* error,
                   const std::atomic<bool>* stop = nullptr);

// The same from the bytes of an .xlsx (a zip archive).
bool ReadXlsxBytes(const QByteArray& bytes, int maxRows, int maxCols, SheetCells* out, QString* error,
                   const std::atomic<bool>* stop = nullptr);
// The same from the parts an .xlsx holds, already taken out of the archive: the worksheet, the
// shared strings and the styles (either may be empty when the workbook has none).
bool ReadXlsxParts(const QByteArray& sheet, const QByteArray& sharedStrings, const QByteArray& styles,
                   int maxRows, int maxCols, SheetCells* out, QString* error,
                   const std::atomic<bool>* stop = nullptr);
// The same from a legacy .xls file: one that starts with the compound-document signature and is at
// least one header sector (512 bytes) long, read by the helper program `xlscells` beside the
// executable, in a process of its own with memory and time limits. A reader that crashes, runs out
// of time or answers beyond the bounds makes the reading fail; the caller never sees its damage.
bool ReadXlsFile(const QString& path, int maxRows, int maxCols, SheetCells* out, QString* error,
                 const std::atomic<bool>* stop = nullptr);
// The cells from the answer of `xlscells`, kept within `maxRows` and `maxCols`; false (with no cells)
// for an answer that is incomplete, names a cell outside the bounds or reports a failure.
bool DecodeXlsCells(const QByteArray& bytes, int maxRows, int maxCols, SheetCells* out, QString* error);

// The 0-based column of a cell reference such as "B7" or "AA12"; -1 when it holds no column.
int CellRefColumn(const QString& ref);

} // namespace rotaworks
