// Tests the listing, download and deletion of compare photos against a simulated terminal.
#include "terminal/AttPhotos.h"
#include "Schema.h"
#include "SimStore.h"
#include "app/UnitDM.h"
#include "terminal/DeviceTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace polldesk;
using namespace tallydb;
using termsim::Request;
using termsim::Response;

namespace {

// Seconds since 2000-01-02 00:00:00 of a local date and time.
uint32_t photoSeconds(const QDate& date, const QTime& time) {
    // Whole days are turned into seconds and the time of day is added, so 2000-01-02 00:01:00
    // gives 60. The unsigned result reaches into the year 2136; a moment before the base date
    // would wrap around.
    return static_cast<uint32_t>(QDate(2000, 1, 2).daysTo(date) * 86400 + QTime(0, 0).secsTo(time));
}

// Makes filler of exactly `size` bytes between the start and end markers of a JPEG: four bytes in
// front, two at the end, so size 10 has four filler bytes. Below 6 the result is still 6 bytes
// long. The seed makes photos of equal size differ, so that a mix-up shows in a comparison.
QByteArray jpeg(int size, char seed) {
    QByteArray b = hex("ffd8ffe0");
    // The length of b ends the loop; i only varies the filler.
    for (int i = 0; b.size() < size - 2; ++i)
        b += char(seed + i * 7);
    return b + hex("ffd9");
}

// Adds an open data module and a set of photos to the terminal fixture. Tests change the photo
// state directly, the installed handlers answer from it, and the results are read from the
// module's photo table, the host's lines or the disk.
class AttPhotosTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(dm.Open(folder.dbConnection()));
        QSqlDatabase db = dm.Database();
        ASSERT_TRUE(EnsureSchema(db));
        // The users cover the outcomes of a name lookup: 123 has a name and a department, 7 has a
        // name only, and 999, used by addPhotos, has no row at all.
        exec("INSERT INTO Dept (Deptid, DeptName) VALUES (3, 'Sales')");
        exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('123', 'Li', 3)");
        exec("INSERT INTO Userinfo (Userid, Name) VALUES ('7', 'Wang')");
        // The transfers take a zero here as Stop, so it must be set before one is started.
        BusyFlag = 1;
    }
    void TearDown() override {
        BusyFlag = 0;
        DeviceTest::TearDown();
    }
    void exec(const QString& sql) {
        QSqlQuery q = dm.Qry();
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    void start() {
        // The model is installed while connecting; the photo handlers are then added to that same
        // terminal.
        ASSERT_TRUE(connect("R8"));
        termsim::InstallPhotoHandlers(terminal, photos);
    }
    // `n` photos of users 123, 7 and 999 in turn, one a minute from the time base.
    void addPhotos(int n) {
        // The terminal's handlers use the same list, so it is changed only under the terminal's
        // mutex.
        std::lock_guard g(terminal.mutex());
        const uint64_t users[] = {123, 7, 999};
        // Photo i lies 60 * i seconds after the time base: photo 1 belongs to user 7 at second 60,
        // photo 119 to user 999 at second 7140.
        for (int i = 0; i < n; ++i)
            photos->photos.push_back({users[i % 3], static_cast<uint32_t>(60 * i), jpeg(100, char(i))});
    }
    // Presses Stop (on the UI thread) once the terminal has answered `count` requests of `code`.
    void stopAfter(uint8_t code, int count) {
        std::lock_guard g(terminal.mutex());
        // The counter n lives inside the mutable lambda. Testing for equality posts Stop once,
        // however many requests follow. The queued call changes the flag on the application's
        // thread when its event loop next runs, not in the middle of the terminal's answer.
        photos->served = [code, count, n = 0](uint8_t c) mutable {
            if (c == code && ++n == count)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { BusyFlag = 0; }, Qt::QueuedConnection);
        };
    }
    std::vector<QByteArray> sent(uint8_t code) const {
        std::vector<QByteArray> out;
        for (const auto& r : terminal.received())
            if (r.code == code) out.push_back(r.data);
        return out;
    }
    // Selects one listed photo in the dialog and gives its key.
    QString select(const QString& ucode, const QString& utime, const QString& usecond) {
        // Rows are numbered in the order of these calls, from 0. The download takes that row for
        // the file name and the key for the request, so a test can pair them as it likes.
        host.attPicSelection.push_back({ucode, utime});
        return AttPicKey(ucode, usecond);
    }
    QString photoFile(const char* name) const { return folder.file(QStringLiteral("AttPic/") + name); }

    TDM dm;
    // Shared with the installed handlers, so a change made after start() affects later answers.
    std::shared_ptr<termsim::PhotoState> photos = std::make_shared<termsim::PhotoState>();
};

} // namespace

