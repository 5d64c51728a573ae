// The record grid's rows as the exports read them: the columns of the chosen fields, in the order
// of the punches' moments, written whole into the text and spreadsheet files.
#include "records/RecordGrid.h"

#include "Database.h"
#include "Schema.h"
#include "TempAppFolder.h"
#include "ZipMember.h"
#include "app/Globals.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {

// Qt keeps connections by name for the whole process, so the name must not clash with another one.
// SetUp opens it and TearDown closes it.
const QString kConnection = QStringLiteral("record-grid-test");

// The position of a text matches a bit of ExportOptions::fields: the first belongs to 1, the
// second to 2, the last to 256. A mask of 2 | 16 | 128 | 256 thus picks the texts at index 1, 4, 7
// and 8.
const QStringList kFieldTexts{
    QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("日期/时间"),
    QStringLiteral("机器号"),   QStringLiteral("机器名称"), QStringLiteral("状态"),
    QStringLiteral("状态名称"), QStringLiteral("部门"),     QStringLiteral("职务")};

// Punches of a known employee with every column filled, of one without a department or duty, and
// of an id nobody has, stored out of their moments' order; two share a moment.
class RecordGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection(kConnection, folder.dbConnection(), folder.path(), &error))
            << error.toStdString();
        // The second argument keeps Qt from opening the connection, which is open already. db and
        // q are local, so no handle remains in the fixture when TearDown closes it.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        ASSERT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
        tallydb::UpgradeSchema(db);
        QSqlQuery q(db);
        // The order counts, because the first employee looks up the department inserted before.
        // Terminal 1 and status O have no row of their own, so their names stay empty in the grid.
        for (const char* statement : {
                 "INSERT INTO Dept (DeptName, SupDeptid) VALUES ('财务部', 0)",
                 "INSERT INTO Userinfo (Userid, Name, Deptid, Duty) VALUES ('42', '张三', "
                 "(SELECT Deptid FROM Dept WHERE DeptName = '财务部'), 'Clerk')",
                 "INSERT INTO Userinfo (Userid, Name) VALUES ('1234567', 'Li, Wei')",
                 "INSERT INTO FingerClient (Clientid, ClientNumber, ClientName) VALUES (7, '3', 'Gate A')",
                 "INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (1, 'I', '上班签到')",
                 "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES "
                 "('42', '2024-03-05 17:30:00', 'O', '3'), ('1234567', '2024-03-04 08:05:09', 'I', '3'), "
                 "('99', '2024-03-05 07:08:09', 'I', '1'), ('42', '2024-03-05 07:08:09', 'I', '3')",
             })
            ASSERT_TRUE(q.exec(QString::fromUtf8(statement)))
                << statement << q.lastError().text().toStdString();
        ASSERT_TRUE(
            grid.search(kConnection, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), &error))
            << error.toStdString();
        savedCodePage = Settings.SystemCodePage;
        // 65001 is the code page number of UTF-8. The text export follows this global setting and
        // the tests compare its bytes as UTF-8, so it is fixed here and put back in TearDown.
        Settings.SystemCodePage = 65001;
    }
    void TearDown() override {
        Settings.SystemCodePage = savedCodePage;
        tallydb::CloseDbConnection(kConnection);
    }
    // Writes the export and returns what the tests compare: a text file whole, a spreadsheet as
    // the rows of its first sheet. A file that cannot be opened gives an empty array, which then
    // fails the comparison.
    QByteArray exported(const ExportOptions& options, const QString& name) {
        QString error;
        const QString path = folder.file(name);
        EXPECT_TRUE(WriteRecordExport(
            path, grid.rows(options.fields), options, kFieldTexts, [] { return true; }, &error))
            << error.toStdString();
        if (options.kind == ExportKind::Excel) {
            const QByteArray sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
            const qsizetype from = sheet.indexOf("<sheetData>");
            // The cut includes the opening tag but not the closing one, which is why the expected
            // text ends after the last row.
            return sheet.mid(from, sheet.indexOf("</sheetData>") - from);
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempAppFolder folder;
    RecordGridModel grid;
    int savedCodePage = 0;
};

} // namespace

