// The USB-disk exchange against a drive in a temporary folder: finding files, importing records,
// users and templates, and writing the backup.
#include "usbdisk/UsbDisk.h"
#include "AppPath.h"
#include "Clock.h"
#include "Database.h"
#include "DbTestSupport.h"
#include "Schema.h"
#include "TempAppFolder.h"
#include "app/Globals.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace polldesk;
using namespace fingerprint;
using namespace tallydb;

namespace {

// Big-endian, filled from the last byte backwards: be(0x010203, 3) gives 01 02 03. Bits of `v`
// above the width are dropped and a short value is padded with zeros in front.
QByteArray be(uint64_t v, int width) {
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        out[i] = static_cast<char>(v & 0xFF);
    return out;
}

// A punch of `user` at the given seconds after 2000-01-02 00:00:00.
QByteArray record(uint64_t user, uint32_t seconds, uint8_t verify = 1, uint8_t state = 0, uint32_t work = 0) {
    // 5 + 4 + 1 + 1 + 3 = 14 bytes, so a file of n records is 3 + 14n bytes long once the count is
    // in front.
    return be(user, 5) + be(seconds, 4) + be(verify, 1) + be(state, 1) + be(work, 3);
}

// Puts the true number of entries in front, as three bytes, and joins the entries without
// separators. Tests that need a count at odds with the content write it with be() instead.
QByteArray counted(const QList<QByteArray>& entries) {
    QByteArray out = be(static_cast<uint64_t>(entries.size()), 3);
    for (const QByteArray& e : entries)
        out += e;
    return out;
}

// Terminal layout of a user: 5 + 3 + 4 + 10 + 1 + 1 + 1 + 2 + 1 = 28 bytes. The name is cut or
// padded to 10 bytes, but `pwd` is added as it comes, so it must be exactly 3 bytes or every field
// behind it shifts.
QByteArray user28(uint64_t id, const QByteArray& pwd, uint32_t card, const QByteArray& name, uint8_t auth,
                  uint8_t group = 1, uint8_t mode = 2) {
    // A password of FF FF FF and a card of FF FF FF FF mean none: both come back as empty columns.
    QByteArray e = be(id, 5) + pwd + be(card, 4) + name.leftJustified(10, '\0', true);
    return e + be(0, 1) + be(group, 1) + be(mode, 1) + be(0, 2) + be(auth, 1);
}

// A ramp of bytes that starts at the seed and wraps at 256. Different seeds differ in every byte,
// so a template stored under the wrong finger fails the comparison.
FingerTemplate sampleTemplate(uint8_t seed) {
    FingerTemplate t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(seed + i);
    return t;
}

// Stands before the count in an exchange-folder user file, so the first user there begins at
// offset 6 and not 3.
const QByteArray kYgHead("\xA5\x01\x25", 3);

// Exchange layout of a user: 5 + 3 + 4 + 64 + 1 + 1 + 1 + 2 + 1 = 82 bytes, with neither password
// nor card. The name starts at offset 12 and is UTF-8; the byte at offset 78, here 6, becomes
// UserFlag, and the last one, 0x40, becomes MgFlag 1.
QByteArray user82(uint64_t id, const QByteArray& name) {
    return be(id, 5) + be(0xFFFFFF, 3) + be(0xFFFFFFFF, 4) + name.leftJustified(64, '\0', true) + be(0, 1) +
           be(1, 1) + be(6, 1) + be(0, 2) + be(0x40, 1);
}

// Gives each test its own folder with a fresh database and an empty directory that plays the
// drive. Settings, the clock and the busy flag are global to the process, so they are set before
// and put back after each test; a code page chosen in one would otherwise reach the next.
class UsbDiskTest : public ::testing::Test {
protected:
    // The order matters: the connection must be open before the schema is made, and the status
    // table is read from that schema. A failed ASSERT leaves SetUp at once, and googletest then
    // skips the test body but still runs TearDown.
    void SetUp() override {
        Settings = SettingsGlobals{};
        platform::setClock([] { return QDateTime(QDate(2014, 1, 2), QTime(3, 4, 5)); });
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection(kConnection, folder.dbConnection(), folder.path(), &error))
            << error.toStdString();
        QSqlDatabase d = db();
        ASSERT_TRUE(EnsureSchema(d, &error)) << error.toStdString();
        UpgradeSchema(d);
        ASSERT_TRUE(LoadStatusTable(d, &error)) << error.toStdString();
        host.databaseConnection = kConnection;
        // The commands raise the busy flag themselves; a reader called alone finds it up.
        BusyFlag = 1;
        // The closing slash is needed: tests and helpers build paths by adding a relative name
        // straight to `drive`.
        drive = folder.file("drive/");
        ASSERT_TRUE(QDir().mkpath(drive));
    }
    // Runs before the members are destroyed, so the database is closed while the folder it lies in
    // still exists.
    void TearDown() override {
        BusyFlag = 0;
        tallydb::CloseDbConnection(kConnection);
        platform::setClock(nullptr);
        Settings = SettingsGlobals{};
    }
    // Looks the connection up on each call and keeps no handle in the fixture, since Qt wants no
    // QSqlDatabase left alive when its connection is removed. The `false` keeps Qt from opening a
    // closed connection by itself.
    QSqlDatabase db() { return QSqlDatabase::database(kConnection, false); }
    // Clears the text of an earlier run first, so that a test can tell the two kinds of failure
    // apart: a broken file fills restoreError, while a database error leaves it empty and gives
    // its reason in the memo.
    bool restore(int deviceType) {
        restoreError.clear();
        return UsbRestoreUsers(host, drive, deviceType, &restoreError);
    }
    QString restoreError;
    // The ASSERT leaves this helper alone, not the calling test, which goes on with the data it
    // has; the failure is still reported.
    void exec(const QString& sql) {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Each row becomes one string with its cells joined by '|', and an empty cell leaves nothing
    // between the bars: "21|M|||1|2|1|" has no password, card or department. Rows keep the query's
    // order, so a query for several rows needs ORDER BY.
    QStringList rows(const QString& sql) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << tallydb::DbText(q.value(i));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Makes the parent folders and replaces an existing file. The QFile is closed when the helper
    // returns, so the content is on disk before the reader opens it.
    void put(const QString& relative, const QByteArray& content) {
        const QString path = drive + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A missing file and an empty one both give an empty array; callers check the size first,
    // which catches either.
    QByteArray file(const QString& relative) {
        QFile f(drive + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Memo lines without their time stamp.
    QStringList memo() const {
        QStringList out;
        // The 21 characters are the brackets and a 19-character date and time. Path lines start
        // with '/', so they pass whole.
        for (const QString& line : host.infoLines)
            out << (line.startsWith(QLatin1Char('[')) ? line.mid(21) : line);
        return out;
    }
    static constexpr const char* kConnection = "usb-test";
    TempAppFolder folder;
    CoreHost host;
    QString drive;
};

} // namespace

// Folder names of digits alone count as machine folders, up to a length that 4 digits keep and 11
// exceed. The result is sorted by name and each path ends in a slash.
TEST_F(UsbDiskTest, MachineFoldersAndFileLists) {
    for (const char* dir : {"12", "0001", "12345678901", "abc", "1a", ".5", "QUELT-C"})
        ASSERT_TRUE(QDir().mkpath(drive + QString::fromLatin1(dir)));
    put(QStringLiteral("13"), "a plain file");
    // "14" is a link to "12"; were it listed, the same files would be read twice under two machine
    // numbers.
    ASSERT_TRUE(QFile::link(drive + QStringLiteral("12"), drive + QStringLiteral("14")));
    QStringList folders;
    ListMachineFolders(drive, folders);
    EXPECT_EQ(folders, QStringList({drive + QStringLiteral("0001/"), drive + QStringLiteral("12/")}));

    // Of these names, those starting with BAK are left out in any case, as they belong to the
    // machine folders, and so is the hidden ".4KQ". The folder "5KQ" made below has a fitting name
    // but is no file.
    for (const char* name : {"1KQ", "x.kq", "BAK.KQ", "bak.kq", "Bak.Yg", "2YG", "3zw", ".4KQ"})
        put(QStringLiteral("QUELT-C/") + QString::fromLatin1(name), "x");
    QDir().mkpath(drive + QStringLiteral("QUELT-C/5KQ"));
    const QString x = drive + QStringLiteral("QUELT-C/");
    QStringList kq, yg, zw;
    // The first argument picks the ending: 1 for KQ, 2 for YG, 3 for ZW, in either case of
    // letters.
    ListUsbFiles(1, x, kq);
    ListUsbFiles(2, x, yg);
    ListUsbFiles(3, x, zw);
    EXPECT_EQ(kq, QStringList({x + QStringLiteral("1KQ"), x + QStringLiteral("x.kq")}));
    EXPECT_EQ(yg, QStringList({x + QStringLiteral("2YG")}));
    EXPECT_EQ(zw, QStringList({x + QStringLiteral("3zw")}));
    // The search ignores case but returns the name as the disk spells it, which a case-sensitive
    // file system needs for opening it.
    EXPECT_EQ(FindDiskEntry(drive, QStringLiteral("Quelt-C")), drive + QStringLiteral("QUELT-C"));
    EXPECT_TRUE(FindDiskEntry(drive, QStringLiteral("none")).isEmpty());
}

// Mount lines are matched to their disk's "removable" flag: sdb1 belongs to sdb, and mmcblk0p1 to
// mmcblk0, where the "p" goes too. sda and sdc have the flag 0 and drop out, whether a partition
// or the whole disk is mounted.
TEST_F(UsbDiskTest, RemovableDrivesFromMountsAndSysBlock) {
    const QString sys = folder.file("sys/");
    const std::pair<const char*, const char*> disks[] = {
        {"sda", "0"}, {"sdb", "1"}, {"mmcblk0", "1"}, {"sdc", "0"}};
    for (const auto& [disk, flag] : disks) {
        QDir().mkpath(sys + QString::fromLatin1(disk));
        QFile f(sys + QString::fromLatin1(disk) + QStringLiteral("/removable"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(flag) + "\n");
    }
    QFile mounts(folder.file("mounts"));
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    // The mount table writes a space in a path as \040, so the first stick must come back as "MY
    // STICK". The drives are expected in the order of this table.
    mounts.write("/dev/sda1 / ext4 rw 0 0\n"
                 "proc /proc proc rw 0 0\n"
                 "/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\n"
                 "/dev/mmcblk0p1 /media/card vfat rw 0 0\n"
                 "/dev/sdc /mnt/fixed ext4 rw 0 0\n"
                 "/dev/sdb2 /media/u/second vfat rw 0 0\n");
    // Flushes the text; before that, ListRemovableDrives could open the file and find it empty.
    mounts.close();
    EXPECT_EQ(ListRemovableDrives(folder.file("mounts"), sys),
              QStringList({QStringLiteral("/media/u/MY STICK/"), QStringLiteral("/media/card/"),
                           QStringLiteral("/media/u/second/")}));
    EXPECT_TRUE(ListRemovableDrives(folder.file("missing"), sys).isEmpty());

    SetDriveSource([] { return QStringList{QStringLiteral("/x/")}; });
    EXPECT_EQ(RemovableDrives(), QStringList{QStringLiteral("/x/")});
    // The source is global, so it is taken back here or later tests would see the drive /x/.
    SetDriveSource(nullptr);
}

TEST_F(UsbDiskTest, RecordsFromBothLayouts) {
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A'), ('2', 'B')");
    // Stored from machine 9, while the file's copy of this punch comes from elsewhere: a duplicate
    // is told by user and time, not by machine.
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('2', '2000-01-02 "
         "00:01:00', 'I', '9')");
    // Exchange folder: a punch, an unknown user, a stored punch again, state 1 with a work code.
    put(QStringLiteral("Quelt-C/1KQ"),
        counted({record(1, 60), record(77, 120), record(2, 60), record(1, 86400 + 3600, 12, 1, 0x010203)}));
    // A BAK name inside the exchange folder is not an exchange file, so its punch at 00:16:39 must
    // not turn up in any of the rows below.
    put(QStringLiteral("Quelt-C/BAK.KQ"), counted({record(1, 999)}));
    // The folder name gives Sensorid 12. State 20 has no letter and is stored as the number;
    // verify 8 goes to AttFlag, and 300 seconds make 00:05:00.
    put(QStringLiteral("12/bak.kq"), counted({record(2, 300, 8, 20)}));
    // 16 bytes are one short of a count and one record (3 + 14), so the file is refused, and the
    // import still goes on to its end.
    put(QStringLiteral("13/BAK.KQ"), QByteArray(16, '\0'));
    UsbImportRecords(host, drive, 0);

    // The second pass cleared the memo; the first pass's exchange file has no machine number.
    EXPECT_EQ(memo(),
              QStringList({QDir::toNativeSeparators(drive + QStringLiteral("12/bak.kq")),
                           QStringLiteral("开始读取记录..."), QStringLiteral("考勤记录总数：1 ；读取成功：1"),
                           QDir::toNativeSeparators(drive + QStringLiteral("13/BAK.KQ")),
                           QStringLiteral("开始读取记录..."), QStringLiteral("文件内容不正确！")}));
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag FROM Checkinout ORDER "
                   "BY Logid"),
              QStringList({QStringLiteral("2|2000-01-02 00:01:00|I|9|0|0"),
                           QStringLiteral("2|2000-01-02 00:05:00|20|12|0|8")}));

    host.infoLines.clear();
    // With the machine folders gone, the lines of the exchange folder stay in the memo and can be
    // checked.
    ASSERT_TRUE(QDir(drive + QStringLiteral("12")).removeRecursively());
    ASSERT_TRUE(QDir(drive + QStringLiteral("13")).removeRecursively());
    UsbImportRecords(host, drive, 5);
    EXPECT_TRUE(memo().contains(QStringLiteral("人员编号不存在 77 2000-01-02 00:02:00")));
    EXPECT_TRUE(memo().contains(QStringLiteral("重复记录： 2 2000-01-02 00:01:00")));
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag FROM Checkinout "
                   "WHERE Sensorid = '0' ORDER BY Logid"),
              QStringList({QStringLiteral("1|2000-01-02 00:01:00|I|0|0|1"),
                           QStringLiteral("1|2000-01-03 01:00:00|O|0|66051|12")}));
}

