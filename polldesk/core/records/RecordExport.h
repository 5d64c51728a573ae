// Reads V_Record rows for the record grid and writes them to text, CSV or spreadsheet files.
#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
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

// Reads rows of `V_Record` from a query or a record of it; the columns are found once. Columns the
// query or record lacks (a reading of only some of them) stay empty.
class RecordRowReader {
public:
    explicit RecordRowReader(const QSqlRecord& layout);
    // `row`: a query on a row or a record.
    template <typename Row> RecordRow read(const Row& row) const {
        RecordRow r;
        const auto text = [&row](int column, QString& to) {
            if (column >= 0) to = row.value(column).toString();
        };
        if (logid_ >= 0) r.Logid = row.value(logid_).toLongLong();
        text(userid_, r.Userid);
        text(name_, r.Name);
        text(time_, r.CheckTime);
        text(type_, r.CheckType);
        text(text_, r.Statustext);
        text(sensor_, r.Sensorid);
        text(client_, r.Clientid);
        text(clientName_, r.Clientname);
        text(dept_, r.Deptname);
        text(duty_, r.Duty);
        text(work_, r.Worktype);
        if (flag_ >= 0) r.AttFlag = row.value(flag_);
        return r;
    }

private:
    int logid_, userid_, name_, time_, type_, text_, sensor_, client_, clientName_, dept_, duty_, work_,
        flag_;
};

// The parameters of the record search: from the start of `from` up to and including the midnight
// after `to` (dates "yyyy-MM-dd"), as moments.
std::vector<std::pair<QString, QVariant>> RecordSearchParams(const QString& from, const QString& to);

// Hands over rows one at a time, in order, until `perRow` gives false; false when stopped or when
// the rows cannot be read (then with the reason).
using RecordRowSource =
    std::function<bool(const std::function<bool(const RecordRow&)>& perRow, QString* error)>;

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

// A part of such a pattern, read once for many moments.
struct DatePatternPart {
    char figure; // 'y' year, 'M' month, 'd' day, 'h' hour, 'm' minute, 's' second; 0: `text`
    bool wide;   // two figures (for the year: all of them)
    QString text;
};
std::vector<DatePatternPart> ReadDatePattern(const QString& pattern);

// The separator of export lines: for text files the chosen mark ("Tab" a TAB, "Space" a blank)
// repeated as often as the count says (empty or 0: none); "," for CSV; a TAB for Excel.
QString ExportSeparator(const ExportOptions& options);
// The header: the texts of the chosen fields in field order, joined by "," (CSV) or a TAB.
QString ExportHeaderLine(const ExportOptions& options, const QStringList& fieldTexts);
// The columns of `V_Record` that the chosen fields are read from.
QStringList ExportColumns(int fields);

// The export lines of one choice of options. The options are read once, not for every row, and
// each value is written straight into the text it goes to.
class ExportLineFormat {
public:
    explicit ExportLineFormat(const ExportOptions& options);
    // Appends the values of the chosen fields of `row` in field order, joined by the line separator.
    void appendLine(const RecordRow& row, QString& line) const;
    // The values of the chosen fields of `row` in field order, one a cell.
    void cells(const RecordRow& row, std::vector<QVariant>& values) const;

private:
    void appendValue(int field, const RecordRow& row, QString& out) const;

    std::vector<int> fields_;
    QString separator_;
    int width_;
    std::vector<DatePatternPart> pattern_;
};

// Those values joined by the line separator; written as they are, without quoting.
QString FormatExportLine(const RecordRow& row, const ExportOptions& options);

// Writes the export file of the rows in their order. `perRow` runs before each row and cancels
// the export when it gives false. Text files are in the PC's code page (`SystemCodePage`) with CR LF
// line ends; CSV files begin with the header; Excel files are .xlsx with every cell text and the
// columns 20 wide, each sheet beginning with the header and the rows going on in another sheet when
// one is full (`sheets` tells how many). A stop (`perRow` giving false, or the wait for rows
// stopped) ends the file after the rows written so far. False when the file cannot be written or the
// rows cannot be read (with the reason): no file is written then, and an existing one stays as it was.
bool WriteRecordExport(const QString& path, const RecordRowSource& rows, const ExportOptions& options,
                       const QStringList& fieldTexts, const std::function<bool()>& perRow, QString* error,
                       int* sheets = nullptr);

// The file name with the extension of `kind` (".txt", ".csv", ".xlsx"), replacing another one.
QString WithExportExtension(const QString& path, ExportKind kind);

} // namespace polldesk
