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
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace polldesk {

namespace {

// The figures of a moment: year, month, day, hour, minute, second.
struct Figures {
    int y, M, d, h, m, s;
};

Figures figuresOf(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// A stored moment "yyyy-MM-dd HH:mm:ss" read figure by figure, as it is written, without a time
// zone: turning it into local time looks the zone up again for every row, which made a long export
// many times slower than its reading. Any other text is read as a moment of the PC's zone; false
// when the text is no moment.
bool storedFigures(const QString& text, Figures* figures) {
    const QStringView t = QStringView(text).trimmed();
    if (t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' && t[16] == u':') {
        int f[6] = {};
        int field = 0;
        bool digits = true;
        for (qsizetype i = 0; i < t.size() && digits; ++i) {
            if (i == 4 || i == 7 || i == 10 || i == 13 || i == 16) {
                ++field;
                continue;
            }
            digits = t[i] >= u'0' && t[i] <= u'9';
            f[field] = f[field] * 10 + (t[i].unicode() - u'0');
        }
        if (digits && QDate::isValid(f[0], f[1], f[2]) && QTime::isValid(f[3], f[4], f[5])) {
            *figures = {f[0], f[1], f[2], f[3], f[4], f[5]};
            return true;
        }
    }
    const QDateTime moment = platform::ParseDateTimeText(text);
    if (!moment.isValid()) return false;
    *figures = figuresOf(moment);
    return true;
}

void appendNumber(QString& out, int v) {
    if (v >= 0 && v < 10)
        out += QChar(u'0' + v);
    else
        out += QString::number(v);
}

void appendTwo(QString& out, int v) {
    if (v >= 0 && v < 100) {
        out += QChar(u'0' + v / 10);
        out += QChar(u'0' + v % 10);
    } else {
        out += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    }
}

void appendMoment(QString& out, const std::vector<DatePatternPart>& pattern, const Figures& f) {
    for (const DatePatternPart& part : pattern) {
        int v = 0;
        switch (part.figure) {
        case 'y':
            if (part.wide)
                appendNumber(out, f.y);
            else
                appendTwo(out, f.y % 100);
            continue;
        case 'M':
            v = f.M;
            break;
        case 'd':
            v = f.d;
            break;
        case 'h':
            v = f.h;
            break;
        case 'm':
            v = f.m;
            break;
        case 's':
            v = f.s;
            break;
        default:
            out += part.text;
            continue;
        }
        if (part.wide)
            appendTwo(out, v);
        else
            appendNumber(out, v);
    }
}

// The fields of the export, in field order: the column of `V_Record` each one is read from.
const char* const kExportColumns[kExportFieldCount] = {
    "Userid", "Name", "CheckTime", "Sensorid", "ClientName", "CheckType", "StatusText", "DeptName", "Duty"};

// The value each field writes as it is read; the id and the time are written otherwise.
QString RecordRow::*const kExportValues[kExportFieldCount] = {nullptr,
                                                              &RecordRow::Name,
                                                              nullptr,
                                                              &RecordRow::Sensorid,
                                                              &RecordRow::Clientname,
                                                              &RecordRow::CheckType,
                                                              &RecordRow::Statustext,
                                                              &RecordRow::Deptname,
                                                              &RecordRow::Duty};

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

std::vector<DatePatternPart> ReadDatePattern(const QString& pattern) {
    std::vector<DatePatternPart> parts;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        char figure = 0;
        if (c == QLatin1Char('y'))
            figure = 'y';
        else if (c == QLatin1Char('m'))
            figure = afterHour ? 'm' : 'M';
        else if (c == QLatin1Char('d'))
            figure = 'd';
        else if (c == QLatin1Char('h'))
            figure = 'h';
        else if (c == QLatin1Char('n'))
            figure = 'm';
        else if (c == QLatin1Char('s'))
            figure = 's';
        if (figure) afterHour = figure == 'h';
        parts.push_back(
            {figure, figure == 'y' ? run >= 3 : run >= 2, figure ? QString() : pattern.mid(i, run)});
        i += run;
    }
    return parts;
}

QString FormatPatternDateTime(const QString& pattern, const QDateTime& moment) {
    QString out;
    appendMoment(out, ReadDatePattern(pattern), figuresOf(moment));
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

QStringList ExportColumns(int fields) {
    QStringList columns;
    for (int bit = 0; bit < kExportFieldCount; ++bit)
        if (fields & (1 << bit)) columns << QString::fromLatin1(kExportColumns[bit]);
    return columns;
}

ExportLineFormat::ExportLineFormat(const ExportOptions& options)
    : separator_(ExportSeparator(options)), width_(options.uLength.toInt()),
      pattern_(ReadDatePattern(options.dtFormat)) {
    for (int bit = 0; bit < kExportFieldCount; ++bit)
        if (options.fields & (1 << bit)) fields_.push_back(bit);
}

void ExportLineFormat::appendValue(int field, const RecordRow& row, QString& out) const {
    switch (field) {
    case 0: {
        // The last `width_` characters of nine zeros followed by the id.
        if (width_ <= 0) {
            out += row.Userid;
            break;
        }
        const qsizetype skip = 9 + row.Userid.size() - width_;
        if (skip < 9) {
            out += QStringView(u"000000000").mid(std::max<qsizetype>(skip, 0));
            out += row.Userid;
        } else {
            out += QStringView(row.Userid).mid(skip - 9);
        }
        break;
    }
    case 2: {
        Figures figures;
        if (storedFigures(row.CheckTime, &figures))
            appendMoment(out, pattern_, figures);
        else
            out += row.CheckTime;
        break;
    }
    default:
        out += row.*kExportValues[field];
        break;
    }
}

void ExportLineFormat::appendLine(const RecordRow& row, QString& line) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) line += separator_;
        appendValue(fields_[i], row, line);
    }
}

