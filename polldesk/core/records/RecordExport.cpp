// Reads V_Record rows for the record grid and writes them to text, CSV or spreadsheet files.
#include "records/RecordExport.h"

#include "CodePageFile.h"
#include "DateText.h"
#include "RowFeed.h"
#include "XlsxSheet.h"
#include "app/Globals.h"
#include "app/UnitDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace polldesk {

namespace {

// A stored moment "yyyy-MM-dd HH:mm:ss" read figure by figure, as it is written, without a time
// zone: turning it into local time looks the zone up again for every row, which made a long export
// many times slower than its reading. Any other text is read as before.
QDateTime storedMoment(const QString& text) {
    const QStringView t = QStringView(text).trimmed();
    if (t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' && t[16] == u':') {
        int figures[6] = {};
        int field = 0;
        bool digits = true;
        for (qsizetype i = 0; i < t.size() && digits; ++i) {
            if (i == 4 || i == 7 || i == 10 || i == 13 || i == 16) {
                ++field;
                continue;
            }
            digits = t[i] >= u'0' && t[i] <= u'9';
            figures[field] = figures[field] * 10 + (t[i].unicode() - u'0');
        }
        const QDate date(figures[0], figures[1], figures[2]);
        const QTime time(figures[3], figures[4], figures[5]);
        if (digits && date.isValid() && time.isValid()) return QDateTime(date, time, Qt::UTC);
    }
    return platform::ParseDateTimeText(text);
}

} // namespace

RecordRowReader::RecordRowReader(const QSqlRecord& r)
    : logid_(r.indexOf(QStringLiteral("Logid"))), userid_(r.indexOf(QStringLiteral("Userid"))),
      name_(r.indexOf(QStringLiteral("Name"))), time_(r.indexOf(QStringLiteral("CheckTime"))),
      type_(r.indexOf(QStringLiteral("CheckType"))), text_(r.indexOf(QStringLiteral("StatusText"))),
      sensor_(r.indexOf(QStringLiteral("Sensorid"))), client_(r.indexOf(QStringLiteral("Clientid"))),
      clientName_(r.indexOf(QStringLiteral("ClientName"))), dept_(r.indexOf(QStringLiteral("DeptName"))),
      duty_(r.indexOf(QStringLiteral("Duty"))), work_(r.indexOf(QStringLiteral("WorkType"))),
      flag_(r.indexOf(QStringLiteral("AttFlag"))) {}

std::vector<std::pair<QString, QVariant>> RecordSearchParams(const QString& from, const QString& to) {
    return {{QStringLiteral(":Rq1"), platform::DateTimeText(platform::ParseDateTimeText(from))},
            {QStringLiteral(":Rq2"), platform::DateTimeText(platform::ParseDateTimeText(to))}};
}

