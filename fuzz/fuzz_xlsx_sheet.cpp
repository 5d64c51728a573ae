// Fuzz target: the .xlsx reader of the employee import. Bytes that start as a zip archive are read
// as a workbook; any other bytes are the parts below the archive (the worksheet, then the shared
// strings, then the styles, separated by NUL bytes), so that the XML readers are reached without a
// deflated part and its checksum. Either way they are read within their bounds: never more rows or
// columns than asked.
#include "imports/SheetRead.h"

#include <QList>
#include <cstdlib>

using namespace rotaworks;

namespace {

void check(const SheetCells& cells, int maxRows, int maxCols) {
    if (int(cells.rows.size()) > maxRows) std::abort();
    for (const auto& row : cells.rows)
        if (int(row.size()) > maxCols) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr int kRows = 50;
    constexpr int kCols = 14;
    SheetCells cells;
    QString error;
    if (bytes.startsWith("PK")) {
        ReadXlsxBytes(bytes, kRows, kCols, &cells, &error);
    } else {
        const QList<QByteArray> parts = bytes.split('\0');
        ReadXlsxParts(parts.value(0), parts.value(1), parts.value(2), kRows, kCols, &cells, &error);
    }
    check(cells, kRows, kCols);
    (void)CellRefColumn(QString::fromLatin1(bytes.left(8)));
    return 0;
}