TEST_F(UsbDiskTest, RecordFileSummaryAndMachineNumber) {
    exec("INSERT INTO Userinfo (Userid) VALUES ('5')");
    put(QStringLiteral("QUELT-C/7KQ"), counted({}));
    UsbCounters counters;
    // For device type 0 the machine number comes from the folder name, and QUELT-C holds none, so
    // the file is refused. With type 10 the same file is accepted, and its count of 0 is valid
    // content.
    EXPECT_FALSE(ReadUsbRecordFile(host, drive + QStringLiteral("QUELT-C/7KQ"), 0, counters));
    EXPECT_EQ(memo().last(), QStringLiteral("该文件夹不包含机器号！"));
    EXPECT_TRUE(ReadUsbRecordFile(host, drive + QStringLiteral("QUELT-C/7KQ"), 10, counters));
    EXPECT_EQ(memo().last(), QStringLiteral("考勤记录总数：0 ；读取成功：0"));
    // The file's count says more than it holds: only the held records are read.
    put(QStringLiteral("40/bak.kq"), be(3, 3) + record(5, 1));
    EXPECT_TRUE(ReadUsbRecordFile(host, drive + QStringLiteral("40/bak.kq"), 0, counters));
    // The total in the summary is the count the file claims, 3, and not the one record it holds.
    EXPECT_EQ(memo().last(), QStringLiteral("考勤记录总数：3 ；读取成功：1"));
}

