// The record tab of the main window: search, the grid and the exports.
#include "MainWindowFixture.h"
#include "OwnPgServer.h"

#include "app/Globals.h"
#include "records/RecordGrid.h"
#include "widgets/SaveDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

using namespace polldesk;

namespace {

// Drives the record tab through its named widgets and checks what the grid, the labels, the
// message boxes and the written files show. The fixture stores four punches of two employees and
// puts a handler in place of the save dialog: a test sets saveAs before it triggers the export,
// and filters collects the filter of each dialog asked for. Tests that need more rows call
// storePunches before they search. The restart test runs the same fixture on a server of its own,
// which must be up, and named in the settings file, before the window starts.
class RecordWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The ids are compared as text, so '10' sorts before '9'; a numeric sort would turn the
        // expected grid rows around.
        exec("INSERT INTO Userinfo (Userid, Name) VALUES ('9', 'Zed'), ('10', 'Amy')");
        // The third punch lies exactly at midnight, the far edge of a search for 1 March alone.
        // The rows are stored in time order, which differs from the grid's order by user id and so
        // tells the two orders apart.
        exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, AttFlag) VALUES "
             "('9', '2024-03-01 08:00:00', 'I', '1', 12), ('10', '2024-03-01 09:00:00', 'O', '1', 3), "
             "('10', '2024-03-02 00:00:00', 'I', '1', 1), ('9', '2024-03-03 08:00:00', 'I', '1', 1)");
        // An empty saveAs plays the user cancelling the dialog; any other value is the path the
        // user chose.
        SetSaveDialogHandler([this](const QString& filter) {
            filters << filter;
            return saveAs;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
        SetSaveDialogHandler(nullptr);
        MainWindowTest::TearDown();
    }
    // The end day reaches up to and including the midnight after it: a search from 1 March to 1
    // March also finds the punch at 2024-03-02 00:00:00.
    void search(const QDate& from, const QDate& to) {
        window->findChild<QDateEdit*>("E_From")->setDate(from);
        window->findChild<QDateEdit*>("E_To")->setDate(to);
        trigger("S_Search");
    }
    // A file that cannot be opened reads as empty, so a test that accepts an empty file has to
    // check separately that it exists.
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QAction* exportAction() { return window->findChild<QAction*>("S_Export"); }
    // Replaces the punches by `rows` of them, the i-th of employee `idOf(i)` at `timeOf(i)`.
    void storePunches(int rows, const std::function<QString(int)>& idOf,
                      const std::function<QDateTime(int)>& timeOf) {
        exec("DELETE FROM Checkinout");
        QSqlDatabase db = dm.Database();
        // One transaction holds all the inserts, so up to a thousand rows cost one commit instead
        // of one each.
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, 'I', '1')");
        for (int i = 0; i < rows; ++i) {
            // The values are bound by position, so the id has to come before the time, and both
            // are added again for each run of the prepared statement.
            q.addBindValue(idOf(i));
            q.addBindValue(timeOf(i).toString("yyyy-MM-dd HH:mm:ss"));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(db.commit());
    }
    QStringList filters;
    QString saveAs;
};

// The record tab of a window started on a server of the test's own, which the test restarts and
// stops under the open grid.
class RecordTabRestartTest : public RecordWindowTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so no server is started, and the test body does not
        // run.
        if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        QFile settings(folder.file("RotaCheck.dat"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The connection has to be in the file, and the file closed, before the base SetUp starts
        // the window; otherwise the window would not find this server's setting.
        settings.write(("[SYSCONTROL]\r\nDBConnection=" + server.Setting() + "\r\n").toUtf8());
        settings.close();
        RecordWindowTest::SetUp();
    }
    // Each row's user id and time.
    QStringList shown() const {
        // Reading the cells of every row makes the grid fetch the pages it has not loaded yet, so
        // this also tests reading far rows after a restart.
        const QAbstractItemModel* m = window->findChild<QTableView*>("cxGrid3DBTableView1")->model();
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r)
            rows << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 2).data().toString();
        return rows;
    }
    OwnPgServer server;
};

} // namespace

