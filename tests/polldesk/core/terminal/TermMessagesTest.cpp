// Tests reading, adding and deleting a terminal's short messages.
#include "terminal/TermMessages.h"
#include "SimStore.h"
#include "app/UnitDM.h"
#include "terminal/DeviceTestSupport.h"

using namespace polldesk;
using termsim::Request;
using termsim::Response;

namespace {

// Runs the message functions against a simulated terminal with 50 message slots, checking the
// request bytes, the slots and the table that receives the index. A slot is 59 bytes: five for the
// user number, high byte first, three each for the first and last day as year since 2000, month
// and day, and 48 for the text. Each test calls start() before anything else, since it connects
// and then installs the message handlers; a test may afterwards replace one handler to force a
// reply. The slots are shared with the simulated terminal, so tests touch them only under its
// mutex.
class TermMessagesTest : public DeviceTest {
protected:
    void start(const QString& model) {
        ASSERT_TRUE(connect(model));
        termsim::InstallMessageHandlers(terminal, messages);
    }
    // Puts a message straight into a slot of the terminal.
    void store(int slot, const QByteArray& entry, const QByteArray& text = {}) {
        std::lock_guard g(terminal.mutex());
        auto& s = messages->stored[static_cast<size_t>(slot)];
        s.fill(0);
        std::copy(entry.begin(), entry.end(), s.begin());
        std::copy(text.begin(), text.end(), s.begin() + 11);
    }
    std::vector<QByteArray> sent(uint8_t code) const {
        std::vector<QByteArray> out;
        for (const auto& r : terminal.received())
            if (r.code == code) out.push_back(r.data);
        return out;
    }
    TDM dm;
    std::shared_ptr<termsim::MessageState> messages = std::make_shared<termsim::MessageState>();
};

} // namespace

TEST_F(TermMessagesTest, IndexListsUsedSlotsAfterRowsAlreadyThere) {
    // Creating the fixture's TDM sets the global DM, through which the read function finds its
    // table.
    ASSERT_EQ(DM, &dm);
    start("KR700");
    // User 0 marks a public message. Slots 0 and 49 are the two ends of the index, and 0x1e240 in
    // slot 7 is 123456.
    store(0, hex("0000000000050109050201"));
    store(7, hex("000001e240180c1f190101"));
    // The user number is one below the empty-slot marker, so this slot still counts as used. Its
    // zero dates must come out as the text 2000-00-00 instead of being rejected.
    store(49, hex("fffffffffe000000000000"));
    // A row that is already there must stay first, and the new rows continue its numbering.
    MemMessageRow kept;
    kept.Ucode = "9";
    dm.MemMessage.append(kept);

    ASSERT_TRUE(ReadMessageIndex(host, "1[A]", 1));
    // The index request carries no data; one reply covers all slots.
    EXPECT_EQ(sent(Cmd::ReadMessageIndex), std::vector<QByteArray>{QByteArray()});
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "读取消息索引完成")}));
    const auto& rows = dm.MemMessage.rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Ucode, "9");
    struct Expected {
        const char* ucode;
        int slot;
        const char* first;
        const char* last;
        const char* flag;
    };
    const Expected expected[] = {
        {"0", 0, "2005-01-09", "2005-02-01", "公共消息"},
        {"123456", 7, "2024-12-31", "2025-01-01", "私人消息"},
        {"1099511627774", 49, "2000-00-00", "2000-00-00", "私人消息"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& r = rows[static_cast<size_t>(i + 1)];
        // The kept row is number 1, so the new rows count from 2. Message_id is the slot number,
        // counted from 0, which the read and delete requests use.
        EXPECT_EQ(r.Lsh, i + 2);
        EXPECT_EQ(r.Ucode, expected[i].ucode);
        EXPECT_EQ(r.Message_id, expected[i].slot);
        EXPECT_EQ(r.Message_SDate, expected[i].first);
        EXPECT_EQ(r.Message_EDate, expected[i].last);
        EXPECT_EQ(r.Message_Flag, expected[i].flag);
        // The index holds only users and dates; the text needs a separate request for each slot.
        EXPECT_TRUE(r.Message_Text.isEmpty() && r.Uname.isEmpty() && r.Udept.isEmpty());
    }

    // An empty terminal adds nothing and still succeeds.
    dm.MemMessage.clear();
    {
        std::lock_guard g(terminal.mutex());
        *messages = termsim::MessageState{};
    }
    host.infoLines.clear();
    ASSERT_TRUE(ReadMessageIndex(host, "1[A]", 1));
    EXPECT_TRUE(dm.MemMessage.rows.empty());
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "读取消息索引完成")}));
}

