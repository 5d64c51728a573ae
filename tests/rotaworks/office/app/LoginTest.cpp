// Tests the operator login: tries, password upgrade and the dialog.
#include "app/Login.h"
#include "OfficeFixture.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "TextCodec.h"
#include "WindowPlace.h"
#include "admin/OperatorEdit.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeSettings.h"
#include "app/UnitAdminPwd.h"
#include "app/UnitLogin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace rotaworks;

namespace {

// Exercises the operator login both directly through TLoginCheck and through its dialog with
// clicks and keys. The fixture stores one operator for each form of password: hashed, scrambled
// and empty. An accepted try fills the global CZY, where the tests read the result, and turns a
// scrambled password into a hash. Wrong tries are counted in the TLoginCheck object, so a sequence
// needs a new one and a cleared CZY. The last tests look at where the start-up dialogs, their
// boxes and the name list open.
class LoginTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        ReadSettings();
        connect();
        // Inserted first into the new database, which gives Admin the OPid of 1 expected later.
        addOperator("Admin", platform::HashPassword("right", 1000), "YNYY", "A1ZA5ZA12Z");
        // Forty 'Y' are more than the 32 letters a session keeps, and the department text is
        // empty, so this operator covers both edges.
        addOperator("Clerk", platform::EncryptPassword("old", 5174), QString(40, 'Y'), "");
        addOperator("NoPwd", "", "", "A3Z");
    }
    // Stores the password exactly as given, so the caller picks its form. A failed ASSERT_TRUE
    // here leaves only this helper; the calling test goes on.
    void addOperator(const QString& name, const QString& pwd, const QString& authority,
                     const QString& depts) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO OPinfo (Name, Pwd, Authority, Deptpower) VALUES (?, ?, ?, ?)");
        q.addBindValue(name);
        q.addBindValue(pwd);
        q.addBindValue(authority);
        q.addBindValue(depts);
        ASSERT_TRUE(q.exec());
    }
};

using R = TLoginCheck::Result;

} // namespace

TEST_F(LoginTest, SequencesOfTries) {
    struct Step {
        const char* name;
        const char* password;
        R result;
    };
    struct Sequence {
        const char* title;
        std::vector<Step> steps;
    };
    // Wrong passwords add up across names, while unknown names use up no try. Admin, Clerk and
    // Admin again make three, after which even the right password gives TooManyTries.
    const Sequence sequences[] = {
        {"right at once", {{"Admin", "right", R::Accepted}}},
        {"name in another case", {{"aDMIN", "right", R::Accepted}}},
        {"unknown names never count",
         {{"Nobody", "x", R::UnknownName},
          {"", "", R::UnknownName},
          {"Nobody", "x", R::UnknownName},
          {"Nobody", "x", R::UnknownName},
          {"Admin", "right", R::Accepted}}},
        {"wrong then right", {{"Admin", "wrong", R::WrongPassword}, {"Admin", "right", R::Accepted}}},
        {"three strikes over several names",
         {{"Admin", "a", R::WrongPassword},
          {"Nobody", "b", R::UnknownName},
          {"Clerk", "c", R::WrongPassword},
          {"Admin", "right", R::Accepted}}},
        {"third wrong ends it",
         {{"Admin", "a", R::WrongPassword},
          {"Clerk", "b", R::WrongPassword},
          {"Admin", "c", R::TooManyTries},
          {"Admin", "right", R::TooManyTries}}},
        {"case of the password counts", {{"Admin", "RIGHT", R::WrongPassword}}},
        {"legacy scrambled value", {{"Clerk", "old", R::Accepted}}},
        {"empty password", {{"NoPwd", "x", R::WrongPassword}, {"NoPwd", "", R::Accepted}}},
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.title);
        // Without this, LoggedIn would still be set from the sequence before.
        CZY = TCZY{};
        TLoginCheck check(5174);
        QSqlDatabase d = db();
        for (const Step& step : s.steps)
            EXPECT_EQ(check.attempt(d, step.name, step.password), step.result)
                << step.name << "/" << step.password;
        // In these sequences Accepted comes only as the last step, so that step tells whether
        // someone is logged in at the end.
        const bool accepted = s.steps.back().result == R::Accepted;
        EXPECT_EQ(CZY.LoggedIn, accepted);
    }
}

