// Tests grid exports to text and spreadsheet files, cancelled and failed ones included.
#include "widgets/GridExport.h"
#include "DiskSync.h"
#include "OfficeFixture.h"
#include "SqlDialect.h"
#include "ZipMember.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeSettings.h"
#include "app/OpLog.h"
#include "app/SingleCopy.h"
#include "database/DataSet.h"
#include "statistics/WorkGridModel.h"
#include "widgets/Dialogs.h"
#include "widgets/GridLayout.h"
#include "widgets/GridTools.h"
#include "widgets/Registry.h"
#include "widgets/UnitProcess.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

using namespace rotaworks;

namespace {

QStandardItemModel* sampleModel(QObject* parent) {
    auto* model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({"编号", "姓名", "数值"});
    auto row = [&](const QString& a, const QString& b, const QVariant& n) {
        QList<QStandardItem*> items{new QStandardItem(a), new QStandardItem(b), new QStandardItem};
        items[2]->setData(n, Qt::DisplayRole);
        model->appendRow(items);
    };
    row("1", "张\t三", 8);
    row("=1+1", "+SUM(A1)", 2.5);
    row("-2", "@x\r\ny", QVariant());
    return model;
}

} // namespace

// Text exports are in the PC's code page (GBK by default: 张三 is D5 C5 C8 FD), UTF-8 only when
// the setting says 65001.
TEST_F(OfficeTest, TextExportSeparatesByTabAndBlanksControlCharacters) {
    QObject owner;
    const QStandardItemModel* model = sampleModel(&owner);
    ASSERT_TRUE(WriteGridText(GridRowsOf(*model, {0, 1, 2}), folder.file("out.txt")));
    QFile gbk(folder.file("out.txt"));
    ASSERT_TRUE(gbk.open(QIODevice::ReadOnly));
    EXPECT_EQ(gbk.readAll(), QByteArray("1\t\xD5\xC5 \xC8\xFD\t8\r\n=1+1\t+SUM(A1)\t2.5\r\n-2\t@x  y\t\r\n"));
    MainSettings.SystemCodePage = 65001;
    ASSERT_TRUE(WriteGridText(GridRowsOf(*model, {0, 1, 2}), folder.file("out.txt")));
    EXPECT_EQ(folder.readText("out.txt"), "1\t张 三\t8\r\n=1+1\t+SUM(A1)\t2.5\r\n-2\t@x  y\t\r\n");
    ASSERT_TRUE(WriteGridText(GridRowsOf(*model, {2, 0}), folder.file("two.txt")));
    EXPECT_EQ(folder.readText("two.txt"), "8\t1\r\n2.5\t=1+1\r\n\t-2\r\n");
}

// Making a large file durable waits for the disk (a third of a second for 270 MB here, seconds on a
// slow disk): the text export leaves that wait to a worker, as the workbook's packing, so that the
// window answers meanwhile.
TEST_F(OfficeTest, TextExportWaitsForTheDiskOffTheWindowsThread) {
    QObject owner;
    const QStandardItemModel* model = sampleModel(&owner);
    ForgetDiskSync();
    ASSERT_TRUE(WriteGridText(GridRowsOf(*model, {0, 1, 2}), folder.file("out.txt")));
    EXPECT_NE(LastDiskSyncThread(), std::thread::id());
    EXPECT_NE(LastDiskSyncThread(), std::this_thread::get_id());
}

TEST_F(OfficeTest, SpreadsheetExportKeepsFormulaLikeTextAsText) {
    QObject owner;
    const QStandardItemModel* model = sampleModel(&owner);
    const QString path = folder.file("out.xlsx");
    ASSERT_TRUE(WriteGridXlsx(GridRowsOf(*model, {0, 1, 2}), path));
    const QByteArray sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_FALSE(sheet.contains("<f>"));
    EXPECT_TRUE(sheet.contains("<v>2.5</v>"));
    // Texts stand in their cells, not in a table of every text of the sheet.
    for (const char* text : {"=1+1", "+SUM(A1)", "-2", "编号"})
        EXPECT_TRUE(sheet.contains(QByteArray("<t>") + text + "</t>")) << text;
    EXPECT_FALSE(QFile::exists(path + ".part"));
    EXPECT_FALSE(WriteGridXlsx(GridRowsOf(*model, {0}), folder.file("no/such/dir/x.xlsx")));
}

