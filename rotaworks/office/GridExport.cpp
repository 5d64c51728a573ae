#include "GridExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace rotaworks {

GridContent GridContentOf(const QAbstractItemModel& model, const std::vector<int>& columns) {
    GridContent content;
    for (const int c : columns)
        content.captions << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (const int c : columns)
            row.push_back(model.data(model.index(r, c), Qt::DisplayRole));
        content.rows.push_back(std::move(row));
    }
    return content;
}

QString TextCell(const QVariant& value) {
    QString text = value.toString();
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}

bool WriteGridText(const GridContent& content, const QString& path, QString* error) {
    QString text;
    for (const auto& row : content.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << TextCell(v);
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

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

bool WriteGridXlsx(const GridContent& content, const QString& path, QString* error) {
    // libxlsxwriter writes the file itself; build it beside the target and move it into place so a
    // failed export leaves an existing file as it was.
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
    auto put = [sheet](lxw_row_t r, lxw_col_t c, const QVariant& v) {
        if (v.isNull()) return;
        if (isNumber(v))
            worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
        else
            worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
    };
    for (int c = 0; c < content.captions.size(); ++c)
        put(0, static_cast<lxw_col_t>(c), content.captions.at(c));
    lxw_row_t r = 1;
    for (const auto& row : content.rows) {
        for (size_t c = 0; c < row.size(); ++c)
            put(r, static_cast<lxw_col_t>(c), row[c]);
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

} // namespace rotaworks