TEST(AttPhotos, KeysTimesAndFileNames) {
    // The file paths checked below lie in this folder, so it has to exist first.
    TempAppFolder folder;
    const uint32_t s = photoSeconds(QDate(2014, 5, 6), QTime(7, 8, 9));
    EXPECT_EQ(AttPicTimeText(0), "2000-01-02 00:00:00");
    EXPECT_EQ(AttPicTimeText(s), "2014-05-06 07:08:09");
    // The largest 32-bit value is 49710 days and 23295 seconds, or 06:28:15. Signed arithmetic
    // would give a moment before the base instead.
    EXPECT_EQ(AttPicTimeText(0xFFFFFFFF), "2136-02-08 06:28:15");

    // A key is ten hex digits of user id followed by eight of seconds, in upper case: 123 is 7B,
    // padded to 000000007B.
    EXPECT_EQ(AttPicKey("123", "1a2b3c4d"), "000000007B1A2B3C4D");
    // This id is 2^40 - 1, the largest that fits into five bytes; the first refused id below is
    // one higher.
    EXPECT_EQ(AttPicKey("1099511627775", "00000000"), "FFFFFFFFFF00000000");
    for (const auto& [ucode, usecond] : {std::pair{"1099511627776", "00000000"},
                                         {"12a", "00000000"},
                                         {"", "00000000"},
                                         {"1", "0000000"},
                                         {"1", "0000000G"}})
        EXPECT_TRUE(AttPicKey(ucode, usecond).isEmpty()) << ucode << " " << usecond;

    QByteArray bytes;
    ASSERT_TRUE(AttPicKeyBytes("000000007B1A2B3C4D", bytes));
    EXPECT_EQ(bytes, hex("000000007b1a2b3c4d"));
    ASSERT_TRUE(AttPicKeyBytes(kAllAttPicsKey, bytes));
    // Nine bytes, five for the user and four for the seconds, all FF: the key that stands for
    // every photo when deleting.
    EXPECT_EQ(bytes, QByteArray(9, char(0xFF)));
    for (const char* bad :
         {"", "000000007B1A2B3C4", "000000007B1A2B3C4D0", "000000007B1A2B3C4G", "00000000 B1A2B3C4D"})
        EXPECT_FALSE(AttPicKeyBytes(bad, bytes)) << bad;

    EXPECT_EQ(AttPicFilePath("123", "2014-05-06 07:08:09"), folder.file("AttPic/123_20140506070809.jpg"));
    // A date without a time counts as midnight.
    EXPECT_EQ(AttPicFilePath("0", "2014-05-06"), folder.file("AttPic/0_20140506000000.jpg"));
    // Only a decimal user id and a real moment make a name, so no name leaves the folder.
    const std::pair<const char*, const char*> refused[] = {
        {"../123", "2014-05-06 07:08:09"}, {"1/2", "2014-05-06 07:08:09"}, {"", "2014-05-06 07:08:09"},
        {"12 3", "2014-05-06 07:08:09"},   {"123", "2014-13-06 07:08:09"}, {"123", "2014-05-06 24:00:00"},
        {"123", "2014-05-06T07:08:09"},    {"123", "../2014-05-06"},       {"123", ""},
    };
    for (const auto& [ucode, utime] : refused)
        EXPECT_TRUE(AttPicFilePath(ucode, utime).isEmpty()) << ucode << " " << utime;
}

