// Writes the chosen columns of a grid to a text file or a spreadsheet, with progress and cancel.
#include "widgets/GridExport.h"

#include "XlsxSheet.h"

#include <QSaveFile>

namespace rotaworks {

namespace {

// Counts the rows and asks the progress whether to go on; a no there marks the export cancelled.
GridRows::PerRow counted(const ExportProgress& progress, const GridRows::PerRow& write, bool* cancelled) {
    return [progress, write, cancelled, written = 0](const std::vector<QVariant>& row) mutable {
        if (!write(row)) return false;
        ++written;
        *cancelled = progress && !progress(written);
        return !*cancelled;
    };
}

// Why an export failed: nothing when it was cancelled, else the reading's or the writing's reason.
void failure(QString* error, bool cancelled, const QString& readError, const QString& writeError) {
    if (error) *error = cancelled ? QString() : readError.isEmpty() ? writeError : readError;
}

} // namespace

GridRows GridRowsOf(const QAbstractItemModel& model, const std::vector<int>& columns) {
    GridRows rows;
    for (const int c : columns)
        rows.captions << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    rows.count = model.rowCount();
    rows.read = [&model, columns](const GridRows::PerRow& perRow, QString*) {
        std::vector<QVariant> values(columns.size());
        for (int r = 0; r < model.rowCount(); ++r) {
            for (size_t i = 0; i < columns.size(); ++i)
                values[i] = model.data(model.index(r, columns[i]), Qt::DisplayRole);
            if (!perRow(values)) return false;
        }
        return true;
    };
    return rows;
}

QString TextCell(const QVariant& value) {
    QString text = value.toString();
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}

bool WriteGridText(const GridRows& rows, const QString& path, const ExportProgress& progress,
                   QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // Lines are gathered in a buffer of some dozen kilobytes and written when it is full.
    constexpr qsizetype kFlushAt = 64 * 1024;
    QByteArray buffer;
    buffer.reserve(kFlushAt + 4096);
    bool writeFailed = false;
    const auto flush = [&] {
        if (f.write(buffer) != buffer.size()) writeFailed = true;
        buffer.clear();
        return !writeFailed;
    };
    QString line;
    QString readError;
    bool cancelled = false;
    const bool read = rows.read(counted(
                                    progress,
                                    [&](const std::vector<QVariant>& values) {
                                        line.clear();
                                        for (size_t i = 0; i < values.size(); ++i) {
                                            if (i > 0) line += QLatin1Char('\t');
                                            line += TextCell(values[i]);
                                        }
                                        line += QLatin1String("\r\n");
                                        buffer += line.toUtf8();
                                        return buffer.size() < kFlushAt || flush();
                                    },
                                    &cancelled),
                                &readError);
    if (read && flush() && f.commit()) return true;
    failure(error, cancelled, writeFailed ? QString() : readError, f.errorString());
    f.cancelWriting();
    return false;
}

bool WriteGridXlsx(const GridRows& rows, const QString& path, const ExportProgress& progress,
                   QString* error) {
    platform::XlsxSheetWriter sheet;
    if (!sheet.open(path, static_cast<int>(rows.captions.size()), {}, error)) return false;
    sheet.addRow(std::vector<QVariant>(rows.captions.begin(), rows.captions.end()));
    QString readError;
    bool cancelled = false;
    const bool read = rows.read(counted(
                                    progress,
                                    [&](const std::vector<QVariant>& values) {
                                        sheet.addRow(values);
                                        return true;
                                    },
                                    &cancelled),
                                &readError);
    if (!read) {
        failure(error, cancelled, readError, QString());
        return false;
    }
    return sheet.finish(error);
}

} // namespace rotaworks