// The statistics grids hold numbers: they are numeric cells with the grid's two decimals, so a
// spreadsheet sums them; texts that look like numbers (employee numbers) stay text, and so do the
// check boxes' True/False.
TEST_F(OfficeTest, SpreadsheetExportWritesTheGridsNumbersAsNumbers) {
    const std::vector<std::vector<QVariant>> table{
        {QVariant("00123"), QVariant(7.456), QVariant(3), QVariant(true)},
        {QVariant("4500"), QVariant(0.0), QVariant(-2), QVariant(false)}};
    TWorkGridModel model;
    model.setColumns({{"C1", "工号", "Ucode"},
                      {"C2", "应到", "Normal"},
                      {"C3", "迟到", "Late"},
                      {"C4", "审核", "Checked"}});
    model.setSource([&] { return int(table.size()); },
                    [&](int row, int column) { return table[size_t(row)][size_t(column)]; });
    model.refresh();
    const QString path = folder.file("stat.xlsx");
    ASSERT_TRUE(WriteGridXlsx(GridRowsOf(model, {0, 1, 2, 3}), path));
    const QByteArray sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    for (const char* cell :
         {R"(<c r="B2"><v>7.46</v></c>)", R"(<c r="C2"><v>3</v></c>)", R"(<c r="B3"><v>0</v></c>)",
          R"(<c r="C3"><v>-2</v></c>)", R"(<c r="A2" t="inlineStr"><is><t>00123</t></is></c>)",
          R"(<c r="A3" t="inlineStr"><is><t>4500</t></is></c>)",
          R"(<c r="D2" t="inlineStr"><is><t>True</t></is></c>)"})
        EXPECT_TRUE(sheet.contains(cell)) << cell << "\n" << sheet.toStdString();
    // The text export writes what the grid shows.
    MainSettings.SystemCodePage = 65001;
    ASSERT_TRUE(WriteGridText(GridRowsOf(model, {0, 1, 2, 3}), folder.file("stat.txt")));
    EXPECT_EQ(folder.readText("stat.txt"), "00123\t7.46\t3\tTrue\r\n4500\t0\t-2\tFalse\r\n");
}