QString FormatPatternDateTime(const QString& pattern, const QDateTime& moment) {
    QString out;
    bool afterHour = false;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        const bool wide = run >= 2;
        if (c == QLatin1Char('y')) {
            out += run >= 3 ? QString::number(moment.date().year()) : two(moment.date().year() % 100);
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            const int v = afterHour ? moment.time().minute() : moment.date().month();
            out += wide ? two(v) : QString::number(v);
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            out += wide ? two(moment.date().day()) : QString::number(moment.date().day());
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            out += wide ? two(moment.time().hour()) : QString::number(moment.time().hour());
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += wide ? two(moment.time().minute()) : QString::number(moment.time().minute());
            afterHour = false;
        } else if (c == QLatin1Char('s')) {
            out += wide ? two(moment.time().second()) : QString::number(moment.time().second());
            afterHour = false;
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString ExportSeparator(const ExportOptions& options) {
    switch (options.kind) {
    case ExportKind::Csv:
        return QStringLiteral(",");
    case ExportKind::Excel:
        return QStringLiteral("\t");
    case ExportKind::Text:
        break;
    }
    QString mark = options.space;
    if (mark == QLatin1String("Tab"))
        mark = QStringLiteral("\t");
    else if (mark == QLatin1String("Space"))
        mark = QStringLiteral(" ");
    const int times = options.sLength.toInt();
    return times > 0 ? mark.repeated(times) : QString();
}

QString ExportHeaderLine(const ExportOptions& options, const QStringList& fieldTexts) {
    QStringList chosen;
    for (int bit = 0; bit < kExportFieldCount; ++bit)
        if (options.fields & (1 << bit)) chosen << fieldTexts.value(bit);
    return chosen.join(options.kind == ExportKind::Csv ? QStringLiteral(",") : QStringLiteral("\t"));
}

QStringList ExportValues(const RecordRow& row, const ExportOptions& options) {
    QStringList values;
    const int width = options.uLength.toInt();
    for (int bit = 0; bit < kExportFieldCount; ++bit) {
        if (!(options.fields & (1 << bit))) continue;
        switch (bit) {
        case 0:
            values << (width > 0 ? (QStringLiteral("000000000") + row.Userid).right(width) : row.Userid);
            break;
        case 1:
            values << row.Name;
            break;
        case 2: {
            const QDateTime moment = storedMoment(row.CheckTime);
            values << (moment.isValid() ? FormatPatternDateTime(options.dtFormat, moment) : row.CheckTime);
            break;
        }
        case 3:
            values << row.Sensorid;
            break;
        case 4:
            values << row.Clientname;
            break;
        case 5:
            values << row.CheckType;
            break;
        case 6:
            values << row.Statustext;
            break;
        case 7:
            values << row.Deptname;
            break;
        default:
            values << row.Duty;
            break;
        }
    }
    return values;
}

QString FormatExportLine(const RecordRow& row, const ExportOptions& options) {
    return ExportValues(row, options).join(ExportSeparator(options));
}

namespace {

// A reading that ended without a reason was stopped, by `perRow` or while it waited for rows. A stop
// is the operator's choice, not a failure: the rows written so far make the file.
bool stoppedReading(bool cancelled, const QString& readError) {
    return cancelled || readError.isEmpty();
}

} // namespace

bool WriteRecordExport(const QString& path, const RecordRowSource& rows, const ExportOptions& options,
                       const QStringList& fieldTexts, const std::function<bool()>& perRow, QString* error,
                       int* sheets) {
    QString readError;
    bool cancelled = false;
    const auto go = [&] {
        cancelled = !perRow();
        return !cancelled;
    };
    if (sheets) *sheets = 0;
    if (options.kind == ExportKind::Excel) {
        platform::XlsxSheetWriter sheet;
        std::vector<QVariant> cells;
        for (int bit = 0; bit < kExportFieldCount; ++bit)
            if (options.fields & (1 << bit)) cells.emplace_back(fieldTexts.value(bit));
        if (!sheet.open(path, static_cast<int>(cells.size()), platform::XlsxLayout{20, true}, error))
            return false;
        bool written = sheet.addHeader(cells);
        const bool read = written && rows(
                                         [&](const RecordRow& row) {
                                             if (!go()) return false;
                                             const QStringList values = ExportValues(row, options);
                                             cells.assign(values.begin(), values.end());
                                             written = sheet.addRow(cells);
                                             return written;
                                         },
                                         &readError);
        if (!read && written && !stoppedReading(cancelled, readError)) {
            if (error) *error = readError;
            return false;
        }
        // Packing millions of rows takes a while: the window answers meanwhile.
        if (!tallydb::RunWhileWaiting([&] { return sheet.finish(error); })) return false;
        if (sheets) *sheets = sheet.sheets();
        return true;
    }
    platform::CodePageFile f(path, Settings.SystemCodePage);
    bool writeFailed = !f.open();
    if (!writeFailed && options.kind == ExportKind::Csv)
        writeFailed = !f.writeLine(ExportHeaderLine(options, fieldTexts));
    const QString separator = ExportSeparator(options);
    bool read = false;
    if (!writeFailed)
        read = rows(
            [&](const RecordRow& row) {
                if (!go()) return false;
                writeFailed = !f.writeLine(ExportValues(row, options).join(separator));
                return !writeFailed;
            },
            &readError);
    // Making a large file durable waits for the disk a good part of a second or more; the window answers
    // meanwhile.
    const bool stopped = !read && !writeFailed && stoppedReading(cancelled, readError);
    if ((read || stopped) && tallydb::RunWhileWaiting([&f] { return f.commit(); })) return true;
    if (error) *error = !readError.isEmpty() ? readError : path + QStringLiteral(": ") + f.errorString();
    f.cancel();
    return false;
}

QString WithExportExtension(const QString& path, ExportKind kind) {
    const QString ext = kind == ExportKind::Text  ? QStringLiteral(".txt")
                        : kind == ExportKind::Csv ? QStringLiteral(".csv")
                                                  : QStringLiteral(".xlsx");
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        if (path.mid(dot) == ext) return path;
        return path.left(dot) + ext;
    }
    return path + ext;
}

} // namespace polldesk
