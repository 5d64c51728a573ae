// The employee editor: fields by device type, saving, the verification-mode editor and leaving.
#include "QtPrinters.h"
#include "app/Globals.h"
#include "staff/StaffFixture.h"
#include "staff/UnitEditUser.h"
#include "terminals/TerminalList.h"
#include "users/EmployeeData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTabWidget>
#include <QTest>

using namespace polldesk;
using namespace fingerprint;

namespace {
class EmployeeEditorTest : public StaffTest {
protected:
    std::unique_ptr<TFrmEditUser> open(int deviceType, int mode, const QString& user = {}) {
        Settings.DeviceType = deviceType;
        auto editor = std::make_unique<TFrmEditUser>(*window, window.get());
        editor->EditMode = static_cast<uint16_t>(mode);
        editor->SetDefaultDept(NodeDeptIdOfRoot());
        editor->SetCurrentUser(user);
        editor->show();
        return editor;
    }
    int NodeDeptIdOfRoot() { return count("SELECT MIN(Deptid) FROM Dept"); }
    template <typename T> static T* field(TFrmEditUser& e, const char* name) {
        T* w = e.findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    static void type(TFrmEditUser& e, const char* name, const QString& text) {
        field<QLineEdit>(e, name)->setText(text);
    }
    QVariant column(const QString& user, const char* col) {
        QSqlQuery q = exec(QString("SELECT %1 FROM Userinfo WHERE Userid = '%2'").arg(col, user));
        return q.next() ? q.value(0) : QVariant();
    }
};
} // namespace

TEST_F(EmployeeEditorTest, DeviceTypeZeroAddsASixDigitEmployeeToTheCheckedTerminals) {
    addTerminalRow("1", "A", 11, 1, "127.0.0.1");
    addTerminalRow("2", "B", 12, 1, "127.0.0.1");
    reloadList();
    window->TerminalList().SetChecked(1, false);
    Settings.DeviceType = 0;
    bool closed = false;
    WhenModal([&](QWidget* dialog) {
        auto* e = static_cast<TFrmEditUser*>(dialog);
        QTest::keyClicks(field<QLineEdit>(*e, "L_bh"), "1234567");
        EXPECT_EQ(field<QLineEdit>(*e, "L_bh")->text(), "123456");
        EXPECT_FALSE(field<QLineEdit>(*e, "L_kh")->isEnabled());
        EXPECT_FALSE(field<QComboBox>(*e, "L_zh")->isEnabled());
        type(*e, "L_bh", "5");
        type(*e, "L_xm", "Li");
        e->S_OKClick();
        closed = !e->isVisible();
    });
    messages.answers = {false};
    trigger("S_AddU");
    EXPECT_TRUE(closed);
    EXPECT_EQ(messages.boxes, QStringList{"保存人员成功，是否继续添加人员！"});
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::YesNo});
    EXPECT_EQ(messages.captions, QStringList{"请确认..."});
    EXPECT_EQ(column("5", "Name").toString(), "Li");
    EXPECT_EQ(column("5", "Cardnum").toString(), "");
    EXPECT_EQ(column("5", "Groupid").toInt(), 1);
    EXPECT_EQ(column("5", "UserFlag").toInt(), 0);
    EXPECT_EQ(column("5", "MgFlag").toInt(), 1);
    EXPECT_TRUE(column("5", "Brithday").isNull());
    EXPECT_EQ(column("5", "Deptid").toInt(), NodeDeptIdOfRoot());
    EXPECT_EQ(power("5"), QStringList{"1:0"});
    EXPECT_EQ(listedUsers(), QStringList{"5"});
}