void ExportLineFormat::cells(const RecordRow& row, std::vector<QVariant>& values) const {
    values.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        QString value;
        appendValue(fields_[i], row, value);
        values[i] = std::move(value);
    }
}

QString FormatExportLine(const RecordRow& row, const ExportOptions& options) {
    QString line;
    ExportLineFormat(options).appendLine(row, line);
    return line;
}

namespace {

// A reading that ended without a reason was stopped, by `perRow` or while it waited for rows. A stop
// is the operator's choice, not a failure: the rows written so far make the file.
bool stoppedReading(bool cancelled, const QString& readError) {
    return cancelled || readError.isEmpty();
}

} // namespace

namespace {

// Hands the rows of a workbook to a thread of its own that writes them, so that the next rows are
// read and formatted while the workbook's library writes the ones before: its cells cost more than
// their reading. Rows go over a few hundred at a time, and only a few such batches wait.
class SheetRowsWriter {
public:
    explicit SheetRowsWriter(platform::XlsxSheetWriter& sheet) : sheet_(sheet), worker_([this] { run(); }) {}
    SheetRowsWriter(const SheetRowsWriter&) = delete;
    SheetRowsWriter& operator=(const SheetRowsWriter&) = delete;
    ~SheetRowsWriter() { close(); }

    // Takes the cells of a row (leaving them empty); false once a row could not be written.
    bool add(std::vector<QVariant>& cells) {
        if (columns_ == 0) columns_ = cells.size();
        for (QVariant& cell : cells)
            batch_.push_back(std::move(cell));
        return batch_.size() < kBatchRows * columns_ || hand();
    }
    // Waits until every row taken is written; false when one could not be.
    bool close() {
        if (worker_.joinable()) {
            hand();
            {
                const std::lock_guard<std::mutex> hold(lock_);
                closed_ = true;
            }
            changed_.notify_all();
            worker_.join();
        }
        return !failed_;
    }

private:
    static constexpr size_t kBatchRows = 512;
    static constexpr size_t kBatchesQueued = 8;

    bool hand() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return failed_ || batches_.size() < kBatchesQueued; });
        if (failed_) return false;
        if (!batch_.empty()) batches_.push_back(std::move(batch_));
        batch_ = {};
        hold.unlock();
        changed_.notify_all();
        return true;
    }
    void run() {
        std::vector<QVariant> row;
        for (;;) {
            std::vector<QVariant> cells;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [this] { return closed_ || !batches_.empty(); });
                if (batches_.empty()) return;
                cells = std::move(batches_.front());
                batches_.pop_front();
            }
            changed_.notify_all();
            bool written = true;
            for (size_t at = 0; written && at < cells.size(); at += columns_) {
                row.assign(std::make_move_iterator(cells.begin() + at),
                           std::make_move_iterator(cells.begin() + at + columns_));
                written = sheet_.addRow(row);
            }
            if (!written) {
                {
                    const std::lock_guard<std::mutex> hold(lock_);
                    failed_ = true;
                    batches_.clear();
                }
                changed_.notify_all();
                return;
            }
        }
    }

    platform::XlsxSheetWriter& sheet_;
    size_t columns_ = 0; // set before the first batch is handed over
    std::vector<QVariant> batch_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<QVariant>> batches_;
    bool closed_ = false;
    bool failed_ = false;
    std::thread worker_;
};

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
        const ExportLineFormat format(options);
        std::vector<QVariant> cells;
        for (int bit = 0; bit < kExportFieldCount; ++bit)
            if (options.fields & (1 << bit)) cells.emplace_back(fieldTexts.value(bit));
        if (!sheet.open(path, static_cast<int>(cells.size()), platform::XlsxLayout{20, true}, error))
            return false;
        bool written = sheet.addHeader(cells);
        bool read = false;
        if (written) {
            SheetRowsWriter writer(sheet);
            read = rows(
                [&](const RecordRow& row) {
                    if (!go()) return false;
                    format.cells(row, cells);
                    written = writer.add(cells);
                    return written;
                },
                &readError);
            // The last rows are still being written: the window answers meanwhile.
            written = tallydb::RunWhileWaiting([&writer] { return writer.close(); }) && written;
        }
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
    const ExportLineFormat format(options);
    QString line;
    bool read = false;
    if (!writeFailed)
        read = rows(
            [&](const RecordRow& row) {
                if (!go()) return false;
                line.clear();
                format.appendLine(row, line);
                writeFailed = !f.writeLine(line);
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
