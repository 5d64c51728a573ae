// The records the legacy-workbook reader xlscells writes on its standard output.
#pragma once

#include <cstdint>

// What the legacy-workbook reader `xlscells` writes on its standard output, one record after the
// other, all integers little-endian: a one-byte kind, then
//   kCellInt:    row u32, column u16, value i64
//   kCellDouble: row u32, column u16, value as the 8 bytes of an IEEE double
//   kCellText:   row u32, column u16, length u32, that many bytes of UTF-8
//   kFailed:     a one-byte XlsFailure
//   kEnd:        nothing; the reading is complete.
// Rows and columns are 0-based. The reader runs as a child process of its own with memory and time
// limits, because the library beneath it does not survive every damaged file; whatever it writes is
// read within the bounds the caller asked for.
namespace rotaworks::xlscells {

enum Record : uint8_t { kCellInt = 'I', kCellDouble = 'D', kCellText = 'T', kFailed = 'F', kEnd = 'E' };

enum XlsFailure : uint8_t { kNotWorkbook = 1, kProtected = 2, kNoWorksheet = 3, kDamaged = 4 };

// Arguments: the file, the number of rows and of columns to read.
inline constexpr const char* kProgram = "xlscells";

// The longest text a cell can hold (32,767 characters) in UTF-8, with room to spare.
inline constexpr uint32_t kMaxCellTextBytes = 128 * 1024;

} // namespace rotaworks::xlscells
