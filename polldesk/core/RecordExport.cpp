/*
 * Loads punch records between two dates into memory and writes them out as plain text, CSV or an
 * Excel sheet. The load and the write share nothing but the vector of rows, so the caller may hold
 * or show the rows in between. Which columns appear is decided by the bits of `options.fields`;
 * header and values walk those bits in the same rising order, which is what keeps titles above
 * their data. Text and CSV go out line by line, while Excel cells are first gathered in memory.
 */
#include "RecordExport.h"

#include "DateText.h"
#include "UnitDM.h"
#include "XlsxSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace polldesk {

// Both dates are parsed and rendered again, so the bound values have the one text form that
// DateTimeText gives. `rows` is emptied first, so a failed prepare or exec leaves no rows of an
// earlier load behind.
bool LoadRecordRows(QSqlDatabase& db, const QString& from, const QString& to, std::vector<RecordRow>& rows,
                    QString* error) {
    rows.clear();
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep them for going back.
    // It has to be set before the query runs.
    q.setForwardOnly(true);
    if (!q.prepare(TDM::QryRecordSql)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":Rq1"), platform::DateTimeText(platform::ParseDateTimeText(from)));
    q.bindValue(QStringLiteral(":Rq2"), platform::DateTimeText(platform::ParseDateTimeText(to)));
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    const QSqlRecord r = q.record();
    // Columns are found by name, so their order in the SQL does not matter. A name that is not in
    // the result gives -1, and its field then reads as empty or 0.
    const int iLogid = r.indexOf(QStringLiteral("Logid")), iUserid = r.indexOf(QStringLiteral("Userid")),
              iName = r.indexOf(QStringLiteral("Name")), iTime = r.indexOf(QStringLiteral("CheckTime")),
              iType = r.indexOf(QStringLiteral("CheckType")), iText = r.indexOf(QStringLiteral("StatusText")),
              iSensor = r.indexOf(QStringLiteral("Sensorid")),
              iClient = r.indexOf(QStringLiteral("Clientid")),
              iClientName = r.indexOf(QStringLiteral("ClientName")),
              iDept = r.indexOf(QStringLiteral("DeptName")), iDuty = r.indexOf(QStringLiteral("Duty")),
              iWork = r.indexOf(QStringLiteral("WorkType")), iFlag = r.indexOf(QStringLiteral("AttFlag"));
    while (q.next()) {
        RecordRow row;
        row.Logid = q.value(iLogid).toLongLong();
        row.Userid = q.value(iUserid).toString();
        row.Name = q.value(iName).toString();
        row.CheckTime = q.value(iTime).toString();
        row.CheckType = q.value(iType).toString();
        row.Statustext = q.value(iText).toString();
        row.Sensorid = q.value(iSensor).toString();
        row.Clientid = q.value(iClient).toString();
        row.Clientname = q.value(iClientName).toString();
        row.Deptname = q.value(iDept).toString();
        row.Duty = q.value(iDuty).toString();
        row.Worktype = q.value(iWork).toString();
        // Kept as a QVariant, so a database NULL stays distinct from 0.
        row.AttFlag = q.value(iFlag);
        rows.push_back(std::move(row));
    }
    return true;
}

// Walks the pattern in runs of one repeated letter, ignoring case, and replaces a run as a whole.
// With "yyyy-mm-dd hh:mm:ss" the first "mm" is the month and the second the minutes, because
// `afterHour` was set by "hh" and the ":" between them leaves it set.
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
            // Three or more letters give the full year, one or two its last two digits: 2024
            // becomes "24".
            out += run >= 3 ? QString::number(moment.date().year()) : two(moment.date().year() % 100);
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            const int v = afterHour ? moment.time().minute() : moment.date().month();
            out += wide ? two(v) : QString::number(v);
            // The minute meaning holds for one run; a further "mm" without a new hour is the month
            // again.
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
            // Copied from the pattern and not from `c`, which is lower case. `afterHour` must stay
            // as it is here, or the separator in "hh:mm" would turn the minutes into the month.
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
    // A mark other than the two named ones is used literally.
    QString mark = options.space;
    if (mark == QLatin1String("Tab"))
        mark = QStringLiteral("\t");
    else if (mark == QLatin1String("Space"))
        mark = QStringLiteral(" ");
    // Text that is not a number converts to 0 and so joins the values with nothing between them.
    // "Tab" with "2" gives two TABs.
    const int times = options.sLength.toInt();
    return times > 0 ? mark.repeated(times) : QString();
}

