// Fuzz target: the legacy .xls reading of the employee import. Any bytes, taken as a workbook file,
// are read through the reader process (which may crash: the reading then fails) within their
// bounds; the same bytes taken as the reader's answer are decoded within the same bounds. Seed:
// tests/rotaworks/office/data/employees.xls.
#include "imports/SheetRead.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <cstdlib>

using namespace rotaworks;

namespace {

void check(bool ok, const SheetCells& cells, int maxRows, int maxCols) {
    if (!ok && !cells.rows.empty()) std::abort();
    if (int(cells.rows.size()) > maxRows) std::abort();
    for (const auto& row : cells.rows)
        if (int(row.size()) > maxCols) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The reader process is found beside this executable.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr int kRows = 50;
    constexpr int kCols = 14;
    SheetCells cells;
    QString error;
    check(DecodeXlsCells(bytes, kRows, kCols, &cells, &error), cells, kRows, kCols);
    QTemporaryFile file;
    if (file.open() && file.write(bytes) == bytes.size() && file.flush())
        check(ReadXlsFile(file.fileName(), kRows, kCols, &cells, &error), cells, kRows, kCols);
    return 0;
}
