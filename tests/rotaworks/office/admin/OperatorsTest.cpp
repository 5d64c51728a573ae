// Tests the operators window: rights texts, writes with their log lines, passwords.
#include "OpsFixture.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "admin/OperatorEdit.h"
#include "admin/OperatorWindows.h"
#include "admin/UnitPass.h"
#include "admin/Unitop.h"
#include "app/UnitLogin.h"
#include "database/DataModule.h"
#include "main/UnitMain.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace rotaworks;

// Checks operator administration at three levels: the conversions between rights texts and tick
// lists, the database writes with the log rows that go with them, and the forms driven through
// their actions. The fixture logs in as Admin and keeps Clerk as a second operator, so log rows
// can be told by Admin's id. Form tests select a row, start an insert or edit, change the widgets
// and save, then read the tables back with SQL. Boxes the forms raise are gathered in messages,
// whose answers also reply to the confirmation questions.
TEST(OperatorRightsTest, TextsAndChecks) {
    const std::vector<bool> yny = {true, false, true};
    // Three flags fill the first three places and 29 'N' pad the rest, so the text has 32 letters
    // however few flags come in.
    EXPECT_EQ(RightsText(yny), "YNY" + QString(29, 'N'));
    // Forty flags are cut to 32 letters; the last eight are dropped.
    EXPECT_EQ(RightsText(std::vector<bool>(40, true)), QString(32, 'Y'));
    EXPECT_EQ(RightsText({}), QString(32, 'N'));

    struct Case {
        const char* authority;
        // The count sets the length of the result, not the text: "YNY" asked for 4 gets a trailing
        // false, and "YYYYY" asked for 2 loses three letters.
        int count;
        std::vector<bool> checks;
    };
    const Case cases[] = {
        {"", 3, {false, false, false}}, // an empty text grants nothing
        {"YNY", 4, {true, false, true, false}},
        {"YxYy", 4, {true, false, true, false}}, // only 'Y' grants
        {"YYYYY", 2, {true, true}},
        {"Y", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightsChecks(c.authority, c.count), c.checks) << c.authority;
}

namespace {

// Fixture with two operators chosen to differ in each respect: Admin has all 32 rights, both
// departments and a hashed password, while Clerk has only the first and twelfth right, Sales alone
// and no password.
class OperatorsTest : public OpsTest {
protected:
    void SetUp() override {
        // The order matters: the base fixture comes first, Sales needs root's id as its parent,
        // and the login at the end needs Admin's id.
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        admin = addOperator("Admin", platform::HashPassword("secret", 1000), QString(32, 'Y'),
                            DeptItem(root) + DeptItem(sales));
        clerk = addOperator("Clerk", "", "YNNNNNNNNNNYNNNN" + QString(16, 'N'), DeptItem(sales));
        login(admin);
    }
    // Sorting by Logid fixes the order of the comparison. A row comes back as one text with its
    // columns joined by '|', operator id first.
    QStringList opLog() { return rows("SELECT OPid, OPlog FROM OPLog ORDER BY Logid"); }
    // Gives one letter per list item, so the length follows the list (16 by default) and not the
    // 32 letters that are stored.
    static QString checkedRights(const TFrmop& form) {
        QString r;
        for (int i = 0; i < form.C_limit->count(); ++i)
            r += form.C_limit->item(i)->checkState() == Qt::Checked ? 'Y' : 'N';
        return r;
    }
    // Finds the name in the query behind the grid and selects by source row. The comparison minds
    // case, and a name that is not found leaves the selection as it was without failing the test.
    static void selectOperator(TFrmop& form, const QString& name) {
        for (int r = 0; r < DM->QryOP.rowCount(); ++r)
            if (DM->QryOP.fieldValue(r, "Name").toString() == name) form.DB_OP->selectSourceRow(r);
    }
    int root = 0;
    int sales = 0;
    int admin = 0;
    int clerk = 0;
};

} // namespace

TEST_F(OperatorsTest, WritesBelongWithTheirLogLines) {
    QSqlDatabase d = db();
    QString error;
    // The id goes in as 0 and AddOperator writes the new one back into the record; the queries and
    // the deletion below depend on it.
    OperatorRecord bob{0, "Bob", "YY", "A2Z"};
    ASSERT_EQ(AddOperator(d, bob, "stored", "增加管理员 Bob", &error), OperatorWrite::Done);
    EXPECT_GT(bob.OPid, clerk);
    EXPECT_EQ(
        rows(QString("SELECT Name, Pwd, Authority, Deptpower FROM OPinfo WHERE OPid = %1").arg(bob.OPid)),
        QStringList({"Bob|stored|YY|A2Z"}));

    // Names compare as the login compares them.
    OperatorRecord twin{0, "bOB", "", ""};
    EXPECT_EQ(AddOperator(d, twin, "", "x"), OperatorWrite::SameName);
    OperatorRecord blank{0, "  ", "", ""};
    EXPECT_EQ(AddOperator(d, blank, "", "x"), OperatorWrite::EmptyName);
    OperatorRecord renamed{clerk, "BOB", "Y", ""};
    // Clerk may not take Bob's name even in capitals. The refusal comes without a log line, as the
    // list read further down shows.
    EXPECT_EQ(UpdateOperator(d, renamed, "修改管理员 BOB"), OperatorWrite::SameName);
    renamed.Name = "clerk"; // its own name in another case
    EXPECT_EQ(UpdateOperator(d, renamed, "修改管理员 clerk"), OperatorWrite::Done);
    EXPECT_EQ(rows(QString("SELECT Name, Pwd, Authority FROM OPinfo WHERE OPid = %1").arg(clerk)),
              QStringList({"clerk||Y"}));

    ASSERT_TRUE(DeleteOperator(d, bob.OPid, "删除管理员 Bob"));
    EXPECT_EQ(scalar(QString("SELECT count(*) FROM OPinfo WHERE OPid = %1").arg(bob.OPid)).toInt(), 0);
    // Three lines for the three writes that succeeded; the refused ones left none. The id in front
    // is that of the operator logged in, not of the one being changed.
    EXPECT_EQ(opLog(),
              QStringList({QString("%1|增加管理员 Bob").arg(admin), QString("%1|修改管理员 clerk").arg(admin),
                           QString("%1|删除管理员 Bob").arg(admin)}));

    // Without its log line an operator is neither added nor deleted.
    exec("DROP TABLE OPLog");
    OperatorRecord eve{0, "Eve", "", ""};
    EXPECT_EQ(AddOperator(d, eve, "", "增加管理员 Eve", &error), OperatorWrite::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DeleteOperator(d, clerk, "删除管理员 clerk"));
    EXPECT_EQ(UpdateOperator(d, renamed, "修改管理员 clerk", &error), OperatorWrite::Failed);
    EXPECT_FALSE(SetOperatorPassword(d, clerk, "pw", "修改管理员密码", &error));
    // The failed calls must leave the table as it was: no password for clerk, no Eve, and clerk
    // still present. A change that outlived its failed log line would show here.
    EXPECT_EQ(scalar(QString("SELECT Pwd FROM OPinfo WHERE OPid = %1").arg(clerk)).toString(), "");
    EXPECT_EQ(rows("SELECT Name FROM OPinfo ORDER BY OPid"), QStringList({"Admin", "clerk"}));
}

// Covers the three sources of the default password: no setting gives an empty text, a plain
// setting is hashed, and a setting that already is a hash is used as it stands.
TEST_F(OperatorsTest, DefaultPasswordIsStoredAsAHash) {
    EXPECT_EQ(DefaultOperatorPassword(), "");
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nDefaultOpPwd=start1\r\n");
    const QString hashed = DefaultOperatorPassword();
    EXPECT_TRUE(platform::IsPasswordHash(hashed));
    EXPECT_TRUE(platform::VerifyPasswordHash("start1", hashed));
    // Hashing this value again would make "kept" fail at the login, so it has to come back letter
    // for letter.
    const QString given = platform::HashPassword("kept", 1000);
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nDefaultOpPwd=" + given + "\r\n");
    EXPECT_EQ(DefaultOperatorPassword(), given);
}

// Tries a right and a wrong entry against a hash, an empty password and a scrambled one. Id 999
// with an empty entry must give NoOperator, so that a missing operator is not taken for one
// without a password.
TEST_F(OperatorsTest, PasswordChecksEveryStoredForm) {
    const int legacy = addOperator("Old", platform::EncryptPassword("abc", 5174), "", "");
    QSqlDatabase d = db();
    struct Case {
        int opid;
        const char* typed;
        PasswordCheck result;
    };
    const Case cases[] = {
        {admin, "secret", PasswordCheck::Match}, {admin, "Secret", PasswordCheck::Wrong},
        {admin, "", PasswordCheck::Wrong},       {clerk, "", PasswordCheck::Match},
        {clerk, "x", PasswordCheck::Wrong},      {legacy, "abc", PasswordCheck::Match},
        {legacy, "abd", PasswordCheck::Wrong},   {999, "", PasswordCheck::NoOperator},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckOperatorPassword(d, c.opid, c.typed, 5174), c.result) << c.opid << " " << c.typed;

    // The new value is stored as a hash, which ends the scrambled form for this operator.
    ASSERT_TRUE(SetOperatorPassword(d, legacy, "new", "修改管理员密码"));
    const QString stored = scalar(QString("SELECT Pwd FROM OPinfo WHERE OPid = %1").arg(legacy)).toString();
    EXPECT_TRUE(platform::VerifyPasswordHash("new", stored));
    ASSERT_TRUE(SetOperatorPassword(d, legacy, "", "修改管理员密码"));
    // The test for NULL is made in SQL because a NULL would also read back as an empty QString. An
    // empty password is stored as an empty text, not as the hash of one.
    EXPECT_EQ(scalar(QString("SELECT Pwd IS NOT NULL AND Pwd = '' FROM OPinfo WHERE OPid = %1").arg(legacy))
                  .toInt(),
              1);
    QString error;
    // An unknown id gives false with an empty error text, which sets it apart from a database
    // failure. It also writes no log line, so only the two successful changes are counted below.
    EXPECT_FALSE(SetOperatorPassword(d, 999, "x", "修改管理员密码", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(opLog().size(), 2);
}

// A new operator starts from the row shown before: inserting clears the name but keeps the ticks
// and departments, so Bob is stored with Clerk's rights and Sales.
TEST_F(OperatorsTest, NewOperatorTakesWhatIsShown) {
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nDefaultOpPwd=start1\r\n");
    TFrmop form(*dm);
    form.show();
    EXPECT_EQ(form.C_limit->count(), 16);
    // The form opens on Admin's row and shows its values, but the rights and the save action stay
    // disabled until an edit or insert begins.
    EXPECT_EQ(form.U_Name->text(), "Admin");
    EXPECT_EQ(checkedRights(form), QString(16, 'Y'));
    EXPECT_FALSE(form.C_limit->isEnabled());
    EXPECT_FALSE(form.T_Save->isEnabled());

    selectOperator(form, "Clerk");
    EXPECT_EQ(form.U_Name->text(), "Clerk");
    EXPECT_EQ(checkedRights(form), "YNNNNNNNNNNYNNNN");
    EXPECT_EQ(form.GetDeptPower(), DeptItem(sales));

    form.T_Insert->trigger();
    EXPECT_EQ(form.state(), TFrmop::State::Adding);
    EXPECT_TRUE(form.U_Name->text().isEmpty());
    // Selecting a row fills the fields from it, so the grid is locked while an entry is being
    // made.
    EXPECT_FALSE(form.DB_OP->isEnabled());
    EXPECT_TRUE(form.C_limit->isEnabled());
    EXPECT_FALSE(form.T_Del->isEnabled());
    form.U_Name->setText("Bob");
    form.T_Save->trigger();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();
    EXPECT_EQ(form.state(), TFrmop::State::Browsing);
    EXPECT_TRUE(form.DB_OP->isEnabled());
    const QStringList bob = rows("SELECT OPid, Authority, Deptpower, Pwd FROM OPinfo WHERE Name = 'Bob'");
    // Asserted rather than expected, because first() on an empty list is out of bounds.
    ASSERT_EQ(bob.size(), 1);
    const QStringList cells = bob.first().split('|');
    // The list supplies 16 letters and the other 16 are padded with 'N'.
    EXPECT_EQ(cells[1], "YNNNNNNNNNNYNNNN" + QString(16, 'N'));
    EXPECT_EQ(cells[2], DeptItem(sales));
    EXPECT_TRUE(platform::VerifyPasswordHash("start1", cells[3]));
    EXPECT_EQ(opLog(), QStringList({QString("%1|增加管理员 Bob").arg(admin)}));
    // The grid's current row moves from Clerk to the operator just added.
    EXPECT_EQ(DM->QryOP.fieldValue(form.DB_OP->currentSourceRow(), "Name"), "Bob");

    // Another row shows that row.
    selectOperator(form, "Admin");
    EXPECT_EQ(form.U_Name->text(), "Admin");
    EXPECT_EQ(checkedRights(form), QString(16, 'Y'));
    EXPECT_EQ(form.GetDeptPower(), DeptItem(root) + DeptItem(sales));
}

// Takes one operator through two saved changes and a cancelled one, each starting from what the
// last save stored.
TEST_F(OperatorsTest, RightsAndDepartmentsAreChangedAndStored) {
    const int empty = addOperator("Empty", "", "", "");
    TFrmop form(*dm);
    form.show();
    selectOperator(form, "Empty");
    // An empty rights text grants nothing and shows nothing granted. Kept on purpose against showing
    // all 16 ticked: the main window's rights rule says an empty text withholds every right, and a
    // form that ticked them all would show rights the menus refuse, and a save without a look would
    // grant them all.
    EXPECT_EQ(checkedRights(form), QString(16, 'N'));
    form.T_Edit->trigger();
    EXPECT_EQ(form.state(), TFrmop::State::Changing);
    EXPECT_EQ(form.U_Name->text(), "Empty");
    // Item 2 is the third letter, hence "NNY" and 29 'N'. SpeedButton1 ticks both departments.
    form.C_limit->item(2)->setCheckState(Qt::Checked);
    form.SpeedButton1->click();
    form.T_Save->trigger();
    EXPECT_EQ(rows(QString("SELECT Authority, Deptpower FROM OPinfo WHERE OPid = %1").arg(empty)),
              QStringList({"NNY" + QString(29, 'N') + "|" + DeptItem(root) + DeptItem(sales)}));

    form.T_Edit->trigger();
    // S_all reaches only the 16 listed rights, so the upper 16 letters stay 'N'. SpeedButton2
    // clears the departments, leaving just the one ticked next.
    form.S_all->click();
    form.SpeedButton2->click();
    // The iterator starts on the first item of the tree, the root. Its tick does not spread to
    // Sales, as the stored text shows.
    QTreeWidgetItemIterator it(form.DeptList);
    (*it)->setCheckState(0, Qt::Checked); // the root only
    form.T_Save->trigger();
    EXPECT_EQ(rows(QString("SELECT Authority, Deptpower FROM OPinfo WHERE OPid = %1").arg(empty)),
              QStringList({QString(16, 'Y') + QString(16, 'N') + "|" + DeptItem(root)}));

    // Cancel stores nothing.
    form.T_Edit->trigger();
    form.S_None->click();
    form.U_Name->setText("Other");
    form.T_Cancel->trigger();
    EXPECT_EQ(form.state(), TFrmop::State::Browsing);
    EXPECT_FALSE(form.C_limit->isEnabled());
    EXPECT_EQ(rows(QString("SELECT Name, Authority FROM OPinfo WHERE OPid = %1").arg(empty)),
              QStringList({"Empty|" + QString(16, 'Y') + QString(16, 'N')}));
    // Two changes were saved through the form, yet the log is empty: unlike adding and deleting,
    // they write no line.
    EXPECT_EQ(opLog(), QStringList());
}

// Refused on purpose: the login finds an operator by name, so a second operator under a repeated
// name could never log in, and a blank name could not be chosen at all.
TEST_F(OperatorsTest, NamesMustBeUniqueAndNotBlank) {
    TFrmop form(*dm);
    form.show();
    form.T_Insert->trigger();
    form.U_Name->setText("ADMIN");
    form.T_Save->trigger();
    form.U_Name->setText(" ");
    form.T_Save->trigger();
    // Both refusals are compared at once, in the order of the tries. The form stays in Adding
    // after them, so the name can be corrected without a new insert.
    EXPECT_EQ(messages.boxes, QStringList({"输入的管理员姓名与已有管理员重复！", "管理员姓名不能为空！"}));
    EXPECT_EQ(form.state(), TFrmop::State::Adding);
    EXPECT_TRUE(form.T_Save->isEnabled());
    form.U_Name->setText("Carol");
    form.T_Save->trigger();
    EXPECT_EQ(form.state(), TFrmop::State::Browsing);
    EXPECT_EQ(rows("SELECT Name FROM OPinfo ORDER BY OPid"), QStringList({"Admin", "Clerk", "Carol"}));
    // A new operator without a default password setting has none.
    EXPECT_EQ(scalar("SELECT Pwd FROM OPinfo WHERE Name = 'Carol'").toString(), "");
}

TEST_F(OperatorsTest, DeletingAsksAndSparesTheOperatorThemself) {
    TFrmop form(*dm);
    form.show();
    selectOperator(form, "Admin");
    form.T_Del->trigger();
    // One's own record is refused outright; the single box shows that no confirmation was asked.
    EXPECT_EQ(messages.boxes, QStringList({"管理员不能删除自己的资料！"}));
    EXPECT_EQ(messages.captions.last(), "提示信息");

    selectOperator(form, "Clerk");
    // The first question is answered no and the second yes, so the first try keeps both operators
    // and the second removes Clerk.
    messages.answers = {false, true};
    form.T_Del->trigger();
    EXPECT_EQ(messages.boxes.last(), " 确定要删除该管理员吗？");
    EXPECT_EQ(messages.captions.last(), "请确认...");
    EXPECT_EQ(scalar("SELECT count(*) FROM OPinfo").toInt(), 2);
    form.T_Del->trigger();
    EXPECT_EQ(rows("SELECT Name FROM OPinfo"), QStringList({"Admin"}));
    EXPECT_EQ(opLog(), QStringList({QString("%1|删除管理员 Clerk").arg(admin)}));
    // Once the row is gone the form shows the remaining operator instead of the deleted one.
    EXPECT_EQ(form.U_Name->text(), "Admin");
}

TEST_F(OperatorsTest, TheListOfRightsComesFromTheLanguageFile) {
    // The doubled backslashes put the characters \r\n into the value itself, where they separate
    // the three items; the single ones end the lines of the file.
    writeFile("Chinese.sta",
              "[Frmop]\r\nC_limit.Items.Text=Ops\\r\\nParams\\r\\nDepts\r\nLabel2.Caption=Name:\r\n"
              "DB_OPColumn1.Caption=Who\r\n[FrmUser]\r\nT_Save.Caption=Keep\r\n");
    TFrmop form(*dm);
    form.show();
    EXPECT_EQ(form.C_limit->count(), 3);
    EXPECT_EQ(form.C_limit->item(2)->text(), "Depts");
    EXPECT_EQ(form.Label2->text(), "Name:");
    // The save action takes its caption from [FrmUser], while the label and the column take theirs
    // from [Frmop].
    EXPECT_EQ(form.T_Save->text(), "Keep");
    EXPECT_EQ(form.DB_OP->model()->headerData(0, Qt::Horizontal).toString(), "Who");
    // Only the rights of the list are read and written.
    form.T_Edit->trigger();
    form.T_Save->trigger();
    // Admin had 32 'Y' before. With a list of three, the save keeps three and writes 'N' for the
    // other 29.
    EXPECT_EQ(scalar("SELECT Authority FROM OPinfo WHERE Name = 'Admin'").toString(),
              "YYY" + QString(29, 'N'));
}

// Admin edits their own record from the main window, and the session's data and menu entries must
// follow without a new login.
TEST_F(OperatorsTest, OwnChangesTakeEffectAtOnce) {
    // FormCreate goes through its own start with a login, so the fixture's connection is closed
    // first.
    dm->Disconnect();
    TFrmmain main(*dm);
    RegisterOperatorWindows(main, *dm);
    int shown = 0;
    // Takes the place of running a dialog modally: it receives the dialog, works its widgets and
    // returns the result. The login comes first, the operators window later, and other dialogs are
    // rejected.
    setModalRunner([&](QDialog& dialog) {
        if (auto* login = qobject_cast<TFrmLogin*>(&dialog)) {
            login->U_name_cmb->setCurrentText("Admin");
            login->U_Pass->setText("secret");
            login->SP_OK->click();
            return dialog.result();
        }
        auto* form = qobject_cast<TFrmop*>(&dialog);
        if (!form) return int(QDialog::Rejected);
        ++shown;
        form->show();
        form->T_Edit->trigger();
        form->U_Name->setText("Boss");
        form->C_limit->item(0)->setCheckState(Qt::Unchecked);
        form->SpeedButton2->click();
        form->T_Save->trigger();
        // The open window stays usable until it is closed.
        EXPECT_TRUE(form->T_Edit->isEnabled());
        // Read while the form is still open, so the entry must be disabled by the save and not by
        // closing the window.
        EXPECT_FALSE(main.Entry("G1")->isEnabled());
        return int(QDialog::Accepted);
    });
    folder.pointProgramsAtServer();
    ASSERT_TRUE(main.FormCreate());
    main.show();
    // All six start out enabled, so an entry found disabled later owes it to the edit.
    for (const char* entry : {"G1", "B1", "M1", "L2", "W1", "N11"})
        EXPECT_TRUE(main.Entry(entry)->isEnabled()) << entry;
    main.Entry("G1")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(CZY.Name, "Boss");
    // One 'N' for the unticked item, 15 'Y' for the rest of the list and 16 'N' beyond it make 32
    // letters.
    EXPECT_EQ(CZY.Authority, "N" + QString(31, 'Y').left(15) + QString(16, 'N'));
    // With no department ticked the id list is "-1" and not an empty text.
    EXPECT_EQ(CZY.DeptIds, "-1");
    EXPECT_EQ(main.findChild<QLabel*>("SB_Panel1")->text(), "  Boss");
    EXPECT_FALSE(main.Entry("G1")->isEnabled());
    EXPECT_FALSE(main.Entry("N11")->isEnabled());
    EXPECT_TRUE(main.Entry("M1")->isEnabled());
    EXPECT_TRUE(main.Entry("B1")->isEnabled());
}

TEST_F(OperatorsTest, OwnPasswordIsChangedAfterTheOldOneIsChecked) {
    struct Step {
        const char* oldPass;
        const char* newPass;
        const char* rePass;
        const char* box;
        bool closes;
    };
    // The stored password carries over between steps although each opens a new form. The third
    // step changes it to "n1", so "secret" is refused in the fourth and "n1" is needed in the
    // fifth.
    const Step steps[] = {
        {"Secret", "n1", "n1", "旧密码输入不正确，请重新输入！", false},
        {"secret", "n1", "n2", "输入的新密码和确认密码不一致，请重新输入！", false},
        {"secret", "n1", "n1", "管理员密码修改成功！", true},
        {"secret", "n2", "n2", "旧密码输入不正确，请重新输入！", false},
        {"n1", "n1", "n1", "管理员密码修改成功！", true}, // the same password again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.oldPass);
        messages.boxes.clear();
        TFrmPass form(*dm);
        form.show();
        form.OldPass->setText(s.oldPass);
        form.NewPass->setText(s.newPass);
        form.RePass->setText(s.rePass);
        form.S_OK->click();
        EXPECT_EQ(messages.boxes, QStringList({s.box}));
        // A refused try leaves the form open for another; only a successful change closes it with
        // Accepted.
        EXPECT_EQ(form.isVisible(), !s.closes);
        EXPECT_EQ(form.result() == QDialog::Accepted, s.closes);
        if (s.closes) {
            EXPECT_TRUE(form.OldPass->text().isEmpty() && form.NewPass->text().isEmpty());
        }
    }
    const QString stored = scalar(QString("SELECT Pwd FROM OPinfo WHERE OPid = %1").arg(admin)).toString();
    EXPECT_TRUE(platform::VerifyPasswordHash("n1", stored));
    // Changing one's own password writes no log line.
    EXPECT_EQ(opLog(), QStringList());

    // An operator without a password gives an empty old password, and may keep none.
    login(clerk);
    messages.boxes.clear();
    TFrmPass form(*dm);
    form.S_OK->click();
    EXPECT_EQ(messages.boxes, QStringList({"管理员密码修改成功！"}));
    EXPECT_EQ(scalar(QString("SELECT Pwd FROM OPinfo WHERE OPid = %1").arg(clerk)).toString(), "");
    // Cancel changes nothing.
    TFrmPass cancelled(*dm);
    // S_OK would accept this entry, since the old password is right and the new ones agree. That
    // the password stays empty is therefore due to S_Exit alone.
    cancelled.OldPass->setText("");
    cancelled.NewPass->setText("x");
    cancelled.RePass->setText("x");
    cancelled.S_Exit->click();
    EXPECT_EQ(scalar(QString("SELECT Pwd FROM OPinfo WHERE OPid = %1").arg(clerk)).toString(), "");
}