// A count that says more or less than the file holds is read as far as both go, and said.
TEST_F(UsbDiskTest, ACountThatDisagreesWithTheFileIsSaid) {
    exec("INSERT INTO Userinfo (Userid) VALUES ('5')");
    const QByteArray tmpl = be(5, 5) + be(1, 1) + QByteArray(338, 'x');
    // Covers both directions for the readers: a count above the content is held to the entries
    // present, and one below it ends the reading early, down to a count of 0 that reads nothing.
    // 16777215 is the largest count three bytes can hold.
    const struct {
        const char* file;
        QByteArray content;
        const char* mismatch; // empty: none
        const char* summary;
    } cases[] = {
        {"41/bak.kq", be(0xFFFFFF, 3) + record(5, 1) + record(5, 2),
         "文件中的数目 16777215 与文件所含的条目数 2 不符！", "考勤记录总数：16777215 ；读取成功：2"},
        {"42/bak.kq", be(1, 3) + record(5, 3) + record(5, 4), "文件中的数目 1 与文件所含的条目数 2 不符！",
         "考勤记录总数：1 ；读取成功：1"},
        {"43/bak.kq", counted({record(5, 5)}), "", "考勤记录总数：1 ；读取成功：1"},
        {"44/bak.yg2", be(3, 3) + user28(5, be(0xFFFFFF, 3), 0xFFFFFFFF, "", 0x40),
         "文件中的数目 3 与文件所含的条目数 1 不符！", "人员资料总数：3 ；读取成功：1"},
        {"45/bak.zw", be(0, 3) + tmpl, "文件中的数目 0 与文件所含的条目数 1 不符！",
         "指纹模板总数：0 ；读取成功：0"},
    };
    for (const auto& c : cases) {
        const QString path = drive + QString::fromLatin1(c.file);
        put(QString::fromLatin1(c.file), c.content);
        // The cases share one host, so the lines of the case before must go first.
        host.infoLines.clear();
        UsbCounters counters;
        // The ending of the path picks the reader under test; the rest of the loop is the same for
        // the three kinds.
        if (path.endsWith("kq"))
            EXPECT_TRUE(ReadUsbRecordFile(host, path, 0, counters)) << c.file;
        else if (path.endsWith("yg2"))
            EXPECT_EQ(ReadUsbUserFile(host, path, UsbFileKind::Users28, counters), UsbReadResult::Read)
                << c.file;
        else
            EXPECT_TRUE(ReadUsbTemplateFile(host, path, counters)) << c.file;
        // The start line is taken over from the memo, as its wording differs by kind and is not
        // what is tested. value(1) gives an empty string where the memo is too short, so the
        // comparison fails instead of the access.
        QStringList expected{QDir::toNativeSeparators(path), memo().value(1)};
        if (*c.mismatch) expected << QString::fromUtf8(c.mismatch);
        expected << QString::fromUtf8(c.summary);
        EXPECT_EQ(memo(), expected) << c.file;
    }
}

