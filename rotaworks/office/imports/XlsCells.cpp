// xlscells: reads the first worksheet of a legacy .xls workbook and writes its cells to standard
// output (XlsCellsProtocol.h). Kept apart from the programs so that a file that crashes the reading
// library, or makes it take all memory, ends this process only.
#include "imports/XlsCellsProtocol.h"

#include <freexl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

using namespace rotaworks::xlscells;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Turns the first worksheet into a stream of binary records on standard output. Each record starts
// with a byte for its kind; a cell adds its row, its column and its value, and cells without
// content give no record. The stream closes with kEnd or with kFailed and a reason, so one that
// has neither was cut off. The limits on memory and processor time are set before the file is
// opened.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A workbook of the employee import is a few megabytes; the library keeps it whole in memory.
constexpr rlim_t kMemoryLimitBytes = rlim_t(512) * 1024 * 1024;
// This counts processor time, not time spent waiting.
constexpr rlim_t kCpuLimitSeconds = 20;

void limitSelf() {
    // AddressSanitizer reserves terabytes of address space for its shadow; its builds go without
    // the memory limit.
    if (!kAddressSanitizer) {
        // Soft and hard limit are equal, so an unprivileged process cannot raise its limit again.
        // An allocation beyond it fails instead of using up the machine's memory.
        const rlimit memory{kMemoryLimitBytes, kMemoryLimitBytes};
        setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit cpu{kCpuLimitSeconds, kCpuLimitSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
}

void put(const void* data, size_t size) {
    fwrite(data, 1, size, stdout);
}
void putU8(uint8_t v) { put(&v, 1); }
void putU16(uint16_t v) {
    // Low byte first, whatever the machine's own order; the wider writers build on this, so 70000
    // (0x00011170) goes out as 70 11 01 00.
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    put(b, 2);
}
void putU32(uint32_t v) {
    putU16(uint16_t(v));
    putU16(uint16_t(v >> 16));
}
void putU64(uint64_t v) {
    putU32(uint32_t(v));
    putU32(uint32_t(v >> 32));
}
// Writes the seven bytes that every cell starts with: kind, 32-bit row and 16-bit column, both
// 0-based. The value must follow at once.
void putCell(Record kind, unsigned row, unsigned short col) {
    putU8(kind);
    putU32(row);
    putU16(col);
}

// Closes the workbook, so the caller must return right after it. The exit code is 0 even here,
// because the stream itself carries the failure; 1 means the output could not be flushed.
int failed(const void* handle, XlsFailure why) {
    if (handle) freexl_close(handle);
    putU8(kFailed);
    putU8(why);
    return fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    limitSelf();
    if (argc != 4) {
        fprintf(stderr, "usage: %s FILE ROWS COLUMNS\n", argv[0]);
        return 2;
    }
    const unsigned long maxRows = strtoul(argv[2], nullptr, 10);
    const unsigned long maxCols = strtoul(argv[3], nullptr, 10);
    const void* handle = nullptr;
    if (freexl_open(argv[1], &handle) != FREEXL_OK) return failed(handle, kNotWorkbook);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return failed(handle, kProtected);
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return failed(handle, kNoWorksheet);
    // Sheets count from 0. The size and cell calls below work on the selected sheet, so this has
    // to come first.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK) return failed(handle, kNoWorksheet);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) return failed(handle, kDamaged);
    const unsigned int lastRow = rows < maxRows ? rows : unsigned(maxRows);
    // The cast loses nothing: maxCols is used only when it is no larger than cols, which already
    // fits the type.
    const unsigned short lastCol = cols < maxCols ? cols : static_cast<unsigned short>(maxCols);
    for (unsigned int r = 0; r < lastRow; ++r) {
        for (unsigned short c = 0; c < lastCol; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) return failed(handle, kDamaged);
            switch (v.type) {
            case FREEXL_CELL_INT:
                putCell(kCellInt, r, c);
                // Widened with its sign first, so -1 is sent as eight FF bytes and not as
                // 4294967295.
                putU64(uint64_t(int64_t(v.value.int_value)));
                break;
            case FREEXL_CELL_DOUBLE: {
                uint64_t bits = 0;
                // Copies the bit pattern instead of converting the number, so no digit is lost:
                // 1.0 becomes 0x3FF0000000000000.
                memcpy(&bits, &v.value.double_value, sizeof bits);
                putCell(kCellDouble, r, c);
                putU64(bits);
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                // The library hands dates and times over as text, so they share this path. The
                // length is in bytes, not characters.
                const size_t length = v.value.text_value ? strlen(v.value.text_value) : 0;
                if (length == 0) break;
                if (length > kMaxCellTextBytes) return failed(handle, kDamaged);
                putCell(kCellText, r, c);
                putU32(uint32_t(length));
                put(v.value.text_value, length);
                break;
            }
            default:
                break;
            }
        }
    }
    freexl_close(handle);
    // Written after the last cell, as the sign that the answer is complete.
    putU8(kEnd);
    return fflush(stdout) == 0 ? 0 : 1;
}
