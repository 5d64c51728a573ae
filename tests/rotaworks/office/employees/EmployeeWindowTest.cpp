// The employee window, its fingerprint tab with a file-backed scanner, the transfer dialog and the
// picture dialog, driven through their named parts.
#include "CheckedDate.h"
#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "QltScanner.h"
#include "TemplateFile.h"
#include "database/DataModule.h"
#include "employees/PictureEditDlgUnit.h"
#include "employees/UnitSdept.h"
#include "employees/UnitUser.h"
#include "imports/UnitInUser.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"
#include "widgets/Registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace rotaworks;

namespace {

QTreeWidgetItem* node(QTreeWidget* tree, const QString& name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name) return *it;
    return nullptr;
}

class EmployeeWindowTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sub = dept("生产部", root);
        team = dept("一组", sub);
        hidden = dept("保密", root);
        employee("1", "甲", root);
        employee("2", "乙", sub);
        employee("3", "丙", team);
        employee("4", "丁", hidden);
        // A user that a terminal delivered: no department.
        ASSERT_TRUE(exec("INSERT INTO Userinfo (Userid, Name) VALUES ('9', '机')"));
        login(addOperator("王", "", AllRights(), DeptItem(root) + DeptItem(sub) + DeptItem(team)));
        QDir().mkpath(folder.file("Template"));
    }
    void TearDown() override {
        form.reset();
        fingerprint::SetScannerDevice(nullptr);
        OpsTest::TearDown();
    }
    void open() {
        form = std::make_unique<TFrmUser>(*dm);
        form->show();
    }
    QStringList listed() const {
        QStringList ids;
        for (int r = 0; r < form->DB_User->model()->rowCount(); ++r)
            ids << dm->QryUser.fieldValue(r, "Userid").toString();
        ids.sort();
        return ids;
    }
    void clickDept(const QString& name) {
        form->DeptList->setCurrentItem(node(form->DeptList, name));
        form->DeptListClick();
    }
    // Selects the listed employees, the first of them current.
    void choose(const QStringList& ids) {
        form->DB_User->clearSelection();
        bool first = true;
        for (int r = 0; r < form->DB_User->model()->rowCount(); ++r)
            if (ids.contains(dm->QryUser.fieldValue(r, "Userid").toString())) {
                const QModelIndex at = form->DB_User->model()->index(r, 0);
                if (first)
                    form->DB_User->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
                form->DB_User->selectionModel()->select(at, QItemSelectionModel::Select |
                                                                QItemSelectionModel::Rows);
                first = false;
            }
    }
    QString templatePath(const QString& id, int n) { return fingerprint::UserTemplatePath(id, n); }

    int root = 0, sub = 0, team = 0, hidden = 0;
    std::unique_ptr<TFrmUser> form;
};

} // namespace