TEST_F(AttPhotosTest, NoPhotos) {
    start();
    // A row from an earlier listing, which must outlast a listing that finds nothing.
    MemAttPicRow kept;
    dm.MemAttPic.append(kept);
    ASSERT_TRUE(DownloadAttPicInfo(host, "1[A]", 1));
    // A count of zero ends the listing before a batch is requested, and that still counts as
    // success.
    EXPECT_EQ(terminal.received().size(), 1u);
    EXPECT_EQ(terminal.receivedCount(Cmd::GetAttPicCount), 1);
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "没有记录")}));
    EXPECT_EQ(dm.MemAttPic.rows.size(), 1u);
}

TEST_F(AttPhotosTest, ListInBatchesWithNamesAndProgress) {
    start();
    addPhotos(120);
    // With one row already present, the new ones must be appended and numbered after it.
    MemAttPicRow kept;
    kept.Ucode = "1";
    dm.MemAttPic.append(kept);
    ASSERT_TRUE(DownloadAttPicInfo(host, "1[A]", 1));
    // Each request is a flag and a number of entries: 01 starts the list and 00 continues it. Hex
    // 32 is 50 and hex 14 is 20, so 50 + 50 + 20 makes the 120 photos.
    EXPECT_EQ(sent(Cmd::DownloadAttPicInfo),
              (std::vector<QByteArray>{hex("0132"), hex("0032"), hex("0014")}));
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "读取比对图像信息完成，记录总数：120 ，读取成功：120 ")}));
    EXPECT_EQ(host.attPicProgressPosition, 120);
    EXPECT_EQ(host.attPicProgressMaximum, 120);

    const auto& rows = dm.MemAttPic.rows;
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(rows[0].Ucode, "1");
    struct Expected {
        size_t row;
        const char* ucode;
        const char* utime;
        const char* usecond;
        const char* name;
        const char* dept;
    };
    // The first three rows show the three lookup outcomes, the last one the end of the third
    // batch: photo 119 is at 119 * 60 = 7140 seconds, hex 1BE4, or 01:59:00.
    const Expected expected[] = {
        {1, "123", "2000-01-02 00:00:00", "00000000", "Li", "Sales"},
        {2, "7", "2000-01-02 00:01:00", "0000003C", "Wang", ""},
        {3, "999", "2000-01-02 00:02:00", "00000078", "", ""},
        {120, "999", "2000-01-02 01:59:00", "00001BE4", "", ""},
    };
    for (const auto& e : expected) {
        const auto& r = rows[e.row];
        // Numbering counts the row that was there before, so the first listed photo has number 2.
        EXPECT_EQ(r.Lsh, int(e.row) + 1);
        EXPECT_EQ(r.Ucode, e.ucode);
        EXPECT_EQ(r.Utime, e.utime);
        EXPECT_EQ(r.USecond, e.usecond);
        EXPECT_EQ(r.Uname, e.name);
        EXPECT_EQ(r.Udept, e.dept);
    }
    // The dialog's key of a row names that photo.
    EXPECT_EQ(AttPicKey(rows[2].Ucode, rows[2].USecond), "00000000070000003C");
}

TEST_F(AttPhotosTest, BatchRepliesThatDoNotFit) {
    start();
    addPhotos(3);
    // The handler holds a reference to this variable, so assigning to it sets the next batch
    // reply. The count request still goes to the photo handlers and reports 3.
    QByteArray reply;
    terminal.setHandler(Cmd::DownloadAttPicInfo,
                        [&reply](termsim::Terminal&, const Request&) { return Response::ok(reply); });
    // A batch of no entry adds nothing but counts what it asked for.
    reply = hex("00");
    ASSERT_TRUE(DownloadAttPicInfo(host, "1[A]", 1));
    EXPECT_TRUE(dm.MemAttPic.rows.empty());
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "读取比对图像信息完成，记录总数：3 ，读取成功：3 ")}));

    // One entry is nine bytes, laid out like a key: user 123 at second 0.
    const QByteArray entry = hex("000000007b00000000");
    // A batch reply starts with its number of entries, and nine bytes must follow for each. A
    // count of 255 needs 2295 bytes, but only 27 come.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"no data", {}},
        {"count beyond the entries sent", hex("02") + entry},
        {"entry cut short", hex("01") + entry.left(8)},
        {"count of 255 in a short reply", hex("ff") + entry.repeated(3)},
    };
    for (const auto& c : cases) {
        reply = c.data;
        host.infoLines.clear();
        EXPECT_FALSE(DownloadAttPicInfo(host, "1[A]", 1)) << c.name;
        // Even the reply with one whole entry and a count of 2 adds no row: a batch is taken
        // entirely or not at all.
        EXPECT_TRUE(dm.MemAttPic.rows.empty()) << c.name;
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "获取比对图像信息失败")})) << c.name;
    }
}