TEST_F(RecordWindowTest, SearchFillsTheGridAndEnablesExport) {
    EXPECT_FALSE(exportAction()->isEnabled());
    search(QDate(2024, 3, 1), QDate(2024, 3, 1));
    auto* view = window->findChild<QTableView*>("cxGrid3DBTableView1");
    ASSERT_TRUE(view);
    const QAbstractItemModel* m = view->model();
    // Both punches of 1 March and the one at the following midnight; the punch of 3 March stays
    // out.
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_TRUE(exportAction()->isEnabled());
    // Sorted by user id; the verification-mode column shows the text of AttFlag.
    QStringList shown;
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 2).data().toString() +
                     QLatin1Char('|') + m->index(r, 12).data().toString();
    // AttFlag 3 gives an empty text, 1 gives the fingerprint text and 12 the card and password
    // text.
    EXPECT_EQ(shown, QStringList({QStringLiteral("10|2024-03-01 09:00:00|"),
                                  QStringLiteral("10|2024-03-02 00:00:00|指纹1"),
                                  QStringLiteral("9|2024-03-01 08:00:00|卡+密码")}));
    EXPECT_TRUE(view->isColumnHidden(11));
    EXPECT_EQ(m->headerData(12, Qt::Horizontal).toString(), QStringLiteral("比对方式"));

    // The model pointer taken above is used again, so a second search has to refill the same model
    // and not put a new one into the view.
    search(QDate(2024, 4, 1), QDate(2024, 4, 2));
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_FALSE(exportAction()->isEnabled());
}

TEST_F(RecordWindowTest, AnotherTabClosesTheSearch) {
    auto* ribbon = window->findChild<QTabWidget*>("dxRibbon1");
    const QAbstractItemModel* m = window->findChild<QTableView*>("cxGrid3DBTableView1")->model();
    // Index 3 is the record tab itself, so the loop leaves it for each of the others in turn.
    for (int other : {0, 1, 2, 4}) {
        ribbon->setCurrentIndex(3);
        search(QDate(2024, 3, 1), QDate(2024, 3, 3));
        // The rows are asserted before leaving, or an empty grid afterwards would prove nothing.
        ASSERT_EQ(m->rowCount(), 4);
        ribbon->setCurrentIndex(other);
        ribbon->setCurrentIndex(3);
        EXPECT_EQ(m->rowCount(), 0) << "tab " << other + 1;
        // Closing the search drops the rows but keeps the columns, so the header stays in place.
        EXPECT_EQ(m->columnCount(), 13);
        EXPECT_FALSE(exportAction()->isEnabled()) << "tab " << other + 1;
    }
}

TEST_F(RecordWindowTest, TheFieldListStaysOpenForSeveralTicksAndItsArrowHasRoom) {
    auto* button = window->findChild<QToolButton*>("E_Field");
    QMenu* list = button->menu();
    list->popup(QPoint(0, 0));
    // The clicks below aim at the items' places in the list, so the list has to be on screen
    // first.
    QTRY_VERIFY(list->isVisible());
    const QList<QAction*> items = list->actions();
    // The first item's start state is remembered and only its change is checked, so the test does
    // not depend on whether that field is ticked by default.
    const bool first = items[1]->isChecked();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(items[1]).center());
    QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(items[4]).center());
    EXPECT_TRUE(list->isVisible());
    EXPECT_NE(items[1]->isChecked(), first);
    EXPECT_TRUE(items[4]->isChecked());
    // The keyboard ticks the same way; Escape closes the list.
    list->setActiveAction(items[4]);
    // Item 4 was ticked by the mouse above, so one press of Space has to clear it again.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(items[4]->isChecked());
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());

    // The caption and the arrow both fit: the button is wider than its caption alone needs.
    QToolButton plain;
    // A button with the same caption, text only and without a menu, gives the width the caption
    // alone needs in the current style and font.
    plain.setText(button->text());
    plain.setToolButtonStyle(Qt::ToolButtonTextOnly);
    EXPECT_GE(button->sizeHint().width(),
              plain.sizeHint().width() + button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator));
}

TEST_F(RecordWindowTest, TextExportInQueryOrder) {
    search(QDate(2024, 3, 1), QDate(2024, 3, 3));
    // The name is chosen with an upper-case extension, and the export is expected under the
    // lower-case one.
    saveAs = folder.file("punches.TXT");
    window->findChild<QComboBox*>("E_Space")->setCurrentText(QStringLiteral(";"));
    // The separator is repeated this many times, so ';' with length 2 stands as ';;' between the
    // fields.
    window->findChild<QLineEdit*>("E_SLength")->setText(QStringLiteral("2"));
    // User ids are filled up with zeros to this length: '9' becomes 009 and '10' becomes 010.
    window->findChild<QLineEdit*>("E_ULength")->setText(QStringLiteral("3"));
    window->findChild<QComboBox*>("E_DTFormat")->setEditText(QStringLiteral("yyyymmdd"));
    trigger("S_Export");
    EXPECT_EQ(filters, QStringList{QStringLiteral("文本文件 (*.txt)|*.txt")});
    const QString file = folder.file("punches.txt");
    // The rows follow the query, by time: 9, 10, 10, 9. The grid shows the same rows by user id,
    // as 10, 10, 9, 9.
    EXPECT_EQ(read(file), QByteArray("009;;20240301;;1;;I\r\n010;;20240301;;1;;O\r\n010;;20240302;;1;;I\r\n"
                                     "009;;20240303;;1;;I\r\n"));
    EXPECT_EQ(messages.boxes, QStringList{QStringLiteral("记录已成功导出到“ %1 ”").arg(file)});
    // The stop button may only be pressed while an export runs, so it has to be off again once the
    // export ends.
    EXPECT_FALSE(window->findChild<QToolButton*>("SP_Stop")->isEnabled());
}

