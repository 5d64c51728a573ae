// Writes one-sheet .xlsx workbooks with column widths and optional all-text cells.
#include "XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <xlsxwriter.h>

namespace platform {

namespace {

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

} // namespace

XlsxSheetWriter::~XlsxSheetWriter() {
    discard();
}

void XlsxSheetWriter::discard() {
    if (!book_) return;
    workbook_close(book_);
    book_ = nullptr;
    QFile::remove(temp_);
}

bool XlsxSheetWriter::open(const QString& path, int columns, const XlsxLayout& layout, QString* error) {
    discard();
    path_ = path;
    temp_ = path + QStringLiteral(".part");
    row_ = 0;
    allText_ = layout.allText;
    text_ = nullptr;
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
    sheet_ = workbook_add_worksheet(book_, nullptr);
    if (allText_) {
        text_ = workbook_add_format(book_);
        format_set_num_format(text_, "@");
    }
    if (columns > 0 && (layout.columnWidth > 0 || text_))
        worksheet_set_column(sheet_, 0, static_cast<lxw_col_t>(columns - 1),
                             layout.columnWidth > 0 ? layout.columnWidth : LXW_DEF_COL_WIDTH, text_);
    return true;
}

void XlsxSheetWriter::addRow(const std::vector<QVariant>& row) {
    if (!book_) return;
    for (size_t c = 0; c < row.size(); ++c) {
        const QVariant& v = row[c];
        const auto col = static_cast<lxw_col_t>(c);
        if (v.isNull()) continue;
        if (isNumber(v) && !allText_)
            worksheet_write_number(sheet_, row_, col, v.toDouble(), nullptr);
        else
            worksheet_write_string(sheet_, row_, col, v.toString().toUtf8().constData(), text_);
    }
    ++row_;
}

bool XlsxSheetWriter::finish(QString* error) {
    if (!book_) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path_);
        return false;
    }
    const lxw_error result = workbook_close(book_);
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
