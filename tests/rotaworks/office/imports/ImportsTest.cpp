// Tests the record and employee imports from text files and workbooks.
#include "Clock.h"
#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "OwnPgServer.h"
#include "Schema.h"
#include "TextCodec.h"
#include "XlsxSheet.h"
#include "imports/EmployeeImport.h"
#include "imports/ImportText.h"
#include "imports/RecordImport.h"
#include "imports/SheetRead.h"
#include "imports/UnitInRecord.h"
#include "imports/UnitInUser.h"
#include "imports/UnitOutRecord.h"
#include "widgets/Dialogs.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <malloc.h>
#include <sys/stat.h>

using namespace rotaworks;

namespace {

// Departments 总公司 (root), Sales and East; employees 1001 Ann (Sales) and 1002 Ben (East); an
// operator who may see all three.
class ImportsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        east = dept("East", sales);
        employee("1001", "Ann", sales);
        employee("1002", "Ben", east);
        login(addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales) + DeptItem(east)));
    }
    void TearDown() override {
        setOpenFileHandler(nullptr);
        OpsTest::TearDown();
    }
    // Chooses `name` of the program folder in the open dialog, with that filter.
    void choose(const QString& name, int filter = 1) {
        const QString path = folder.file(name);
        setOpenFileHandler([path, filter](const QString&, int* index) {
            *index = filter;
            return path;
        });
    }
    void punch(const QString& userid, const QString& time, const QString& type) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, '5')");
        q.addBindValue(userid);
        q.addBindValue(time);
        q.addBindValue(type);
        ASSERT_TRUE(q.exec());
    }
    QStringList memo(const QPlainTextEdit* view) { return view->toPlainText().split('\n'); }
    QStringList punches() {
        return rows(
            "SELECT Userid, CheckTime, Sensorid, CheckType FROM Checkinout ORDER BY Userid, CheckTime");
    }
    int root = 0, sales = 0, east = 0;
};

// A spreadsheet as a user would bring it: a first row of captions, then the rows.
struct Sheet {
    QStringList captions;
    std::vector<std::vector<QVariant>> rows;
};

bool writeSheet(const Sheet& sheet, const QString& path, QString* error = nullptr) {
    platform::XlsxSheetWriter writer;
    if (!writer.open(path, static_cast<int>(sheet.captions.size()), {}, error)) return false;
    writer.addRow(std::vector<QVariant>(sheet.captions.begin(), sheet.captions.end()));
    for (const auto& row : sheet.rows)
        writer.addRow(row);
    return writer.finish(error);
}

// A zip archive whose members are stored (not deflated), as a hand-made workbook is.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& members) {
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += char(v >> (8 * i));
        return b;
    };
    const auto crc = [](const QByteArray& data) {
        quint32 c = 0xFFFFFFFF;
        for (const char ch : data) {
            c ^= uchar(ch);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
        }
        return ~c;
    };
    QByteArray body;
    QByteArray directory;
    for (const auto& [name, data] : members) {
        const QByteArray common = le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(crc(data), 4) +
                                  le(quint32(data.size()), 4) + le(quint32(data.size()), 4) +
                                  le(quint32(name.size()), 2) + le(0, 2);
        directory += le(0x02014b50, 4) + le(20, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                     le(quint32(body.size()), 4) + name;
        body += le(0x04034b50, 4) + common + name + data;
    }
    return body + directory + le(0x06054b50, 4) + le(0, 4) + le(quint32(members.size()), 2) +
           le(quint32(members.size()), 2) + le(quint32(directory.size()), 4) + le(quint32(body.size()), 4) +
           le(0, 2);
}

// A workbook of one worksheet with the given rows and shared strings.
QByteArray sheetWorkbook(const QByteArray& rows, const QByteArray& shared) {
    QList<QPair<QByteArray, QByteArray>> members = {
        {"xl/workbook.xml",
         R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
    };
    if (!shared.isEmpty()) members.append({"xl/sharedStrings.xml", "<sst>" + shared + "</sst>"});
    return storedZip(members);
}

// A workbook of one worksheet with the given cells of row 1 and shared strings.
QByteArray workbook(const QByteArray& cells, const QByteArray& shared) {
    return sheetWorkbook("<row r=\"1\">" + cells + "</row>", shared);
}

} // namespace

TEST(ImportText, LinesAndFieldsSplitFromTheLeft) {
    struct Case {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"1001\t2024-03-05 08:01:00\t3\tI", {"1001", "2024-03-05 08:01:00", "3", "I"}},
        {"1001\t2024-03-05 08:01:00\tI", {"1001", "2024-03-05 08:01:00", "", "I"}}, // no terminal number
        {"1001", {"", "", "", "1001"}},                                             // no TAB: no Userid
        {"a\tb\tc\td\te", {"a", "b", "c", "d\te"}},                                 // the rest, TABs included
        {"\t\t\t", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        const RecordLine r = SplitRecordLine(QString::fromUtf8(c.line));
        EXPECT_EQ(QStringList({r.Userid, r.Checktime, r.Sensorid, r.Checktype}), c.fields) << c.line;
    }
    const EmployeeLine e = SplitEmployeeLine("7\tSales");
    EXPECT_EQ(QStringList({e.Userid, e.Name, e.Deptname}), QStringList({"7", "", "Sales"}));

    // CR LF, LF and CR end lines; the first empty line ends the contents; GBK when not UTF-8.
    EXPECT_EQ(ImportLines("a\r\nb\nc\rd\r\n\r\ne\r\n", 936), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(ImportLines("\xEF\xBB\xBF"
                          "x\n",
                          936),
              QStringList({"x"}));
    EXPECT_EQ(ImportLines(platform::encodeCodePage("张三\t李四", 936), 936), QStringList({"张三\t李四"}));
    EXPECT_TRUE(ImportLines("\nx", 936).isEmpty());
    // Only the file's own byte-order mark is dropped: one that starts a later line is a character
    // of it, and a line of nothing else is no empty line.
    EXPECT_EQ(ImportLines("9\r\n\xEF\xBB\xBF\r\nx", 936), QStringList({"9", QString(QChar(0xFEFF)), "x"}));
}

TEST(ImportText, TimeAndDateTexts) {
    const std::pair<const char*, const char*> times[] = {
        {"2024-03-05 08:01:00", "2024-03-05 08:01:00"},
        {"2024-3-5 8:01", "2024-03-05 08:01:00"},
        {"2024-03-05", "2024-03-05 00:00:00"},
        {"2024-02-30 08:00:00", ""},
        {"2024-03-05 25:00:00", ""},
        {"05/03/2024", ""},
        {"", ""},
        {"yesterday", ""},
        // Years of one or two digits lie in the current century; more digits are the year itself.
        {"24-03-05 08:00:00", "2024-03-05 08:00:00"},
        {"99-12-31", "2099-12-31 00:00:00"},
        {"4-3-5 8:01", "2004-03-05 08:01:00"},
        {"00-02-29", "2000-02-29 00:00:00"},
        {"024-03-05", "0024-03-05 00:00:00"},
    };
    platform::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(10, 0)); });
    for (const auto& [text, moment] : times)
        EXPECT_EQ(RecordTimeText(text), QString(moment)) << text;
    // The hour a clock change skips is written as it stands, whatever the PC's time zone.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    EXPECT_EQ(RecordTimeText("2024-03-31 02:30:00"), "2024-03-31 02:30:00");
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    const std::pair<const char*, const char*> dates[] = {
        {"2024-03-05", "2024-03-05"},
        {"2024/3/5", "2024-03-05"},
        {"2024.03.05 10:00", "2024-03-05"},
        {"45356", "2024-03-05"},
        {"soon", ""},
        {"0", ""},
        {"24/3/5", "2024-03-05"},
        {"24.03.05", "2024-03-05"},
    };
    for (const auto& [text, date] : dates)
        EXPECT_EQ(EmployDateText(text), QString(date)) << text;
    // The century is the clock's.
    platform::setClock([] { return QDateTime(QDate(2101, 1, 1), QTime(0, 0)); });
    EXPECT_EQ(RecordTimeText("24-03-05"), "2124-03-05 00:00:00");
    platform::setClock(nullptr);
}