TEST_F(RecordWindowTest, CsvAndSpreadsheetExports) {
    search(QDate(2024, 3, 1), QDate(2024, 3, 1));
    auto* format = window->findChild<QComboBox*>("E_Format");
    // Index 0 is the text format, 1 is CSV and 2 is the spreadsheet; the separator and length
    // boxes apply to text only.
    format->setCurrentIndex(1);
    EXPECT_FALSE(window->findChild<QComboBox*>("E_Space")->isEnabled());
    EXPECT_FALSE(window->findChild<QLineEdit*>("E_SLength")->isEnabled());
    // The path has no extension, and each format adds its own, so the two exports below do not
    // meet the same file and no replace question comes up.
    saveAs = folder.file("p");
    trigger("S_Export");
    // In the PC's code page (GBK): "编号,日期/时间,机器号,状态".
    EXPECT_TRUE(read(folder.file("p.csv"))
                    .startsWith(QByteArray::fromHex("b1e0bac52cc8d5c6da2fcab1bce42cbbfac6f7bac52cd7b4ccac") +
                                "\r\n000009,"));
    format->setCurrentIndex(2);
    trigger("S_Export");
    EXPECT_EQ(filters.last(), QStringLiteral("Excel文件 (*.xlsx)|*.xlsx"));
    // An xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_TRUE(read(folder.file("p.xlsx")).startsWith("PK"));
    format->setCurrentIndex(0);
    EXPECT_TRUE(window->findChild<QComboBox*>("E_Space")->isEnabled());
}

TEST_F(RecordWindowTest, NoFieldNoCancelledDialogNoReplace) {
    search(QDate(2024, 3, 1), QDate(2024, 3, 3));
    auto* fields = window->findChild<QToolButton*>("E_Field");
    for (QAction* item : fields->menu()->actions())
        item->setChecked(false);
    trigger("S_Export");
    EXPECT_EQ(messages.boxes, QStringList{QStringLiteral("请选择导出的字段！")});
    // The missing field is reported before the save dialog would open, so the handler has not been
    // called.
    EXPECT_TRUE(filters.isEmpty());
    fields->menu()->hide();
    // Only the employee's name stays ticked, which is why the lines at the end hold nothing but
    // names.
    fields->menu()->actions().at(1)->setChecked(true);

    saveAs.clear();
    trigger("S_Export");
    // The dialog was asked once and returned no path, so this is the cancelled export.
    EXPECT_EQ(filters.size(), 1);

    saveAs = folder.file("kept.txt");
    {
        // The inner block closes the file before the export runs, so its text is on disk and no
        // handle is left open on it.
        QFile f(saveAs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    messages.boxes.clear();
    messages.answers = {false};
    trigger("S_Export");
    // The first answer is no: the question is the only box, and no success box follows it.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0],
              QStringLiteral("此文件夹中已包含一个名为\" kept.txt \"的文件,\r\n是否替换现有文件?"));
    EXPECT_EQ(read(saveAs), QByteArray("keep me"));
    messages.answers = {true};
    trigger("S_Export");
    // After a yes the old text is gone entirely; the new rows replace it and are not appended.
    EXPECT_EQ(read(saveAs), QByteArray("Zed\r\nAmy\r\nAmy\r\nZed\r\n"));
}

// A stopped export keeps the rows written before the stop (in place of an existing file) and says
// where, as a finished one does.
TEST_F(RecordWindowTest, StopKeepsTheRowsWrittenAndSaysWhere) {
    search(QDate(2024, 3, 1), QDate(2024, 3, 3));
    // The second round starts with a file already there, so the replace question comes before the
    // export and a stop must still leave the new content in its place.
    for (const bool existing : {false, true}) {
        saveAs = folder.file(existing ? "replaced.txt" : "stopped.txt");
        if (existing) {
            QFile old(saveAs);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        messages.boxes.clear();
        messages.kinds.clear();
        messages.answers = {true, true};
        // The click is set up before the export starts, because trigger returns only after the run
        // is over.
        probeDuringRun([this] { window->findChild<QToolButton*>("SP_Stop")->click(); });
        trigger("S_Export");
        // A missing file would read as empty, which the check below accepts, so its existence is
        // asserted first.
        ASSERT_TRUE(QFileInfo::exists(saveAs));
        const QByteArray written = read(saveAs);
        // Four rows match the search, so fewer than four line ends show that the stop cut the
        // export short.
        EXPECT_LT(written.count('\n'), 4) << written.data();
        // The stop may come before the first row is written. Otherwise the file starts with user
        // 9, filled up to six digits and followed by the default tab.
        EXPECT_TRUE(written.isEmpty() || written.startsWith("000009\t")) << written.data();
        ASSERT_FALSE(messages.boxes.isEmpty());
        // Only the last box is compared, since the replace question stands before it in the second
        // round.
        EXPECT_EQ(messages.boxes.last(), QStringLiteral("记录已成功导出到“ %1 ”").arg(saveAs));
        EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Info);
        EXPECT_EQ(BusyFlag, 0);
    }
}

TEST_F(RecordWindowTest, ExportToAnUnwritablePlaceShowsTheError) {
    search(QDate(2024, 3, 1), QDate(2024, 3, 3));
    // The folder 'missing' is not created, so the file cannot be opened for writing.
    saveAs = folder.file("missing/out.txt");
    trigger("S_Export");
    ASSERT_EQ(messages.kinds.size(), 1u);
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Error);
    EXPECT_FALSE(window->findChild<QToolButton*>("SP_Stop")->isEnabled());
    // The busy state has to be given back on the failing path too.
    EXPECT_EQ(BusyFlag, 0);
}

