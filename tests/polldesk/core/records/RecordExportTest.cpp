// The record export: date patterns, export lines, the files and the search range.
#include "records/RecordExport.h"
#include "Database.h"
#include "DiskSync.h"
#include "Schema.h"
#include "TempAppFolder.h"
#include "ZipMember.h"
#include "app/Globals.h"
#include "app/UnitDM.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <ctime>
#include <gtest/gtest.h>

using namespace polldesk;
using namespace tallydb;

namespace {

// The sample row has a name containing a comma, so a separator mix-up shows, and a null duty, so a
// line with all fields ends in an empty one. Tests that need to tell rows apart pass their own
// user id; everything else stays the same.
RecordRow sampleRow(const QString& userid = QStringLiteral("123")) {
    RecordRow r;
    r.Userid = userid;
    r.Name = QStringLiteral("Li, Wei");
    r.CheckTime = QStringLiteral("2024-03-05 07:08:09");
    r.Sensorid = QStringLiteral("2");
    r.Clientname = QStringLiteral("Gate");
    r.CheckType = QStringLiteral("I");
    r.Statustext = QStringLiteral("上班签到");
    r.Deptname = QStringLiteral("Sales");
    r.Duty = QString();
    return r;
}

// The order here is the bit order of ExportOptions::fields: bit 1 is 编号, 2 is 姓名, 4 is 日期/时间, and
// so on up to 256 for 职务. So 45 = 1 + 4 + 8 + 32 picks the first, third, fourth and sixth texts,
// and 511 picks all nine. Moving a text would put a wrong heading over its column.
const QStringList kFieldTexts{
    QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("日期/时间"),
    QStringLiteral("机器号"),   QStringLiteral("机器名称"), QStringLiteral("状态"),
    QStringLiteral("状态名称"), QStringLiteral("部门"),     QStringLiteral("职务")};

// A file that cannot be opened reads as empty bytes, the same as an empty file. Tests that need to
// know whether a file is there ask QFile::exists instead.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RecordExport, DateTimePatterns) {
    // Month, day, hour, minute and second are different single digits, so a swapped part or a lost
    // leading zero changes the text.
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    struct Case {
        const char* pattern;
        const char* text;
    };
    // The letters mm mean the month or the minute depending on what stands before them: right
    // after the hour they give 08, otherwise 03. In "h:m d/m" the first m is therefore the minute
    // 8 and the second the month 3, while nn is the minute without regard to context. Capitals
    // work like small letters, and characters that are no pattern letters, such as brackets, are
    // copied.
    const Case cases[] = {
        {"yyyy-mm-dd hh:mm:ss", "2024-03-05 07:08:09"},
        {"yyyy-m-d hh:mm:ss", "2024-3-5 07:08:09"},
        {"yy-mm-dd hh:mm:ss", "24-03-05 07:08:09"},
        {"yyyymmddhhmmss", "20240305070809"},
        {"hh:nn mm", "07:08 03"}, // month again once something else came between
        {"h:m d/m", "7:8 5/3"},
        {"YYYY/MM/DD", "2024/03/05"},
        {"[yy] x", "[24] x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPatternDateTime(QString::fromLatin1(c.pattern), t), QString::fromLatin1(c.text))
            << c.pattern;
}

// The time is written with the figures it is stored with, in any zone of the PC: a moment that
// local time skips (the spring change of Central Europe) still follows the pattern; a text that is
// no moment is written as it is.
TEST(RecordExport, StoredMomentsFollowThePatternInAnyZone) {
    // The value is a null array when TZ is not set at all, which differs from TZ set to an empty
    // text. The restore at the end depends on that difference.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library reads TZ again only when told to, so without this call the new zone might not
    // be in force for the cases below.
    tzset();
    ExportOptions o;
    // With the time as the only field, the line is the bare time text, without a padded id or a
    // separator round it.
    o.fields = 4;
    o.dtFormat = QStringLiteral("yyyymmddhhmmss");
    // On 2024-03-31 the clocks in Berlin go from 02:00 to 03:00, so 02:30 does not exist there,
    // yet its figures must come out unchanged. Blanks round a moment are dropped and a date alone
    // counts as midnight. The 30th of February, a second with a letter in it and the hour 24 are
    // no moments, so those texts pass through untouched.
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"2024-03-31 02:30:00", "20240331023000"},      {"2024-03-05 07:08:09", "20240305070809"},
        {" 2024-03-05 07:08:09 ", "20240305070809"},    {"2024-03-05", "20240305000000"},
        {"2024-02-30 07:08:09", "2024-02-30 07:08:09"}, {"2024-03-05 07:08:6x", "2024-03-05 07:08:6x"},
        {"2024-03-05 24:00:00", "2024-03-05 24:00:00"},
    };
    for (const auto& c : cases) {
        RecordRow r = sampleRow();
        r.CheckTime = QString::fromLatin1(c.stored);
        EXPECT_EQ(FormatExportLine(r, o), QString::fromLatin1(c.written)) << c.stored;
    }
    // An unset variable has to be removed again, as putting back an empty text would leave it set.
    // The second tzset then returns the following tests to the zone of the PC.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(RecordExport, LinesAndSeparators) {
    struct Case {
        const char* name;
        ExportKind kind;
        int fields;
        const char* uLength;
        const char* space;
        const char* sLength;
        QString userid;
        QString line;
    };
    // The id is padded with zeros to uLength or cut to its last digits: at 6, 123 becomes 000123
    // and 1234567 becomes 234567, while 0, 00 and an empty width leave it alone. The separator is
    // a word such as Tab or Space or the character itself, repeated sLength times, with an empty
    // count acting as 0. These settings shape text files only: the Excel case asks for two
    // semicolons and still gets single tabs. CSV uses a comma and puts no quotes round the name
    // that contains one.
    const Case cases[] = {
        {"default", ExportKind::Text, 45, "6", "Tab", "1", "123",
         QStringLiteral("000123\t2024-03-05 07:08:09\t2\tI")},
        {"long id keeps its last digits", ExportKind::Text, 1, "6", "Tab", "1", "1234567",
         QStringLiteral("234567")},
        {"width 0", ExportKind::Text, 1, "0", "Tab", "1", "0123", QStringLiteral("0123")},
        {"width 00", ExportKind::Text, 1, "00", "Tab", "1", "0123", QStringLiteral("0123")},
        {"width empty", ExportKind::Text, 1, "", "Tab", "1", "0123", QStringLiteral("0123")},
        {"three blanks", ExportKind::Text, 1 | 32, "", "Space", "3", "7", QStringLiteral("7   I")},
        {"no separator", ExportKind::Text, 1 | 32, "", ";", "0", "7", QStringLiteral("7I")},
        {"empty count", ExportKind::Text, 1 | 32, "", ";", "", "7", QStringLiteral("7I")},
        {"only the time", ExportKind::Text, 4, "6", "Tab", "1", "7", QStringLiteral("2024-03-05 07:08:09")},
        {"CSV name with a comma", ExportKind::Csv, 1 | 2 | 256, "", "Tab", "1", "7",
         QStringLiteral("7,Li, Wei,")},
        {"all fields", ExportKind::Excel, 511, "", ";", "2", "7",
         QStringLiteral("7\tLi, Wei\t2024-03-05 07:08:09\t2\tGate\tI\t上班签到\tSales\t")},
    };
    for (const Case& c : cases) {
        ExportOptions o;
        o.kind = c.kind;
        o.fields = c.fields;
        o.uLength = QString::fromLatin1(c.uLength);
        o.space = QString::fromLatin1(c.space);
        o.sLength = QString::fromLatin1(c.sLength);
        EXPECT_EQ(FormatExportLine(sampleRow(c.userid), o), c.line) << c.name;
    }
    // Only the kind is set, so the header shows which fields are chosen by default: the four that
    // the value 45 stands for.
    ExportOptions o;
    o.kind = ExportKind::Csv;
    EXPECT_EQ(ExportHeaderLine(o, kFieldTexts), QStringLiteral("编号,日期/时间,机器号,状态"));
    o.kind = ExportKind::Text;
    // The date pattern changes the time in the record line but leaves the heading as it was.
    o.dtFormat = QStringLiteral("yyyymmddhhmmss");
    EXPECT_EQ(ExportHeaderLine(o, kFieldTexts), QStringLiteral("编号\t日期/时间\t机器号\t状态"));
    EXPECT_EQ(FormatExportLine(sampleRow(), o), QStringLiteral("000123\t20240305070809\t2\tI"));
}