// A file of many refused records lists the first thousand and counts the rest in one line.
TEST_F(UsbDiskTest, OnlyTheFirstRefusedRecordsAreListed) {
    exec("INSERT INTO Userinfo (Userid) VALUES ('1')");
    // Stored as the one success; its twin at the end of the list is then the duplicate.
    QList<QByteArray> entries{record(1, 0)};
    for (uint32_t i = 1; i <= 1003; ++i)
        entries << record(77, 60 * i);
    entries << record(1, 0); // a duplicate past the bound is counted with the rest
    put(QStringLiteral("8/bak.kq"), counted(entries));
    UsbCounters counters;
    EXPECT_TRUE(ReadUsbRecordFile(host, drive + QStringLiteral("8/bak.kq"), 0, counters));
    const QStringList lines = memo();
    // Path and start line, a thousand refusals, then the line for the rest and the summary.
    // Checked with ASSERT because the lines below are reached by index.
    ASSERT_EQ(lines.size(), 2 + 1000 + 2);
    EXPECT_EQ(lines[2], QStringLiteral("人员编号不存在 77 2000-01-02 00:01:00"));
    // Refusal 1000 is the record with i = 1000, at 60000 seconds, which is 16:40:00.
    EXPECT_EQ(lines[1001], QStringLiteral("人员编号不存在 77 2000-01-02 16:40:00"));
    // 1003 unknown users and one duplicate make 1004 refusals; less the 1000 listed, 4 remain.
    EXPECT_EQ(lines[1002], QStringLiteral("另有 4 条未读入的记录未列出"));
    EXPECT_EQ(lines[1003], QStringLiteral("考勤记录总数：1005 ；读取成功：1"));
    // Refused records move the progress bar too, so it ends at the number of records in the file.
    EXPECT_EQ(host.progressPosition, 1005);
}

namespace {
// Clicks Stop (clears the busy flag) once the progress bar reaches `at`, and records whether Stop
// was enabled meanwhile.
class StoppingHost : public CoreHost {
public:
    void StepProgress() override {
        // The base goes first, so that `at` is compared with the position after this step.
        CoreHost::StepProgress();
        stopSeen = stopSeen || stopEnabled;
        // The import learns of Stop through this flag alone. An `at` of -1 is a position the bar
        // does not take, so such a run goes through undisturbed.
        if (progressPosition == at) BusyFlag = 0;
    }
    int at = 0;
    bool stopSeen = false;
};
} // namespace

TEST_F(UsbDiskTest, StopEndsTheRecordImportAndStoresNoneOfTheFile) {
    exec("INSERT INTO Userinfo (Userid) VALUES ('1')");
    QList<QByteArray> entries;
    for (uint32_t i = 0; i < 2500; ++i)
        entries << record(1, 60 * i);
    put(QStringLiteral("6/bak.kq"), counted(entries));
    put(QStringLiteral("7/bak.kq"), counted({record(1, 999999)}));
    StoppingHost stopping;
    stopping.databaseConnection = kConnection;
    stopping.at = 1000; // the first share is stored, the second not read
    // Starts from idle, as a command does: the import raises the flag itself, and it must be down
    // again at the end.
    BusyFlag = 0;
    UsbImportRecords(stopping, drive, 0);
    EXPECT_TRUE(stopping.stopSeen);
    EXPECT_FALSE(stopping.stopEnabled);
    EXPECT_EQ(BusyFlag, 0);
    // The share already written is taken back with the rest: a file is stored whole or not at all.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Checkinout"), QStringList{QStringLiteral("0")});
    ASSERT_FALSE(stopping.infoLines.isEmpty());
    EXPECT_TRUE(stopping.infoLines.last().endsWith(QStringLiteral("结束当前操作")));
    // Stop ends the whole import and not just the file at hand, so folder 7 is not begun.
    EXPECT_FALSE(stopping.infoLines.contains(QDir::toNativeSeparators(drive + QStringLiteral("7/bak.kq"))));

    // Run again, the import reads both files whole.
    stopping.at = -1;
    stopping.infoLines.clear();
    UsbImportRecords(stopping, drive, 0);
    // 2500 + 1. Had the stopped run left rows behind, they would have been refused as duplicates
    // and its count would still fit, which is why the zero is checked before this.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Checkinout"), QStringList{QStringLiteral("2501")});
}

