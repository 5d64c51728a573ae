// Fuzz target: the .xlsx reader of the employee import. Any bytes, taken as a workbook archive, are
// read within their bounds: never more rows or columns than asked.
#include "imports/SheetRead.h"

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
    ReadXlsxBytes(bytes, kRows, kCols, &cells, &error);
    check(cells, kRows, kCols);
    (void)CellRefColumn(QString::fromLatin1(bytes.left(8)));
    return 0;
}
