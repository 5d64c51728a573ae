// Tests the USB link's command blocks and the search for a terminal among the drives.
#include "link/LinkTestSupport.h"

#include "SimUsb.h"
#include "link/Command.h"
#include "link/XDisk.h"

#include <QDir>
#include <QTemporaryDir>

using namespace polldesk;
using termsim::Fault;
using termsim::Terminal;
using termsim::UsbDrives;

namespace {

// Runs the host's USB link against simulated SCSI drives and checks both the requests sent and
// what the caller gets back. The fixture makes its drives the SCSI port in use; opening the device
// probes them in order until one identifies itself, and a command is then one write request
// followed by one read. The last two tests use no fixture and cover device paths instead: listing
// them from a directory tree and opening a missing one.
constexpr uint8_t kTestCmd = Cmd::GetDeviceState;

QByteArray cdb(const UsbDrives::Request& r) {
    return QByteArray(reinterpret_cast<const char*>(r.cdb.data()), 10);
}

// Terminals and plain drives behind the SCSI port; the current terminal uses link mode 3.
class UsbLinkTest : public LinkTest {
protected:
    // The handler answers with the terminal's own id as text, so a reply of "2" shows which
    // terminal was reached, not just that one answered.
    void SetUp() override {
        LinkTest::SetUp();
        SetScsiPort(&drives);
        UsbHandle = -1;
        MachineInfo.LinkMode = LinkUsb;
        MachineInfo.DeviceId = 2;
        terminal.setDeviceId(2);
        terminal.setHandler(kTestCmd, [](Terminal& t, const termsim::Request&) {
            return termsim::Response::ok(QByteArray::number(t.deviceId()));
        });
    }
    // The base tear-down runs while the port still points at the drives; the pointer is cleared
    // before the member it refers to is destroyed.
    void TearDown() override {
        LinkTest::TearDown();
        SetScsiPort(nullptr);
    }
    UsbDrives drives;
};

} // namespace

TEST_F(UsbLinkTest, CommandBlocksByteForByte) {
    drives.addTerminal(terminal);
    ASSERT_TRUE(OpenDevice(host));
    ASSERT_EQ(drives.requests.size(), 1u);
    // Counting from 0, bytes 4 and 5 of each block hold the transfer length, high byte first: 0002
    // here, 000a for the ten-byte write, 0258 (600) for the read.
    EXPECT_EQ(cdb(drives.requests[0]), QByteArray::fromHex("87000000000200020000"));
    EXPECT_EQ(drives.requests[0].dataIn, 1);
    EXPECT_EQ(drives.requests[0].length, 2u);

    Reply reply;
    ASSERT_TRUE(exchange(kTestCmd, {}, &reply));
    ASSERT_EQ(drives.requests.size(), 3u);
    const auto& write = drives.requests[1];
    EXPECT_EQ(write.written, QByteArray::fromHex("a5000000022f000075e6"));
    EXPECT_EQ(cdb(write), QByteArray::fromHex("8600000000"
                                              "0a00020000"));
    EXPECT_EQ(write.dataIn, 0);
    EXPECT_EQ(write.length, 10u);
    const auto& read = drives.requests[2];
    EXPECT_EQ(cdb(read), QByteArray::fromHex("85000000025800020000"));
    EXPECT_EQ(read.dataIn, 1);
    EXPECT_EQ(read.length, 600u);
    for (const auto& r : drives.requests)
        EXPECT_EQ(r.timeOutSeconds, 2000u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.data()), reply.dataLength()), "2");

    // The traffic log holds the request and the accepted reply.
    const QStringList lines = folder.readText("Log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt")
                                  .split("\r\n", Qt::SkipEmptyParts);
    // Three requests went out but two lines are expected: the identification made while opening
    // must not be logged.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" A5 00 00 00 02 2F 00 00 75 E6"));
    EXPECT_TRUE(lines[1].startsWith(" A5 00 00 00 02 AF 00 00 01 32"));

    CloseDevice(host);
    EXPECT_EQ(drives.openHandles(), 0);
    EXPECT_EQ(UsbHandle, -1);
}

TEST_F(UsbLinkTest, OnlyTheAnswerAA55Identifies) {
    const struct {
        QByteArray answer;
        bool ok;
    } cases[] = {
        {QByteArray::fromHex("aa55"), true},
        {QByteArray::fromHex("aa56"), false},
        {QByteArray::fromHex("55aa"), false},
        {QByteArray(), false},
    };
    for (const auto& c : cases) {
        UsbDrives port;
        SetScsiPort(&port);
        const QString drive = port.addTerminal(terminal, c.answer);
        int handle = -1;
        EXPECT_EQ(OpenUsbTerminal(drive, handle), c.ok) << c.answer.toHex().constData();
        EXPECT_EQ(port.openHandles(), c.ok ? 1 : 0) << "a drive that fails is closed again";
        EXPECT_EQ(handle >= 0, c.ok);
        if (c.ok) {
            EXPECT_TRUE(CloseUsbTerminal(handle));
        }
    }
    // The last local port is destroyed when the loop ends, so the port must point at live drives
    // again before tear-down.
    SetScsiPort(&drives);
}