TEST_F(TermMessagesTest, IndexFailuresLeaveTheTableAlone) {
    start("KR700");
    store(3, hex("0000000001050109050201"));
    // A full index is 50 * 11 = 550 bytes, while the short reply holds one valid entry. Even that
    // entry must not be added, so the length is checked before any row is written.
    const struct {
        const char* name;
        termsim::Terminal::Handler handler;
    } cases[] = {
        {"refused", [](termsim::Terminal&, const Request&) { return Response::fail(); }},
        // Fewer bytes than 50 entries: nothing is read beyond what the terminal sent.
        {"short index",
         [](termsim::Terminal&, const Request&) { return Response::ok(hex("0000000001050109050201")); }},
    };
    for (const auto& c : cases) {
        terminal.setHandler(Cmd::ReadMessageIndex, c.handler);
        host.infoLines.clear();
        EXPECT_FALSE(ReadMessageIndex(host, "1[A]", 1)) << c.name;
        EXPECT_TRUE(dm.MemMessage.rows.empty()) << c.name;
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "读取消息索引失败")})) << c.name;
    }
}

TEST_F(TermMessagesTest, AddedMessageOnTheWireAndReadBack) {
    struct Case {
        const char* model;
        QString text;
        QByteArray wireText; // the text field's bytes before the zero fill
        QString readBack;
    };
    // Four characters: 8 bytes in GBK, 12 in UTF-8.
    const QString chinese = "明天开会";
    // One byte and 16 characters of three bytes make 49, one more than the field. Dropping the
    // last character leaves 46 bytes, and two zeros fill the rest.
    const QString cut = "a" + QString(16, QChar(0x4E2D));
    const Case cases[] = {
        {"KR700", "Meeting at 9", "Meeting at 9", "Meeting at 9"},
        {"KR700", chinese, hex("c3f7ccecbfaabbe1"), chinese}, // GBK on a model without UTF-8
        {"R8", chinese, hex("e6988ee5a4a9e5bc80e4bc9a"), chinese},
        {"KR700", QString(60, 'x'), QByteArray(48, 'x'), QString(48, 'x')},
        // UTF-8 cut at 48 bytes on a character boundary: "a" and 15 of the 16 characters.
        {"R8", cut, "a" + QByteArray("\xe4\xb8\xad").repeated(15), cut.left(16)},
    };
    start("R8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The model name alone selects the text encoding, so changing it here avoids a new
        // connection. The simulated terminal returns the bytes as stored.
        MachineInfo.Model = c.model;
        {
            std::lock_guard g(terminal.mutex());
            *messages = termsim::MessageState{};
        }
        host.infoLines.clear();
        TFrmMessageValues d{"123", QDate(2024, 3, 5), QDate(2024, 12, 31), c.text};
        ASSERT_TRUE(AddMessage(host, "1[A]", 1, d));
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "增加消息成功")}));
        const QByteArray data = sent(Cmd::AddMessage).back();
        // The request has the layout of a slot but no slot number: the terminal picks the slot.
        // The slots are emptied before each case, so the message lands in slot 0, which is read
        // back below.
        ASSERT_EQ(data.size(), 59);
        // 0x7b is user 123, then 24-03-05 and 24-12-31.
        EXPECT_EQ(data.left(11), hex("000000007b180305180c1f"));
        EXPECT_EQ(data.mid(11), c.wireText + QByteArray(48 - c.wireText.size(), '\0'));

        // The old value must be replaced, not appended to.
        QString text = "old";
        ASSERT_TRUE(ReadMessageText(host, 0, 1, text));
        EXPECT_EQ(sent(Cmd::ReadMessageText).back(), hex("00"));
        EXPECT_EQ(text, c.readBack);
    }
}

