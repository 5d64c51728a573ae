#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace polldesk {

// One row of `V_Record` as the record grid and the export read it.
struct RecordRow {
    qint64 Logid = 0;
    QString Userid;
    QString Name;
    QString CheckTime;
    QString CheckType;
    QString Statustext;
    QString Sensorid;
    QString Clientid;
    QString Clientname;
    QString Deptname;
    QString Duty;
    QString Worktype;
    QVariant AttFlag;
};

// The punches from the start of `from` up to and including the midnight after `to` (dates
// "yyyy-MM-dd"), in the view's order. False with the database's message when the view cannot be read.
bool LoadRecordRows(QSqlDatabase& db, const QString& from, const QString& to, std::vector<RecordRow>& rows,
                    QString* error = nullptr);

enum class ExportKind { Text = 0, Csv = 1, Excel = 2 };

// The export options as the ribbon holds them.
struct ExportOptions {
    ExportKind kind = ExportKind::Text;
    int fields = 45; // bit i: field i of the field list
    QString dtFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QString uLength = QStringLiteral("6");
    QString space = QStringLiteral("Tab");
    QString sLength = QStringLiteral("1");
};
constexpr int kExportFieldCount = 9;

// A moment in a date-time pattern: yyyy or yy year; m or mm month, minutes right after an hour;
// d or dd day; h or hh hour; nn minutes; ss seconds (letters in either case); other characters
// copied.
QString FormatPatternDateTime(const QString& pattern, const QDateTime& moment);

// The separator of export lines: for text files the chosen mark ("Tab" a TAB, "Space" a blank)
// repeated as often as the count says (empty or 0: none); "," for CSV; a TAB for Excel.
QString ExportSeparator(const ExportOptions& options);
// The header: the texts of the chosen fields in field order, joined by "," (CSV) or a TAB.
QString ExportHeaderLine(const ExportOptions& options, const QStringList& fieldTexts);
// The values of the chosen fields of one row, in field order.
QStringList ExportValues(const RecordRow& row, const ExportOptions& options);
// Those values joined by the line separator; written as they are, without quoting.
QString FormatExportLine(const RecordRow& row, const ExportOptions& options);

// Writes the export file of `rows` in their order. `perRow` runs before each row and ends the
// export (keeping what was written) when it gives false. Text files are UTF-8 with CR LF line ends;
// CSV files begin with the header; Excel files are .xlsx with every cell text and the columns 20
// wide. False with the reason when the file cannot be written.
bool WriteRecordExport(const QString& path, const std::vector<RecordRow>& rows, const ExportOptions& options,
                       const QStringList& fieldTexts, const std::function<bool()>& perRow, QString* error);

// The file name with the extension of `kind` (".txt", ".csv", ".xlsx"), replacing another one.
QString WithExportExtension(const QString& path, ExportKind kind);

} // namespace polldesk
