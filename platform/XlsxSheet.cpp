// Writes .xlsx workbooks row by row, going on in further sheets when one is full.
#include "XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

namespace platform {

namespace {

// Streams rows into a temporary workbook beside the target and renames it over the target once the
// library has closed it without error. Calls run open, optionally addHeader, addRow for the data,
// then finish. A row that finds the sheet full starts another one, which repeats the stored header
// before the row is written. The first error is kept in the writer: later rows are refused and
// finish reports it, and discard removes the temporary file.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A whole number beyond 2^53 has no double of its own: as a number cell it would show other digits
// (an ID card or card number among them), so it is written as its text.
bool fitsDouble(const QVariant& v) {
    // 2^53 + 1 = 9007199254740993 would become 9007199254740992 as a double.
    constexpr qint64 kExact = qint64(1) << 53;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong() >= -kExact && v.toLongLong() <= kExact;
    case QMetaType::ULongLong:
        return v.toULongLong() <= quint64(kExact);
    default:
        return true;
    }
}

} // namespace

// At least two rows, so that a repeated header still leaves room for one data row.
XlsxSheetWriter::XlsxSheetWriter(unsigned rowsPerSheet)
    : rowsPerSheet_(std::clamp(rowsPerSheet, 2u, kSheetRows)) {}

XlsxSheetWriter::~XlsxSheetWriter() {
    discard();
}

void XlsxSheetWriter::discard() {
    if (!book_) return;
    // Closing is what frees the workbook, and it also writes the file, so the removal has to come
    // after it.
    workbook_close(book_);
    book_ = nullptr;
    QFile::remove(temp_);
}

bool XlsxSheetWriter::failed(const QString& why) {
    // The first reason is kept, as later failures may only follow from it.
    if (error_.isEmpty()) error_ = why;
    return false;
}

bool XlsxSheetWriter::open(const QString& path, int columns, const XlsxLayout& layout, QString* error) {
    discard();
    path_ = path;
    // In the same folder, so that the final rename stays within one file system.
    temp_ = path + QStringLiteral(".part");
    error_.clear();
    header_.clear();
    sheets_ = 0;
    row_ = 0;
    allText_ = layout.allText;
    columns_ = columns;
    columnWidth_ = layout.columnWidth;
    // The old format belonged to the previous workbook and was freed with it.
    text_ = nullptr;
    // Checked now because the library creates the output file only on closing; a missing folder
    // would otherwise show up after all rows were written.
    if (!QFileInfo(path).absoluteDir().exists()) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QFile::remove(temp_);
    // Constant memory: each row goes to a temporary file once written, and strings are stored in
    // their cells instead of a shared table that would hold every text of the sheet.
    const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    book_ = workbook_new_opt(QFile::encodeName(temp_).constData(), &options);
    if (!book_) {
        if (error) *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    if (allText_) {
        text_ = workbook_add_format(book_);
        format_set_num_format(text_, "@");
    }
    if (!addSheet()) {
        if (error) *error = error_;
        discard();
        return false;
    }
    return true;
}

bool XlsxSheetWriter::addSheet() {
    sheet_ = workbook_add_worksheet(book_, nullptr);
    if (!sheet_) return failed(QStringLiteral("cannot add a worksheet to %1").arg(path_));
    ++sheets_;
    row_ = 0;
    // The column format also covers cells that are never written, so they are text cells too.
    if (columns_ > 0 && (columnWidth_ > 0 || text_)) {
        const lxw_error result =
            worksheet_set_column(sheet_, 0, static_cast<lxw_col_t>(columns_ - 1),
                                 columnWidth_ > 0 ? columnWidth_ : LXW_DEF_COL_WIDTH, text_);
        if (result != LXW_NO_ERROR) return failed(QString::fromUtf8(lxw_strerror(result)));
    }
    // Empty for the first sheet, since open clears it and addHeader comes later. It calls writeRow
    // directly, because addRow could start yet another sheet.
    return header_.empty() || writeRow(header_);
}

bool XlsxSheetWriter::writeRow(const std::vector<QVariant>& row) {
    for (size_t c = 0; c < row.size(); ++c) {
        const QVariant& v = row[c];
        const auto col = static_cast<lxw_col_t>(c);
        // A null leaves its cell empty, and the values after it keep their columns.
        if (v.isNull()) continue;
        const lxw_error result =
            isNumber(v) && !allText_ && fitsDouble(v)
                ? worksheet_write_number(sheet_, row_, col, v.toDouble(), nullptr)
                : worksheet_write_string(sheet_, row_, col, v.toString().toUtf8().constData(), text_);
        if (result != LXW_NO_ERROR)
            return failed(QStringLiteral("%1 (row %2, column %3)")
                              .arg(QString::fromUtf8(lxw_strerror(result)))
                              .arg(row_ + 1)
                              .arg(c + 1));
    }
    // Rows only move forward, as constant-memory mode requires: a row already flushed cannot be
    // written again.
    ++row_;
    return true;
}

bool XlsxSheetWriter::addHeader(const std::vector<QVariant>& row) {
    header_ = row;
    return addRow(row);
}

bool XlsxSheetWriter::addRow(const std::vector<QVariant>& row) {
    if (!book_ || !error_.isEmpty()) return false;
    // With 3 rows per sheet, a header and two data rows fill the first; the third data row starts
    // sheet 2, below the repeated header.
    if (row_ >= rowsPerSheet_ && !addSheet()) return false;
    return writeRow(row);
}

bool XlsxSheetWriter::finish(QString* error) {
    if (!book_) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path_);
        return false;
    }
    if (!error_.isEmpty()) {
        if (error) *error = error_;
        discard();
        return false;
    }
    const lxw_error result = workbook_close(book_);
    // The close releases the workbook whatever its result, so the pointer is cleared before the
    // result is checked; otherwise the destructor would close it again.
    book_ = nullptr;
    if (result != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        QFile::remove(temp_);
        return false;
    }
    // Replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path_);
        QFile::remove(temp_);
        return false;
    }
    return true;
}

} // namespace platform