TEST_F(ImportsTest, RecordImportTakesKnownEmployeesAndListsTheRest) {
    writeFile("rec.txt", "1001\t2024-03-05 08:01:00\t3\tI\r\n"
                         "9999\tnot a time\t1\tI\r\n"       // unknown employee, whatever its time
                         "1002\t2024-03-05 17:00:00\tO\r\n" // three fields: the third is the type
                         "1001\tbad time\t3\tO\r\n"
                         "1001\t2024-03-05\t3\tI\r\n" // a date alone is midnight
                         "\r\n"
                         "1002\t2024-03-06 08:00:00\t3\tI\r\n"); // after the empty line: not read
    choose("rec.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    EXPECT_EQ(form.Flname->text(), folder.file("rec.txt"));
    form.S_OK->click();
    EXPECT_FALSE(form.S_OK->isEnabled());
    EXPECT_EQ(punches(), QStringList({"1001|2024-03-05 00:00:00|3|I", "1001|2024-03-05 08:01:00|3|I",
                                      "1002|2024-03-05 17:00:00||O"}));
    const QStringList lines = memo(form.Infoview);
    EXPECT_TRUE(lines.contains("该记录中员工编号不存在：9999\tnot a time\t1\tI"));
    // A known employee's time that is no moment cannot be stored: listed as such a row is.
    EXPECT_TRUE(lines.contains("重复记录：1001\tbad time\t3\tO"));
    EXPECT_EQ(lines.last(), "考勤记录总数：5 ；导入成功：3");
    EXPECT_EQ(rows("SELECT OPlog FROM OPLog"),
              QStringList({QString("由文件“ %1 ”导入考勤记录").arg(folder.file("rec.txt"))}));

    // The same file again: every known punch is a duplicate, nothing is stored twice.
    TFrmInRecord again(*dm);
    again.SpeedButton1->click();
    again.S_OK->click();
    EXPECT_EQ(again.Imported(), 0);
    EXPECT_EQ(memo(again.Infoview).filter("重复记录：").size(), 4);
    EXPECT_EQ(punches().size(), 3);
}

TEST_F(ImportsTest, RecordImportOfAnEmptyFileStillLogs) {
    writeFile("empty.txt", "\r\n1001\t2024-03-05 08:01:00\t3\tI\r\n");
    choose("empty.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_EQ(memo(form.Infoview).last(), "考勤记录总数：0 ；导入成功：0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 1);
    EXPECT_TRUE(punches().isEmpty());
}

// Any failure other than a duplicate ends the import and undoes it, also the lines of every share
// stored before the failing one.
TEST_F(ImportsTest, RecordImportStoresNothingWhenTheDatabaseFails) {
    QStringList longFile;
    for (int i = 0; i < 1500; ++i)
        longFile << "1001\t" +
                        QDateTime(QDate(2024, 4, 1), QTime(0, 0)).addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss") +
                        "\t3\tI";
    const struct {
        QString file;
        const char* refused;
    } cases[] = {
        {"1001\t2024-03-05 08:01:00\t3\tI\r\n1002\t2024-03-05 09:00:00\t3\tI\r\n", "NEW.Userid = '1002'"},
        {longFile.join("\r\n") + "\r\n", "NEW.CheckTime = '2024-04-01 20:00:00'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        messages.boxes.clear();
        writeFile("rec.txt", c.file);
        ASSERT_TRUE(RefuseWrites(db(), "refuse", "INSERT", "Checkinout", c.refused, "disk trouble"));
        choose("rec.txt");
        TFrmInRecord form(*dm);
        form.SpeedButton1->click();
        form.S_OK->click();
        EXPECT_TRUE(punches().isEmpty());
        ASSERT_EQ(messages.boxes.size(), 1);
        EXPECT_TRUE(messages.boxes[0].contains("disk trouble"));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);
        ASSERT_TRUE(AllowWrites(db(), "refuse", "Checkinout"));
    }
}

// A file longer than one statement or one share of lines takes: every kind of line throughout, and
// duplicates of a punch stored before, of a line in the same share, of a line several shares back,
// and of a line whose time is written differently.
TEST_F(ImportsTest, RecordImportOfALongFileCountsAndListsEveryLineInOrder) {
    const QDateTime start(QDate(2024, 4, 1), QTime(0, 0));
    const auto timeOf = [&](int i) { return start.addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss"); };
    QStringList file, listed, stored;
    for (int i = 0; i < 2500; ++i) {
        const QString user = i % 2 ? "1002" : "1001";
        QString line = user + '\t' + timeOf(i) + "\t3\tI";
        if (i == 500) {
            line = "1001\t2024-13-01 08:00\t3\tI";
            listed << "重复记录：" + line;
        } else if (i == 600) {
            line = "1001\t2024-4-1\t3\tO"; // the moment of line 0
            listed << "重复记录：" + line;
        } else if (i % 10 == 3) {
            line = "9999\t" + timeOf(i) + "\t3\tI";
            listed << "该记录中员工编号不存在：" + line;
        } else if (i % 10 == 5) {
            line = file[i - 4];
            listed << "重复记录：" + line;
        } else if (i % 10 == 7 && i > 1201) {
            line = file[i - 1201];
            listed << "重复记录：" + line;
        } else if (i % 10 == 8) {
            punch(user, timeOf(i), "O");
            stored << user + '|' + timeOf(i) + "|5|O";
            listed << "重复记录：" + line;
        } else {
            stored << user + '|' + timeOf(i) + "|3|I";
        }
        file << line;
    }
    writeFile("long.txt", file.join("\r\n") + "\r\n");
    choose("long.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty());
    const qsizetype added = stored.size() - stored.filter("|O").size();
    EXPECT_EQ(form.LinesRead(), 2500);
    EXPECT_EQ(form.Imported(), added);
    const QStringList lines = memo(form.Infoview);
    ASSERT_GT(lines.size(), 5);
    EXPECT_EQ(lines.mid(2, lines.size() - 5), listed);
    EXPECT_EQ(lines.last(), QString("考勤记录总数：2500 ；导入成功：%1").arg(added));
    stored.sort();
    EXPECT_EQ(punches(), stored);
}

// A file of many refused lines lists a bounded number of them, then one line with the count of the
// rest; the summary still counts every line.
TEST_F(ImportsTest, ManyRefusedLinesAreListedUpToABoundThenCounted) {
    QByteArray file;
    for (int i = 0; i < 3000; ++i)
        file += QByteArray("9999\t2024-03-05 08:01:00\t1\tI") + QByteArray::number(i) + "\n";
    writeBytes("rec.txt", file);
    choose("rec.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    const QStringList lines = memo(form.Infoview);
    EXPECT_EQ(lines.filter("该记录中员工编号不存在：").size(), RefusedLines::kMaxListed);
    EXPECT_TRUE(
        lines.contains(QString("另有 %1 行未能导入，未逐行列出").arg(3000 - RefusedLines::kMaxListed)));
    EXPECT_EQ(lines.last(), "考勤记录总数：3000 ；导入成功：0");

    writeBytes("users.txt", QByteArray("\tno number\n").repeated(1500));
    choose("users.txt");
    TFrmInUser users(*dm);
    users.SpeedButton1->click();
    users.S_OK->click();
    const QStringList userLines = memo(users.Infoview);
    EXPECT_EQ(userLines.filter("记录有误：").size(), RefusedLines::kMaxListed);
    EXPECT_TRUE(
        userLines.contains(QString("另有 %1 行未能导入，未逐行列出").arg(1500 - RefusedLines::kMaxListed)));
    EXPECT_EQ(userLines.last(), "员工资料总数：1500 ；导入成功：0");
}

namespace {

// Keeps clicking `button` from the window's event loop once `when` holds, until the object dies.
struct ClickWhen {
    ClickWhen(QPushButton* button, std::function<bool()> when) {
        QObject::connect(&timer, &QTimer::timeout, [button, when] {
            if (when()) button->click();
        });
        timer.start(0);
    }
    QTimer timer;
};

} // namespace

// "取消" during a run stops it: from the first byte of the file on, and else after the lines in
// hand; what was imported by then stays and is logged.
TEST_F(ImportsTest, CancelStopsARunningImport) {
    QStringList file;
    for (int i = 0; i < 5000; ++i)
        file
            << "1001\t" +
                   QDateTime(QDate(2024, 4, 1), QTime(0, 0)).addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss") +
                   "\t3\tI";
    writeFile("rec.txt", file.join("\n") + "\n");
    choose("rec.txt");
    {
        // While the file is looked through, before any line is read.
        TFrmInRecord form(*dm);
        form.SpeedButton1->click();
        const ClickWhen cancel(form.S_Exit, [] { return true; });
        form.S_OK->click();
        EXPECT_EQ(form.LinesRead(), 0);
        EXPECT_TRUE(punches().isEmpty());
        const QStringList lines = memo(form.Infoview);
        EXPECT_TRUE(lines[lines.size() - 2].endsWith("导入已停止！"));
        EXPECT_EQ(lines.last(), "考勤记录总数：0 ；导入成功：0");
    }
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    const ClickWhen cancel(form.S_Exit, [&] { return form.LinesRead() > 0; });
    form.S_OK->click();
    // The run stops after the share in hand, whose size a turn of the window decides.
    EXPECT_GT(form.LinesRead(), 0);
    EXPECT_LE(form.LinesRead(), int(TRecordImport::kShare));
    EXPECT_EQ(punches().size(), form.LinesRead());
    const QStringList lines = memo(form.Infoview);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("导入已停止！"));
    EXPECT_EQ(lines.last(), QString("考勤记录总数：%1 ；导入成功：%1").arg(form.LinesRead()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 2);
    EXPECT_FALSE(form.S_OK->isEnabled());

    writeFile("users.txt", QString("3001\tEve\tSales\n").repeated(2000));
    choose("users.txt");
    for (const bool atOnce : {true, false}) {
        TFrmInUser users(*dm);
        users.SpeedButton1->click();
        const ClickWhen stop(users.S_Exit, [&] { return atOnce || users.RecordsRead() > 0; });
        users.S_OK->click();
        EXPECT_LT(users.RecordsRead(), 2000);
        EXPECT_EQ(users.RecordsRead() == 0, atOnce);
        EXPECT_TRUE(memo(users.Infoview)[memo(users.Infoview).size() - 2].endsWith("导入已停止！"));
        EXPECT_EQ(scalar("SELECT Name FROM Userinfo WHERE Userid = '3001'").toString(), atOnce ? "" : "Eve");
    }
}

// A NUL character fits no text column (a server refuses it, the file would cut the text): such a
// line is refused and listed like any other, on both engines, and the rest goes in.
TEST_F(ImportsTest, ALineWithANulCharacterIsRefused) {
    const QByteArray nul(1, '\0');
    writeBytes("rec.txt", "1001\t2024-03-05 08:01:00\t3\tI" + nul + "x\n1002\t2024-03-05 09:00:00\t3\tI\n");
    choose("rec.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(punches(), QStringList({"1002|2024-03-05 09:00:00|3|I"}));
    EXPECT_TRUE(memo(form.Infoview)
                    .contains(QString("记录有误：1001\t2024-03-05 08:01:00\t3\tI") + QChar(0xFFFD) + "x"));
    EXPECT_EQ(memo(form.Infoview).last(), "考勤记录总数：2 ；导入成功：1");

    writeBytes("users.txt", "3001\tE" + nul + "ve\tSales\n3002\tFay\tSales\n");
    choose("users.txt");
    TFrmInUser users(*dm);
    users.SpeedButton1->click();
    users.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo WHERE Userid IN ('3001', '3002')"), QStringList({"3002"}));
    EXPECT_TRUE(memo(users.Infoview).contains(QString("记录有误：3001\tE") + QChar(0xFFFD) + "ve\tSales"));
}

// A byte that is a character of neither UTF-8 nor the code page (a damaged file) would be stored as
// some other character: its line is listed as one that cannot be stored, and every other line is
// read in the file's own encoding, UTF-8 or the code page alike.
TEST_F(ImportsTest, ALineWithADamagedByteIsListedAndTheRestReadInTheFilesEncoding) {
    const struct {
        const char* name;
        int codePage;  // 0: UTF-8
        QString shown; // the damaged byte as the list shows it
    } cases[] = {{"GBK", 936, "?"}, {"UTF-8", 0, QString(QChar(0xFFFD))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto encode = [&](const QString& text) {
            return c.codePage ? platform::encodeCodePage(text, c.codePage) : text.toUtf8();
        };
        QSqlQuery(db()).exec("DELETE FROM Checkinout");
        QSqlQuery(db()).exec("DELETE FROM Userinfo WHERE Userid LIKE '3%'");
        writeBytes("rec.txt", encode("1001\t2024-03-05 08:01:00\t门1\tI\r\n") +
                                  "1001\t2024-03-05 09:00:00\t3\t\xFF\r\n" +
                                  encode("1002\t2024-03-05 10:00:00\t门2\tO\r\n"));
        choose("rec.txt");
        TFrmInRecord form(*dm);
        form.SpeedButton1->click();
        form.S_OK->click();
        EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join("|").toStdString();
        EXPECT_EQ(punches(),
                  QStringList({"1001|2024-03-05 08:01:00|门1|I", "1002|2024-03-05 10:00:00|门2|O"}));
        EXPECT_TRUE(memo(form.Infoview).contains("重复记录：1001\t2024-03-05 09:00:00\t3\t" + c.shown))
            << memo(form.Infoview).join("|").toStdString();
        EXPECT_EQ(memo(form.Infoview).last(), "考勤记录总数：3 ；导入成功：2");

        writeBytes("users.txt", encode("3001\t张三\tSales\r\n") + "3002\tF\xFFy\tSales\r\n");
        choose("users.txt");
        TFrmInUser users(*dm);
        users.SpeedButton1->click();
        users.S_OK->click();
        EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join("|").toStdString();
        EXPECT_EQ(rows("SELECT Userid, Name FROM Userinfo WHERE Userid LIKE '3%'"),
                  QStringList({"3001|张三"}));
        EXPECT_TRUE(memo(users.Infoview).contains("更新有误:3002\tF" + c.shown + "y\tSales"))
            << memo(users.Infoview).join("|").toStdString();
    }
}

// A file that is no regular file could never end (a FIFO waits for a writer, a device gives bytes
// for ever): every import refuses it unread, with a box that says so, and stores nothing.
TEST_F(ImportsTest, AFileThatIsNoRegularFileIsRefusedByEveryImport) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("fifo.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", folder.file("zero.txt")));
    for (const char* name : {"fifo.txt", "zero.txt"}) {
        SCOPED_TRACE(name);
        messages.boxes.clear();
        choose(name);
        TFrmInRecord records(*dm);
        records.SpeedButton1->click();
        records.S_OK->click();
        choose(name);
        TFrmInUser users(*dm);
        users.SpeedButton1->click();
        users.S_OK->click();
        choose(name, 2);
        TFrmInUser sheet(*dm);
        sheet.SpeedButton1->click();
        sheet.S_OK->click();
        ASSERT_EQ(messages.boxes.size(), 3);
        EXPECT_TRUE(messages.boxes[0].contains("不是普通文件")) << messages.boxes[0].toStdString();
        EXPECT_TRUE(messages.boxes[1].contains("不是普通文件")) << messages.boxes[1].toStdString();
        EXPECT_EQ(messages.boxes[2], "不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！");
        EXPECT_TRUE(memo(sheet.Infoview).filter("文件无法读取：").first().contains("不是普通文件"));
        EXPECT_FALSE(records.S_OK->isEnabled());
        EXPECT_TRUE(punches().isEmpty());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);
    }
}

// A text wider than its column is refused on both engines alike (the file would store it whole),
// listed as a row that cannot be stored; a line of a megabyte costs a bounded memo line.
TEST_F(ImportsTest, TextsWiderThanTheirColumnsAreRefusedAndListedCut) {
    const QString huge(1024 * 1024, 'S');
    const struct {
        QString line;
        bool stored;
    } cases[] = {
        {"1001\t2024-03-05 08:00:00\t0123456789\tIN", true}, // exactly as wide as the columns
        {"1001\t2024-03-05 09:00:00\t01234567890\tI", false},
        {"1001\t2024-03-05 10:00:00\t3\tINN", false},
        {"1001\t2024-03-05 11:00:00\t" + huge + "\tI", false},
        {"1001\t2024-03-05 12:00:00\t3\t" + QString(100000, 'C'), false},
    };
    QStringList file;
    for (const auto& c : cases)
        file << c.line;
    writeFile("rec.txt", file.join("\r\n") + "\r\n");
    choose("rec.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('|').toStdString();
    EXPECT_EQ(punches(), QStringList({"1001|2024-03-05 08:00:00|0123456789|IN"}));
    const QStringList listed = memo(form.Infoview).filter("重复记录：");
    ASSERT_EQ(listed.size(), 4);
    for (const auto& c : cases) {
        if (c.stored) continue;
        const QString shown =
            c.line.size() > kMaxMemoLineChars ? c.line.left(kMaxMemoLineChars) + QChar(0x2026) : c.line;
        EXPECT_TRUE(listed.contains("重复记录：" + shown)) << c.line.left(60).toStdString();
    }
    EXPECT_EQ(memo(form.Infoview).last(), "考勤记录总数：5 ；导入成功：1");

    // The employee import lists such a line cut as well.
    writeFile("users.txt", "3001\t" + huge + "\tSales\r\n3002\tFay\tSales\r\n");
    choose("users.txt");
    TFrmInUser users(*dm);
    users.SpeedButton1->click();
    users.S_OK->click();
    EXPECT_TRUE(
        memo(users.Infoview).contains("更新有误:3001\t" + huge.left(kMaxMemoLineChars - 5) + QChar(0x2026)));
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo WHERE Userid LIKE '300%'"), QStringList({"3002"}));
}

// A workbook of millions of empty shared strings is read on a thread of its own: the window answers
// while it is read, and "取消" stops the reading; nothing is stored.
TEST_F(ImportsTest, AWorkbookIsReadWhileTheWindowAnswersAndStops) {
    QByteArray shared = "<si><t>编号</t></si><si><t>4001</t></si>" + QByteArray("<si/>").repeated(3000000);
    writeBytes(
        "users.xlsx",
        workbook(R"(<c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c>)", shared));
    choose("users.xlsx", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    const ClickWhen cancel(form.S_Exit, [] { return true; });
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('|').toStdString();
    EXPECT_EQ(form.RecordsRead(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Userid = '4001'").toInt(), 0);
    const QStringList lines = memo(form.Infoview);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("导入已停止！"));

    // Not stopped, the same workbook goes in.
    TFrmInUser again(*dm);
    again.SpeedButton1->click();
    again.S_OK->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Userid = '4001'").toInt(), 1);
}

// A database server that restarts between two imports ends the program's session: the second
// import opens it again and goes in.
TEST_F(ImportsTest, TheImportAfterAServerRestartGoesIn) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer own;
    QString error;
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    dm->Disconnect();
    ASSERT_TRUE(dm->Connect(own.Setting(), &error)) << error.toStdString();
    QSqlDatabase d = db();
    ASSERT_TRUE(tallydb::EnsureSchema(d, &error)) << error.toStdString();
    employee("1001", "Ann", 0);
    const auto import = [&](const QString& time) {
        writeFile("rec.txt", "1001\t" + time + "\t3\tI\n");
        choose("rec.txt");
        TFrmInRecord form(*dm);
        form.SpeedButton1->click();
        form.S_OK->click();
        return form.Imported();
    };
    EXPECT_EQ(import("2024-03-05 08:00:00"), 1);
    ASSERT_TRUE(own.Restart(&error)) << error.toStdString();
    EXPECT_EQ(import("2024-03-05 09:00:00"), 1);
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();
    EXPECT_EQ(punches().size(), 2);

    // Down, the import says why.
    ASSERT_TRUE(own.Stop(&error)) << error.toStdString();
    EXPECT_EQ(import("2024-03-05 10:00:00"), 0);
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_FALSE(messages.boxes[0].trimmed().isEmpty());
    dm->Disconnect();
}

TEST_F(ImportsTest, RecordImportOfAMissingFileReportsIt) {
    choose("missing.txt");
    TFrmInRecord form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_EQ(messages.boxes.size(), 1);
    EXPECT_FALSE(form.S_OK->isEnabled());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);
}

TEST_F(ImportsTest, EmployeeTextImport) {
    writeFile("users.txt", "1001\tAnna\tEast\r\n" // existing: renamed, moved
                           "1002\t\tSales\r\n"    // empty name: only the department changes
                           "2001\tCarl\r\n"       // one TAB: "Carl" is the department, no name
                           "2002\tDora\tNowhere\r\n"
                           "no tab here\r\n"
                           "2002\tDorothy\t\r\n"); // the second line updates the first
    choose("users.txt");
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_EQ(rows("SELECT Userid, Name, Deptid FROM Userinfo ORDER BY Userid"),
              QStringList({QString("1001|Anna|%1").arg(east), QString("1002|Ben|%1").arg(sales),
                           QString("2001|NULL|%1").arg(root), QString("2002|Dorothy|%1").arg(root)}));
    const QStringList lines = memo(form.Infoview);
    EXPECT_TRUE(lines.contains("记录有误：no tab here"));
    EXPECT_EQ(lines.last(), "员工资料总数：6 ；导入成功：5");
    EXPECT_EQ(lines[2], ""); // the progress line is emptied at the end
    EXPECT_EQ(rows("SELECT OPlog FROM OPLog"),
              QStringList({QString("由文件“ %1 ”导入员工").arg(folder.file("users.txt"))}));
}

TEST_F(ImportsTest, RefusedEmployeeLinesAreListedAndCountedAndTheImportGoesOnOnEitherEngine) {
    const DriverWarnings warnings;         // a refused write leaves no statement prepared on a server
    const int other = dept("Other", root); // not among the operator's departments
    employee("1003", "Cy", other);
    // The database refuses one name, as a constraint of either engine would.
    if (ServerTests())
        ASSERT_TRUE(exec("ALTER TABLE Userinfo ADD CONSTRAINT no_refused CHECK (Name <> 'Refused')"));
    else
        ASSERT_TRUE(exec("CREATE TRIGGER no_refused BEFORE INSERT ON Userinfo WHEN NEW.Name = 'Refused' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString tooLong(51, 'n');
    writeFile("users.txt", "1001\tAnn2\tSales\r\n"
                           "2001\tRefused\tSales\r\n" // refused by the database
                           "1003\tCy2\tSales\r\n"     // an employee of another department
                           "2002\tDan\tOther\r\n"     // into another department
                           "2003\t" +
                               tooLong +
                               "\tSales\r\n"
                               "2004\tEve\tEast\r\n");
    choose("users.txt");
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join("|").toStdString();
    EXPECT_EQ(rows("SELECT Userid, Name, Deptid FROM Userinfo ORDER BY Userid"),
              QStringList({QString("1001|Ann2|%1").arg(sales), QString("1002|Ben|%1").arg(east),
                           QString("1003|Cy|%1").arg(other), QString("2004|Eve|%1").arg(east)}));
    const QStringList lines = memo(form.Infoview);
    for (const QString& refused : {QString("2001\tRefused\tSales"), QString("1003\tCy2\tSales"),
                                   QString("2002\tDan\tOther"), "2003\t" + tooLong + "\tSales"})
        EXPECT_TRUE(lines.contains("更新有误:" + refused)) << refused.toStdString();
    EXPECT_EQ(lines.last(), "员工资料总数：6 ；导入成功：2");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 1);
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

TEST_F(ImportsTest, EmployeeSpreadsheetImport) {
    Sheet sheet;
    sheet.captions = {"编号", "姓名", "部门", "职务", "入职", "电话",   "地址",
                      "性别", "民族", "籍贯", "卡号", "手机", "身份证", "学历"};
    sheet.rows = {
        {1001, "", "East", "Boss", "2024-03-05", "555", "Road 1", "F", "Han", "X", "C1", "M1", "ID1", "BA"},
        {3001, "Eve", "Sales", "", "", "", "", "", "", "", "", "", "", ""},
        {3002, "Fay", "Sales", "", "2024/3/6"},
        {"", "Gus", "Sales"}, // ends the data
        {3003, "Hal", "Sales"},
    };
    for (auto& row : sheet.rows)
        row.resize(14, QString());
    QString error;
    ASSERT_TRUE(writeSheet(sheet, folder.file("users.xlsx"), &error)) << error.toStdString();
    choose("users.xlsx", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    // A number cell gives its shortest text; an empty name clears the stored one.
    EXPECT_EQ(
        rows("SELECT Userid, Name, Deptid, Duty, EmployDate, Telephone, Address, Sex, Nation, NativePlace, "
             "Cardnum, Mobile, IDCard, Educated FROM Userinfo WHERE Userid IN ('1001', '3001') ORDER BY "
             "Userid"),
        QStringList({QString("1001||%1|Boss|2024-03-05|555|Road 1|F|Han|X|C1|M1|ID1|BA").arg(east),
                     QString("3001|Eve|%1||NULL|||||||||").arg(sales)}));
    EXPECT_EQ(scalar("SELECT EmployDate FROM Userinfo WHERE Userid = '3002'").toString(), "2024-03-06");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Userid = '3003'").toInt(), 0);
    EXPECT_EQ(memo(form.Infoview).last(), "员工资料总数：3 ；导入成功：3");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 1);
}

// Number cells longer than a double holds, as a program other than the spreadsheet writes them:
// each employee is stored with the digits of the file, and the stored employee whose number a
// double would have made of the first one keeps what it had.
TEST_F(ImportsTest, LongNumbersOfASpreadsheetAreStoredWithTheirOwnDigits) {
    employee("12345678901234567000", "Kept", east);
    const auto text = [](const char* ref, const char* value) {
        return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
    };
    const auto number = [](const char* ref, const char* value) {
        return QByteArray("<c r=\"") + ref + "\"><v>" + value + "</v></c>";
    };
    writeBytes("users.xlsx",
               sheetWorkbook("<row r=\"1\">" + text("A1", "编号") +
                                 "</row>"
                                 "<row r=\"2\">" +
                                 number("A2", "12345678901234567890") + text("B2", "Zed") +
                                 text("C2", "Sales") + number("D2", "12.300000000000001") +
                                 number("K2", "9007199254740993") + number("M2", "110101199003077777") +
                                 "</row>"
                                 "<row r=\"3\">" +
                                 number("A3", "9007199254740993") + text("B3", "Yul") + text("C3", "Sales") +
                                 "</row>",
                             {}));
    choose("users.xlsx", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join("|").toStdString();
    EXPECT_EQ(
        rows("SELECT Userid, Name, Deptid, Duty, Cardnum, IDCard FROM Userinfo WHERE Userid NOT IN "
             "('1001', '1002', '12345678901234567000') ORDER BY Name"),
        QStringList(
            {QString("9007199254740993|Yul|%1|||").arg(sales),
             QString("12345678901234567890|Zed|%1|12.3|9007199254740993|110101199003077777").arg(sales)}));
    EXPECT_EQ(rows("SELECT Name, Deptid, IDCard FROM Userinfo WHERE Userid = '12345678901234567000'"),
              QStringList({QString("Kept|%1|NULL").arg(east)}));
    EXPECT_EQ(memo(form.Infoview).last(), "员工资料总数：2 ；导入成功：2");
}

// A date cell that is no date ends the run as a workbook that cannot be read does, with no summary
// and no log line; the employees stored before its row stay.
TEST_F(ImportsTest, ADateThatIsNoDateEndsTheSpreadsheetImport) {
    Sheet sheet;
    sheet.captions = {"编号", "姓名", "部门", "职务", "入职"};
    sheet.rows = {{3001, "Eve", "Sales", "", "2024-03-05"},
                  {3002, "Fay", "Sales", "", "next week"},
                  {3003, "Gus", "Sales", "", ""}};
    QString error;
    ASSERT_TRUE(writeSheet(sheet, folder.file("users.xlsx"), &error)) << error.toStdString();
    choose("users.xlsx", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0], "不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！");
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Warning);
    EXPECT_EQ(rows("SELECT Userid, Name FROM Userinfo WHERE Userid LIKE '300%' ORDER BY Userid"),
              QStringList({"3001|Eve"}));
    EXPECT_FALSE(memo(form.Infoview).filter("员工资料总数").size());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);
    EXPECT_FALSE(form.S_OK->isEnabled());
}

TEST_F(ImportsTest, AFileThatIsNoSpreadsheetIsReportedAndStoresNothing) {
    writeFile("users.txt", "1001\tAnna\tEast\r\n");
    choose("users.txt", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0], "不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！");
    EXPECT_EQ(scalar("SELECT Name FROM Userinfo WHERE Userid = '1001'").toString(), "Ann");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);

    // A spreadsheet chosen under the text filter is read as text.
    choose("users.txt", 1);
    TFrmInUser text(*dm);
    text.SpeedButton1->click();
    text.S_OK->click();
    EXPECT_EQ(scalar("SELECT Name FROM Userinfo WHERE Userid = '1001'").toString(), "Anna");
}

TEST_F(ImportsTest, SheetReaderKeepsItsBounds) {
    Sheet sheet;
    sheet.captions = {"a", "b", "c"};
    for (int i = 0; i < 30; ++i)
        sheet.rows.push_back({i, QString("n%1").arg(i), 1.5});
    ASSERT_TRUE(writeSheet(sheet, folder.file("big.xlsx")));
    SheetCells cells;
    QString error;
    ASSERT_TRUE(ReadSheetFile(folder.file("big.xlsx"), 10, 2, &cells, &error)) << error.toStdString();
    ASSERT_EQ(cells.rows.size(), 10u);
    EXPECT_EQ(cells.cell(0, 0), "a");
    EXPECT_EQ(cells.cell(9, 0), "8");
    EXPECT_EQ(cells.cell(9, 1), "n8");
    EXPECT_EQ(cells.cell(9, 2), ""); // beyond the columns asked for
    EXPECT_EQ(CellRefColumn("AA12"), 26);
    EXPECT_EQ(CellRefColumn("12"), -1);
    EXPECT_FALSE(ReadXlsxBytes("PK\x03\x04garbage", 10, 2, &cells, &error));
}

TEST_F(ImportsTest, EmployeeLegacyWorkbookImport) {
    ASSERT_TRUE(QFile::copy(OFFICE_TEST_DATA "/employees.xls", folder.file("users.xls")));
    choose("users.xls", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty());
    // Texts, an integer, a number with a fraction and date cells, read by the helper process.
    EXPECT_EQ(rows("SELECT Userid, Name, Deptid, Duty, EmployDate, Telephone FROM Userinfo WHERE Userid IN "
                   "('1001', '1002', 'A-7') ORDER BY Userid"),
              QStringList({QString("1001|张三|%1|经理|2024-03-05|555").arg(root),
                           QString("1002|Anna|%1||NULL|12.5").arg(sales),
                           QString("A-7|李四|%1||1999-12-31|").arg(root)}));
    EXPECT_EQ(memo(form.Infoview).last(), "员工资料总数：3 ；导入成功：3");
}

TEST_F(ImportsTest, ALegacyWorkbookThatCrashesTheReaderIsAnImportError) {
    ASSERT_TRUE(QFile::copy(OFFICE_TEST_DATA "/crashes-the-reader.xls", folder.file("users.xls")));
    choose("users.xls", 2);
    TFrmInUser form(*dm);
    form.SpeedButton1->click();
    form.S_OK->click();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0], "不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！");
    EXPECT_TRUE(memo(form.Infoview)
                    .contains("文件无法读取：the .xls reader stopped abnormally: the file is damaged"));
    EXPECT_EQ(scalar("SELECT Name FROM Userinfo WHERE Userid = '1001'").toString(), "Ann");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);
}

