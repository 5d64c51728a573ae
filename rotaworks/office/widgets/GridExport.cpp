// Writes the chosen columns of a grid to a text file or a spreadsheet, with progress and cancel.
#include "widgets/GridExport.h"

#include "CodePageFile.h"
#include "RowFeed.h"
#include "XlsxSheet.h"
#include "imports/ImportText.h"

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

QVariant ExportValue(const QVariant& edited, const QVariant& shown) {
    switch (edited.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // The number as the grid rounds it; a number the grid shows as something else stays that text.
        bool ok = false;
        const double value = shown.toString().toDouble(&ok);
        return ok ? QVariant(value) : shown;
    }
    default:
        return shown;
    }
}

GridRows GridRowsOf(const QAbstractItemModel& model, const std::vector<int>& columns) {
    GridRows rows;
    for (const int c : columns)
        rows.captions << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    rows.count = model.rowCount();
    rows.read = [&model, columns](const GridRows::PerRow& perRow, QString*) {
        std::vector<QVariant> values(columns.size());
        for (int r = 0; r < model.rowCount(); ++r) {
            for (size_t i = 0; i < columns.size(); ++i) {
                const QModelIndex at = model.index(r, columns[i]);
                values[i] = ExportValue(model.data(at, Qt::EditRole), model.data(at, Qt::DisplayRole));
            }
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
    platform::CodePageFile f(path, AnsiCodePage());
    if (!f.open()) {
        if (error) *error = f.errorString();
        return false;
    }
    bool writeFailed = false;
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
                                        writeFailed = !f.writeLine(line);
                                        return !writeFailed;
                                    },
                                    &cancelled),
                                &readError);
    // Making a large file durable waits for the disk a good part of a second or more; the window answers
    // meanwhile.
    if (read && tallydb::RunWhileWaiting([&f] { return f.commit(); })) return true;
    // A reading that ended without a reason, and not for a failed write, was stopped while it
    // waited for rows.
    const bool stopped = cancelled || (!read && !writeFailed && readError.isEmpty());
    failure(error, stopped, writeFailed ? QString() : readError, f.errorString());
    f.cancel();
    return false;
}

bool WriteGridXlsx(const GridRows& rows, const QString& path, const ExportProgress& progress, QString* error,
                   int* sheets) {
    if (sheets) *sheets = 0;
    platform::XlsxSheetWriter sheet;
    if (!sheet.open(path, static_cast<int>(rows.captions.size()), {}, error)) return false;
    bool written = sheet.addHeader(std::vector<QVariant>(rows.captions.begin(), rows.captions.end()));
    QString readError;
    bool cancelled = false;
    const bool read = written && rows.read(counted(
                                               progress,
                                               [&](const std::vector<QVariant>& values) {
                                                   written = sheet.addRow(values);
                                                   return written;
                                               },
                                               &cancelled),
                                           &readError);
    // A write the library refused is told by `finish`.
    if (!read && written) {
        failure(error, cancelled, readError, QString());
        return false;
    }
    // Packing millions of rows takes a while: the window answers meanwhile.
    if (!tallydb::RunWhileWaiting([&] { return sheet.finish(error); })) return false;
    if (sheets) *sheets = sheet.sheets();
    return true;
}

} // namespace rotaworks