TEST_F(EmployeeWindowTest, ListsFollowTheTreeAndTheSearchStaysInScope) {
    ASSERT_TRUE(exec("UPDATE Userinfo SET Telephone = '5512' WHERE Userid = '3'"));
    ASSERT_TRUE(
        exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('12', '十二', 2), ('112', '百', 2)"));
    open();
    // The root stands for the operator's departments: a user without one belongs to none of them.
    EXPECT_EQ(listed(), QStringList({"1", "112", "12", "2", "3"}));
    EXPECT_EQ(form->findChild<QLabel*>("SB_Panel1")->text(), "5");
    EXPECT_EQ(form->CurDeptid, 1);
    clickDept("生产部");
    EXPECT_EQ(listed(), QStringList({"112", "12", "2", "3"}));
    EXPECT_EQ(form->CurDeptid, sub);
    const struct {
        const char* text;
        QStringList found;
    } searches[] = {
        {"12", {"12", "3"}}, // the number exactly, or name, telephone or duty containing it
        {"丁", {}},          // outside the operator's departments
        {"机", {}},          // of no department
        {"", {"1", "112", "12", "2", "3"}},
    };
    for (const auto& s : searches) {
        form->U_Sel->setText(s.text);
        form->T_Sel->click();
        EXPECT_EQ(listed(), s.found) << s.text;
    }
    EXPECT_EQ(form->DeptList->currentItem()->text(0), "生产部");
}

// After the server restarted under the open window, its list follows the tree, searches and sorts as
// before with no box; while the server is down a search shows the reason in one error box; once the
// server is back the search works again.
TEST_F(EmployeeWindowTest, TheListWorksOnAfterTheServerRestarted) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer server;
    connectOwnServer(server);
    if (HasFatalFailure()) return;
    const int top = dept("总公司", 0);
    const int part = dept("生产部", top);
    employee("1", "甲", top);
    employee("2", "Ann", part);
    employee("10", "Ben", part);
    login(addOperator("王", "", AllRights(), DeptItem(top) + DeptItem(part)));
    // The employee numbers in the grid's order.
    const auto inOrder = [this] {
        QStringList ids;
        for (int r = 0; r < form->DB_User->model()->rowCount(); ++r)
            ids << form->DB_User->model()->index(r, 0).data().toString();
        return ids;
    };
    open();
    EXPECT_EQ(listed(), QStringList({"1", "10", "2"}));
    QString error;

    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    clickDept("生产部");
    EXPECT_EQ(listed(), QStringList({"10", "2"}));
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    form->U_Sel->setText("Ben");
    form->T_Sel->click();
    EXPECT_EQ(listed(), QStringList({"10"}));
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    clickDept("生产部");
    EXPECT_EQ(inOrder(), QStringList({"2", "10"}));
    form->DB_User->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(inOrder(), QStringList({"10", "2"}));
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();

    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    form->T_Sel->click();
    expectOneErrorWithAReason();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(messages.boxes[0].contains("terminating connection"));

    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    QTest::qWait(3100); // the pause before the server is tried again
    form->U_Sel->setText("Ann");
    form->T_Sel->click();
    EXPECT_EQ(listed(), QStringList({"2"}));
    EXPECT_EQ(messages.boxes.size(), 1);
    form.reset();
    dm->Disconnect();
}

TEST_F(EmployeeWindowTest, OnlyAnOperatorOfEveryDepartmentReachesUsersWithoutOne) {
    login(addOperator("李", "", AllRights(),
                      DeptItem(root) + DeptItem(sub) + DeptItem(team) + DeptItem(hidden)));
    open();
    EXPECT_EQ(listed(), QStringList({"1", "2", "3", "4", "9"}));
    form->U_Sel->setText("机");
    form->T_Sel->click();
    EXPECT_EQ(listed(), QStringList({"9"}));
}

