// Tests sending assigned users and their templates to a terminal.
#include "users/UserRestore.h"
#include "TemplateFile.h"
#include "users/UserTestSupport.h"

#include <QDir>

using namespace polldesk;
using namespace fingerprint;

namespace {

const QString kCaption = QStringLiteral("1[T]");

class UserRestoreTest : public UserTest {
protected:
    // Template files of user `id` for `fingers`.
    void templates(uint64_t id, std::initializer_list<int> fingers) {
        for (int f : fingers) {
            FingerTemplate t{};
            const QByteArray bytes = templateBytes(int(id) * 16 + f);
            std::copy(bytes.begin(), bytes.end(), t.begin());
            ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(id, f), t));
        }
    }
    // "id:finger" of every template upload.
    QStringList templateUploads() const {
        QStringList out;
        for (const QByteArray& d : sent(Cmd::UploadTemplate))
            out << QStringLiteral("%1:%2").arg(uint8_t(d[4])).arg(uint8_t(d[5]));
        return out;
    }
    // Record counts of the upload frames of `code`.
    std::vector<int> batchSizes(uint8_t code) const {
        std::vector<int> out;
        for (const QByteArray& d : sent(code))
            out.push_back(uint8_t(d[0]));
        return out;
    }
};

} // namespace

TEST_F(UserRestoreTest, NothingToRestore) {
    ASSERT_TRUE(connect("KR700"));
    addEmployee("5", "x");
    exec("UPDATE UserPower SET ClientNumber = '4'");
    EXPECT_TRUE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({kCaption + " 数据库中没有该机器的人员，无法恢复！"}));
    EXPECT_TRUE(sent(Cmd::WriteUsers30).empty());
}

TEST_F(UserRestoreTest, BatchesOfTwelveOrSix) {
    ASSERT_TRUE(connect("UR700")); // no fingerprints: only records travel
    const struct {
        UserRecordKind kind;
        uint8_t code;
        int users;
        std::vector<int> batches;
        int maximum;
    } cases[] = {
        {UserRecordKind::Rec30, Cmd::WriteUsers30, 24, {12, 12}, 30},
        {UserRecordKind::Rec27, Cmd::WriteUsers27, 25, {12, 12, 1}, 31},
        {UserRecordKind::Rec84, Cmd::WriteUsers84, 7, {6, 1}, 10},
    };
    int next = 100;
    for (const auto& c : cases) {
        exec("DELETE FROM UserPower");
        for (int i = 0; i < c.users; ++i)
            addEmployee(QString::number(next++), "x");
        host.infoLines.clear();
        ASSERT_TRUE(RestoreUsers(host, c.kind, kCaption, 1));
        EXPECT_EQ(batchSizes(c.code), c.batches) << c.users;
        EXPECT_EQ(host.progressPosition, c.maximum);
        EXPECT_EQ(host.progressMaximum, c.maximum);
        EXPECT_EQ(host.statusText, kCaption + "恢复人员完成");
        EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "恢复人员完成")}));
    }
    EXPECT_TRUE(sent(Cmd::UploadTemplate).empty());
}