// A legacy scrambled password holds its bytes in the PC's code page of the settings file, as the
// terminal program reads its own.
TEST_F(LoginTest, ALegacyPasswordIsReadInTheSettingsCodePage) {
    const QString password = QStringLiteral(u"考勤");
    // The two characters have different bytes in 936 and 950, so both rounds match only if the
    // code page is taken from the settings.
    for (const int codePage : {936, 950}) {
        SCOPED_TRACE(codePage);
        writeFile("RotaCheck.dat", QStringLiteral("[SYSCONTROL]\r\nSystemCodePage=%1\r\n").arg(codePage));
        ReadSettings();
        // The first round leaves this operator with a hash, so it is removed and stored again in
        // scrambled form.
        ASSERT_TRUE(exec("DELETE FROM OPinfo WHERE Name = 'Old'"));
        addOperator("Old", platform::EncryptPassword(platform::encodeCodePage(password, codePage), 5174), "",
                    "");
        QSqlDatabase d = db();
        const int opid = scalar("SELECT OPid FROM OPinfo WHERE Name = 'Old'").toInt();
        // Has to run before the login, which replaces the scrambled value it is meant to test.
        EXPECT_EQ(CheckOperatorPassword(d, opid, password, 5174), PasswordCheck::Match);
        TLoginCheck check(5174);
        EXPECT_EQ(check.attempt(d, "Old", password), R::Accepted);
        EXPECT_TRUE(platform::IsPasswordHash(scalar("SELECT Pwd FROM OPinfo WHERE Name = 'Old'").toString()));
    }
}

TEST_F(LoginTest, LoginFillsTheOperatorAndUpgradesALegacyPassword) {
    QSqlDatabase d = db();
    TLoginCheck check(5174);
    ASSERT_EQ(check.attempt(d, "Admin", "right"), R::Accepted);
    EXPECT_EQ(CZY.OPid, 1);
    EXPECT_EQ(CZY.Name, "Admin");
    EXPECT_EQ(CZY.Authority, "YNYY");
    EXPECT_EQ(CZY.Deptpower, "A1ZA5ZA12Z");
    // Each id stands between an 'A' and a 'Z', so "A1ZA5ZA12Z" becomes "1,5,12".
    EXPECT_EQ(CZY.DeptIds, "1,5,12");

    TLoginCheck clerk(5174);
    ASSERT_EQ(clerk.attempt(d, "Clerk", "old"), R::Accepted);
    EXPECT_EQ(CZY.Authority.size(), 32);
    // An empty department text gives "-1", not an empty list.
    EXPECT_EQ(CZY.DeptIds, "-1");
    const QString stored = scalar("SELECT Pwd FROM OPinfo WHERE Name = 'Clerk'").toString();
    EXPECT_TRUE(platform::IsPasswordHash(stored));
    EXPECT_TRUE(platform::CheckStoredPassword("old", stored, 5174, 936));
    // A second login now goes against the hash, showing that the upgrade kept the password itself.
    TLoginCheck again(5174);
    EXPECT_EQ(again.attempt(d, "Clerk", "old"), R::Accepted);
}

TEST_F(LoginTest, DialogCountsDownAndCloses) {
    TFrmLogin login(db(), 5174);
    // "1" offers the names in the combo box and "0" shows a field to type the name in.
    login.Prepare("1", {"Clerk", "admin", "NoPwd", "ADMIN"});
    EXPECT_FALSE(login.U_name->isVisibleTo(&login));
    EXPECT_TRUE(login.U_name_cmb->isVisibleTo(&login));
    EXPECT_EQ(login.U_name_cmb->currentIndex(), 3); // the last "ADMIN" in any case

    login.U_Pass->setText("bad");
    login.SP_OK->click();
    login.SP_OK->click();
    ASSERT_EQ(messages.boxes.size(), 2);
    EXPECT_EQ(messages.boxes[0], "管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！");
    EXPECT_EQ(messages.boxes[1], "管理员密码输入错误，还有 1 次机会，\r\n请重新输入您的密码！");
    EXPECT_EQ(messages.captions[0], "提示信息");
    // Another operator does not bring back the tries: this is Clerk's first wrong password but the
    // dialog's third, so it closes.
    login.U_name_cmb->setCurrentIndex(0);
    login.U_Pass->setText("wrong");
    login.SP_OK->click();
    EXPECT_EQ(messages.boxes.back(), "管理员密码输入错误，系统终止运行！");
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.LoggedIn());
}