TEST_F(EmployeeWindowTest, NewEmployeesAreCheckedBeforeTheyAreStored) {
    ASSERT_TRUE(exec("UPDATE Userinfo SET Cardnum = '777' WHERE Userid = '2'"));
    open();
    form->T_InsertClick();
    EXPECT_FALSE(form->DB_User->isEnabled());
    EXPECT_FALSE(form->L_bh->isReadOnly());
    EXPECT_TRUE(form->L_kq->isChecked());
    form->L_xm->setText("新");
    const struct {
        const char* number;
        const char* card;
        const char* box; // empty: stored
    } saves[] = {
        {"0123", "", "首位工号不能为零开头！"},
        {"  ", "", ""}, // nothing is stored without a number, and nothing is said
        {" 123 ", "777", "卡号不能重复！"},
        {" 123 ", " 778 ", ""},
    };
    for (const auto& s : saves) {
        messages.boxes.clear();
        form->L_bh->setText(s.number);
        form->L_kh->setText(s.card);
        form->T_SaveClick();
        EXPECT_EQ(messages.boxes, *s.box ? QStringList{s.box} : QStringList()) << s.number;
    }
    // A new employee joins the department of the tree's root before any click.
    EXPECT_EQ(rows("SELECT Userid, Name, Deptid, Cardnum, Brithday, MgFlag, Groupid, IsAtt FROM Userinfo "
                   "WHERE Name = '新'"),
              QStringList({QString("123|新|%1|778|NULL|1|0|1").arg(1)}));
    EXPECT_TRUE(form->DB_User->isEnabled());
    EXPECT_EQ(form->L_bh->text(), "123");
    EXPECT_TRUE(form->L_bh->isReadOnly());
    // A number that exists already is named in the window's words, and the form stays as it was.
    form->T_InsertClick();
    form->L_bh->setText(" 2 ");
    form->L_xm->setText("重");
    messages.boxes.clear();
    messages.kinds.clear();
    form->T_SaveClick();
    EXPECT_EQ(messages.boxes, QStringList({"输入的人员编号 2 已经存在，请重新输入！"}));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Warning}));
    EXPECT_TRUE(form->T_Save->isEnabled());
    EXPECT_EQ(form->L_bh->text(), " 2 ");
    EXPECT_EQ(form->L_xm->text(), "重");
    EXPECT_FALSE(form->L_bh->isReadOnly());
    // A text longer than its column is named with its length, and the form stays as it was.
    form->L_bh->setText("124");
    form->L_xb->setCurrentText("男男男男男男男男男男男");
    messages.boxes.clear();
    form->T_SaveClick();
    EXPECT_EQ(messages.boxes, QStringList({"性别 最多只能输入 10 个字符！"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Userid = '124'").toInt(), 0);
    EXPECT_TRUE(form->T_Save->isEnabled());
    form->T_CancelClick();
    EXPECT_TRUE(form->T_Insert->isEnabled());
    EXPECT_EQ(form->L_bh->text(), "123");
}

TEST_F(EmployeeWindowTest, EditingKeepsTheNumberAndWritesEveryField) {
    ASSERT_TRUE(
        exec("UPDATE Userinfo SET MgFlag = 2, Brithday = '1990-05-06', Groupid = 4 WHERE Userid = '2'"));
    open();
    choose({"2"});
    EXPECT_EQ(form->L_xm->text(), "乙");
    EXPECT_EQ(form->L_csrq->text(), "1990-05-06");
    EXPECT_EQ(form->L_yhlx->currentIndex(), 0); // a door flag shows as an ordinary user
    EXPECT_EQ(form->L_zh->currentText(), "4");
    form->T_EditClick();
    EXPECT_TRUE(form->L_bh->isReadOnly());
    EXPECT_FALSE(form->L_xm->isReadOnly());
    form->L_xm->setText("乙改");
    form->L_csrq->setChecked(false);
    form->L_pyrq->setChecked(true);
    form->L_pyrq->setDate(QDate(2020, 1, 2));
    form->L_yhlx->setCurrentIndex(1);
    form->L_zh->setCurrentIndex(16);
    form->L_jjr->setChecked(false);
    form->T_SaveClick();
    EXPECT_EQ(rows("SELECT Name, Deptid, Brithday, EmployDate, MgFlag, Groupid, Isrest FROM Userinfo "
                   "WHERE Userid = '2'"),
              QStringList({QString("乙改|%1|NULL|2020-01-02|3|16|0").arg(sub)}));
    EXPECT_TRUE(form->T_Edit->isEnabled());
    // With the terminal fields hidden they are still written from their lists.
    EXPECT_FALSE(form->L_yhlx->isVisible());
}

// Polldesk's editor takes names of up to 50 characters, this window types up to 30: a longer name
// shows whole and an edit of another field saves it whole.
TEST_F(EmployeeWindowTest, AStoredNameLongerThanTheWindowTypesIsKeptWhole) {
    const QString name(40, QChar(u'名'));
    ASSERT_TRUE(exec(QString("UPDATE Userinfo SET Name = '%1' WHERE Userid = '2'").arg(name)));
    open();
    choose({"2"});
    EXPECT_EQ(form->L_xm->text(), name);
    form->T_EditClick();
    form->L_lxdh->setText("5550100");
    form->T_SaveClick();
    EXPECT_EQ(rows("SELECT Name, Telephone FROM Userinfo WHERE Userid = '2'"),
              QStringList{name + "|5550100"});
}

// An employee deleted by someone else while being edited: the save fails with the error box and
// the form stays in its edit state with what was typed.
TEST_F(EmployeeWindowTest, SavingAnEmployeeDeletedMeanwhileFailsAndKeepsEditing) {
    open();
    choose({"2"});
    form->T_EditClick();
    form->L_xm->setText("乙改");
    ASSERT_TRUE(exec("DELETE FROM Userinfo WHERE Userid = '2'"));
    messages.boxes.clear();
    messages.kinds.clear();
    form->T_SaveClick();
    EXPECT_EQ(messages.boxes, QStringList({"找不到要修改的记录，它可能已被其他用户删除。"}));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Error}));
    EXPECT_EQ(form->SaveMode, 2);
    EXPECT_TRUE(form->T_Save->isEnabled());
    EXPECT_FALSE(form->T_Edit->isEnabled());
    EXPECT_FALSE(form->DB_User->isEnabled());
    EXPECT_EQ(form->L_xm->text(), "乙改");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Userid = '2'").toInt(), 0);
}