// A file longer than one share of records, whose count says more than it holds: every kind of record
// throughout, and duplicates of a punch stored before, of a record close by and of one a share back.
TEST_F(UsbDiskTest, ALongRecordFileCountsAndListsEveryRecordInOrder) {
    exec("INSERT INTO Userinfo (Userid) VALUES ('1'), ('2')");
    // Uses the same base as record(), so the expected texts and the file's seconds agree.
    const auto timeOf = [](uint32_t seconds) {
        return QDateTime(QDate(2000, 1, 2), QTime(0, 0)).addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss");
    };
    QList<QByteArray> entries;
    QStringList listed, stored;
    // `i` picks the kind of record by its last digit, and even and odd take turns between users 1
    // and 2. The refusals come to 250 for each of 3, 5 and 8 and 130 for 7, in sum 880, which
    // stays below the thousand that a memo lists.
    for (uint32_t i = 0; i < 2500; ++i) {
        const uint64_t user = 1 + i % 2;
        const uint32_t seconds = 60 * i;
        const QString punch = QString::number(user) + ' ' + timeOf(seconds);
        if (i % 10 == 3) {
            entries << record(77, seconds);
            listed << "人员编号不存在 77 " + timeOf(seconds);
        } else if (i % 10 == 5) {
            // Four back ends in 1, a plain record: entry 15 repeats entry 11, user 2 at 00:11:00.
            entries << entries[i - 4];
            listed << "重复记录： " + QString::number(1 + (i - 4) % 2) + ' ' + timeOf(60 * (i - 4));
        } else if (i % 10 == 7 && i > 1201) {
            // 1201 back ends in 6, again a plain record, and lies more than a share of 1000 away:
            // entry 1207 repeats entry 6, user 1 at 00:06:00. The duplicate must be found among
            // rows written by an earlier share.
            entries << entries[i - 1201];
            listed << "重复记录： " + QString::number(1 + (i - 1201) % 2) + ' ' + timeOf(60 * (i - 1201));
        } else if (i % 10 == 8) {
            // Stored as 'O' from machine 9, while the file's records have state 0 and become 'I'.
            // The letter shows that the old row was kept, and lets the count below tell old rows
            // from new.
            exec(
                QString("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('%1', '%2', "
                        "'O', '9')")
                    .arg(user)
                    .arg(timeOf(seconds)));
            stored << QString("%1|%2|O|9|0|0").arg(user).arg(timeOf(seconds));
            entries << record(user, seconds);
            listed << "重复记录： " + punch;
        } else {
            // The index doubles as the work code, so each stored row can be traced to its own
            // record in the file.
            entries << record(user, seconds, 8, 0, i);
            stored << QString("%1|%2|I|6|%3|8").arg(user).arg(timeOf(seconds)).arg(i);
        }
    }
    QByteArray content = be(2505, 3);
    for (const QByteArray& e : entries)
        content += e;
    put(QStringLiteral("6/bak.kq"), content);
    UsbCounters counters;
    EXPECT_TRUE(ReadUsbRecordFile(host, drive + QStringLiteral("6/bak.kq"), 0, counters));

    // `stored` lists the rows from before as well; without the 250 marked O, 1620 remain as added
    // by the import.
    const qsizetype added = stored.size() - stored.filter("|O|").size();
    EXPECT_EQ(counters.successes, added);
    EXPECT_EQ(host.progressPosition, 2500);
    EXPECT_EQ(memo(), QStringList({QDir::toNativeSeparators(drive + QStringLiteral("6/bak.kq")),
                                   QStringLiteral("开始读取记录..."),
                                   QStringLiteral("文件中的数目 2505 与文件所含的条目数 2500 不符！")}) +
                          listed + QStringList({QString("考勤记录总数：2505 ；读取成功：%1").arg(added)}));
    // Sorting the joined text matches the query's order because the user numbers have one digit
    // and the times a fixed width.
    stored.sort();
    EXPECT_EQ(
        rows("SELECT Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag FROM Checkinout ORDER BY "
             "Userid, CheckTime"),
        stored);
}

TEST_F(UsbDiskTest, DatabaseErrorStoresNoneOfTheFile) {
    exec("INSERT INTO Userinfo (Userid) VALUES ('1'), ('2')");
    // The database refuses the second of three punches. User 1's first punch is acceptable by
    // itself, so an empty table shows that it was rolled back and not merely left unread.
    ASSERT_TRUE(RefuseWrites(db(), "refuse", "INSERT", "Checkinout", "NEW.Userid = '2'", "refused"));
    put(QStringLiteral("3/bak.kq"), counted({record(1, 1), record(2, 2), record(1, 3)}));
    UsbCounters counters;
    EXPECT_FALSE(ReadUsbRecordFile(host, drive + QStringLiteral("3/bak.kq"), 0, counters));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Checkinout"), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(memo().last().startsWith(QStringLiteral("保存考勤记录失败：")));
    EXPECT_TRUE(memo().last().contains(QStringLiteral("refused")));
}

TEST_F(UsbDiskTest, RestoreOfTheTerminalLayout) {
    // Names in the 28-byte layout are in the system code page; under 936 the bytes D5 C5 C8 FD are
    // 张三.
    Settings.SystemCodePage = 936;
    // User 8 shows what a restore overwrites: password and card are emptied by the file's "none"
    // values, while the empty name leaves "Kept" standing and the department, which the layout
    // does not carry, stays 4.
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, Pwd, Cardnum) VALUES ('8', 'Kept', 4, '99', '77')");
    put(QStringLiteral("bak.yg2"),
        counted({user28(8, be(0xFFFFFF, 3), 0xFFFFFFFF, "", 0x40, 3, 1),
                 user28(9, QByteArray("\x60\x04\xD2", 3), 5, "\xD5\xC5\xC8\xFD", 0xD0)}));
    QList<QByteArray> templates;
    templates << be(9, 5) + be(1, 1) +
                     QByteArray(reinterpret_cast<const char*>(sampleTemplate(1).data()), 338);
    templates << be(9, 5) + be(0, 1) + QByteArray(338, 'x');  // finger 0 names no file
    templates << be(9, 5) + be(11, 1) + QByteArray(338, 'x'); // nor does finger 11
    put(QStringLiteral("bak.zw"), counted(templates));
    put(QStringLiteral("21/BAK.YG2"), counted({user28(21, be(0xFFFFFF, 3), 0xFFFFFFFF, "M", 0x40)}));
    put(QStringLiteral("22/bak.yg2"), QByteArray(5, '\0'));
    // No user 22 gets into the database, yet the template is written: template files do not depend
    // on a stored user.
    put(QStringLiteral("22/bak.zw"), counted({be(22, 5) + be(2, 1) + QByteArray(338, 'y')}));
    EXPECT_TRUE(restore(0));

    // Userid is compared as text, so "21" sorts before "8". The password bytes 04 D2 are 1234 and
    // come back as 001234, with the leading zeros kept.
    EXPECT_EQ(rows("SELECT Userid, Name, Pwd, Cardnum, MgFlag, UserFlag, Groupid, Deptid FROM Userinfo ORDER "
                   "BY Userid"),
              QStringList({QStringLiteral("21|M|||1|2|1|"), QStringLiteral("8|Kept|||1|1|3|4"),
                           QStringLiteral("9|张三|001234|5|3|2|1|")}));
    FingerTemplate t{};
    EXPECT_TRUE(ReadTemplateFile(TemplateFilePath(9, 1), t));
    EXPECT_EQ(t, sampleTemplate(1));
    // Spelled out by hand: file names count fingers from zero, so finger 0 would become -1 if it
    // were let through.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Template/9_-1.qft")));
    EXPECT_FALSE(QFileInfo::exists(TemplateFilePath(9, 10)));
    // A user file that fails its check is skipped alone: the templates beside it are still read.
    EXPECT_TRUE(QFileInfo::exists(TemplateFilePath(22, 2)));
    EXPECT_TRUE(memo().contains(QStringLiteral("指纹模板总数：3 ；读取成功：1")));
    EXPECT_TRUE(memo().contains(QStringLiteral("文件内容不正确！")));
}