// More rows than one page: the grid counts them all, a header click orders all of them as the
// database does, and the export writes every one.
TEST_F(RecordWindowTest, LargeResultsAreShownSortedAndExportedWhole) {
    constexpr int kRows = 1000;
    // As 37 and 1000 share no factor, (i * 37) % 1000 gives each value from 0 to 999 once: the
    // times are all different but not stored in order. Row 1 gets 37 * 61 = 2257 seconds, or
    // 00:37:37, and the latest time is 16:55:39, still on the day searched.
    storePunches(
        kRows, [](int i) { return QString::number(i % 7); },
        [](int i) { return QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(61 * ((i * 37) % kRows)); });
    // An ASSERT inside storePunches leaves only that helper, so the test has to stop itself.
    if (HasFatalFailure()) return;
    // Beyond the first rows the rest are counted, and a header click sorts them, in the
    // background; the status says so meanwhile and then shows what it showed before.
    RecordGridModel& grid = window->RecordGrid();
    // This has to be set before the search, which then counts the rows beyond the first 100 in the
    // background.
    grid.setBackgroundCount(true, 100);
    search(QDate(2024, 3, 1), QDate(2024, 3, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.counting(); }, 60000));
    auto* view = window->findChild<QTableView*>("cxGrid3DBTableView1");
    const QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), kRows);
    auto* status = window->findChild<QLabel*>("SB_Panel0");
    // A text of the test's own shows that the sort puts back what stood there and not a fixed
    // message.
    status->setText("status before");

    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        view->sortByColumn(2, order);
        // This is read before the wait below runs the event loop, while the sort is still under
        // way.
        EXPECT_EQ(status->text(), "排序中…");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.sorting(); }, 60000));
        EXPECT_EQ(status->text(), "status before");
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 2).data().toString();
        QStringList expected;
        QSqlQuery all(dm.Database());
        // The database orders the same column itself, so the expected list follows its rules and
        // not those of a sort in the test.
        ASSERT_TRUE(all.exec(QStringLiteral("SELECT CheckTime FROM Checkinout ORDER BY CheckTime %1")
                                 .arg(order == Qt::AscendingOrder ? "ASC" : "DESC")));
        while (all.next())
            expected << all.value(0).toString();
        EXPECT_EQ(shown, expected);
    }

    saveAs = folder.file("all.txt");
    trigger("S_Export");
    // One line end for each row also shows that the text export writes no header line.
    EXPECT_EQ(read(saveAs).count("\r\n"), kRows);
}