TEST_F(EmployeeWindowTest, DeletingTakesEverythingOfTheChosenEmployees) {
    for (const char* id : {"2", "3", "1"})
        ASSERT_TRUE(exec(QString("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('%1', "
                                 "'2026-03-02 08:00:00', 'I')")
                             .arg(id)));
    for (const QString& id : {QString("2"), QString("3")})
        for (int n = 0; n < 3; ++n) {
            QFile f(templatePath(id, n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    open();
    choose({"2", "3"});
    messages.answers = {false};
    form->T_DelClick();
    EXPECT_EQ(messages.boxes, QStringList({"确定要删除选中的员工吗？"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo").toInt(), 5);
    form->T_DelClick();
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo ORDER BY Userid"), QStringList({"1", "4", "9"}));
    EXPECT_EQ(rows("SELECT Userid FROM Checkinout"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT OPlog FROM OPLog"), QStringList({"进行员工维护，删除员工"}));
    for (const QString& id : {QString("2"), QString("3")}) {
        EXPECT_FALSE(QFile::exists(templatePath(id, 0)));
        EXPECT_FALSE(QFile::exists(templatePath(id, 1)));
        EXPECT_TRUE(QFile::exists(templatePath(id, 2)));
    }
    // The user without a department lies outside the operator's departments.
    EXPECT_EQ(listed(), QStringList({"1"}));
}

TEST_F(EmployeeWindowTest, ColumnsAndTheirMenuAreRemembered) {
    open();
    form->ColumnItems[2]->trigger();
    EXPECT_TRUE(form->DB_User->isColumnHidden(2));
    form->DB_User->setColumnHidden(10, true);
    form->reject();
    form->show();
    EXPECT_FALSE(form->ColumnItems[2]->isChecked());
    EXPECT_TRUE(form->DB_User->isColumnHidden(2));
    form->N2->trigger();
    EXPECT_FALSE(form->DB_User->isColumnHidden(2));
    EXPECT_TRUE(form->ColumnItems[2]->isChecked());
    // The card column has no menu item and "show all" leaves it alone.
    EXPECT_TRUE(form->DB_User->isColumnHidden(10));
    form->N14->trigger();
    EXPECT_EQ(form->DB_User->selectionModel()->selectedRows().size(), 3);
    form->N15->trigger();
    EXPECT_TRUE(form->DB_User->selectionModel()->selectedRows().isEmpty());
}

TEST_F(EmployeeWindowTest, WithoutAScannerTheFingerprintTabStaysShut) {
    open();
    EXPECT_FALSE(form->ScannerReady);
    EXPECT_EQ(form->Info->text(), "指纹仪未连接！");
    for (const QStringList& ids : {QStringList{"1"}, QStringList{"2"}}) {
        choose(ids);
        EXPECT_FALSE(form->GroupBox1->isEnabled());
        EXPECT_FALSE(form->SP_Enroll->isEnabled());
        EXPECT_FALSE(form->SP_Compare->isEnabled());
    }
}

TEST_F(EmployeeWindowTest, FingersAreEnrolledAndComparedWithTheScanner) {
    const auto image = [this](const char* name, char grey) {
        QByteArray bytes(fingerprint::kScanImageSize, grey);
        bytes[7] = char(grey + 1);
        writeBytes(name, bytes);
        return folder.file(name);
    };
    const QString a = image("a.raw", 10);
    const QString b = image("b.raw", 20);
    const QString flat = folder.file("flat.raw");
    writeBytes("flat.raw", QByteArray(fingerprint::kScanImageSize, 5)); // no feature in it
    // Each capture takes the next picture; an empty entry is a moment without a finger.
    auto scanner = std::make_unique<fingerprint::FileScanner>(QStringList{a, "", flat, "", a, b});
    fingerprint::FileScanner* device = scanner.get();
    fingerprint::SetScannerDevice(std::move(scanner));
    open();
    ASSERT_TRUE(form->ScannerReady);
    EXPECT_TRUE(device->isOpen);
    EXPECT_EQ(device->parameters, (std::array<int16_t, 8>{0, 50, 0, 0, 0, 30, 7500, 30}));
    choose({"2"});
    EXPECT_EQ(form->Info->text(), "指纹仪连接正常！");
    EXPECT_TRUE(form->SP_Enroll->isEnabled());
    EXPECT_FALSE(form->SP_Compare->isEnabled());

    form->SP_Enroll->click();
    EXPECT_EQ(messages.boxes.takeLast(), "登记成功！");
    EXPECT_TRUE(QFile::exists(templatePath("2", 0)));
    EXPECT_TRUE(form->CB_1->isChecked());
    EXPECT_TRUE(form->SP_Compare->isEnabled());
    // Nothing on the scanner: said so, no file for the second finger.
    form->RB_2->click();
    EXPECT_FALSE(form->SP_Compare->isEnabled());
    form->SP_Enroll->click();
    EXPECT_EQ(messages.boxes.takeLast(), "没有检测到手指！");
    EXPECT_FALSE(form->SP_Compare->isEnabled());
    form->SP_Enroll->click();
    EXPECT_EQ(messages.boxes.takeLast(), "登记失败！");
    EXPECT_FALSE(QFile::exists(templatePath("2", 1)));

    form->RB_1->click();
    const struct { const char* box; } compares[] = {{"没有检测到手指！"}, {"比对成功！"}, {"比对失败！"}};
    for (const auto& c : compares) {
        form->SP_Compare->click();
        EXPECT_EQ(messages.boxes.takeLast(), c.box);
        EXPECT_TRUE(form->SP_Compare->isEnabled());
    }
    // A template file that cannot be unpacked is said before any capture.
    writeBytes("Template/2_1.qft", QByteArray(400, '\xff'));
    choose({"1"});
    choose({"2"});
    EXPECT_TRUE(form->CB_2->isChecked());
    form->RB_2->click();
    const int taken = device->imagesTaken;
    form->SP_Compare->click();
    EXPECT_EQ(messages.boxes.takeLast(), "读取特征数据失败！");
    EXPECT_EQ(device->imagesTaken, taken);
    EXPECT_TRUE(messages.boxes.isEmpty());
    form->reject();
    EXPECT_FALSE(device->isOpen);
}

TEST_F(EmployeeWindowTest, EnrolmentWhileEnteringUsesTheNumberTypedSoFar) {
    const QByteArray finger(fingerprint::kScanImageSize, 'x');
    writeBytes("f.raw", QByteArray(finger).replace(0, 1, "y"));
    fingerprint::SetScannerDevice(
        std::make_unique<fingerprint::FileScanner>(QStringList{folder.file("f.raw")}));
    open();
    form->T_InsertClick();
    form->L_bh->setText("55");
    form->SP_Enroll->click();
    EXPECT_EQ(messages.boxes, QStringList({"登记成功！"}));
    form->T_CancelClick();
    EXPECT_TRUE(QFile::exists(templatePath("55", 0)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Userid = '55'").toInt(), 0);
    // A number with a path separator names no template file.
    EXPECT_TRUE(templatePath("../55", 0).isEmpty());
}

TEST_F(EmployeeWindowTest, TransferMovesTheChosenEmployees) {
    open();
    choose({"1", "2"});
    int shown = 0;
    setModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFrmSdept&>(d);
        ++shown;
        // Every department is offered, the operator's or not; the fill leaves the last parent chosen.
        EXPECT_NE(node(dialog.DeptList, "保密"), nullptr);
        EXPECT_EQ(dialog.DeptList->currentItem()->text(0), "生产部");
        dialog.DeptList->setCurrentItem(nullptr);
        dialog.S_OK->click();
        EXPECT_EQ(dialog.result(), 0);
        dialog.DeptList->setCurrentItem(node(dialog.DeptList, "一组"));
        dialog.S_OK->click();
        return dialog.result();
    });
    form->T_move->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(
        rows("SELECT Userid FROM Userinfo WHERE Deptid = " + QString::number(team) + " ORDER BY Userid"),
        QStringList({"1", "2", "3"}));
}

// Kept on purpose against keeping the employees moved before a failed write: the moves of one transfer
// belong together and run in one transaction, so a failure leaves no half-done transfer (some of the
// chosen employees moved, the rest not, with nothing on the screen telling which).
TEST_F(EmployeeWindowTest, AFailedTransferMovesNobody) {
    open();
    choose({"1", "2"});
    QSqlDatabase d = db();
    ASSERT_TRUE(RefuseWrites(d, "NoMove2", "UPDATE", "Userinfo", "NEW.Userid = '2'", "refused"));
    setModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFrmSdept&>(d);
        dialog.DeptList->setCurrentItem(node(dialog.DeptList, "一组"));
        dialog.S_OK->click();
        // The dialog stays open for another choice.
        EXPECT_EQ(dialog.result(), 0);
        return dialog.result();
    });
    form->T_move->trigger();
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].contains("refused")) << messages.boxes[0].toStdString();
    EXPECT_EQ(
        rows("SELECT Userid FROM Userinfo WHERE Deptid = " + QString::number(team) + " ORDER BY Userid"),
        QStringList({"3"}));
}

TEST_F(EmployeeWindowTest, MovedEmployeesStayListedUntilTheNextListing) {
    open();
    clickDept("一组");
    choose({"3"});
    setModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFrmSdept&>(d);
        dialog.DeptList->setCurrentItem(node(dialog.DeptList, "保密"));
        dialog.S_OK->click();
        return dialog.result();
    });
    form->T_move->trigger();
    EXPECT_EQ(scalar("SELECT Deptid FROM Userinfo WHERE Userid = '3'").toInt(), hidden);
    EXPECT_EQ(listed(), QStringList({"3"}));
    clickDept("一组");
    EXPECT_EQ(listed(), QStringList());
}

TEST(PictureRectTest, FitsThePictureToTheBox) {
    const struct {
        QSize picture;
        QRect drawn;
    } cases[] = {
        {{100, 80}, {60, 70, 100, 80}},
        {{221, 221}, {0, 0, 221, 221}},
        {{442, 200}, {0, 0, 221, 100}},
        {{200, 442}, {0, 0, 100, 221}},
        {{0, 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureRect({221, 221}, c.picture), c.drawn)
            << c.picture.width() << "x" << c.picture.height();
}

TEST_F(EmployeeWindowTest, PictureDialogLoadsAndClearsButKeepsTheName) {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.file("p.png")));
    TPicEditDlg dialog;
    EXPECT_EQ(dialog.size(), QSize(357, 306));
    // A window manager offers no maximise for a window whose least and greatest sizes are one.
    EXPECT_EQ(dialog.minimumSize(), QSize(357, 306));
    EXPECT_EQ(dialog.maximumSize(), QSize(357, 306));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::CustomizeWindowHint); // only the buttons named
    EXPECT_FALSE(dialog.Save->isEnabled());
    QString path = folder.file("p.png");
    setOpenFileHandler([&path](const QString&, int*) { return path; });
    dialog.Load->click();
    EXPECT_EQ(dialog.Picture.size(), QSize(30, 20));
    EXPECT_TRUE(dialog.Save->isEnabled());
    dialog.Clear->click();
    EXPECT_TRUE(dialog.Picture.isNull());
    EXPECT_FALSE(dialog.Save->isEnabled());
    EXPECT_FALSE(dialog.Clear->isEnabled());
    EXPECT_EQ(dialog.FileName, folder.file("p.png"));
    // An unreadable file is reported; the picture keeps what it held.
    dialog.Load->click();
    path = folder.file("missing.png");
    dialog.Load->click();
    EXPECT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(dialog.Picture.size(), QSize(30, 20));
    EXPECT_EQ(dialog.FileName, path);
    setOpenFileHandler(nullptr);
}

TEST_F(EmployeeWindowTest, AnImportFromTheWindowNeedsItsRightAndShowsTheNewCount) {
    // The text file is read in the PC's code page: plain letters keep the test clear of it.
    ASSERT_TRUE(exec(QString("UPDATE Dept SET DeptName = 'Works' WHERE Deptid = %1").arg(sub)));
    ASSERT_TRUE(exec(QString("UPDATE Dept SET DeptName = 'Team' WHERE Deptid = %1").arg(team)));
    ASSERT_TRUE(exec(QString("UPDATE Dept SET DeptName = 'Secret' WHERE Deptid = %1").arg(hidden)));
    writeFile("staff.txt", "2\tB2\tWorks\n20\tNew1\tWorks\n21\tNew2\tTeam\n4\tD2\tWorks\n22\tNew3\tSecret\n");
    QStringList shown;
    setModalRunner([&](QDialog& d) {
        shown << d.objectName();
        if (auto* import = qobject_cast<TFrmInUser*>(&d)) {
            import->Flname->setText(folder.file("staff.txt"));
            import->S_OKClick();
        }
        return int(QDialog::Accepted);
    });
    open();
    EXPECT_EQ(form->findChild<QLabel*>("SB_Panel1")->text(), "3");

    // Without the right of the data menu's import the window's own button opens nothing.
    CZY.Authority = QString(12, 'Y') + "N" + QString(19, 'Y');
    form->T_In->trigger();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(messages.boxes, QStringList({"您没有该功能的使用权限，请与管理员联系！"}));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Info}));

    CZY.Authority = AllRights();
    form->T_In->trigger();
    EXPECT_EQ(shown, QStringList({"FrmInUser"}));
    // Employee 4 and the department Secret lie outside the operator's departments: refused.
    EXPECT_EQ(rows("SELECT Userid, Name, Deptid FROM Userinfo WHERE Userid IN ('2', '20', '21', '22', '4') "
                   "ORDER BY Userid"),
              QStringList({QString("2|B2|%1").arg(sub), QString("20|New1|%1").arg(sub),
                           QString("21|New2|%1").arg(team), QString("4|丁|%1").arg(hidden)}));
    EXPECT_EQ(listed(), QStringList({"1", "2", "20", "21", "3"}));
    EXPECT_EQ(form->findChild<QLabel*>("SB_Panel1")->text(), "5");
}