TEST(RecordExport, ExtensionsFollowTheKind) {
    EXPECT_EQ(WithExportExtension(QStringLiteral("/a/out"), ExportKind::Text), QStringLiteral("/a/out.txt"));
    // A known ending is recognised whatever its case and replaced, not added to, so out.TXT
    // becomes out.txt and never out.TXT.txt.
    EXPECT_EQ(WithExportExtension(QStringLiteral("/a/out.TXT"), ExportKind::Text),
              QStringLiteral("/a/out.txt"));
    EXPECT_EQ(WithExportExtension(QStringLiteral("/a/out.txt"), ExportKind::Csv),
              QStringLiteral("/a/out.csv"));
    // The dot belongs to the folder name. Only the file name is searched for an ending, otherwise
    // the folder /a.b would be cut short.
    EXPECT_EQ(WithExportExtension(QStringLiteral("/a.b/out"), ExportKind::Excel),
              QStringLiteral("/a.b/out.xlsx"));
    EXPECT_EQ(WithExportExtension(QStringLiteral("/a/out.xls"), ExportKind::Excel),
              QStringLiteral("/a/out.xlsx"));
}

// Rows handed over from a list, as a search hands them over from its query.
RecordRowSource listed(const std::vector<RecordRow>& rows) {
    // The source holds a reference to the rows, so the vector must outlive each call of it. A
    // temporary vector is good enough when the source is used up within the same statement.
    return [&rows](const std::function<bool(const RecordRow&)>& perRow, QString*) {
        // When the receiver refuses a row the source ends with false and leaves the error text
        // alone. That is how a stop is told from a failed read, which returns false and also fills
        // in the error.
        for (const RecordRow& r : rows)
            if (!perRow(r)) return false;
        return true;
    };
}