TEST_F(AttPhotosTest, RejectedBatchesAskedForAgain) {
    start();
    addPhotos(60);
    termsim::Fault bad;
    bad.badChecksum = true;
    // Each pushed fault spoils one reply, so the first batch gets through at the third attempt.
    terminal.pushFault(bad, Cmd::DownloadAttPicInfo);
    terminal.pushFault(bad, Cmd::DownloadAttPicInfo);
    ASSERT_TRUE(DownloadAttPicInfo(host, "1[A]", 1));
    // Flag 10 requests the same batch again, whereas 00 would move on and lose 50 entries. Hex 0a
    // is the remaining ten.
    EXPECT_EQ(sent(Cmd::DownloadAttPicInfo),
              (std::vector<QByteArray>{hex("0132"), hex("1032"), hex("1032"), hex("000a")}));
    ASSERT_EQ(dm.MemAttPic.rows.size(), 60u);
    EXPECT_EQ(dm.MemAttPic.rows[50].USecond, "00000BB8"); // minute 50: no batch twice

    // A fourth rejected reply to the same request ends the list.
    dm.MemAttPic.clear();
    host.infoLines.clear();
    for (int i = 0; i < 4; ++i)
        terminal.pushFault(bad, Cmd::DownloadAttPicInfo);
    // The terminal keeps every request since the start of the test, so only those after this point
    // are compared.
    const auto before = sent(Cmd::DownloadAttPicInfo).size();
    EXPECT_FALSE(DownloadAttPicInfo(host, "1[A]", 1));
    const auto all = sent(Cmd::DownloadAttPicInfo);
    EXPECT_EQ(std::vector<QByteArray>(all.begin() + long(before), all.end()),
              (std::vector<QByteArray>{hex("0132"), hex("1032"), hex("1032"), hex("1032")}));
    EXPECT_TRUE(dm.MemAttPic.rows.empty());
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "获取比对图像信息失败")}));

    // No answer at all is not asked for again.
    terminal.clearFaults();
    termsim::Fault silent;
    silent.noAnswer = true;
    terminal.pushFault(silent, Cmd::DownloadAttPicInfo);
    host.infoLines.clear();
    const auto before2 = sent(Cmd::DownloadAttPicInfo).size();
    EXPECT_FALSE(DownloadAttPicInfo(host, "1[A]", 1));
    // One request and no repeat, unlike a reply that arrives damaged.
    EXPECT_EQ(sent(Cmd::DownloadAttPicInfo).size(), before2 + 1);
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "获取比对图像信息失败")}));
}

