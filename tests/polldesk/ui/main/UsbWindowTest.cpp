// The USB-disk tab of the main window against a drive in the test's program folder.
#include "MainWindowFixture.h"

#include "app/Globals.h"
#include "usbdisk/UsbDisk.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace polldesk;

namespace {

// Runs the USB commands on the window of MainWindowTest, with the search for drives replaced by
// the list in drives. The lambda reads that list at each call, so a test plugs a drive in or out
// by assigning to it; it starts empty.
class UsbWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The slash at the end matters, because paths are made by appending to it. The folder is
        // not created here; a test that needs it calls mkpath.
        drive = folder.file("stick/");
        SetDriveSource([this] { return drives; });
    }
    void TearDown() override {
        // The source is set outside the fixture and its lambda holds this, so it is removed before
        // the fixture is torn down.
        SetDriveSource(nullptr);
        MainWindowTest::TearDown();
    }
    void put(const QString& relative, const QByteArray& content) {
        // Makes the parent folders first, since opening a file for writing does not create them:
        // "4/bak.kq" needs stick/4.
        QDir().mkpath(QFileInfo(drive + relative).absolutePath());
        QFile f(drive + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QComboBox* driveCombo() { return window->findChild<QComboBox*>("C_U"); }
    QString drive;
    QStringList drives;
};

} // namespace

TEST_F(UsbWindowTest, NoDriveAsksForOne) {
    for (const char* command : {"U_Record", "U_Restore", "U_Backup"}) {
        messages.boxes.clear();
        trigger(command);
        EXPECT_EQ(messages.boxes, QStringList{QStringLiteral("请先插入U盘！")}) << command;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 0);
}

TEST_F(UsbWindowTest, RefreshListsTheDrivesAndSelectsTheLast) {
    drives = {QStringLiteral("/media/a/"), QStringLiteral("/media/b/")};
    trigger("U_Refresh");
    ASSERT_EQ(driveCombo()->count(), 2);
    EXPECT_EQ(driveCombo()->currentText(), QStringLiteral("/media/b/"));
    EXPECT_FALSE(driveCombo()->isEditable());
    drives.clear();
    trigger("U_Refresh");
    // With an empty list nothing may stay selected, or a command could go on with a drive that has
    // been pulled out.
    EXPECT_EQ(driveCombo()->currentIndex(), -1);
}

TEST_F(UsbWindowTest, RecordsAreReadFromTheFoundDrive) {
    QDir().mkpath(drive);
    drives = {drive};
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('3', 'C')");
    // A punch of user 3 at 2000-01-02 08:00:00 in the folder of terminal 4.
    put(QStringLiteral("4/bak.kq"), QByteArray::fromHex("000001"
                                                        "0000000003"
                                                        "00007080"
                                                        "01"
                                                        "00"
                                                        "000000"));
    // Stands for the output of an earlier command, which the next one has to clear before it
    // writes its own.
    window->findChild<QPlainTextEdit*>("cx_info")->appendPlainText(QStringLiteral("old line"));
    // The bytes 00007080 are 28800, eight hours in seconds, so the expected 08:00:00 is counted
    // from midnight of 2000-01-02. The record holds no 4; the terminal number in Sensorid comes
    // from the folder's name.
    trigger("U_Record");
    // No refresh was triggered, so the command has looked for the drive itself.
    EXPECT_EQ(driveCombo()->currentText(), drive);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Checkinout WHERE Userid = '3' AND CheckTime = '2000-01-02 08:00:00' "
              "AND Sensorid = '4'"),
        1);
    const QString shown = window->findChild<QPlainTextEdit*>("cx_info")->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("old line")));
    EXPECT_TRUE(shown.contains(QStringLiteral("考勤记录总数：1 ；读取成功：1")));
}

TEST_F(UsbWindowTest, BackupThenRestore) {
    QDir().mkpath(drive);
    drives = {drive};
    exec("INSERT INTO Userinfo (Userid, Name, Pwd, MgFlag) VALUES ('11', 'Kim', '42', 3)");
    trigger("U_Backup");
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(drive + QStringLiteral("QUELT-C/YG")));
    EXPECT_TRUE(QFileInfo::exists(drive + QStringLiteral("bak.yg2")));
    EXPECT_EQ(memoTexts().last(), QStringLiteral("备份人员信息到U盘 完成！"));
    // Without this the row would still be there and the count of 1 would prove nothing about the
    // restore.
    exec("DELETE FROM Userinfo");
    trigger("U_Restore");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid = '11' AND Name = 'Kim' AND Pwd = '42' AND "
                    "MgFlag = 3"),
              1);
}

TEST_F(UsbWindowTest, BackupFailureShowsTheError) {
    // The drive is listed but its folder does not exist. The command therefore gets past the
    // request to insert a disk and fails at writing. The employee below gives it something to
    // write.
    drives = {folder.file("gone/")};
    exec("INSERT INTO Userinfo (Userid) VALUES ('1')");
    trigger("U_Backup");
    ASSERT_EQ(messages.kinds.size(), 1u);
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Error);
}

TEST_F(UsbWindowTest, OpeningTheTabLooksForDrives) {
    auto* ribbon = window->findChild<QTabWidget*>("dxRibbon1");
    drives = {QStringLiteral("/media/a/")};
    // Changing the page is enough to read the drives; no command is triggered.
    ribbon->setCurrentWidget(ribbon->findChild<QWidget*>("dxRibbon1Tab5"));
    EXPECT_EQ(driveCombo()->currentText(), QStringLiteral("/media/a/"));
    // Another tab leaves the list alone; coming back reads it again.
    drives = {QStringLiteral("/media/a/"), QStringLiteral("/media/c/")};
    ribbon->setCurrentWidget(ribbon->findChild<QWidget*>("dxRibbon1Tab1"));
    // The source already offers two drives, so a count of 1 shows that this tab did not read it.
    EXPECT_EQ(driveCombo()->count(), 1);
    ribbon->setCurrentWidget(ribbon->findChild<QWidget*>("dxRibbon1Tab5"));
    EXPECT_EQ(driveCombo()->currentText(), QStringLiteral("/media/c/"));
}