TEST_F(ImportsTest, OnlyAWorkbookContainerReachesTheLegacyReader) {
    const QByteArray signature = QByteArray::fromHex("d0cf11e0a1b11ae1");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"short junk", QByteArray(37, '\x01'), "not a workbook"},
        {"signature, shorter than a sector", signature + QByteArray(503, '\0'), "not a workbook"},
        {"a sector without the signature", QByteArray(512, '\0'), "not a workbook"},
        {"signature and a sector of nothing", signature + QByteArray(1024, '\0'), "not a workbook"},
    };
    for (const Case& c : cases) {
        QFile file(folder.file("x.xls"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        SheetCells cells;
        QString error;
        EXPECT_FALSE(ReadSheetFile(folder.file("x.xls"), 10, 2, &cells, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(cells.rows.empty()) << c.name;
    }
}

TEST(SheetRead, TheLegacyReadersAnswerIsKeptWithinItsBounds) {
    const auto cell = [](char kind, quint32 row, quint16 col, const QByteArray& value) {
        QByteArray b(1, kind);
        for (int i = 0; i < 4; ++i)
            b += char(row >> (8 * i));
        b += char(col) + QByteArray(1, char(col >> 8));
        return b + value;
    };
    const auto text = [&](quint32 row, quint16 col, const QByteArray& utf8, quint32 length) {
        QByteArray n;
        for (int i = 0; i < 4; ++i)
            n += char(length >> (8 * i));
        return cell('T', row, col, n + utf8);
    };
    const QByteArray seven = QByteArray::fromHex("0700000000000000");
    const QByteArray half = QByteArray::fromHex("000000000000e03f"); // 0.5
    const QByteArray good = text(0, 0, "编号", 6) + cell('I', 1, 0, seven) + cell('D', 1, 1, half);
    struct Case {
        const char* name;
        QByteArray answer;
        bool ok;
        const char* error;
    } cases[] = {
        {"complete", good + "E", true, ""},
        {"no end: the reader died on the way", good, false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"bytes after the end", good + "EE", false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"a row beyond the bound", good + cell('I', 10, 0, seven) + "E", false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"a column beyond the bound", good + cell('I', 0, 2, seven) + "E", false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"a text longer than it is", text(0, 0, "ab", 3) + "E", false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"a text longer than any cell", text(0, 0, "", 0x7fffffff) + "E", false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"an unknown record", good + "Q", false,
         "the .xls reader gave no complete answer: the file is damaged"},
        {"a reported failure", "F\x04", false, "damaged workbook"},
        {"cells, then a reported failure", good + "F\x04", false, "damaged workbook"},
        {"a protected workbook", "F\x02", false, "protected workbook"},
        {"nothing", "", false, "the .xls reader gave no complete answer: the file is damaged"},
    };
    for (const Case& c : cases) {
        SheetCells cells;
        QString error;
        EXPECT_EQ(DecodeXlsCells(c.answer, 10, 2, &cells, &error), c.ok) << c.name;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.name;
        if (c.ok) {
            EXPECT_EQ(cells.cell(0, 0), "编号");
            EXPECT_EQ(cells.cell(1, 0), "7");
            EXPECT_EQ(cells.cell(1, 1), "0.5");
        } else {
            EXPECT_TRUE(cells.rows.empty()) << c.name;
        }
    }
}

TEST(SheetRead, TextCellsNestedBeyondAnyWorkbookAreADamagedFile) {
    const auto nested = [](int depth) {
        return QByteArray("<r>").repeated(depth) + "x" + QByteArray("</r>").repeated(depth);
    };
    struct Case {
        const char* name;
        QByteArray file;
        bool ok;
    } cases[] = {
        {"runs in a shared string",
         workbook(R"(<c r="A1" t="s"><v>0</v></c>)", "<si><r><t>a</t></r><r><t>b</t></r></si>"), true},
        {"runs in an inline string",
         workbook(R"(<c r="A1" t="inlineStr"><is><r><t>a</t></r><t>b</t></is></c>)", {}), true},
        {"a shared string nested 100,000 deep",
         workbook(R"(<c r="A1" t="s"><v>0</v></c>)", "<si><t>" + nested(100000) + "</t></si>"), false},
        {"an inline string nested 100,000 deep",
         workbook("<c r=\"A1\" t=\"inlineStr\"><is><t>" + nested(100000) + "</t></is></c>", {}), false},
        {"a cell's elements nested 100,000 deep", workbook("<c r=\"A1\">" + nested(100000) + "</c>", {}),
         false},
        {"a row's elements nested 100,000 deep", workbook(nested(100000), {}), false},
    };
    for (const Case& c : cases) {
        SheetCells cells;
        QString error;
        EXPECT_EQ(ReadXlsxBytes(c.file, 10, 2, &cells, &error), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(cells.cell(0, 0), "ab") << c.name;
        } else {
            EXPECT_EQ(error, "damaged workbook: elements nested too deeply") << c.name;
            EXPECT_TRUE(cells.rows.empty()) << c.name;
        }
    }
}

// A workbook member that unpacks beyond the bound (a zip bomb: a few kilobytes that would unpack to
// more than the bound) is refused as too large, in the programs' language, not as a damaged part.
TEST(SheetRead, AMemberThatUnpacksBeyondTheBoundIsTooLarge) {
    // A raw deflate stream: qCompress's zlib stream without its length, header and checksum.
    const QByteArray zlib = qCompress(QByteArray(kMaxSheetPartBytes + 1, ' '), 9);
    const QByteArray deflated = zlib.mid(6, zlib.size() - 10);
    ASSERT_LT(deflated.size(), 100 * 1024);
    QByteArray file = storedZip({{"xl/workbook.xml", deflated}});
    // The member becomes deflated: method 8 in its local header and in the directory.
    const qsizetype directory = file.indexOf("PK\x01\x02");
    ASSERT_GT(directory, 0);
    file[8] = 8;
    file[directory + 10] = 8;
    SheetCells cells;
    QString error;
    EXPECT_FALSE(ReadXlsxBytes(file, 10, 2, &cells, &error));
    EXPECT_EQ(error, "文件中的 xl/workbook.xml 解压后太大");
    EXPECT_TRUE(cells.rows.empty());
}

// A shared-strings part of three million empty strings packs into a few kilobytes; read, it takes
// far less than its unpacked size: no part is unpacked whole, no string is made for an empty one.
TEST(SheetRead, AFloodOfEmptySharedStringsIsReadInBoundedMemory) {
    constexpr int kStrings = 3000000;
    const QByteArray shared = QByteArray("<si/>").repeated(kStrings) + "<si><t>end</t></si>";
    const QByteArray file =
        workbook("<c r=\"A1\" t=\"s\"><v>" + QByteArray::number(kStrings) +
                     "</v></c><c r=\"B1\" t=\"s\"><v>" + QByteArray::number(kStrings - 1) + "</v></c>",
                 shared);
    const auto statusKb = [](const char* field) {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly)) return -1LL;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(QByteArray(field) + ':'))
                return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ')[0].toLongLong();
        return -1LL;
    };
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0); // what the workbook's making set free is no longer counted
#endif
    QFile peak("/proc/self/clear_refs");
    ASSERT_TRUE(peak.open(QIODevice::WriteOnly));
    peak.write("5"); // the peak starts again from here
    peak.close();
    const long long before = statusKb("VmRSS");
    SheetCells cells;
    QString error;
    ASSERT_TRUE(ReadXlsxBytes(file, 10, 2, &cells, &error)) << error.toStdString();
    const long long grown = statusKb("VmHWM") - before;
    EXPECT_EQ(cells.cell(0, 0), "end");
    EXPECT_EQ(cells.cell(0, 1), "");