// A database error ends the restore with its reason and stores none of the file's users; the
// templates beside the file and the folders after it are not read.
TEST_F(UsbDiskTest, ADatabaseErrorEndsTheRestore) {
    // User 3 is refused in the middle of the file, so users before and after the fault can both be
    // checked.
    ASSERT_TRUE(RefuseWrites(db(), "refuse", "INSERT", "Userinfo", "NEW.Userid = '3'", "disk full"));
    const QByteArray none = be(0xFFFFFF, 3);
    put(QStringLiteral("bak.yg2"),
        counted({user28(1, none, 0xFFFFFFFF, "A", 0x40), user28(2, none, 0xFFFFFFFF, "B", 0x40),
                 user28(3, none, 0xFFFFFFFF, "C", 0x40), user28(4, none, 0xFFFFFFFF, "D", 0x40)}));
    put(QStringLiteral("bak.zw"),
        counted({be(1, 5) + be(1, 1) +
                 QByteArray(reinterpret_cast<const char*>(sampleTemplate(1).data()), 338)}));
    put(QStringLiteral("5/bak.yg2"), counted({user28(5, none, 0xFFFFFFFF, "E", 0x40)}));
    EXPECT_FALSE(restore(0));
    // The reason stands in the memo, so the caller gets `false` without a text of its own to show.
    EXPECT_TRUE(restoreError.isEmpty()) << restoreError.toStdString();
    EXPECT_TRUE(rows("SELECT Userid FROM Userinfo").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TemplateFilePath(1, 1)));
    ASSERT_FALSE(memo().isEmpty());
    EXPECT_TRUE(memo().last().startsWith(QStringLiteral("保存人员资料失败：")))
        << memo().last().toStdString();
    EXPECT_TRUE(memo().last().contains(QStringLiteral("disk full"))) << memo().last().toStdString();
    EXPECT_FALSE(memo().contains(QDir::toNativeSeparators(drive + QStringLiteral("5/bak.yg2"))));

    // Without the fault the same disk restores every user.
    ASSERT_TRUE(AllowWrites(db(), "refuse", "Userinfo"));
    // The users and templates that the failed run held back now come in, and folder 5 is reached
    // as well.
    EXPECT_TRUE(restore(0));
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo ORDER BY Userid"),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")}));
}

// A name longer than its column skips its user alone, alike on both engines.
TEST_F(UsbDiskTest, ANameTooLongForItsColumnSkipsItsUser) {
    // The 64-byte field holds both names, so the file itself is valid; the column takes 50
    // characters, and 51 is the first length that is refused. The restore still counts as done.
    put(QStringLiteral("QUELT-C/1YG"),
        kYgHead + counted({user82(1, QByteArray(51, 'n')), user82(2, QByteArray(50, 'm'))}));
    EXPECT_TRUE(restore(10));
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo"), QStringList{QStringLiteral("2")});
}

// A user file of the exchange folder that breaks off part-way (the disk pulled out, a bad sector)
// ends the whole restore with a box that names it; the users read before the break stay stored and
// the next file is not read.
TEST_F(UsbDiskTest, AnExchangeUserFileThatBreaksOffEndsTheRestore) {
    // A thousand users make the reading long enough for the file to change under it.
    QList<QByteArray> entries;
    for (int id = 1; id <= 1000; ++id)
        entries << user82(static_cast<uint64_t>(id), "N");
    put(QStringLiteral("QUELT-C/1YG"), kYgHead + counted(entries));
    put(QStringLiteral("QUELT-C/2YG"), kYgHead + counted({user82(5000, "Next")}));
    const QString broken = drive + QStringLiteral("QUELT-C/1YG");
    // The file shrinks once its reading has begun.
    QTimer::singleShot(0, [&] { QFile::resize(broken, 6 + 82 * 10); });
    // A timer of 0 ms fires when the restore lets events through, after the file was opened and
    // measured. It cuts the file to 6 + 82 * 10 = 826 bytes, the header and ten users. The lambda
    // holds `broken` by reference, which is valid because it runs within this call.
    EXPECT_FALSE(restore(10));
    EXPECT_EQ(restoreError, QStringLiteral("读取人员资料文件出错：") + QDir::toNativeSeparators(broken));
    const qsizetype stored = rows("SELECT Userid FROM Userinfo").size();
    // Bounds instead of a number: how many users are read before the break depends on when the
    // timer fires and on what was already buffered. Unlike a database error, the break keeps what
    // was stored.
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 1000);
    EXPECT_TRUE(rows("SELECT Userid FROM Userinfo WHERE Userid = '5000'").isEmpty());
}

