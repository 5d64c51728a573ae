/*
 * Copies the chosen columns of a model into captions and values, then writes that copy as
 * TAB-separated text or as a spreadsheet. The values are those of the display role, in the order
 * of the given columns. Only the spreadsheet carries the captions; the text file starts with the
 * first row.
 */
#include "GridExport.h"

#include "XlsxSheet.h"

#include <QSaveFile>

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
    // Characters are replaced one for one, so a CR LF inside a cell becomes two blanks.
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
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool WriteGridXlsx(const GridContent& content, const QString& path, QString* error) {
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(content.rows.size() + 1);
    rows.emplace_back(content.captions.begin(), content.captions.end());
    rows.insert(rows.end(), content.rows.begin(), content.rows.end());
    return platform::WriteXlsxSheet(rows, path, {}, error);
}

} // namespace rotaworks