TEST(RecordExport, FilesAndStop) {
    TempAppFolder folder;
    const std::vector<RecordRow> rows{sampleRow(QStringLiteral("1")), sampleRow(QStringLiteral("2")),
                                      sampleRow(QStringLiteral("3"))};
    ExportOptions o;
    QString error;
    const auto all = [] { return true; };
    const QString txt = folder.file("out.txt");
    {
        // The old file is 1000 bytes long and the new one only 96 (three lines of 32), so any part
        // of the old content that survived would show in the comparison.
        QFile old(txt);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'z'));
    }
    ASSERT_TRUE(WriteRecordExport(txt, listed(rows), o, kFieldTexts, all, &error)) << error.toStdString();
    // A text file has no header line, every line ends in CR LF, and the last line is ended as
    // well.
    EXPECT_EQ(readAll(txt),
              QByteArray("000001\t2024-03-05 07:08:09\t2\tI\r\n000002\t2024-03-05 07:08:09\t2\tI\r\n"
                         "000003\t2024-03-05 07:08:09\t2\tI\r\n"));
    o.kind = ExportKind::Csv;
    ASSERT_TRUE(WriteRecordExport(folder.file("out.csv"), listed(rows), o, kFieldTexts, all, &error));
    // The header in the PC's code page (GBK): 编号 is B1 E0 BA C5.
    EXPECT_TRUE(
        readAll(folder.file("out.csv")).startsWith("\xB1\xE0\xBA\xC5,\xC8\xD5\xC6\xDA/\xCA\xB1\xBC\xE4,"));
    EXPECT_TRUE(readAll(folder.file("out.csv"))
                    .endsWith("\r\n000001,2024-03-05 07:08:09,2,I\r\n000002,2024-03-05 07:08:09,2,I\r\n"
                              "000003,2024-03-05 07:08:09,2,I\r\n"));
    o.kind = ExportKind::Excel;
    ASSERT_TRUE(WriteRecordExport(folder.file("out.xlsx"), listed(rows), o, kFieldTexts, all, &error));
    // Three records and the header row.
    EXPECT_EQ(XlsxRowCount(folder.file("out.xlsx")), 4);
    o.kind = ExportKind::Text;
    // The folder "none" does not exist, so the file cannot be created. The export must return
    // false and give a reason.
    EXPECT_FALSE(WriteRecordExport(folder.file("none/out.txt"), listed(rows), o, kFieldTexts, all, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Making a large file durable waits for the disk (a third of a second for 270 MB here, seconds on a
// slow disk): text and CSV files leave that wait to a worker, as the workbook's packing, so that the
// window answers meanwhile.
TEST(RecordExport, TextFilesWaitForTheDiskOffTheCallingThread) {
    TempAppFolder folder;
    const std::vector<RecordRow> rows{sampleRow()};
    const auto all = [] { return true; };
    for (const ExportKind kind : {ExportKind::Text, ExportKind::Csv}) {
        ExportOptions o;
        o.kind = kind;
        QString error;
        // The thread noted for the previous kind is cleared first, so that each kind is judged by
        // its own export.
        ForgetDiskSync();
        ASSERT_TRUE(WriteRecordExport(folder.file("out"), listed(rows), o, kFieldTexts, all, &error))
            << error.toStdString();
        // A default thread id stands for no thread at all, so this line proves that a sync took
        // place. Without it, the next check would also pass when nothing was synced.
        EXPECT_NE(LastDiskSyncThread(), std::thread::id()) << int(kind);
        EXPECT_NE(LastDiskSyncThread(), std::this_thread::get_id()) << int(kind);
    }
}

// Text and CSV files are written in the PC's code page, as a spreadsheet program of that PC reads
// them: GBK by default, UTF-8 (without a byte-order mark) only when the setting says 65001.
TEST(RecordExport, TextFilesAreInThePcsCodePage) {
    TempAppFolder folder;
    RecordRow row = sampleRow();
    row.Name = QStringLiteral("张三");
    ExportOptions o;
    o.fields = 1 | 2; // 编号 and 姓名
    // The name 张三 takes four bytes in GBK and six in UTF-8. The UTF-8 line starts directly with
    // the id, which shows that no byte-order mark comes first.
    const struct {
        int codePage;
        ExportKind kind;
        QByteArray bytes;
    } cases[] = {
        {936, ExportKind::Text, "000123\t\xD5\xC5\xC8\xFD\r\n"},
        {936, ExportKind::Csv, "\xB1\xE0\xBA\xC5,\xD0\xD5\xC3\xFB\r\n000123,\xD5\xC5\xC8\xFD\r\n"},
        {65001, ExportKind::Text, "000123\t\xE5\xBC\xA0\xE4\xB8\x89\r\n"},
    };
    // Settings is shared by all tests in the program, so the code page found here is put back
    // after the cases.
    const int saved = Settings.SystemCodePage;
    for (const auto& c : cases) {
        Settings.SystemCodePage = c.codePage;
        o.kind = c.kind;
        // Both cases for 936 get the same path, so the CSV export replaces the text file written
        // just before it.
        const QString path = folder.file(QStringLiteral("cp%1.txt").arg(c.codePage));
        QString error;
        ASSERT_TRUE(WriteRecordExport(
            path, listed({row}), o, kFieldTexts, [] { return true; }, &error))
            << error.toStdString();
        // Compared as hex text, so that a mismatch prints as readable byte values whatever the
        // console's encoding.
        EXPECT_EQ(readAll(path).toHex(' '), c.bytes.toHex(' ')) << c.codePage;
    }
    Settings.SystemCodePage = saved;
}

// A stop is the operator's choice, not a failure: the file holds the rows written before it, also in
// place of an existing file.
TEST(RecordExport, AStoppedExportKeepsTheRowsWrittenSoFar) {
    TempAppFolder folder;
    const std::vector<RecordRow> rows{sampleRow(QStringLiteral("1")), sampleRow(QStringLiteral("2"))};
    const QByteArray firstRow("000001\t2024-03-05 07:08:09\t2\tI\r\n");
    for (const ExportKind kind : {ExportKind::Text, ExportKind::Csv, ExportKind::Excel}) {
        ExportOptions o;
        o.kind = kind;
        const QString fresh = folder.file(QStringLiteral("fresh%1").arg(int(kind)));
        const QString replaced = folder.file(QStringLiteral("replaced%1").arg(int(kind)));
        {
            // The second path already holds content, so a stop is tried both on a new file and on
            // one being replaced.
            QFile old(replaced);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        for (const QString& path : {fresh, replaced}) {
            // The callback agrees once, when allowed goes from 1 to 0, and refuses from then on.
            // The first row is written and the second is not, and the export still returns true.
            int allowed = 1;
            QString error;
            EXPECT_TRUE(WriteRecordExport(
                path, listed(rows), o, kFieldTexts, [&allowed] { return allowed-- > 0; }, &error))
                << error.toStdString();
            const QByteArray written = readAll(path);
            if (kind == ExportKind::Text) {
                EXPECT_EQ(written, firstRow);
            } else if (kind == ExportKind::Csv) {
                // The header, then the first row.
                EXPECT_EQ(written.count('\n'), 2);
                // The CSV line of this row differs from the text line only in its separators. The
                // replacement works on a copy because QByteArray::replace changes the array it is
                // called on, and firstRow is needed for the other kinds.
                EXPECT_TRUE(written.endsWith(QByteArray(firstRow).replace('\t', ','))) << written.data();
            } else {
                // The header row and the one record written before the stop.
                EXPECT_EQ(XlsxRowCount(path), 2);
            }
        }
        // No temporary .part file may remain in the folder after a stop, for the new path or for
        // the replaced one.
        EXPECT_TRUE(QDir(folder.path()).entryList({"*.part"}).isEmpty());
    }
    // A stop while the rows are still awaited (the database sorting them) gives the empty file.
    const RecordRowSource stoppedWaiting = [](const std::function<bool(const RecordRow&)>&, QString*) {
        // No row was handed over and the error was left empty, so this false counts as a stop and
        // the export succeeds.
        return false;
    };
    QString error;
    EXPECT_TRUE(WriteRecordExport(
        folder.file("waiting.txt"), stoppedWaiting, ExportOptions{}, kFieldTexts, [] { return true; },
        &error));
    EXPECT_EQ(readAll(folder.file("waiting.txt")), QByteArray());
}

// Rows that cannot be read: the reason, and no file.
TEST(RecordExport, AFailedReadReportsItsReason) {
    TempAppFolder folder;
    const RecordRowSource failing = [](const std::function<bool(const RecordRow&)>& perRow, QString* error) {
        // One row is delivered before the failure, so the export has already begun its output when
        // it must give it up.
        perRow(sampleRow());
        *error = QStringLiteral("disk I/O error");
        return false;
    };
    for (const ExportKind kind : {ExportKind::Text, ExportKind::Excel}) {
        ExportOptions o;
        o.kind = kind;
        QString error;
        EXPECT_FALSE(WriteRecordExport(
            folder.file("x"), failing, o, kFieldTexts, [] { return true; }, &error));
        // The text set by the source reaches the caller word for word.
        EXPECT_EQ(error, QStringLiteral("disk I/O error"));
        EXPECT_FALSE(QFile::exists(folder.file("x")));
    }
}

// A cell the workbook refuses (longer than a cell holds) ends the export with the reason and no file,
// also when many rows come before and after it.
TEST(RecordExport, ARefusedCellEndsTheWorkbookWithItsReason) {
    TempAppFolder folder;
    std::vector<RecordRow> rows(20000, sampleRow());
    // A worksheet cell holds at most 32767 characters, so 40000 are refused.
    rows[1500].Name = QString(40000, QLatin1Char('x'));
    ExportOptions o;
    o.kind = ExportKind::Excel;
    o.fields = 511;
    int handed = 0;
    QString error;
    // The callback's comma expression yields true each time, so the export is never stopped by the
    // operator and its false can only come from the cell.
    EXPECT_FALSE(WriteRecordExport(
        folder.file("big.xlsx"), listed(rows), o, kFieldTexts, [&handed] { return ++handed, true; }, &error));
    // Workbook rows count from 1 and the header takes row 1, so the record at index 0 is row 2 and
    // the one at index 1500 is row 1502. The name is the second of the nine fields, hence column
    // 2.
    EXPECT_TRUE(error.contains(QStringLiteral("row 1502, column 2"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file("big.xlsx")));
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.part"}).isEmpty());
}

TEST(RecordExport, SearchRangeRunsToMidnightAfterTheLastDay) {
    TempAppFolder folder;
    QString error;
    ASSERT_TRUE(tallydb::OpenDbConnection(QStringLiteral("export-test"), folder.dbConnection(), folder.path(),
                                          &error));
    {
        // The database handle and the queries live in this block so that they are gone before the
        // connection is closed below; Qt expects no handle or query to be in use when a connection
        // is removed. The argument false asks for the connection as it is, without opening it.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("export-test"), false);
        ASSERT_TRUE(EnsureSchema(db, &error)) << error.toStdString();
        UpgradeSchema(db);
        ASSERT_TRUE(LoadStatusTable(db, &error));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO Userinfo (Userid, Name) VALUES ('5', 'Ann')"));
        // The moments lie on and one second outside both limits, with one in between. Both limits
        // are included: midnight at the start of 2 March is found, one second later is not.
        for (const char* t : {"2024-02-29 23:59:59", "2024-03-01 00:00:00", "2024-03-01 18:00:00",
                              "2024-03-02 00:00:00", "2024-03-02 00:00:01"}) {
            q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, AttFlag) VALUES ('5', "
                      "?, 'O', '1', 12)");
            q.addBindValue(QString::fromLatin1(t));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        QSqlQuery search(db);
        ASSERT_TRUE(search.prepare(TDM::QryRecordSql));
        // The second date is taken as its midnight, so 2024-03-02 closes a range whose last full
        // day is 1 March.
        for (const auto& [name, value] :
             RecordSearchParams(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02")))
            search.bindValue(name, value);
        ASSERT_TRUE(search.exec());
        // The reader is made once from the columns of the result and then used for each row the
        // query steps to.
        const RecordRowReader reader(search.record());
        std::vector<RecordRow> rows;
        while (search.next())
            rows.push_back(reader.read(search));
        QStringList times;
        for (const RecordRow& r : rows)
            times << r.CheckTime;
        EXPECT_EQ(times,
                  QStringList({QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-03-01 18:00:00"),
                               QStringLiteral("2024-03-02 00:00:00")}));
        // The checks below index the first row, which would be undefined on an empty vector, so
        // the test must end here in that case.
        ASSERT_FALSE(rows.empty());
        // The name was stored only with the employee, so the search must have found it through the
        // user id 5.
        EXPECT_EQ(rows[0].Name, QStringLiteral("Ann"));
        EXPECT_EQ(rows[0].Statustext, QStringLiteral("1"));
        EXPECT_EQ(rows[0].AttFlag.toInt(), 12);
    }
    tallydb::CloseDbConnection(QStringLiteral("export-test"));
}