TEST_F(LoginTest, DialogWithTypedNameAndKeys) {
    TFrmLogin login(db(), 5174);
    login.Prepare("0", {"Admin"});
    EXPECT_TRUE(login.U_name->isVisibleTo(&login));
    EXPECT_FALSE(login.U_name_cmb->isVisibleTo(&login));
    login.show();
    QTest::keyClicks(login.U_name, "Nobody");
    // Return in the name field does not try the login yet; the single box expected below comes
    // from Return in the password field.
    QTest::keyClick(login.U_name, Qt::Key_Return);
    QTest::keyClicks(login.U_Pass, "right");
    QTest::keyClick(login.U_Pass, Qt::Key_Return);
    ASSERT_EQ(messages.boxes, QStringList({"管理员输入错误！"}));
    EXPECT_FALSE(login.LoggedIn());
    login.U_name->setText("Admin");
    // The password is not typed again: after an unknown name the dialog keeps it, so correcting
    // the name is enough.
    QTest::keyClick(login.U_Pass, Qt::Key_Return);
    EXPECT_TRUE(login.LoggedIn());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(CZY.Name, "Admin");

    TFrmLogin second(db(), 5174);
    second.Prepare("1", {"Clerk"});
    // Admin is not in this list, so no name is preselected.
    EXPECT_EQ(second.U_name_cmb->currentIndex(), -1);
    second.show();
    QTest::keyClick(second.U_Pass, Qt::Key_Escape);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_FALSE(second.LoggedIn());
}

// The login and the first administrator password open in the middle of the screen, although the
// main window they belong to is not shown yet.
TEST_F(LoginTest, StartUpDialogsOpenInTheMiddleOfTheScreen) {
    QWidget hiddenMain;
    TFrmLogin login(db(), 5174, &hiddenMain);
    TFrmAdminPwd firstPassword(&hiddenMain);
    EXPECT_EQ(firstPassword.windowTitle(), "设置管理员密码");
    for (QDialog* dialog : {static_cast<QDialog*>(&login), static_cast<QDialog*>(&firstPassword)}) {
        dialog->show();
        // The available area leaves out panels and docks. Two pixels of difference are allowed for
        // the rounding of odd sizes.
        const QPoint offset = dialog->frameGeometry().center() - dialog->screen()->availableGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << dialog->objectName().toStdString();
        dialog->hide();
    }
}

// The frameless login is made where it opens, so that a window manager places it there from the
// start; its boxes open over it, with the login as their parent, and its name list drops down from
// its combo.
TEST_F(LoginTest, TheLoginsBoxesAndNameListOpenOverIt) {
    QWidget hiddenMain;
    TFrmLogin login(db(), 5174, &hiddenMain);
    login.Prepare("1", {"Clerk", "Admin", "NoPwd"});
    // Set up before show() so that it is there when the window is made.
    const NativeWindowPlace place(&login);
    login.show();
    place.expectMadeInTheMiddle();

    platform::setMessageHandler(nullptr); // real boxes
    SeenBox seen;
    // A real box is modal and holds click() until it is closed, so its reader must be in place
    // before the click.
    ReadNextBox(seen);
    login.U_Pass->setText("wrong");
    login.SP_OK->click();
    ExpectInfoBoxOver(seen, &login, "提示信息", "管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！");

    QComboBox* names = login.U_name_cmb;
    names->showPopup();
    // The view's window is the popup itself; its geometry is taken while it is open.
    const QRect list = names->view()->window()->geometry();
    const QRect combo(names->mapToGlobal(QPoint(0, 0)), names->size());
    names->hidePopup();
    EXPECT_EQ(list.left(), combo.left());
    // The list may open below the combo or over it, but must touch it. QRect's bottom() is the
    // last row inside, so a list directly below starts at bottom() + 1.
    EXPECT_LE(list.top(), combo.bottom() + 1);
    EXPECT_GE(list.bottom(), combo.top() - 1);
}