TEST_F(UserRestoreTest, RecordsCarryTheDatabaseValues) {
    ASSERT_TRUE(connect("R8")); // texts in UTF-8, attendance mode 6 for 0
    addEmployee("5", QStringLiteral("张三"), "0123", "70000", 3, 2, 0);
    assign("6"); // no Userinfo row
    ASSERT_TRUE(RestoreUsers84(host, kCaption, 1));

    bool found = false;
    const termsim::SimUser five = users.user(5, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(five.name, QStringLiteral("张三").toUtf8());
    EXPECT_EQ(five.password, (std::array<uint8_t, 3>{0x40, 0x00, 0x7B}));
    EXPECT_TRUE(five.hasCard);
    EXPECT_EQ(five.card, 70000u);
    EXPECT_EQ(five.group, 2);
    EXPECT_EQ(five.attMode, 6);
    EXPECT_EQ(five.auth, 0xC0);

    const QByteArray six = sent(Cmd::WriteUsers84).at(0).mid(1 + 84, 84);
    EXPECT_EQ(six.mid(0, 12), QByteArray::fromHex("0000000006ffffffffffffff"));
    EXPECT_EQ(six.mid(12, 64), QByteArray(64, '\0'));
    EXPECT_EQ(uint8_t(six[83]), 0x50);
}

TEST_F(UserRestoreTest, RefusedUsersGetNoTemplates) {
    ASSERT_TRUE(connect("KR700")); // fingers 1 and 2
    for (const char* id : {"5", "6", "7"})
        addEmployee(id, "x");
    templates(5, {1, 2, 3});
    templates(6, {1});
    templates(7, {2});
    users.refuseUpload = {6};
    ASSERT_TRUE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(templateUploads(), QStringList({"5:1", "5:2", "7:2"}));
    EXPECT_EQ(host.infoLines, QStringList({" 恢复人员资料失败(6)", line(kCaption, "恢复人员完成")}));
    EXPECT_EQ(users.user(7).templates.at(2), templateBytes(7 * 16 + 2));
}

TEST_F(UserRestoreTest, TenFingerModelsSendEveryFinger) {
    ASSERT_TRUE(connect("R8"));
    addEmployee("5", "x");
    templates(5, {1, 10});
    ASSERT_TRUE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(templateUploads(), QStringList({"5:1", "5:10"}));
}

TEST_F(UserRestoreTest, FailuresAndAutoDisconnect) {
    ASSERT_TRUE(connect("KR700"));
    for (int i = 101; i <= 113; ++i)
        addEmployee(QString::number(i), "x");
    addEmployee("114", "x", "1048576"); // a password its field cannot hold
    templates(113, {1});

    // The first batch fails whole: its line, and the next batch still goes.
    terminal.pushFault(statusFault(1), Cmd::WriteUsers30);
    users.failTemplates = {{113, 1}};
    ASSERT_TRUE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(batchSizes(Cmd::WriteUsers30), std::vector<int>({12, 1}));
    EXPECT_EQ(host.infoLines, QStringList({" 恢复人员资料失败", " 恢复人员资料失败(114)",
                                           "113 上传指纹 1 失败", line(kCaption, "恢复人员完成")}));

    // Under AutoDisconnect a failed batch ends the restore and the pass over the terminals.
    Settings.AutoDisconnect = true;
    host.infoLines.clear();
    terminal.pushFault(statusFault(1), Cmd::WriteUsers30);
    EXPECT_FALSE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(host.infoLines, QStringList({" 恢复人员资料失败"}));
    EXPECT_EQ(batchSizes(Cmd::WriteUsers30).size(), 3u);

    // ... and so does a failed template.
    BusyFlag = 1;
    host.infoLines.clear();
    EXPECT_FALSE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({" 恢复人员资料失败(114)", "113 上传指纹 1 失败"}));

    // Stop: false before the next row, without a line.
    BusyFlag = 0;
    host.infoLines.clear();
    EXPECT_FALSE(RestoreUsers30(host, kCaption, 1));
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(UserRestoreTest, UploadOfSelectedUsers) {
    ASSERT_TRUE(connect("KR700"));
    addEmployee("5", "x");
    addEmployee("7", "x");
    templates(7, {2});
    host.selectedUsers = {gridRow("5", "Li", "42", "", "3", "4", "1"), gridRow("6", "Wu"),
                          gridRow("7", "Ma", "", "99", "0", "x", "")};
    ASSERT_TRUE(UploadSelectedUsers27(host, kCaption, 1));
    EXPECT_EQ(batchSizes(Cmd::WriteUsers27), std::vector<int>({2}));
    const termsim::SimUser five = users.user(5);
    EXPECT_EQ(five.name, "Li");
    EXPECT_EQ(five.password, (std::array<uint8_t, 3>{0x20, 0x00, 0x2A}));
    EXPECT_FALSE(five.hasCard);
    EXPECT_EQ(five.auth, 0xC0);
    EXPECT_EQ(five.group, 4);
    EXPECT_EQ(five.attMode, 1);
    const termsim::SimUser seven = users.user(7);
    EXPECT_EQ(seven.card, 99u);
    EXPECT_EQ(seven.group, 0);
    EXPECT_EQ(seven.auth, 0x40);
    EXPECT_EQ(templateUploads(), QStringList({"7:2"}));
    EXPECT_EQ(host.progressPosition, 9);
    EXPECT_EQ(host.statusText, kCaption + "上传人员和指纹完成");
    EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "上传人员和指纹完成")}));

    users.refuseUpload = {5};
    host.infoLines.clear();
    ASSERT_TRUE(UploadSelectedUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({" 上传人员资料失败(5)", line(kCaption, "上传人员和指纹完成")}));
}