TEST_F(UsbDiskTest, RestoreOfTheExchangeFolderTakesTheMatchingTemplates) {
    QByteArray e82 = be(31, 5) + be(0xFFFFFF, 3) + be(0xFFFFFFFF, 4) +
                     QStringLiteral("李四").toUtf8().leftJustified(64, '\0');
    e82 += be(0, 1) + be(1, 1) + be(6, 1) + be(0, 2) + be(0x40, 1);
    // The templates are found through the name: 1YG takes 1ZW beside it.
    put(QStringLiteral("QUELT-C/1YG"), QByteArray("\xA5\x01\x25", 3) + counted({e82}));
    put(QStringLiteral("QUELT-C/1ZW"),
        counted({be(31, 5) + be(3, 1) +
                 QByteArray(reinterpret_cast<const char*>(sampleTemplate(3).data()), 338)}));
    put(QStringLiteral("bak.yg2"), counted({user28(32, be(0xFFFFFF, 3), 0xFFFFFFFF, "X", 0x40)}));
    // Device type 0 reads the terminal layout, so user 32 comes in and the exchange folder's user
    // 31 does not. Type 11 below does the reverse.
    EXPECT_TRUE(restore(0));
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo"), QStringList{QStringLiteral("32")});
    exec("DELETE FROM Userinfo");
    EXPECT_TRUE(restore(11));
    EXPECT_EQ(rows("SELECT Userid, Name, UserFlag FROM Userinfo"), QStringList{QStringLiteral("31|李四|6")});
    FingerTemplate t{};
    EXPECT_TRUE(ReadTemplateFile(TemplateFilePath(31, 3), t));
    EXPECT_EQ(t, sampleTemplate(3));
    // The second pass clears the memo of the first.
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(UsbDiskTest, BackupWritesBothLayouts) {
    Settings.SystemCodePage = 936;
    // "x9" is no number and fits neither layout: it is named in the memo, and both files count 2
    // users.
    exec("INSERT INTO Userinfo (Userid, Name, Cardnum, MgFlag, Pwd, UserFlag) VALUES "
         "('1', '张三', '5', 3, '0012', 0), ('2', 'Bo', '', 1, '', 5), ('x9', 'Bad', '', 1, '', 0)");
    QDir().mkpath(folder.file("Template"));
    for (int finger : {1, 2, 3, 10})
        ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(1, finger), sampleTemplate(uint8_t(finger))));
    // The folder already exists in lower case and must be used as it is, since a second one in
    // capitals would leave two that differ only in case.
    put(QStringLiteral("quelt-c/yg"), "old");
    put(QStringLiteral("BAK.ZW"), "old");
    QString error;
    ASSERT_TRUE(UsbBackupUsers(host, drive, 0, &error)) << error.toStdString();

    const QByteArray yg = file(QStringLiteral("quelt-c/YG"));
    ASSERT_EQ(yg.size(), 6 + 2 * 82);
    EXPECT_EQ(yg.left(6).toHex(), QByteArray("a50125000002"));
    // Offset 12 is past number, password and card (5 + 3 + 4). constData() ends the text at the
    // first padding zero.
    EXPECT_EQ(QString::fromUtf8(yg.mid(6 + 12, 64).constData()), QStringLiteral("张三"));
    EXPECT_EQ(uint8_t(yg[6 + 81]), 0xC0);
    // Byte 78 of the second user, UserFlag 5. The byte at 81 checked before it is the last of the
    // first user, where MgFlag 3 is written as 0xC0.
    EXPECT_EQ(uint8_t(yg[6 + 82 + 78]), 5);
    const QByteArray zw = file(QStringLiteral("quelt-c/ZW"));
    // A template entry is 5 + 1 + 338 = 344 bytes with the finger at offset 5, so the index in the
    // last check reads the finger of the fourth entry.
    ASSERT_EQ(zw.size(), 3 + 4 * 344);
    EXPECT_EQ(zw.left(3).toHex(), QByteArray("000004"));
    EXPECT_EQ(uint8_t(zw[3 + 3 * 344 + 5]), 10);

    const QByteArray yg2 = file(QStringLiteral("bak.yg2"));
    ASSERT_EQ(yg2.size(), 3 + 2 * 28);
    EXPECT_EQ(yg2.left(3).toHex(), QByteArray("000002"));
    EXPECT_EQ(yg2.mid(3 + 12, 4), QByteArray("\xD5\xC5\xC8\xFD"));
    // The old file must go: beside the new bak.zw it would be a second match for a search that
    // ignores case.
    EXPECT_FALSE(QFileInfo::exists(drive + QStringLiteral("BAK.ZW")));
    const QByteArray bakZw = file(QStringLiteral("bak.zw"));
    ASSERT_EQ(bakZw.size(), 3 + 2 * 344); // fingers 1 and 2 only
    EXPECT_TRUE(memo().contains(QStringLiteral("人员资料不能写入U盘：x9")));
    EXPECT_EQ(memo().last(), QStringLiteral("备份人员信息到U盘 完成！"));

    // Device type 6 gets the four fingers in the terminal file too, where type 0 got two.
    ASSERT_TRUE(UsbBackupUsers(host, drive, 6, &error));
    EXPECT_EQ(file(QStringLiteral("bak.zw")).size(), 3 + 4 * 344);

    // What the backup wrote restores the same users.
    exec("DELETE FROM Userinfo");
    EXPECT_TRUE(restore(0));
    // Reads back the terminal layout, in which user 2's UserFlag of 5 returns as 0; the four-digit
    // password 0012 keeps its zeros.
    EXPECT_EQ(rows("SELECT Userid, Name, Pwd, Cardnum, MgFlag, UserFlag FROM Userinfo ORDER BY Userid"),
              QStringList({QStringLiteral("1|张三|0012|5|3|0"), QStringLiteral("2|Bo|||1|0")}));
}

