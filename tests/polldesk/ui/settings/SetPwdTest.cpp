// Tests changing and removing the administrator password.
#include "IniFile.h"
#include "PasswordHash.h"
#include "QtPrinters.h"
#include "ScriptedMessages.h"
#include "TempAppFolder.h"
#include "app/AdminPassword.h"
#include "app/Globals.h"
#include "settings/UnitSetpwd.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {
// Fills the password dialog, presses its OK button and compares the boxes with the settings file
// and the global Settings. Each test gets a fresh folder, and its messages are recorded instead of
// shown. The password is kept as a hash, so tests verify it and do not compare it with the typed
// text.
class SetPwdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings is global and outlives a test, so it is reset before and after each one; a
        // password left over would change what the dialog accepts as the old one.
        Settings = SettingsGlobals{};
        dialog.show();
    }
    void TearDown() override { Settings = SettingsGlobals{}; }
    void enter(const QString& oldPass, const QString& newPass, const QString& rePass) {
        dialog.findChild<QLineEdit*>("OldPass")->setText(oldPass);
        dialog.findChild<QLineEdit*>("NewPass")->setText(newPass);
        dialog.findChild<QLineEdit*>("RePass")->setText(rePass);
        dialog.findChild<QPushButton*>("S_OK")->click();
    }
    QString stored() const {
        return platform::IniFile(folder.file("RotaCheck.dat")).readString("SYSCONTROL", "AdminPwd", "<none>");
    }
    // Members are built in this order and destroyed in reverse, so the folder and the recorded
    // messages are there for as long as the dialog is.
    TempAppFolder folder;
    ScriptedMessages messages;
    TFrmSetPwd dialog;
};
} // namespace

TEST_F(SetPwdTest, ChecksTheOldAndTheRepeatedPassword) {
    enter("x", "a", "a"); // no password set: only an empty entry matches
    enter("", "a", "b");
    EXPECT_EQ(messages.boxes,
              QStringList({"旧密码输入不正确，请重新输入！", "输入的新密码和确认密码不一致，请重新输入！"}));
    EXPECT_EQ(stored(), "<none>");
    EXPECT_TRUE(dialog.isVisible());

    enter("", "pw", "pw");
    EXPECT_EQ(messages.boxes.last(), "管理员密码修改成功！");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(platform::VerifyPasswordHash("pw", stored()));
    // The hash in memory and the one in the file have to be the same.
    EXPECT_EQ(Settings.AdminPwd, stored());
}

TEST_F(SetPwdTest, EmptyNewPasswordRemovesTheLogin) {
    ASSERT_TRUE(ChangeAdminPassword("pw"));
    enter("pw", "", "");
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(AdminPasswordSet());
}

TEST_F(SetPwdTest, UnwritableSettingsFileKeepsThePassword) {
    // A folder under the settings file's name makes the write fail whatever rights the user has.
    ASSERT_TRUE(QDir(folder.path()).mkdir("RotaCheck.dat"));
    enter("", "pw", "pw");
    ASSERT_EQ(messages.boxes.size(), 1);
    // Only the start is compared, because the reason after it depends on the system.
    EXPECT_TRUE(messages.boxes[0].startsWith("设置文件无法写入："));
    EXPECT_FALSE(AdminPasswordSet());
    EXPECT_TRUE(dialog.isVisible());
}