#if defined(__SANITIZE_ADDRESS__)
    (void)grown; // the sanitizer keeps freed memory aside: the process's peak tells nothing here
#else
    // Four bytes for each string, and the pieces in reading: the part itself is 15 MB.
    EXPECT_LT(grown, 24 * 1024) << grown << " KB";
#endif
}

// A number reads as a spreadsheet shows it: an .xlsx integer with the digits its file holds, however
// many (an employee number or ID card of 18 digits taken through a double would become another
// one); any other number, and every number of an .xls (a double in the file), rounded to the 15
// significant digits a spreadsheet keeps, in plain digits while they fit and with an exponent beyond.
TEST(SheetRead, NumbersReadAsASpreadsheetShowsThem) {
    struct Case {
        const char* v;    // the .xlsx cell's value text; its double is the .xls cell
        const char* xlsx; // as read from the .xlsx
        const char* xls;  // as read from the .xls
    } cases[] = {
        {"100000", "100000", "100000"},
        {"200000", "200000", "200000"},
        {"12000000", "12000000", "12000000"},
        {"13900000000", "13900000000", "13900000000"},
        {"1.39E+10", "13900000000", "13900000000"},
        {"1001.0", "1001", "1001"},
        {"0.25", "0.25", "0.25"},
        {"0.000015", "0.000015", "0.000015"},
        {"-12.5", "-12.5", "-12.5"},
        {"123456789012345", "123456789012345", "123456789012345"},
        {"12345678901234567890", "12345678901234567890", "1.23456789012346E+19"},
        {"-12345678901234567890", "-12345678901234567890", "-1.23456789012346E+19"},
        {"110101199003077777", "110101199003077777", "1.10101199003078E+17"},
        {"9007199254740993", "9007199254740993", "9.00719925474099E+15"},
        {"1.2345678901234567E+19", "1.23456789012346E+19", "1.23456789012346E+19"},
        {"0.30000000000000004", "0.3", "0.3"},
        {"12.300000000000001", "12.3", "12.3"},
        {"0.1234567890123456789", "0.123456789012346", "0.123456789012346"},
        {"999999999999999.9", "1E+15", "1E+15"},
        {"1E+20", "1E+20", "1E+20"},
        {"0.000001", "1E-06", "1E-06"},
        {"-1.5E-7", "-1.5E-07", "-1.5E-07"},
        {"0", "0", "0"},
    };
    for (const Case& c : cases) {
        SheetCells cells;
        QString error;
        const QByteArray sheet = QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>") + c.v +
                                 "</v></c></row></sheetData></worksheet>";
        ASSERT_TRUE(ReadXlsxParts(sheet, {}, {}, 10, 2, &cells, &error)) << error.toStdString();
        EXPECT_EQ(cells.cell(0, 0), QString(c.xlsx)) << ".xlsx " << c.v;

        // The legacy reader hands a number over as a double.
        const double number = QByteArray(c.v).toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        QByteArray answer("D");
        answer += QByteArray(6, '\0');
        for (int i = 0; i < 8; ++i)
            answer += char(bits >> (8 * i));
        ASSERT_TRUE(DecodeXlsCells(answer + "E", 10, 2, &cells, &error)) << error.toStdString();
        EXPECT_EQ(cells.cell(0, 0), QString(c.xls)) << ".xls " << c.v;
    }
}