// Numbers and passwords longer than device type 0 lets the user type (from a terminal with longer
// ids, a USB restore, Rotaworks) open whole, and saving unchanged changes only the opened row, as it
// was. Two employees whose numbers differ in the seventh digit show a cut number saving over the other.
TEST_F(EmployeeEditorTest, SavingAnOpenedEmployeeUnchangedKeepsItsRowWholeAndNoOther) {
    const struct {
        const char* opened;
        const char* openedPwd;
        const char* other;
        const char* otherPwd;
    } cases[] = {{"1234567", "1048575", "123456", "0000012"},
                 {"1234567", "0000012", "123456", "1048575"},
                 {"123456", "1048575", "1234567", "0000012"},
                 {"123456", "0000012", "1234567", "1048575"}};
    const auto rowOf = [this](const QString& user) {
        return QStringList{column(user, "Name").toString(), column(user, "Pwd").toString(),
                           column(user, "Cardnum").toString(), column(user, "MgFlag").toString()};
    };
    for (const auto& c : cases) {
        exec("DELETE FROM Userinfo");
        addUser(c.opened, "Opened", 1, c.openedPwd, 3);
        addUser(c.other, "Other", 1, c.otherPwd, 1);
        exec(QString("UPDATE Userinfo SET Cardnum = '77' WHERE Userid = '%1'").arg(c.opened));
        const QStringList opened = rowOf(c.opened);
        const QStringList other = rowOf(c.other);
        auto e = open(0, 1, c.opened);
        EXPECT_EQ(field<QLineEdit>(*e, "L_bh")->text(), c.opened);
        EXPECT_EQ(field<QLineEdit>(*e, "L_mm")->text(), c.openedPwd);
        messages.boxes.clear();
        e->S_OKClick();
        EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join(' ').toStdString();
        EXPECT_FALSE(e->isVisible()) << c.opened;
        EXPECT_EQ(rowOf(c.opened), opened) << c.opened << " " << c.openedPwd;
        EXPECT_EQ(rowOf(c.other), other) << c.opened << " " << c.openedPwd;
    }
}

// An employee deleted by another program while the editor shows it is not saved anywhere: the save
// reports it and the dialog stays open.
TEST_F(EmployeeEditorTest, SavingAnEmployeeNoLongerStoredIsReported) {
    addUser("1234567", "Gone");
    auto e = open(0, 1, "1234567");
    exec("DELETE FROM Userinfo");
    messages.boxes.clear();
    messages.kinds.clear();
    e->S_OKClick();
    EXPECT_EQ(messages.boxes, QStringList{"人员编号不存在 1234567"});
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::Error});
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 0);
}

TEST_F(EmployeeEditorTest, NumbersThatCannotBeSavedAreRefused) {
    addUser("77", "Old");
    addTerminalRow("1", "A", 11, 1, "127.0.0.1");
    reloadList();
    auto e = open(3, 0);
    const struct {
        const char* number;
        const char* box;
    } cases[] = {{"", "人员编号不能为空，请输入！"},
                 {"012", "人员编号首位不能是0，请重新输入！"},
                 {"77", "输入的人员编号已经存在，请重新输入！"}};
    for (const auto& c : cases) {
        messages.boxes.clear();
        type(*e, "L_bh", c.number);
        e->S_OKClick();
        EXPECT_EQ(messages.boxes, QStringList{c.box}) << c.number;
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->EditMode, 0);
    }
    EXPECT_EQ(column("77", "Name").toString(), "Old");
    EXPECT_TRUE(power("77").isEmpty());
}

// A stored password the terminals cannot hold as written is saved back as it is, whether its box is
// disabled (device type 9) or left unchanged, and never keeps the other fields from being saved.
TEST_F(EmployeeEditorTest, AStoredPasswordTheTerminalsCannotHoldNeverBlocksASave) {
    const struct {
        int deviceType;
        const char* pwd;
        const char* name; // typed over the stored "A"; "A" saves unchanged
    } cases[] = {{9, "1234567890", "A"},
                 {9, "1234567890", "Renamed"},
                 {0, "1234567890", "Renamed"},
                 {0, "12a", "A"},
                 {3, "0000000", "Renamed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceType << " " << c.pwd << " " << c.name);
        exec("DELETE FROM Userinfo");
        addUser("1", "A", 1, c.pwd);
        exec("UPDATE Userinfo SET Telephone = '1' WHERE Userid = '1'");
        auto e = open(c.deviceType, 1, "1");
        EXPECT_EQ(field<QLineEdit>(*e, "L_mm")->isEnabled(), c.deviceType != 9);
        type(*e, "L_xm", c.name);
        type(*e, "L_lxdh", "555");
        messages.boxes.clear();
        e->S_OKClick();
        EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join(' ').toStdString();
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(column("1", "Name").toString(), c.name);
        EXPECT_EQ(column("1", "Telephone").toString(), "555");
        EXPECT_EQ(column("1", "Pwd").toString(), c.pwd);
    }
}

// A password the user changed into one the terminals cannot hold as written (by cutting a longer
// stored one short: the box takes only six digits) is refused with an information box naming the
// rule, and nothing is saved; one that fits is saved. The refusal mends a fault: saved, the password
// would reach the terminals refused or changed, and the user would not know which.
TEST_F(EmployeeEditorTest, ATypedPasswordTheTerminalsCannotHoldIsRefused) {
    const struct {
        const char* stored;
        const char* typed; // what is left after one Backspace at the end
    } cases[] = {{"1234567890", "123456789"}, {"00000000", "0000000"}, {"12345678", "1234567"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec("DELETE FROM Userinfo");
        addUser("1", "A", 1, c.stored);
        auto e = open(0, 1, "1");
        type(*e, "L_xm", "Renamed");
        QLineEdit* pwd = field<QLineEdit>(*e, "L_mm");
        pwd->end(false);
        QTest::keyClick(pwd, Qt::Key_Backspace);
        ASSERT_EQ(pwd->text(), c.typed);
        messages.boxes.clear();
        messages.kinds.clear();
        messages.captions.clear();
        e->S_OKClick();
        EXPECT_EQ(messages.boxes,
                  QStringList{"密码不能写入考勤机，请输入数值不超过1048575的数字，数值前的0不超过5个！"});
        EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::Info});
        EXPECT_EQ(messages.captions, QStringList{"系统提示"});
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(column("1", "Name").toString(), "A");
        EXPECT_EQ(column("1", "Pwd").toString(), c.stored);

        type(*e, "L_mm", "000042");
        e->S_OKClick();
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(column("1", "Name").toString(), "Renamed");
        EXPECT_EQ(column("1", "Pwd").toString(), "000042");
    }
}