// Cancelled after the first row, or failing while the rows are read: no file, an existing one kept,
// and only a failure has a reason.
TEST_F(OfficeTest, ACancelledOrFailedExportLeavesNoFile) {
    QObject owner;
    const QStandardItemModel* model = sampleModel(&owner);
    GridRows failing = GridRowsOf(*model, {0});
    failing.read = [](const GridRows::PerRow& perRow, QString* error) {
        perRow({QVariant("1")});
        *error = "database is locked";
        return false;
    };
    using Writer = std::function<bool(const GridRows&, const QString&, const ExportProgress&, QString*)>;
    const Writer spreadsheet = [](const GridRows& rows, const QString& path, const ExportProgress& progress,
                                  QString* error) { return WriteGridXlsx(rows, path, progress, error); };
    for (const Writer& write : {Writer(&WriteGridText), spreadsheet}) {
        writeFile("kept", "old");
        QString error = "untouched";
        EXPECT_FALSE(write(
            GridRowsOf(*model, {0, 1}), folder.file("new"), [](int) { return false; }, &error));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(folder.file("new")));
        EXPECT_FALSE(write(
            GridRowsOf(*model, {0, 1}), folder.file("kept"), [](int n) { return n < 2; }, &error));
        EXPECT_EQ(folder.readText("kept"), "old");
        EXPECT_FALSE(write(failing, folder.file("kept"), {}, &error));
        EXPECT_EQ(error, "database is locked");
        EXPECT_EQ(folder.readText("kept"), "old");
        EXPECT_FALSE(write(GridRowsOf(*model, {0}), folder.file("no/such/dir/x"), {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(QDir(folder.path()).entryList({"*.part", "*.tmp"}).isEmpty());
    }
}

// A read whose first row is long in coming (the database sorts millions of rows): the progress
// window is up and answers meanwhile, and its Stop ends the export at once, without a file (the test
// would otherwise wait for a count to a billion).
TEST_F(OfficeTest, StopWorksBeforeTheFirstRowArrives) {
    connect();
    // Counted at once, but ordered by a value that takes the database a long time.
    const QString slow =
        tallydb::IsServerDatabase(db())
            ? "SELECT 1 AS x ORDER BY (SELECT count(*) FROM generate_series(1, 1000000000))"
            : "SELECT 1 AS x ORDER BY (WITH RECURSIVE c(y) AS (SELECT 1 UNION ALL SELECT y + 1 FROM c "
              "WHERE y < 1000000000) SELECT max(y) FROM c)";
    TDataSet set(db().connectionName(), slow);
    ASSERT_TRUE(set.open());
    GridRows rows;
    rows.captions = {"x"};
    rows.read = [&set](const GridRows::PerRow& perRow, QString* error) {
        return set.forEachRow({"x"}, perRow, error);
    };
    bool progressShown = false;
    QTimer::singleShot(300, [&progressShown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TFrmProcess*>(w); progress && progress->isVisible()) {
                progressShown = true;
                progress->B_Stop->click();
            }
    });
    QString error = "untouched";
    EXPECT_FALSE(WriteRowsWithProgress(nullptr, rows, folder.file("slow.txt"), false, &error));
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file("slow.txt")));
}

