// Tests the administrator password checks, its upgrade to a hash and failed writes.
#include "app/AdminPassword.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "QtPrinters.h"
#include "TempAppFolder.h"
#include "app/Globals.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace polldesk;

namespace {
// The settings are global to the process, so they are reset on both sides of a test to keep a
// password from reaching the next one.
class AdminPasswordTest : public ::testing::Test {
protected:
    void SetUp() override { Settings = SettingsGlobals{}; }
    void TearDown() override { Settings = SettingsGlobals{}; }
    QString storedInFile() const {
        return platform::IniFile(folder.file("RotaCheck.dat")).readString("SYSCONTROL", "AdminPwd", "<none>");
    }
    // The settings file cannot be written when a folder stands in its place.
    void blockSettingsFile() { ASSERT_TRUE(QDir(folder.path()).mkdir("RotaCheck.dat")); }
    TempAppFolder folder;
};
} // namespace

TEST_F(AdminPasswordTest, ScrambledPasswordIsReplacedByAHashAtTheFirstLogin) {
    // The password is scrambled with the key held in the settings, the one the check has to undo
    // it with.
    Settings.AdminPwd = platform::EncryptPassword("8888", Settings.AdminPwdKey);
    ASSERT_TRUE(AdminPasswordSet());
    EXPECT_FALSE(CheckAdminPassword("888"));
    // A wrong password must not trigger the upgrade, so the key is still absent from the file.
    EXPECT_EQ(storedInFile(), "<none>");

    EXPECT_TRUE(CheckAdminPassword("8888"));
    EXPECT_TRUE(platform::IsPasswordHash(Settings.AdminPwd));
    EXPECT_EQ(storedInFile(), Settings.AdminPwd);
    // This second check runs against the hash, where the first ran against the scrambled text.
    EXPECT_TRUE(CheckAdminPassword("8888"));
    EXPECT_FALSE(CheckAdminPassword("8889"));
}

TEST_F(AdminPasswordTest, UpgradeThatCannotBeWrittenKeepsTheOldValue) {
    const QString scrambled = platform::EncryptPassword("8888", Settings.AdminPwdKey);
    Settings.AdminPwd = scrambled;
    blockSettingsFile();
    // A failed write does not lock the administrator out: the right password is accepted, and the
    // old value stays in memory for a later login.
    EXPECT_TRUE(CheckAdminPassword("8888"));
    EXPECT_EQ(Settings.AdminPwd, scrambled);
}

TEST_F(AdminPasswordTest, ChangingWritesTheFileFirst) {
    EXPECT_FALSE(AdminPasswordSet());
    // With no password set, the empty text matches and other text does not.
    EXPECT_TRUE(AdminPasswordMatches(""));
    EXPECT_FALSE(AdminPasswordMatches("x"));

    ASSERT_TRUE(ChangeAdminPassword("新密码"));
    EXPECT_TRUE(AdminPasswordSet());
    EXPECT_TRUE(platform::IsPasswordHash(storedInFile()));
    EXPECT_TRUE(AdminPasswordMatches("新密码"));
    EXPECT_FALSE(AdminPasswordMatches(""));

    ASSERT_TRUE(ChangeAdminPassword(""));
    // An empty password is stored as empty text and not as its hash; otherwise a password would
    // still count as set.
    EXPECT_EQ(storedInFile(), "");
    EXPECT_FALSE(AdminPasswordSet());
}

TEST_F(AdminPasswordTest, ChangeThatCannotBeWrittenChangesNothing) {
    Settings.AdminPwd = platform::EncryptPassword("old", Settings.AdminPwdKey);
    const QString before = Settings.AdminPwd;
    blockSettingsFile();
    EXPECT_FALSE(ChangeAdminPassword("new"));
    EXPECT_EQ(Settings.AdminPwd, before);
    EXPECT_TRUE(AdminPasswordMatches("old"));
}