// The end date counts whole: comparing the punch times with the bare end date would leave out every
// punch of the last day after its midnight, which the operator chose to export.
TEST_F(ImportsTest, RecordExportTakesWholeDays) {
    punch("1001", "2024-03-04 23:59:59", "I");
    punch("1001", "2024-03-05 00:00:00", "I");
    punch("1002", "2024-03-05 17:00:00", "O");
    punch("1002", "2024-03-06 00:00:00", "O");
    Selinfo.FromDate = QDate(2024, 3, 5);
    Selinfo.EndDate = QDate(2024, 3, 5);
    const QString path = folder.file("out.txt");
    // The language file's export filter is for the grids; this dialog's is fixed.
    writeFile("Chinese.sta", "[Resource]\r\nSaveDialogOutFilter=Text (*.txt)|*.txt\r\n");
    QString filter;
    setSaveFileHandler([path, &filter](const QString& f, int* index) {
        filter = f;
        *index = 1;
        return path;
    });
    TFrmOutRecord form(*dm);
    form.SpeedButton1->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({"1001\t2024-03-05 00:00:00\t5\tI", "1002\t2024-03-05 17:00:00\t5\tO"}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(filter, "文本文档 (*.txt)|*.txt|Microsoft Excel 文件 (*.xlsx)|*.xlsx");

    // An empty range is reported and the dialog stays.
    form.setResult(0);
    form.S_date->setDate(QDate(2023, 1, 1));
    form.E_Date->setDate(QDate(2023, 1, 2));
    form.SpeedButton1->click();
    EXPECT_EQ(messages.boxes.last(), "选择的时间范围内没有考勤记录！");
    EXPECT_EQ(form.result(), 0);
}