TEST_F(EmployeeEditorTest, VerifyModeMaskAndBoxes) {
    const struct {
        uint8_t mask;
        std::vector<int> boxes; // 1-based CB numbers
    } cases[] = {{6, {1}},
                 {0xC0, {2}},
                 {0x40, {3}},
                 {0x80, {4}},
                 {0x04, {5, 6}},
                 {0x03, {7}},
                 {0x01, {5}},
                 {0x02, {6}},
                 {0x38, {8}},
                 {0x20, {9, 10}},
                 {0x08, {9}},
                 {0x10, {10}},
                 {0xC0 | 0x03 | 0x08, {2, 7, 9}}};
    for (const auto& c : cases) {
        ModeBoxes expected{};
        for (int b : c.boxes)
            expected[static_cast<size_t>(b - 1)] = true;
        EXPECT_EQ(ShowVerifyMode(c.mask), expected) << int(c.mask);
        EXPECT_EQ(VerifyModeMask(expected), c.mask) << int(c.mask);
    }
    ModeBoxes b = ShowVerifyMode(6);
    b[1] = true;
    CheckModeBox(b, 1, 5);
    EXPECT_FALSE(b[0]);
    b[4] = b[5] = true;
    CheckModeBox(b, 5, 5);
    EXPECT_TRUE(b[4]);
    CheckModeBox(b, 5, 6); // type 6: number boxes exclude each other
    EXPECT_FALSE(b[4]);
}

TEST_F(EmployeeEditorTest, TypeFiveEditsTheMaskInThePanel) {
    auto e = open(5, 0);
    auto* mask = field<QLineEdit>(*e, "L_bdfs2");
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->text(), "6");
    EXPECT_TRUE(field<QPushButton>(*e, "S_Enroll10")->isEnabledTo(e->findChild<QWidget*>("GroupBox2")));
    e->L_bdfs2Click();
    auto* cb1 = field<QCheckBox>(*e, "CB1");
    EXPECT_TRUE(cb1->isChecked());
    field<QCheckBox>(*e, "CB2")->click();
    EXPECT_FALSE(cb1->isChecked());
    field<QPushButton>(*e, "B_OK")->click();
    EXPECT_EQ(mask->text(), "192");
    type(*e, "L_bh", "9");
    messages.answers = {false};
    e->S_OKClick();
    EXPECT_EQ(column("9", "UserFlag").toInt(), 192);
}