// While the rows beyond the first are still counted, the count shows with a "+", and Ctrl+End goes
// on to the true last row once the count lands, unless another row was chosen meanwhile.
TEST_F(RecordWindowTest, CtrlEndReachesTheLastRowWhileTheRowsAreCounted) {
    constexpr int kRows = 300;
    // The ids run from 1000 to 1299, all four digits long, so their order as text is their order
    // as numbers and the last row has to be 1299.
    storePunches(
        kRows, [](int i) { return QString::number(1000 + i); },
        [](int i) { return QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(i); });
    if (HasFatalFailure()) return;
    RecordGridModel& grid = window->RecordGrid();
    grid.setBackgroundCount(true, 100);
    auto* view = window->findChild<QTableView*>("cxGrid3DBTableView1");
    auto* count = window->findChild<QLabel*>("L_RecordCount");
    ASSERT_TRUE(count);
    window->findChild<QTabWidget*>("dxRibbon1")->setCurrentIndex(3);
    // The key press needs the view on the visible tab and holding the focus.
    view->setFocus();

    for (const bool moveOn : {false, true}) {
        SCOPED_TRACE(moveOn ? "a row chosen meanwhile" : "Ctrl+End alone");
        search(QDate(2024, 3, 1), QDate(2024, 3, 1));
        ASSERT_TRUE(grid.counting());
        EXPECT_EQ(count->text(), "符合条件的记录数：100+");
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        // Only 100 rows are known so far, so Ctrl+End first stops at row 99 and moves on when the
        // count is complete.
        EXPECT_EQ(view->currentIndex().row(), 99);
        // Choosing another row withdraws the wish for the last one, so the count must not pull the
        // user away from it.
        if (moveOn) view->setCurrentIndex(view->model()->index(5, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.counting(); }, 30000));
        // This lets updates still queued when the count ended reach the label and the view.
        QCoreApplication::processEvents();
        EXPECT_EQ(count->text(), "符合条件的记录数：300");
        if (moveOn) {
            EXPECT_NE(view->currentIndex().row(), kRows - 1);
        } else {
            EXPECT_EQ(view->currentIndex().row(), kRows - 1);
            EXPECT_EQ(view->model()->index(kRows - 1, 0).data().toString(), "1299");
        }
    }
}

// After the server restarted under the open grid, its searches, pages and header sorts read as before
// with no box; while the server is down a search shows the reason in one error box and the grid
// keeps its rows; once the server is back the search works again.
TEST_F(RecordTabRestartTest, TheGridWorksOnAfterTheServerRestarted) {
    // Without this check the test could pass on a database file, which no restart touches.
    ASSERT_EQ(dm.Database().driverName(), "QPSQL");
    // More rows than a page of the grid, so that a far row is read after a restart.
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    // Odd rows belong to 9 and even rows to 10, one punch a minute from 00:00 to 09:59, so each
    // employee has 300 punches and no two share a time.
    storePunches(
        600, [](int i) { return QString::number(i % 2 ? 9 : 10); },
        [&](int i) { return start.addSecs(i * 60); });
    QStringList byUser;
    for (const char* user : {"10", "9"})
        for (int i = user[0] == '9' ? 1 : 0; i < 600; i += 2)
            byUser << QString(user) + '|' + start.addSecs(i * 60).toString("yyyy-MM-dd HH:mm:ss");
    QStringList newestFirst = byUser;
    // The times are written from year to second with fixed widths, so comparing them as text
    // orders them by time; the newest is 09:59, row 599 of user 9.
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const QString& a, const QString& b) { return a.section('|', 1) > b.section('|', 1); });
    auto* view = window->findChild<QTableView*>("cxGrid3DBTableView1");
    QString error;

    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    search(QDate(2024, 3, 1), QDate(2024, 3, 1));
    ASSERT_EQ(view->model()->rowCount(), 600);
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), byUser.first().section('|', 1));
    // So far only the first row's cell has been read, so this restart falls between the search and
    // the reading of the far pages.
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    EXPECT_EQ(shown(), byUser);
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    view->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(shown(), newestFirst);
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();

    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    search(QDate(2024, 3, 1), QDate(2024, 3, 1));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Error}));
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_FALSE(messages.boxes[0].trimmed().isEmpty());
    // The box must not pass on the server's raw message about the cut connection.
    EXPECT_FALSE(messages.boxes[0].contains("terminating connection"));
    EXPECT_EQ(view->model()->rowCount(), 600);

    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    QTest::qWait(3100); // the pause before the server is tried again
    search(QDate(2024, 3, 1), QDate(2024, 3, 1));
    // The header sort chosen before the stop still holds for a new search, so the rows come newest
    // first and not by user id.
    EXPECT_EQ(shown(), newestFirst);
    // The one box is still that of the failed search, so the search after the start raised none.
    EXPECT_EQ(messages.boxes.size(), 1);
}
