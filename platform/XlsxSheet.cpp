#include "XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

bool WriteXlsxSheet(const std::vector<std::vector<QVariant>>& rows, const QString& path,
                    const XlsxLayout& layout, QString* error) {
    const QString temp = path + QStringLiteral(".part");
    if (!QFileInfo(path).absoluteDir().exists()) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QFile::remove(temp);
    lxw_workbook* book = workbook_new(QFile::encodeName(temp).constData());
    if (!book) {
        if (error) *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = nullptr;
    if (layout.allText) {
        text = workbook_add_format(book);
        format_set_num_format(text, "@");
    }
    size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    if (columns > 0 && (layout.columnWidth > 0 || text))
        worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(columns - 1),
                             layout.columnWidth > 0 ? layout.columnWidth : LXW_DEF_COL_WIDTH, text);
    lxw_row_t r = 0;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            const auto col = static_cast<lxw_col_t>(c);
            if (v.isNull()) continue;
            if (isNumber(v) && !layout.allText)
                worksheet_write_number(sheet, r, col, v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, r, col, v.toString().toUtf8().constData(), text);
        }
        ++r;
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        QFile::remove(temp);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace platform
