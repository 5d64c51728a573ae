// Tests copying a terminal's users and templates into the database.
#include "users/UserBackup.h"
#include "TemplateFile.h"
#include "users/UserTestSupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace polldesk;
using namespace fingerprint;
using termsim::Request;
using termsim::Response;

namespace {

const QString kCaption = QStringLiteral("1[T]");

class UserBackupTest : public UserTest {
protected:
    bool start(const QString& model) {
        if (!connect(model)) return false;
        users.InstallCounters();
        return true;
    }
    // The sequence and count bytes of every batch request of `code`, as "01:12".
    QStringList batches(uint8_t code) const {
        QStringList out;
        for (const QByteArray& d : sent(code))
            out << QString::fromLatin1(d.left(1).toHex() + ':' + QByteArray::number(uint8_t(d[1])));
        return out;
    }
    static QString readLine(int total, int read) {
        return QStringLiteral("备份人员资料完成，记录总数：%1 ，读取成功：%2 ").arg(total).arg(read);
    }
};

} // namespace

TEST_F(UserBackupTest, NoUsersNoRows) {
    ASSERT_TRUE(start("KR700"));
    EXPECT_TRUE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "没有人员")}));
    EXPECT_TRUE(sent(Cmd::ReadUsers30).empty());
    EXPECT_TRUE(rows("SELECT * FROM Userinfo").isEmpty());
}

TEST_F(UserBackupTest, BatchesFollowTheRecordSize) {
    ASSERT_TRUE(start("KR700"));
    const struct {
        UserRecordKind kind;
        uint8_t code;
        int users;
        QStringList batches;
    } cases[] = {
        {UserRecordKind::Rec30, Cmd::ReadUsers30, 12, {"01:12"}},
        {UserRecordKind::Rec27, Cmd::ReadUsers27, 13, {"01:12", "00:1"}},
        {UserRecordKind::Rec84, Cmd::ReadUsers84, 7, {"01:6", "00:1"}},
        {UserRecordKind::Rec30, Cmd::ReadUsers30, 25, {"01:12", "00:12", "00:1"}},
    };
    for (const auto& c : cases) {
        users.clear();
        for (int i = 1; i <= c.users; ++i)
            users.add(simUser(uint64_t(1000 + i), "N" + QByteArray::number(i)));
        const int before = int(sent(c.code).size());
        host.infoLines.clear();
        ASSERT_TRUE(BackupUsers(host, c.kind, kCaption, 1)) << c.users;
        EXPECT_EQ(batches(c.code).mid(before), c.batches) << c.users;
        EXPECT_EQ(int(DM->MemUser.rows.size()), c.users);
        EXPECT_EQ(host.infoLines.value(0), line(kCaption, readLine(c.users, c.users)));
        EXPECT_EQ(rows("SELECT Name FROM Userinfo WHERE Userid = ?", {QString::number(1000 + c.users)}),
                  QStringList({"N" + QString::number(c.users)}));
    }
}

TEST_F(UserBackupTest, StoresUsersAndTheirTemplates) {
    ASSERT_TRUE(start("KR700"));
    termsim::SimUser known = simUser(5, "New", {2, 9});
    known.group = 2;
    known.attMode = 3;
    known.auth = 0xC0;
    users.add(known);
    termsim::SimUser fresh = simUser(6, "Li");
    fresh.hasCard = true;
    fresh.card = 70000;
    fresh.password = {0x40, 0x00, 0x7B};
    users.add(fresh);
    termsim::SimUser carded = simUser(7, "Zhao");
    carded.hasCard = true;
    carded.card = 4242;
    users.add(carded);
    addEmployee("5", "Old", "999", "111", 0, 1, 0);
    assign("5", "4");
    addEmployee("7", "Zhao", "", "111");
    exec("UPDATE UserPower SET PowerFlag = 9 WHERE ClientNumber = '4'");

    ASSERT_TRUE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(rows("SELECT Userid, Name, Cardnum, Pwd, Groupid, MgFlag, UserFlag, Deptid FROM Userinfo "
                   "ORDER BY Userid"),
              QStringList(
                  {"5|Old|111||2|3|3|<null>", "6|Li|70000|0123|0|1|0|<null>", "7|Zhao|4242||0|1|0|<null>"}));
    EXPECT_EQ(rows("SELECT Userid, ClientNumber, PowerFlag FROM UserPower ORDER BY Userid, ClientNumber"),
              QStringList({"5|3|3", "5|4|9", "6|3|1", "7|3|1"}));

    // Exactly the enrolled fingers, in finger order.
    const auto asked = sent(Cmd::DownloadTemplate);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], QByteArray::fromHex("000000000502"));
    EXPECT_EQ(asked[1], QByteArray::fromHex("000000000509"));
    FingerTemplate t{};
    ASSERT_TRUE(ReadTemplateFile(TemplateFilePath(5, 9), t));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(t.data()), 338), known.templates.at(9));

    EXPECT_EQ(host.infoLines,
              QStringList({line(kCaption, readLine(3, 3)), line(kCaption, "开始备份人员指纹..."),
                           line(kCaption, "备份人员完成")}));
    EXPECT_EQ(host.progressPosition, 3);
    EXPECT_EQ(host.progressMaximum, 3);
}