// Every choice of fields reads what it writes, whatever else the row holds.
TEST_F(RecordGridTest, TextExportsHoldTheChosenFieldsInTheMomentsOrder) {
    const struct {
        const char* name;
        ExportKind kind;
        // A sum of bits: 45 is 1 + 4 + 8 + 32, the id, moment, terminal number and status; 511 is
        // all nine.
        int fields;
        const char* dtFormat;
        // The number of digits of an id. With 6, "42" is filled up to "000042" and "1234567" keeps
        // its last six, "234567"; 0 leaves ids as stored.
        const char* uLength;
        // The separator, either a character or the words Tab and Space, repeated sLength times.
        // The CSV case is given Tab and still separates by commas.
        const char* space;
        const char* sLength;
        const char* file;
    } cases[] = {
        {"default", ExportKind::Text, 45, "yyyy-mm-dd hh:mm:ss", "6", "Tab", "1",
         "234567\t2024-03-04 08:05:09\t3\tI\r\n"
         "000099\t2024-03-05 07:08:09\t1\tI\r\n"
         "000042\t2024-03-05 07:08:09\t3\tI\r\n"
         "000042\t2024-03-05 17:30:00\t3\tO\r\n"},
        {"every field", ExportKind::Text, 511, "yy-m-d h:nn", "3", ";", "2",
         "567;;Li, Wei;;24-3-4 8:05;;3;;Gate A;;I;;上班签到;;;;\r\n"
         "099;;;;24-3-5 7:08;;1;;;;I;;上班签到;;;;\r\n"
         "042;;张三;;24-3-5 7:08;;3;;Gate A;;I;;上班签到;;财务部;;Clerk\r\n"
         "042;;张三;;24-3-5 17:30;;3;;Gate A;;O;;;;财务部;;Clerk\r\n"},
        {"joined columns alone", ExportKind::Csv, 2 | 16 | 128 | 256, "", "", "Tab", "1",
         "姓名,机器名称,部门,职务\r\n"
         "Li, Wei,Gate A,,\r\n"
         ",,,\r\n"
         "张三,Gate A,财务部,Clerk\r\n"
         "张三,Gate A,财务部,Clerk\r\n"},
        {"ids as stored", ExportKind::Text, 1 | 4, "yyyymmddhhmmss", "0", "Space", "1",
         "1234567 20240304080509\r\n99 20240305070809\r\n42 20240305070809\r\n42 20240305173000\r\n"},
    };
    // The cases share one file name, CSV included, so the format follows kind and not the
    // extension, and each export must replace the file before it. Of the two punches at 07:08:09,
    // the one stored first comes first, although its id is the larger.
    for (const auto& c : cases) {
        ExportOptions o;
        o.kind = c.kind;
        o.fields = c.fields;
        o.dtFormat = QString::fromLatin1(c.dtFormat);
        o.uLength = QString::fromLatin1(c.uLength);
        o.space = QString::fromLatin1(c.space);
        o.sLength = QString::fromLatin1(c.sLength);
        EXPECT_EQ(QString::fromUtf8(exported(o, QStringLiteral("out.txt"))), QString::fromUtf8(c.file))
            << c.name;
    }
}

// The spreadsheet: the header, then one row of text cells per punch; an empty value leaves an empty
// text cell.
TEST_F(RecordGridTest, SpreadsheetExportHoldsEveryFieldAsText) {
    ExportOptions o;
    o.kind = ExportKind::Excel;
    // Five columns, A to E. The id width and the date format stay at their defaults, which the
    // expected rows show to be six digits and the full moment.
    o.fields = 1 | 2 | 4 | 16 | 256;
    const auto row = [](int r, const QStringList& cells) {
        QString xml = QStringLiteral("<row r=\"%1\">").arg(r);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // One letter per column is enough for 26 columns, and there are at most nine fields.
            const QString at = QChar(char16_t(u'A' + c)) + QString::number(r);
            // An empty value keeps its address and style but has no type and no text. The values
            // are not escaped here, so the test data must not contain "&" or "<".
            xml += cells[c].isEmpty()
                       ? QStringLiteral("<c r=\"%1\" s=\"1\"/>").arg(at)
                       : QStringLiteral("<c r=\"%1\" s=\"1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                             .arg(at, cells[c]);
        }
        return xml + QStringLiteral("</row>");
    };
    const QString expected = QStringLiteral("<sheetData>") +
                             row(1, {"编号", "姓名", "日期/时间", "机器名称", "职务"}) +
                             row(2, {"234567", "Li, Wei", "2024-03-04 08:05:09", "Gate A", ""}) +
                             row(3, {"000099", "", "2024-03-05 07:08:09", "", ""}) +
                             row(4, {"000042", "张三", "2024-03-05 07:08:09", "Gate A", "Clerk"}) +
                             row(5, {"000042", "张三", "2024-03-05 17:30:00", "Gate A", "Clerk"});
    EXPECT_EQ(QString::fromUtf8(exported(o, QStringLiteral("out.xlsx"))), expected);
}