TEST_F(AttPhotosTest, CountFailsOrListStops) {
    start();
    addPhotos(120);
    terminal.setHandler(Cmd::GetAttPicCount,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_FALSE(DownloadAttPicInfo(host, "1[A]", 1));
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "读取考勤机上的图像记录数失败")}));
    // Without a count there is nothing to divide into batches, so none is requested.
    EXPECT_TRUE(sent(Cmd::DownloadAttPicInfo).empty());

    // Puts the working count handler back in place of the refusing one.
    termsim::InstallPhotoHandlers(terminal, photos);
    stopAfter(Cmd::DownloadAttPicInfo, 1);
    host.infoLines.clear();
    EXPECT_FALSE(DownloadAttPicInfo(host, "1[A]", 1));
    EXPECT_EQ(sent(Cmd::DownloadAttPicInfo).size(), 1u);
    // The batch already answered when Stop arrives is still stored and shown as progress; the loop
    // ends before the next request. The result is false, but no line is written, which sets a stop
    // apart from a failure.
    EXPECT_EQ(dm.MemAttPic.rows.size(), 50u);
    EXPECT_EQ(host.attPicProgressPosition, 50);
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(AttPhotosTest, PhotoDownloadedInChunksAndSaved) {
    start();
    const uint32_t s = photoSeconds(QDate(2014, 5, 6), QTime(7, 8, 9));
    const QByteArray picture = jpeg(1300, 'a');
    {
        std::lock_guard g(terminal.mutex());
        photos->photos.push_back({123, s, picture});
        // Another user's photo of the same second: picking by time alone could return the wrong
        // one.
        photos->photos.push_back({7, s, jpeg(10, 'z')});
    }
    // An older, longer file of the same name is replaced whole.
    ASSERT_TRUE(QDir(folder.path()).mkpath("AttPic"));
    QFile old(photoFile("123_20140506070809.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the 1300 bytes to come, so old bytes would remain at the end if the file were
    // overwritten without being cut.
    old.write(QByteArray(5000, 'o'));
    old.close();

    termsim::Fault bad;
    bad.badChecksum = true;
    terminal.pushFault(bad, Cmd::DownloadAttPic);
    const QString key =
        select("123", AttPicTimeText(s), QStringLiteral("%1").arg(s, 8, 16, QLatin1Char('0')));
    ASSERT_TRUE(DownloadAttPic(host, "1[A]", 1, key, 0));
    // The expected key bytes are built without AttPicKey, so an error there cannot hide itself.
    // Requests carry a flag and then this key: 01 for the first chunk, 10 to repeat one, 00 for
    // the next.
    const QByteArray k =
        hex("000000007b") + QByteArray::fromHex(QByteArray::number(s, 16).rightJustified(8, '0'));
    // 512 + 512 + 276 bytes; the first chunk's reply was rejected once.
    EXPECT_EQ(sent(Cmd::DownloadAttPic),
              (std::vector<QByteArray>{hex("01") + k, hex("10") + k, hex("00") + k, hex("00") + k}));
    QFile saved(photoFile("123_20140506070809.jpg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), picture);
    EXPECT_TRUE(host.infoLines.isEmpty());
    // A single file also means that no temporary file is left beside the photo.
    EXPECT_EQ(QDir(folder.file("AttPic")).entryList(QDir::Files).size(), 1);
}

TEST_F(AttPhotosTest, FailedDownloadsLeaveNoFile) {
    start();
    {
        std::lock_guard g(terminal.mutex());
        photos->photos.push_back({123, 0, jpeg(1300, 'a')});
    }
    const QString key = select("123", "2000-01-02 00:00:00", "00000000");
    const QString unknown = select("7", "2000-01-02 00:00:00", "00000000");
    // Becomes row 2. Its user id would form a path out of the folder, so it has to be refused
    // while the name is made.
    host.attPicSelection.push_back({"../../etc/x", "2000-01-02 00:00:00"});

    struct Case {
        const char* name;
        QString key;
        int row;
        // Zero where the arguments are refused before anything is sent; the unknown photo takes
        // one request, since only the terminal can tell that it is missing.
        int requests;
    };
    const Case cases[] = {
        {"photo the terminal does not have", unknown, 1, 1},
        {"row beyond the selection", key, 5, 0},
        {"row whose user id is no number", key, 2, 0},
        {"key that is not 18 hex digits", "123", 0, 0},
    };
    for (const Case& c : cases) {
        host.infoLines.clear();
        const auto before = sent(Cmd::DownloadAttPic).size();
        EXPECT_FALSE(DownloadAttPic(host, "1[A]", 1, c.key, c.row)) << c.name;
        EXPECT_EQ(sent(Cmd::DownloadAttPic).size() - before, size_t(c.requests)) << c.name;
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "读取图像失败")})) << c.name;
    }

    // Chunk replies that carry no last-chunk byte, or never end.
    const struct {
        const char* name;
        QByteArray data;
        // The first byte of a chunk says whether it is the last, so a full reply carries
        // kMaxReplyData - 1 photo bytes. The division gives the full chunks that fit the limit,
        // and one more passes it: with a limit of 10 and chunks of 4, the third makes 12.
        size_t requests;
    } replies[] = {
        {"empty chunk", {}, 1},
        {"photo beyond the size limit", hex("00") + QByteArray(kMaxReplyData - 1, 'x'),
         size_t(kMaxAttPicBytes / (kMaxReplyData - 1) + 1)},
    };
    for (const auto& r : replies) {
        // The handler stays installed beyond this pass of the loop, so it captures its own copy.
        const QByteArray data = r.data;
        terminal.setHandler(Cmd::DownloadAttPic,
                            [data](termsim::Terminal&, const Request&) { return Response::ok(data); });
        host.infoLines.clear();
        const auto before = sent(Cmd::DownloadAttPic).size();
        EXPECT_FALSE(DownloadAttPic(host, "1[A]", 1, key, 0)) << r.name;
        EXPECT_EQ(sent(Cmd::DownloadAttPic).size() - before, r.requests) << r.name;
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "读取图像失败")})) << r.name;
    }
    // Checked after all the cases: not even a partly received photo reached the disk.
    EXPECT_TRUE(QDir(folder.file("AttPic")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file("etc/x")));
}