TEST_F(UsbLinkTest, TheFirstDriveThatIdentifiesWins) {
    Terminal other{9};
    const QString plain = drives.addPlainDrive();
    const QString unopenable = drives.addTerminal(other);
    const QString first = drives.addTerminal(terminal);
    drives.addTerminal(other);
    drives.failOpen(unopenable);
    ASSERT_TRUE(OpenDevice(host));
    // The drive that failed to open is in neither list, and the fourth is not tried once the third
    // has identified itself.
    EXPECT_EQ(drives.opened, QStringList({plain, first}));
    EXPECT_EQ(drives.closed, QStringList({plain}));
    Reply reply;
    ASSERT_TRUE(exchange(kTestCmd, {}, &reply));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.data()), reply.dataLength()), "2");
    CloseDevice(host);
    EXPECT_EQ(drives.closed, QStringList({plain, first}));
}

TEST_F(UsbLinkTest, NoTerminalNoLink) {
    EXPECT_FALSE(OpenDevice(host)); // no CD-ROM-class drive at all
    EXPECT_EQ(LinkOpenFlag, 1);
    LinkOpenFlag = 0;
    drives.addPlainDrive();
    drives.addPlainDrive();
    EXPECT_FALSE(OpenDevice(host));
    EXPECT_EQ(drives.openHandles(), 0);
    LinkOpenFlag = 0;
    EXPECT_FALSE(CloseUsbTerminal(-1));
}

TEST_F(UsbLinkTest, RepliesThatPassAndFail) {
    drives.addTerminal(terminal);
    ASSERT_TRUE(OpenDevice(host));
    struct Case {
        const char* name;
        Fault fault;
        bool linkOk;
        bool commandOk;
    };
    Fault busy;
    busy.busyFrames = 1;
    Fault status;
    status.status = 1;
    Fault badCrc;
    badCrc.badChecksum = true;
    Fault huge;
    // A reply has nine bytes before its data and a two-byte checksum after it, so 590 declared
    // bytes make 9 + 590 + 2 = 601, one more than the 600 the read asks for.
    huge.declaredLength = 590;
    Fault silent;
    silent.noAnswer = true;
    Fault garbage; // the USB link does not look for the start byte
    garbage.garbage = QByteArray::fromHex("00");
    const Case cases[] = {
        {"plain reply", Fault{}, true, true},
        {"busy frame fails at once", busy, false, false},
        {"status 1 passes the link, fails the command", status, true, false},
        {"wrong checksum", badCrc, false, false},
        {"declared length beyond the buffer", huge, false, false},
        {"no answer", silent, false, false},
        {"byte before the frame", garbage, false, false},
    };
    for (const auto& c : cases) {
        terminal.pushFault(c.fault);
        Reply reply;
        EXPECT_EQ(exchange(kTestCmd, {}, &reply), c.linkOk) << c.name;
        // The fault is queued again so that the second call meets it too. Only status 1 separates
        // the two calls: the bare exchange succeeds and ExchangeCommand fails.
        terminal.pushFault(c.fault);
        EXPECT_EQ(ExchangeCommand(host, 2, kTestCmd, {}, reply), c.commandOk) << c.name;
    }
}

TEST(UsbDrivesOfTheSystem, CdromDevicesInTheirNumberOrder) {
    QTemporaryDir sys;
    QDir root(sys.path());
    // Only sr followed by a number counts, which leaves out sda and srx. sr10 and sr2 show that a
    // device directory is not required.
    for (const char* dir : {"block/sr0/device/scsi_generic/sg1", "block/sr10", "block/sr2",
                            "block/sda/device", "block/sr1/device", "block/srx"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(dir)));
    // sr0 is listed by its generic node sg1, the others by their own names. The numbers are
    // compared as numbers: sorted as text, sr10 would come before sr2.
    EXPECT_EQ(SystemCdromDevices(sys.path(), "/dev"),
              QStringList({"/dev/sg1", "/dev/sr1", "/dev/sr2", "/dev/sr10"}));
    EXPECT_TRUE(SystemCdromDevices(sys.path() + "/missing").isEmpty());
}

TEST(UsbDrivesOfTheSystem, AMissingDeviceDoesNotOpen) {
    SetScsiPort(nullptr);
    int handle = -1;
    EXPECT_FALSE(OpenUsbTerminal(QStringLiteral("/nonexistent/sr0"), handle));
    EXPECT_EQ(handle, -1);
}