TEST_F(UsbDiskTest, BackupWithoutUsersOrWritableDrive) {
    QString error;
    // Having no users is told in a box by the backup itself, so `error` stays empty; a drive that
    // cannot be written is reported through `error`.
    EXPECT_FALSE(UsbBackupUsers(host, drive, 0, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(host.boxTexts, QStringList{QStringLiteral("数据库中没有人员！")});
    exec("INSERT INTO Userinfo (Userid) VALUES ('1')");
    EXPECT_FALSE(UsbBackupUsers(host, folder.file("no-such-drive/"), 0, &error));
    EXPECT_FALSE(error.isEmpty());

    // A pipe where a backup file goes would hold the backup for ever, a folder cannot be written:
    // the backup ends with the entry named.
    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("QUELT-C")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(drive + QStringLiteral("QUELT-C/YG")).constData(), 0600), 0);
    EXPECT_FALSE(UsbBackupUsers(host, drive, 0, &error));
    EXPECT_EQ(error, QDir::toNativeSeparators(drive + QStringLiteral("QUELT-C/YG")) +
                         QStringLiteral(" 不是普通文件，无法写入！"));
    // Clears the first obstacle, or the backup would stop at the pipe again and not get as far as
    // bak.zw.
    ASSERT_TRUE(QDir(drive + QStringLiteral("QUELT-C")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("bak.zw")));
    EXPECT_FALSE(UsbBackupUsers(host, drive, 0, &error));
    EXPECT_EQ(error, QDir::toNativeSeparators(drive + QStringLiteral("bak.zw")) +
                         QStringLiteral(" 不是普通文件，无法写入！"));
}

namespace {
// Keeps every memo line: a restore clears the lines of its first pass when it starts the second.
class KeepingHost : public CoreHost {
public:
    void ClearInfo() override {}
};
} // namespace

// An entry named like an exchange file that is a folder or a pipe (which would hold the reader for
// ever) is not read; one memo line names it and says why, and the files beside it are read. Said
// where the passes otherwise say nothing: silence would leave the user believing that the disk held
// no such file, or that its punches and users were read.
TEST_F(UsbDiskTest, EntriesNamedLikeExchangeFilesThatAreNoFilesAreNamed) {
    // The helpers return nothing because a googletest ASSERT may stand only in a void function.
    const auto fifo = [&](const QString& relative) {
        QDir().mkpath(QFileInfo(drive + relative).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(drive + relative).constData(), 0600), 0)
            << relative.toStdString();
    };
    const auto folderAt = [&](const QString& relative) { ASSERT_TRUE(QDir().mkpath(drive + relative)); };
    // The two texts differ, so the test also checks that a folder is told apart from other entries
    // that are no files.
    const auto notFile = [&](const char* relative) {
        return QDir::toNativeSeparators(drive + QString::fromLatin1(relative)) +
               QStringLiteral(" 不是普通文件，未读取！");
    };
    const auto isFolder = [&](const char* relative) {
        return QDir::toNativeSeparators(drive + QString::fromLatin1(relative)) +
               QStringLiteral(" 是文件夹，未读取！");
    };
    exec("INSERT INTO Userinfo (Userid) VALUES ('1')");

    // Records, exchange folder: a folder and a pipe beside a file that is read.
    folderAt(QStringLiteral("QUELT-C/1KQ"));
    fifo(QStringLiteral("QUELT-C/2KQ"));
    put(QStringLiteral("QUELT-C/3KQ"), counted({record(1, 60)}));
    UsbImportRecords(host, drive, 5);
    EXPECT_EQ(memo(), QStringList({isFolder("QUELT-C/1KQ"), notFile("QUELT-C/2KQ"),
                                   QDir::toNativeSeparators(drive + QStringLiteral("QUELT-C/3KQ")),
                                   QStringLiteral("开始读取记录..."),
                                   QStringLiteral("考勤记录总数：1 ；读取成功：1")}));
    // Leaves the machine folders as the sole source of the next import, whose memo is compared
    // line for line.
    ASSERT_TRUE(QDir(drive + QStringLiteral("QUELT-C")).removeRecursively());

    // Records, machine folders.
    fifo(QStringLiteral("12/bak.kq"));
    folderAt(QStringLiteral("13/BAK.KQ"));
    UsbImportRecords(host, drive, 0);
    EXPECT_EQ(memo(), QStringList({notFile("12/bak.kq"), isFolder("13/BAK.KQ")}));

    // Users and templates of the terminal layout.
    fifo(QStringLiteral("bak.yg2"));
    put(QStringLiteral("bak.zw"), counted({}));
    put(QStringLiteral("12/bak.yg2"), counted({user28(2, be(0xFFFFFF, 3), 0xFFFFFFFF, "B", 0x40)}));
    folderAt(QStringLiteral("12/bak.zw"));
    // Skipped entries do not fail the restore: the templates beside the pipe and the user file
    // beside the folder are read, and the result is true.
    EXPECT_TRUE(restore(0));
    EXPECT_TRUE(memo().contains(notFile("bak.yg2")));
    EXPECT_TRUE(memo().contains(QStringLiteral("指纹模板总数：0 ；读取成功：0")));
    EXPECT_TRUE(memo().contains(QStringLiteral("人员资料总数：1 ；读取成功：1")));
    EXPECT_TRUE(memo().contains(isFolder("12/bak.zw")));

    // Users and templates of the exchange folder.
    KeepingHost keeping;
    // SetUp gave the connection to `host` alone, so a host made in a test has to be given it too.
    keeping.databaseConnection = kConnection;
    folderAt(QStringLiteral("QUELT-C/1YG"));
    put(QStringLiteral("QUELT-C/2YG"), kYgHead + counted({user82(3, "C")}));
    // Named like the templates that belong to 2YG, so it is met after that file's users were read;
    // user 3 must be stored all the same.
    fifo(QStringLiteral("QUELT-C/2ZW"));
    QString error;
    EXPECT_TRUE(UsbRestoreUsers(keeping, drive, 10, &error));
    EXPECT_TRUE(keeping.infoLines.contains(isFolder("QUELT-C/1YG")));
    EXPECT_TRUE(keeping.infoLines.contains(notFile("QUELT-C/2ZW")));
    EXPECT_EQ(rows("SELECT Userid FROM Userinfo WHERE Userid = '3'"), QStringList{QStringLiteral("3")});
}