TEST_F(OfficeTest, ExportGridAsksForTheFileAndBeforeReplacingIt) {
    ReadSettings();
    QTableView grid;
    grid.setModel(sampleModel(&grid));
    grid.setColumnHidden(1, true);
    int chosen = 1;
    QString file = folder.file("report");
    setSaveFileHandler([&](const QString& filter, int* index) {
        EXPECT_TRUE(filter.contains("*.xlsx"));
        *index = chosen;
        return file;
    });
    ExportGrid(&grid, nullptr);
    EXPECT_EQ(folder.readText("report.txt"), "1\t8\r\n=1+1\t2.5\r\n-2\t\r\n");
    EXPECT_EQ(messages.boxes, QStringList({"记录已成功导出到“ " + folder.file("report.txt") + " ”"}));

    // An existing file: Cancel writes nothing and tells nothing more.
    messages.boxes.clear();
    file = folder.file("report.doc");
    writeFile("report.txt", "old");
    messages.answers = {false};
    ExportGrid(&grid, nullptr);
    EXPECT_EQ(messages.boxes,
              QStringList({"此文件夹中已包含一个名为\" report.txt \"的文件,\r\n是否替换现有文件?"}));
    EXPECT_EQ(folder.readText("report.txt"), "old");

    chosen = 2;
    messages.boxes.clear();
    ExportGrid(&grid, nullptr);
    EXPECT_TRUE(QFile::exists(folder.file("report.xlsx")));
    EXPECT_EQ(messages.boxes.size(), 1);

    // Rows that took more than one sheet: the message says in how many.
    messages.boxes.clear();
    ExportDoneBox(folder.file("report.xlsx"), nullptr, 3);
    EXPECT_EQ(messages.boxes, QStringList({"记录已成功导出到“ " + folder.file("report.xlsx") +
                                           " ”\n记录分在 3 个工作表中。"}));

    // Cancelling the save dialog does nothing at all.
    file.clear();
    messages.boxes.clear();
    ExportGrid(&grid, nullptr);
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(OfficeTest, ColumnVisibilityAndToggle) {
    const QString key = ColumnKey("UserInfo", "Name");
    EXPECT_EQ(key, "Software\\QueltFingerPrint\\UserInfo\\Columns\\Name");
    EXPECT_TRUE(IsColumnVisible(key));
    SetColumnVisible(key, false);
    EXPECT_FALSE(IsColumnVisible(key));
    EXPECT_TRUE(IsColumnVisible(ColumnKey("UserInfo", "Other")));
    SetColumnVisible(key, true);
    EXPECT_TRUE(IsColumnVisible(key));

    WriteRegString("SoftWare\\Quelt\\SysParam", "BackSelectBmp", "/tmp/a.png");
    EXPECT_EQ(ReadRegString("SoftWare\\Quelt\\SysParam", "BackSelectBmp"), "/tmp/a.png");
    EXPECT_EQ(ReadRegString("SoftWare\\Quelt\\SysParam", "Missing"), "");

    QTableView grid;
    grid.setModel(sampleModel(&grid));
    QAction item;
    item.setCheckable(true);
    item.setChecked(true);
    ToggleColumn(&item, &grid, 1);
    EXPECT_FALSE(item.isChecked());
    EXPECT_TRUE(grid.isColumnHidden(1));
    ToggleColumn(&item, &grid, 1);
    EXPECT_TRUE(item.isChecked());
    EXPECT_FALSE(grid.isColumnHidden(1));
}

// A grid's layout is three values a column; the store's file is written once for all of them, not
// once a value (closing the statistics window wrote it hundreds of times, a third of a second), and
// what a batch wrote is read back through it and after it.
TEST_F(OfficeTest, StoringAGridLayoutWritesTheStoreOnce) {
    QTableView grid;
    grid.setModel(sampleModel(&grid));
    grid.setColumnHidden(1, true);
    grid.horizontalHeader()->resizeSection(2, 77);
    ForgetDiskSync();
    SetColumnVisible(ColumnKey("Layout", "A"), true); // one writing of the file
    const int oneWriting = DiskSyncs();
    ASSERT_GT(oneWriting, 0);
    ForgetDiskSync();
    StoreGridLayout(&grid, "Layout", {"A", "B", "C"});
    EXPECT_EQ(DiskSyncs(), oneWriting);
    EXPECT_FALSE(IsColumnVisible(ColumnKey("Layout", "B")));
    EXPECT_EQ(ReadColumnValue(ColumnKey("Layout", "C"), "Width"), "77");
    {
        const RegistryBatch batch;
        SetColumnVisible(ColumnKey("Layout", "B"), true);
        EXPECT_TRUE(IsColumnVisible(ColumnKey("Layout", "B")));
    }
    EXPECT_TRUE(IsColumnVisible(ColumnKey("Layout", "B")));
}

TEST_F(OfficeTest, OperatorLogRowsCarryTheOperator) {
    connect();
    CZY.OPid = 42;
    QSqlDatabase d = db();
    ASSERT_TRUE(WriteOpLog(d, "更改数据库连接"));
    EXPECT_EQ(scalar("SELECT OPid || '|' || OPlog FROM OPLog").toString(), "42|更改数据库连接");
    EXPECT_TRUE(QDateTime::fromString(scalar("SELECT Optime FROM OPLog").toString(), "yyyy-MM-dd HH:mm:ss")
                    .isValid());
    exec("DROP TABLE OPLog");
    QString error;
    EXPECT_FALSE(WriteOpLog(d, "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SingleCopyTest, ASecondCopyIsRefused) {
    const QString name = QStringLiteral("RotaworksTest%1").arg(QCoreApplication::applicationPid());
    auto first = AcquireSingleCopy(name);
    ASSERT_TRUE(first);
    EXPECT_FALSE(AcquireSingleCopy(name));
    first.reset();
    EXPECT_TRUE(AcquireSingleCopy(name));
}