TEST_F(TermMessagesTest, AddRefusedWithoutARequestOrByTheTerminal) {
    start("KR700");
    // The user number must be all digits and below 0xFFFFFFFFFF, and the dates must be valid. The
    // operator sees the same failure line as for a refusal by the terminal.
    const TFrmMessageValues refused[] = {
        {"", QDate(2024, 1, 1), QDate(2024, 1, 2), "x"},
        {"12a", QDate(2024, 1, 1), QDate(2024, 1, 2), "x"},
        {"-1", QDate(2024, 1, 1), QDate(2024, 1, 2), "x"},
        {"1099511627775", QDate(2024, 1, 1), QDate(2024, 1, 2), "x"}, // the empty-slot marker
        {"5", QDate(), QDate(2024, 1, 2), "x"},
    };
    for (const auto& d : refused) {
        host.infoLines.clear();
        EXPECT_FALSE(AddMessage(host, "1[A]", 1, d)) << d.E_Userid.toStdString();
        EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "增加消息失败")}));
    }
    EXPECT_TRUE(sent(Cmd::AddMessage).empty());

    // A full terminal refuses the 51st message.
    for (int slot = 0; slot < 50; ++slot)
        store(slot, hex("0000000001050109050201"));
    host.infoLines.clear();
    EXPECT_FALSE(AddMessage(host, "1[A]", 1, {"0", QDate(2024, 1, 1), QDate(2024, 1, 2), "x"}));
    // The only request so far: the five refused above never left the PC, and this one reached the
    // terminal. Its user number 0 is valid, as it stands for a public message.
    EXPECT_EQ(sent(Cmd::AddMessage).size(), 1u);
    EXPECT_EQ(host.infoLines, QStringList({line("1[A]", "增加消息失败")}));
}

TEST_F(TermMessagesTest, TextFieldEdges) {
    start("KR700");
    const QByteArray entry = hex("0000000001050109050201");
    QByteArray reply;
    terminal.setHandler(Cmd::ReadMessageText,
                        [&reply](termsim::Terminal&, const Request&) { return Response::ok(reply); });
    const struct {
        const char* name;
        QByteArray replyData;
        QString text;
    } cases[] = {
        {"48 bytes without a zero", entry + QByteArray(48, 'A'), QString(48, 'A')},
        {"zero at the first text byte", entry + QByteArray(48, '\0'), ""},
        {"text ends at a zero", entry + "Hi" + QByteArray(1, '\0') + QByteArray(45, 'B'), "Hi"},
        // A reply shorter than the field: its checksum is not read as text.
        {"short reply", entry + "Hey", "Hey"},
    };
    for (const auto& c : cases) {
        reply = c.replyData;
        QString text = "old";
        ASSERT_TRUE(ReadMessageText(host, 2, 1, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    // Ten bytes do not even hold the 11-byte entry, so the read fails. The old text survives this
    // and the refusal below.
    reply = entry.left(10);
    QString text = "old";
    EXPECT_FALSE(ReadMessageText(host, 2, 1, text));
    terminal.setHandler(Cmd::ReadMessageText,
                        [](termsim::Terminal&, const Request&) { return Response::fail(); });
    EXPECT_FALSE(ReadMessageText(host, 2, 1, text));
    EXPECT_EQ(text, "old");
    // Reading a text writes no log line, whether it succeeds or fails.
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(TermMessagesTest, DeleteOneOrAll) {
    start("R8");
    for (int slot : {1, 3, 5})
        store(slot, hex("0000000001050109050201"));
    // Neighbouring slots 1 and 5 show that only the given slot is emptied.
    ASSERT_TRUE(DeleteMessage(host, 3, 1));
    {
        std::lock_guard g(terminal.mutex());
        EXPECT_TRUE(messages->used(1));
        EXPECT_FALSE(messages->used(3));
        EXPECT_TRUE(messages->used(5));
    }
    // All messages go in one request with slot byte 0xff, not in one request per slot.
    ASSERT_TRUE(DeleteMessage(host, kAllMessages, 1));
    EXPECT_EQ(sent(Cmd::DeleteMessage), (std::vector<QByteArray>{hex("03"), hex("ff")}));
    {
        std::lock_guard g(terminal.mutex());
        EXPECT_FALSE(messages->used(1));
        EXPECT_FALSE(messages->used(5));
    }
    EXPECT_FALSE(DeleteMessage(host, 60, 1)); // the terminal refuses a slot it does not have
    // 256 does not fit the single slot byte; cut to eight bits it would name slot 0. It is refused
    // before sending, so the count stays at three: 3, 0xff and 60.
    EXPECT_FALSE(DeleteMessage(host, 256, 1));
    EXPECT_EQ(sent(Cmd::DeleteMessage).size(), 3u);
    EXPECT_TRUE(host.infoLines.isEmpty());
}