// A password or card that is not a decimal number ends the operation as a failed command with its
// line (the busy flag stays set: no stop); the users before it in an unsent batch are not sent.
TEST_F(UserRestoreTest, APasswordOrCardThatIsNoNumberEndsTheOperation) {
    ASSERT_TRUE(connect("KR700"));
    const struct {
        const char* pwd;
        const char* card;
        const char* line;
    } cases[] = {
        {"12a", "", " 恢复人员资料失败(6)：密码不是数字"},
        {"", "5x", " 恢复人员资料失败(6)：卡号不是数字"},
        {"-1", "", " 恢复人员资料失败(6)：密码不是数字"},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM Userinfo");
        exec("DELETE FROM UserPower");
        addEmployee("5", "x");
        addEmployee("6", "x", c.pwd, c.card);
        addEmployee("7", "x");
        host.infoLines.clear();
        BusyFlag = 1;
        EXPECT_FALSE(RestoreUsers30(host, kCaption, 1)) << c.line;
        EXPECT_EQ(BusyFlag, 1) << c.line;
        EXPECT_EQ(host.infoLines, QStringList({QString::fromUtf8(c.line)}));
        EXPECT_TRUE(sent(Cmd::WriteUsers30).empty()) << c.line;
    }

    // The upload of selected users reads the grid's texts alike.
    BusyFlag = 1;
    host.infoLines.clear();
    host.selectedUsers = {gridRow("5"), gridRow("6", "x", "", "9 9")};
    EXPECT_FALSE(UploadSelectedUsers30(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({" 上传人员资料失败(6)：卡号不是数字"}));
    EXPECT_TRUE(sent(Cmd::WriteUsers30).empty());
}

// A successful reply whose mask reads 0xAFFF stores the users its bits name: their templates follow.
TEST_F(UserRestoreTest, AMaskOf0xAFFFFromASuccessfulReplyIsAMask) {
    ASSERT_TRUE(connect("KR700"));
    for (const char* id : {"5", "6"})
        addEmployee(id, "x");
    users.add(simUser(5, "x"));
    users.add(simUser(6, "x"));
    templates(5, {1});
    templates(6, {2});
    terminal.setHandler(Cmd::WriteUsers30, [](termsim::Terminal&, const termsim::Request&) {
        return termsim::Response{2, QByteArray::fromHex("afff"), false};
    });
    ASSERT_TRUE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(templateUploads(), QStringList({"5:1", "6:2"}));
    EXPECT_EQ(host.infoLines, QStringList({line(kCaption, "恢复人员完成")}));
}

// A template file that exists but cannot be read fails the upload of its user with its line, the
// reason included; it is no missing template.
TEST_F(UserRestoreTest, AnUnreadableTemplateFileFailsItsUpload) {
    ASSERT_TRUE(connect("KR700"));
    addEmployee("5", "x");
    templates(5, {2});
    // A folder in the file's place cannot be read as a file, also by root.
    ASSERT_TRUE(QDir().mkpath(TemplateFilePath(5, 1)));
    ASSERT_TRUE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(templateUploads(), QStringList({"5:2"}));
    ASSERT_EQ(host.infoLines.size(), 2);
    EXPECT_TRUE(host.infoLines[0].startsWith("5 上传指纹 1 失败：")) << host.infoLines[0].toStdString();
    EXPECT_EQ(host.infoLines[1], line(kCaption, "恢复人员完成"));

    Settings.AutoDisconnect = true;
    host.infoLines.clear();
    EXPECT_FALSE(RestoreUsers30(host, kCaption, 1));
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(templateUploads(), QStringList({"5:2"}));
}