TEST_F(EmployeeEditorTest, EditingKeepsOrForcesTheStoredModeByType) {
    addUser("1", "A");
    exec("UPDATE Userinfo SET UserFlag = 44, Brithday = NULL, EmployDate = '2020-03-04' WHERE Userid = '1'");
    for (int t : {8, 9}) {
        auto e = open(t, 1, "1");
        e->S_OKClick();
        EXPECT_EQ(column("1", "UserFlag").toInt(), 44) << t;
    }
    auto e = open(11, 1, "1");
    EXPECT_FALSE(field<QLineEdit>(*e, "L_bdfs2")->isEnabled());
    EXPECT_FALSE(field<QComboBox>(*e, "L_bdfs")->isEnabled());
    EXPECT_FALSE(field<QLineEdit>(*e, "L_bh")->isEnabled());
    EXPECT_FALSE(e->findChild<TCheckedDate*>("L_csrq")->isChecked());
    EXPECT_EQ(e->findChild<TCheckedDate*>("L_pyrq")->text(), "2020-03-04");
    type(*e, "L_xm", "Renamed");
    e->S_OKClick();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(column("1", "UserFlag").toInt(), 6);
    EXPECT_EQ(column("1", "Name").toString(), "Renamed");
    EXPECT_TRUE(column("1", "Brithday").isNull());
    EXPECT_EQ(column("1", "EmployDate").toString(), "2020-03-04");
}

TEST_F(EmployeeEditorTest, ThePhotoTravelsInTheRowAndFingerBoxesShowTheFiles) {
    addUser("3", "C");
    writeTemplate("3", 0);
    writeTemplate("3", 4);
    auto e = open(6, 1, "3");
    EXPECT_TRUE(e->FingerBoxes[0]->isChecked());
    EXPECT_FALSE(e->FingerBoxes[1]->isChecked());
    EXPECT_TRUE(e->FingerBoxes[4]->isChecked());
    QImage photo(100, 120, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    e->SetPhoto(photo);
    e->S_OKClick();
    const QByteArray stored = column("3", "Picture").toByteArray();
    EXPECT_TRUE(stored.startsWith("BM"));
    auto again = open(6, 1, "3");
    EXPECT_EQ(again->Photo().size(), QSize(100, 120));
    again->SpeedButton3Click();
    again->S_OKClick();
    EXPECT_TRUE(column("3", "Picture").isNull());
    EXPECT_FALSE(QFile::exists(platform::AppPath() + "TempPic.bmp"));
}

TEST_F(EmployeeEditorTest, AnotherAddClearsTheFormAndExitRemovesOnlyUnsavedTemplates) {
    auto e = open(5, 0);
    type(*e, "L_bh", "20");
    type(*e, "L_xm", "T");
    field<QLineEdit>(*e, "L_bdfs2")->setText("64");
    writeTemplate("20", 0);
    messages.answers = {true};
    e->S_OKClick();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->EditMode, 0);
    EXPECT_TRUE(field<QLineEdit>(*e, "L_bh")->text().isEmpty());
    EXPECT_TRUE(field<QLineEdit>(*e, "L_xm")->text().isEmpty());
    EXPECT_EQ(field<QLineEdit>(*e, "L_bdfs2")->text(), "64");
    EXPECT_TRUE(QFile::exists(UserTemplatePath("20", 0)));
    // A second add with "yes" clears the form again.
    type(*e, "L_bh", "22");
    type(*e, "L_xm", "U");
    messages.answers = {true};
    e->S_OKClick();
    EXPECT_EQ(column("22", "UserFlag").toInt(), 64);
    EXPECT_TRUE(field<QLineEdit>(*e, "L_bh")->text().isEmpty());
    EXPECT_TRUE(field<QLineEdit>(*e, "L_bh")->isEnabled());

    // Enrolled for a number never saved: its files go on exit. The number of a stored employee
    // keeps its files.
    writeTemplate("21", 3);
    type(*e, "L_bh", "21");
    e->S_ExitClick();
    EXPECT_FALSE(QFile::exists(UserTemplatePath("21", 3)));
    auto other = open(5, 0);
    type(*other, "L_bh", "20");
    other->S_ExitClick();
    EXPECT_TRUE(QFile::exists(UserTemplatePath("20", 0)));
}

// Closing the editor takes the focus from the number being typed; the number is not checked then (the
// check would run on a dialog half gone and ask about a number nobody saves).
TEST_F(EmployeeEditorTest, ClosingWhileTypingANumberChecksNothing) {
    auto e = open(3, 0);
    QApplication::setActiveWindow(e.get());
    auto* number = field<QLineEdit>(*e, "L_bh");
    number->setFocus();
    QTest::keyClicks(number, "012");
    ASSERT_TRUE(number->hasFocus());
    messages.boxes.clear();
    e.reset();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join(' ').toStdString();
}