TEST_F(UserBackupTest, ModelWithoutFingerprintsDownloadsNoTemplate) {
    ASSERT_TRUE(start("UR700"));
    users.add(simUser(5, "x", {1, 2}));
    ASSERT_TRUE(BackupUsers30(host, kCaption, 1));
    EXPECT_TRUE(sent(Cmd::DownloadTemplate).empty());
    EXPECT_EQ(host.infoLines, QStringList({line(kCaption, readLine(1, 1)), line(kCaption, "备份人员完成")}));
}

TEST_F(UserBackupTest, FailedTemplate) {
    ASSERT_TRUE(start("KR700"));
    users.add(simUser(5, "x", {2, 3}));
    users.add(simUser(6, "x", {1}));
    users.failTemplates = {{5, 2}};
    ASSERT_TRUE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines.mid(2), QStringList({"5下载指纹 2 失败", line(kCaption, "备份人员完成")}));
    EXPECT_EQ(sent(Cmd::DownloadTemplate).size(), 3u);

    Settings.AutoDisconnect = true;
    host.infoLines.clear();
    EXPECT_FALSE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(host.infoLines.mid(2), QStringList({"5下载指纹 2 失败"}));
    EXPECT_EQ(sent(Cmd::DownloadTemplate).size(), 4u);
}

TEST_F(UserBackupTest, DamagedBatchesAreAskedForAgain) {
    ASSERT_TRUE(start("KR700"));
    for (int i = 1; i <= 13; ++i)
        users.add(simUser(uint64_t(i), "x"));

    // Three damaged replies, then a whole one.
    for (int i = 0; i < 3; ++i)
        terminal.pushFault(damagedFault(), Cmd::ReadUsers30);
    ASSERT_TRUE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(batches(Cmd::ReadUsers30), QStringList({"01:12", "10:12", "10:12", "10:12", "00:1"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Userinfo"), QStringList({"13"}));

    // A fourth damaged reply ends the backup before anything is stored.
    exec("DELETE FROM Userinfo");
    host.infoLines.clear();
    for (int i = 0; i < 4; ++i)
        terminal.pushFault(damagedFault(), Cmd::ReadUsers30);
    const int before = int(sent(Cmd::ReadUsers30).size());
    EXPECT_FALSE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(int(sent(Cmd::ReadUsers30).size()) - before, 4);
    EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "备份人员失败")}));
    EXPECT_TRUE(rows("SELECT * FROM Userinfo").isEmpty());
}

// A batch with the right code and status 0 is stored with the records it holds, however many: it is
// not asked for again.
TEST_F(UserBackupTest, AShortBatchIsStoredAsItCame) {
    ASSERT_TRUE(start("KR700"));
    for (int i = 1; i <= 13; ++i)
        users.add(simUser(uint64_t(i), "x"));
    users.shortBatches = {0, 1}; // each batch one record short
    ASSERT_TRUE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(batches(Cmd::ReadUsers30), QStringList({"01:12", "00:1"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Userinfo"), QStringList({"11"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Userinfo WHERE Userid IN ('12', '13')"), QStringList({"0"}));
    EXPECT_EQ(host.infoLines.value(0), line(kCaption, readLine(13, 13)));
    EXPECT_EQ(host.infoLines.last(), line(kCaption, "备份人员完成"));
}

TEST_F(UserBackupTest, RefusedOrMissingBatchEndsAtOnce) {
    ASSERT_TRUE(start("KR700"));
    users.add(simUser(5, "x"));
    // Another reply code fails after the time-out, not at once: the frame may be an earlier
    // request's late reply with this one's still to come (the price of never taking a late reply
    // for a later request's).
    const termsim::Fault faults[] = {statusFault(2), codeFault(0xC2), silentFault()};
    for (const termsim::Fault& f : faults) {
        host.infoLines.clear();
        terminal.pushFault(f, Cmd::ReadUsers30);
        const int before = int(sent(Cmd::ReadUsers30).size());
        EXPECT_FALSE(BackupUsers30(host, kCaption, 1));
        EXPECT_EQ(int(sent(Cmd::ReadUsers30).size()) - before, 1);
        EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "备份人员失败")}));
    }

    // The count cannot be read.
    host.infoLines.clear();
    terminal.setHandler(Cmd::GetRecordCount,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_FALSE(BackupUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "读取考勤机上的记录数信息失败")}));
    EXPECT_TRUE(rows("SELECT * FROM Userinfo").isEmpty());
}

