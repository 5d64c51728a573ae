// Tests user uploads in the three record sizes and user deletion.
#include "users/UserCommands.h"
#include "users/UserTestSupport.h"

#include <optional>

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

class UserCommandsTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_TRUE(connect(QStringLiteral("KR700")));
    }

    // `count` records of `kind` for users 1..count.
    static QByteArray records(UserRecordKind kind, int count) {
        QByteArray out;
        for (int i = 1; i <= count; ++i) {
            UserFields f;
            f.Userid = QString::number(i);
            f.Name = QStringLiteral("U%1").arg(i);
            QByteArray r;
            EXPECT_TRUE(BuildUserRecord(f, kind, &r));
            out += r;
        }
        return out;
    }
};

} // namespace

TEST_F(UserCommandsTest, UploadBatchesOfTheThreeSizes) {
    const struct {
        UserRecordKind kind;
        int count;
        uint8_t code;
        int frameLength;
    } full[] = {{UserRecordKind::Rec27, 12, Cmd::WriteUsers27, 335},
                {UserRecordKind::Rec30, 12, Cmd::WriteUsers30, 371},
                {UserRecordKind::Rec84, 6, Cmd::WriteUsers84, 515}};
    for (const auto& f : full) {
        uint16_t mask = 0;
        EXPECT_TRUE(UploadUsers(host, f.kind, records(f.kind, f.count), f.count, 1, mask));
        EXPECT_EQ(mask, kUploadAllStored);
        const auto batches = sent(f.code);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0].size() + 10, f.frameLength);
        EXPECT_EQ(uint8_t(batches[0][0]), f.count);
    }
    EXPECT_EQ(users.users().size(), 12u);

    // A batch too large for one frame is not sent.
    uint16_t mask = 0;
    EXPECT_FALSE(UploadUsers84(host, records(UserRecordKind::Rec84, 7), 7, 1, mask));
    EXPECT_EQ(mask, kUploadFailed);
    EXPECT_EQ(sent(Cmd::WriteUsers84).size(), 1u);
}

TEST_F(UserCommandsTest, UploadMaskTellsWhichUsersWereStored) {
    const QByteArray three = records(UserRecordKind::Rec30, 3);
    uint16_t mask = 0;

    users.refuseUpload = {2};
    EXPECT_TRUE(UploadUsers30(host, three, 3, 1, mask));
    EXPECT_EQ(mask, 0x0005);
    EXPECT_EQ(IntToBin(mask, 16).right(3), "101");

    // Status 2 with no data: every user stored; status 1 or another code: the batch failed whole.
    users.refuseUpload.clear();
    terminal.pushFault(statusFault(2), Cmd::WriteUsers30);
    EXPECT_TRUE(UploadUsers30(host, three, 3, 1, mask));
    EXPECT_EQ(mask, kUploadAllStored);

    users.failUploads = true;
    EXPECT_FALSE(UploadUsers30(host, three, 3, 1, mask));
    EXPECT_EQ(mask, kUploadFailed);
    users.failUploads = false;
    // Another reply code fails after the time-out, not at once: the frame may be an earlier
    // request's late reply with this one's still to come (the price of never taking a late reply
    // for a later request's).
    terminal.pushFault(codeFault(0xC3), Cmd::WriteUsers30);
    EXPECT_FALSE(UploadUsers30(host, three, 3, 1, mask));
    EXPECT_EQ(mask, kUploadFailed);
    terminal.pushFault(silentFault(), Cmd::WriteUsers30);
    EXPECT_FALSE(UploadUsers30(host, three, 3, 1, mask));
    EXPECT_EQ(mask, kUploadFailed);
}

// A reply with a status other than 0 and 1 carries the mask when the low byte of its data length is
// not 0, whatever its bits: 0xAFFF from such a reply is a mask.
TEST_F(UserCommandsTest, TheMaskFollowsTheLowByteOfTheDataLength) {
    const struct {
        const char* name;
        QByteArray data;
        uint16_t mask;
    } cases[] = {
        {"no data", {}, kUploadAllStored},
        {"two bytes", QByteArray::fromHex("0005"), 0x0005},
        {"256 bytes", QByteArray::fromHex("0005") + QByteArray(254, '\0'), kUploadAllStored},
        {"257 bytes", QByteArray::fromHex("0005") + QByteArray(255, '\0'), 0x0005},
        {"0xAFFF", QByteArray::fromHex("afff"), 0xAFFF},
    };
    const QByteArray three = records(UserRecordKind::Rec30, 3);
    for (const auto& c : cases) {
        terminal.setHandler(Cmd::WriteUsers30, [&c](termsim::Terminal&, const Request&) {
            return Response{2, c.data, false};
        });
        uint16_t mask = 0;
        EXPECT_TRUE(UploadUsers30(host, three, 3, 1, mask)) << c.name;
        EXPECT_EQ(mask, c.mask) << c.name;
    }
}