// A field without a text in `fieldTexts` still adds an empty title, so the header has as many
// columns as the lines below it. The default mask 45 is 32+8+4+1, which picks bits 0, 2, 3 and 5:
// user id, time, sensor id and punch type.
QString ExportHeaderLine(const ExportOptions& options, const QStringList& fieldTexts) {
    QStringList chosen;
    for (int bit = 0; bit < kExportFieldCount; ++bit)
        if (options.fields & (1 << bit)) chosen << fieldTexts.value(bit);
    return chosen.join(options.kind == ExportKind::Csv ? QStringLiteral(",") : QStringLiteral("\t"));
}

// The case numbers are the bit positions of `options.fields` and must stay in step with the order
// of the field texts passed for the header.
QStringList ExportValues(const RecordRow& row, const ExportOptions& options) {
    QStringList values;
    const int width = options.uLength.toInt();
    for (int bit = 0; bit < kExportFieldCount; ++bit) {
        if (!(options.fields & (1 << bit))) continue;
        switch (bit) {
        case 0:
            // Pads with zeros on the left and keeps the last `width` characters: with width 6,
            // "42" becomes "000042" and "1234567" becomes "234567". At most nine zeros are added;
            // a width of 0 or an empty one leaves the id as stored.
            values << (width > 0 ? (QStringLiteral("000000000") + row.Userid).right(width) : row.Userid);
            break;
        case 1:
            values << row.Name;
            break;
        case 2: {
            const QDateTime moment = platform::ParseDateTimeText(row.CheckTime);
            // A stored time that cannot be parsed is exported as it stands, so the value is not
            // lost.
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
        // This is bit 8, the last one below kExportFieldCount. Raising that count needs a new case
        // here, or the added field would repeat the duty.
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

// `perRow` is called without a test, so it must hold a function whenever there are rows. `error`
// may be null on the text and CSV path.
bool WriteRecordExport(const QString& path, const std::vector<RecordRow>& rows, const ExportOptions& options,
                       const QStringList& fieldTexts, const std::function<bool()>& perRow, QString* error) {
    if (options.kind == ExportKind::Excel) {
        std::vector<std::vector<QVariant>> cells;
        QVariantList header;
        for (int bit = 0; bit < kExportFieldCount; ++bit)
            if (options.fields & (1 << bit)) header << fieldTexts.value(bit);
        cells.emplace_back(header.begin(), header.end());
        for (const RecordRow& row : rows) {
            // Leaving the loop does not skip the write below: the sheet is still made from the
            // header and the rows gathered so far.
            if (!perRow()) break;
            const QStringList values = ExportValues(row, options);
            cells.emplace_back(values.begin(), values.end());
        }
        return platform::WriteXlsxSheet(cells, path, platform::XlsxLayout{20, true}, error);
    }
    // An old file is removed before the new one is opened; if that fails, nothing has been
    // written.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        if (error) *error = QStringLiteral("%1: cannot replace the file").arg(path);
        return false;
    }
    QFile f(path);
    // Reads the file's error text at the moment of the call, so it must run right after the step
    // that failed.
    const auto fail = [&] {
        if (error) *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly)) return fail();
    const auto writeLine = [&f](const QString& line) {
        // The length is compared in UTF-8 bytes, not characters, so a short write counts as a
        // failure.
        const QByteArray bytes = line.toUtf8() + "\r\n";
        return f.write(bytes) == bytes.size();
    };
    if (options.kind == ExportKind::Csv && !writeLine(ExportHeaderLine(options, fieldTexts))) return fail();
    for (const RecordRow& row : rows) {
        if (!perRow()) break;
        if (!writeLine(FormatExportLine(row, options))) return fail();
    }
    // QFile buffers its writes, so an error such as a full disk may show up only here. Without
    // this check the export could report success for an incomplete file.
    if (!f.flush()) return fail();
    f.close();
    return true;
}

QString WithExportExtension(const QString& path, ExportKind kind) {
    const QString ext = kind == ExportKind::Text  ? QStringLiteral(".txt")
                        : kind == ExportKind::Csv ? QStringLiteral(".csv")
                                                  : QStringLiteral(".xlsx");
    // A dot counts as the start of an extension only after the last separator of either style. In
    // "C:\a.b\list" the dot is at 4 and the slash at 6, so the extension is appended and the
    // folder name stays whole.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        // The comparison is case-sensitive, so "x.TXT" becomes "x.txt".
        if (path.mid(dot) == ext) return path;
        return path.left(dot) + ext;
    }
    return path + ext;
}

} // namespace polldesk