TEST_F(UserBackupTest, StopAndDatabaseErrors) {
    ASSERT_TRUE(start("KR700"));
    users.add(simUser(5, "x"));
    users.add(simUser(6, "x"));
    BusyFlag = 0;
    EXPECT_FALSE(BackupUsers30(host, kCaption, 1));
    EXPECT_TRUE(sent(Cmd::ReadUsers30).empty());
    EXPECT_TRUE(host.infoLines.isEmpty());

    // A user's two rows are written together: a failing UserPower leaves no Userinfo row either.
    BusyFlag = 1;
    exec("DROP VIEW V_UserClient");
    exec("DROP TABLE UserPower");
    EXPECT_FALSE(BackupUsers30(host, kCaption, 1));
    EXPECT_TRUE(rows("SELECT * FROM Userinfo").isEmpty());
    ASSERT_EQ(host.infoLines.size(), 3);
    EXPECT_TRUE(host.infoLines[2].startsWith(line(kCaption, "人员资料数据库操作失败：")));
    EXPECT_TRUE(sent(Cmd::DownloadTemplate).empty());
}

// On the server link the first batch's reply is damaged and its repeat answered with a busy frame
// and the reply only after the exchange gave up (the time-outs are 1 s, the late reply comes at
// 1.4 s); the next repeat is answered 0.5 s after a busy frame. The terminal registers unasked at
// one moment or another, and it answers in the order it was asked or answers a registration query
// before its late reply. No batch takes another's reply: the backup reports done only with every
// user and template stored.
TEST_F(UserBackupTest, UnaskedRegistrationsAndEarlyAnswersNeverShiftTheBatchesOnTheServerLink) {
    const struct {
        const char* name;
        int registerAtMs;
        bool answerMeanwhile;
    } cases[] = {
        {"in order", -1, false},
        {"in order, registration between busy frame and late reply", 1200, false},
        {"in order, registration after the late reply", 1500, false},
        {"query answered first", -1, true},
        {"query answered first, registration between busy frame and late reply", 1200, true},
    };
    termsim::InstallModel(terminal, QStringLiteral("KR700"));
    users.InstallCounters();
    MachineInfo.Model = QStringLiteral("KR700");
    constexpr int kUsers = 60; // five batches of 12
    for (int i = 1; i <= kUsers; ++i)
        users.add(simUser(uint64_t(i), "N" + QByteArray::number(i), {1}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Userinfo");
        exec("DELETE FROM UserPower");
        for (const QString& file : QDir(folder.path() + "/Template").entryList(QDir::Files))
            QFile::remove(folder.path() + "/Template/" + file);
        termsim::Fault late;
        late.busyFrames = 1;
        late.busyPauseMs = 1400;
        late.registerAtMs = c.registerAtMs;
        late.answerMeanwhile = c.answerMeanwhile;
        termsim::Fault lateAgain;
        lateAgain.busyFrames = 1;
        lateAgain.busyPauseMs = 500;
        lateAgain.answerMeanwhile = c.answerMeanwhile;
        for (const termsim::Fault& f : {damagedFault(), late, lateAgain})
            terminal.pushFault(f, Cmd::ReadUsers30);
        CalledInLink link(host, terminal);
        ASSERT_TRUE(link.open());
        host.infoLines.clear();
        EXPECT_TRUE(BackupUsers30(host, kCaption, 1));
        EXPECT_EQ(rows("SELECT count(*) FROM Userinfo"), QStringList{QString::number(kUsers)});
        EXPECT_EQ(rows("SELECT count(*) FROM UserPower"), QStringList{QString::number(kUsers)});
        EXPECT_EQ(QDir(folder.path() + "/Template").entryList(QDir::Files).size(), kUsers);
        EXPECT_EQ(host.infoLines,
                  QStringList({line(kCaption, readLine(kUsers, kUsers)),
                               line(kCaption, "开始备份人员指纹..."), line(kCaption, "备份人员完成")}));
        QThread::msleep(1000); // whatever was still to come has come
    }
}