TEST_F(AttPhotosTest, StopOrUnwritableFolder) {
    start();
    {
        std::lock_guard g(terminal.mutex());
        photos->photos.push_back({123, 0, jpeg(1300, 'a')});
    }
    const QString key = select("123", "2000-01-02 00:00:00", "00000000");
    // The photo needs three chunks, so Stop falls before it is complete.
    stopAfter(Cmd::DownloadAttPic, 2);
    EXPECT_FALSE(DownloadAttPic(host, "1[A]", 1, key, 0));
    EXPECT_EQ(sent(Cmd::DownloadAttPic).size(), 2u);
    EXPECT_TRUE(host.infoLines.isEmpty());
    EXPECT_FALSE(QFile::exists(photoFile("123_20000102000000.jpg")));

    // A photo that cannot be written is a failure with its own line, not a saved file.
    {
        std::lock_guard g(terminal.mutex());
        photos->served = nullptr;
    }
    // The stop above left this at zero, which would end the next download as well.
    BusyFlag = 1;
    QDir(folder.file("AttPic")).removeRecursively();
    // A plain file named like the folder makes saving fail for any account, even one that ignores
    // file permissions.
    QFile blocker(folder.file("AttPic"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(DownloadAttPic(host, "1[A]", 1, key, 0));
    EXPECT_EQ(host.infoLines,
              QStringList({line("1[A]", "保存图像文件失败：" +
                                            QDir::toNativeSeparators(photoFile("123_20000102000000.jpg")))}));
}

TEST_F(AttPhotosTest, DeleteOneOrAll) {
    start();
    addPhotos(3);
    // Photo 1 of addPhotos: user 7 at second 60, hex 3C.
    ASSERT_TRUE(DeleteAttPic(host, "1[A]", 1, AttPicKey("7", "0000003C")));
    {
        std::lock_guard g(terminal.mutex());
        ASSERT_EQ(photos->photos.size(), 2u);
        EXPECT_EQ(photos->photos[1].userId, 999u);
    }
    EXPECT_FALSE(DeleteAttPic(host, "1[A]", 1, AttPicKey("7", "0000003C"))); // already gone
    EXPECT_FALSE(DeleteAttPic(host, "1[A]", 1, "7"));                        // no key: nothing sent
    ASSERT_TRUE(DeleteAttPic(host, "1[A]", 1, kAllAttPicsKey));
    // The repeated delete was sent and refused by the terminal; the malformed key left no request.
    EXPECT_EQ(sent(Cmd::DeleteAttPic),
              (std::vector<QByteArray>{hex("00000000070000003c"), hex("00000000070000003c"),
                                       hex("ffffffffffffffffff")}));
    {
        std::lock_guard g(terminal.mutex());
        EXPECT_TRUE(photos->photos.empty());
    }
    // Deleting writes no line of its own, not even for the two failures.
    EXPECT_TRUE(host.infoLines.isEmpty());
}