TEST_F(UserCommandsTest, DeleteSelectedUsersOfThisTerminal) {
    for (uint64_t id : {5, 6, 7, 8})
        users.add(simUser(id, "x"));
    for (const char* id : {"5", "7", "8"})
        addEmployee(id, "x");
    assign("6", "4"); // user 6 belongs to another terminal
    host.selectedUsers = {gridRow("5"), gridRow("6"), gridRow("7"), gridRow("9")};

    ASSERT_TRUE(DeleteSelectedUsers(host, "1[T]", 1));
    const auto deletes = sent(Cmd::DeleteUser);
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[0], QByteArray::fromHex("0000000005ff"));
    EXPECT_EQ(deletes[1], QByteArray::fromHex("0000000007ff"));
    EXPECT_EQ(rows("SELECT Userid, ClientNumber FROM UserPower ORDER BY Userid"),
              QStringList({"6|4", "8|3"}));
    bool found = true;
    users.user(5, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(host.infoLines, QStringList({line("1[T]", "从设备删除人员完成")}));
    EXPECT_EQ(host.statusText, "1[T]从设备删除人员完成");
    EXPECT_EQ(host.progressPosition, 4);
    EXPECT_EQ(host.progressMaximum, 4);
}

// Only a reply 0xCC with status 0 is a deletion. Any other answer leaves the user's assignment to
// the terminal in place and says so: counting a refusal as done would drop the assignment of a user
// the terminal still keeps (the reply's status 0 is what tells success on every command).
TEST_F(UserCommandsTest, RefusedDeletesKeepTheRow) {
    const struct {
        const char* name;
        uint64_t id;
        bool present;                        // the user is on the terminal
        bool refuse;                         // the terminal keeps the user and answers status 1
        std::optional<termsim::Fault> fault; // replaces the terminal's own answer
        bool kept;                           // the user is still there afterwards
    } cases[] = {
        {"refused", 21, true, true, {}, true},
        {"status 2", 22, true, false, statusFault(2), false},
        // Fails after the time-out, not at once (the frame may be an earlier request's late reply).
        {"another reply code", 23, true, false, codeFault(0xCD), false},
        {"not on the terminal", 24, false, false, {}, false},
    };
    for (const auto& c : cases) {
        const QString id = QString::number(c.id);
        addEmployee(id, "x");
        if (c.present) users.add(simUser(c.id, "x"));
        if (c.refuse) users.refuseDelete = {c.id};
        if (c.fault) terminal.pushFault(*c.fault, Cmd::DeleteUser);
        host.infoLines.clear();
        host.selectedUsers = {gridRow(id)};
        ASSERT_TRUE(DeleteSelectedUsers(host, "1[T]", 1)) << c.name;
        EXPECT_EQ(host.infoLines, QStringList({id + "删除失败", line("1[T]", "从设备删除人员完成")}))
            << c.name;
        EXPECT_EQ(rows("SELECT ClientNumber FROM UserPower WHERE Userid = ?", {id}), QStringList({"3"}))
            << c.name;
        bool found = false;
        users.user(c.id, &found);
        EXPECT_EQ(found, c.kept) << c.name;
        users.refuseDelete.clear();
    }
    EXPECT_EQ(sent(Cmd::DeleteUser).size(), std::size(cases));

    // The refusal lifted, the same user is deleted and its row goes.
    host.selectedUsers = {gridRow("21")};
    ASSERT_TRUE(DeleteSelectedUsers(host, "1[T]", 1));
    EXPECT_TRUE(rows("SELECT Userid FROM UserPower WHERE Userid = '21'").isEmpty());
    bool found = true;
    users.user(21, &found);
    EXPECT_FALSE(found);
}

TEST_F(UserCommandsTest, DeleteFailuresKeepTheRow) {
    // No answer: the bare line, the row stays, and the next user follows.
    for (const char* id : {"11", "12"})
        addEmployee(id, "x");
    for (uint64_t id : {11, 12})
        users.add(simUser(id, "x"));
    host.selectedUsers = {gridRow("11"), gridRow("12")};
    terminal.pushFault(silentFault(), Cmd::DeleteUser);
    ASSERT_TRUE(DeleteSelectedUsers(host, "1[T]", 1));
    EXPECT_EQ(host.infoLines, QStringList({"11删除失败", line("1[T]", "从设备删除人员完成")}));
    EXPECT_EQ(rows("SELECT Userid FROM UserPower"), QStringList({"11"}));

    // Under AutoDisconnect the first failure ends the operation and the pass over the terminals.
    assign("12");
    host.infoLines.clear();
    Settings.AutoDisconnect = true;
    host.selectedUsers = {gridRow("11"), gridRow("12")};
    terminal.pushFault(silentFault(), Cmd::DeleteUser);
    EXPECT_FALSE(DeleteSelectedUsers(host, "1[T]", 1));
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(host.infoLines, QStringList({"11删除失败"}));
    EXPECT_EQ(rows("SELECT Userid FROM UserPower ORDER BY Userid"), QStringList({"11", "12"}));
}

TEST_F(UserCommandsTest, DeleteStopsAndRefusesOddIds) {
    addEmployee("5", "x");
    exec("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('A7', '3', 1)");
    host.selectedUsers = {gridRow("A7"), gridRow("5")};
    ASSERT_TRUE(DeleteSelectedUsers(host, "1[T]", 1));
    EXPECT_EQ(host.infoLines.value(0), "A7 不是有效的人员编号");
    EXPECT_EQ(sent(Cmd::DeleteUser).size(), 1u);

    // Stop: nothing more is sent, no closing line.
    addEmployee("6", "x");
    host.infoLines.clear();
    host.selectedUsers = {gridRow("6")};
    BusyFlag = 0;
    EXPECT_FALSE(DeleteSelectedUsers(host, "1[T]", 1));
    EXPECT_TRUE(host.infoLines.isEmpty());
    EXPECT_EQ(sent(Cmd::DeleteUser).size(), 1u);
}
