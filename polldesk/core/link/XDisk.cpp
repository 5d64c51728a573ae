// The SCSI pass-through to terminals on a USB cable and the search for their drives.
#include "link/XDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace polldesk {

// Talks to a terminal that appears as a CD-ROM-class SCSI device, and finds the devices where one
// may be. Identify, read and write each become one request built by vendorCommand and carried out
// by the port that ScsiPort() returns; listing, opening and closing go through the same port.
// OpenUsbTerminal yields a handle only after the device has identified itself, and that handle
// serves reads and writes until CloseUsbTerminal. A handle has meaning only for the port that
// opened it, so the port must not change while one is open.
int UsbHandle = -1;

namespace {

// SG_IO on the device node; vendor commands need read-write access and the CAP_SYS_RAWIO capability.
class SystemScsiPort : public TScsiPort {
public:
    QStringList CdromDevices() override { return SystemCdromDevices(); }

    int Open(const QString& device) override {
        // O_NONBLOCK lets a CD-ROM node open even with no disc in the drive.
        return ::open(QFile::encodeName(device).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }

    bool PassThrough(int handle, TScsiPassThrough& request) override {
        uint8_t sense[32] = {};
        sg_io_hdr_t io{};
        io.interface_id = 'S';
        io.cmd_len = sizeof request.Cdb;
        io.cmdp = request.Cdb;
        io.dxfer_direction = request.DataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
        io.dxfer_len = request.DataTransferLength;
        io.dxferp = request.DataBuffer;
        // SG_IO counts in milliseconds, so 2000 s become 2000000.
        io.timeout = request.TimeOutValue * 1000;
        io.sbp = sense;
        io.mx_sb_len = sizeof sense;
        // A zero from ioctl does not yet mean that the device accepted the command; that outcome
        // is in io.info, checked next.
        if (::ioctl(handle, SG_IO, &io) != 0) return false;
        return (io.info & SG_INFO_OK_MASK) == SG_INFO_OK;
    }

    bool Close(int handle) override { return ::close(handle) == 0; }
};

TScsiPort& systemPort() {
    static SystemScsiPort system;
    return system;
}

// Returns the pointer itself by reference so that SetScsiPort can replace it.
TScsiPort*& currentPort() {
    static TScsiPort* port = &systemPort();
    return port;
}

// The length goes into bytes 2 to 5 of the command block, high byte first, and again into the
// transfer length: 600 gives 00 00 02 58.
bool vendorCommand(int handle, uint8_t code, uint8_t dataIn, uint32_t length, uint8_t* buffer) {
    TScsiPassThrough request;
    request.Cdb[0] = code;
    request.Cdb[2] = static_cast<uint8_t>(length >> 24);
    request.Cdb[3] = static_cast<uint8_t>(length >> 16);
    request.Cdb[4] = static_cast<uint8_t>(length >> 8);
    request.Cdb[5] = static_cast<uint8_t>(length);
    request.Cdb[7] = 0x02;
    request.DataIn = dataIn;
    request.DataTransferLength = length;
    request.TimeOutValue = kUsbTimeOutSeconds;
    request.DataBuffer = buffer;
    return ScsiPort().PassThrough(handle, request);
}

} // namespace

TScsiPort& ScsiPort() {
    return *currentPort();
}

void SetScsiPort(TScsiPort* port) {
    // The port is not owned here and must outlive its use.
    currentPort() = port ? port : &systemPort();
}

QStringList SystemCdromDevices(const QString& sysRoot, const QString& devRoot) {
    static const QRegularExpression srName(QStringLiteral("^sr(\\d+)$"));
    static const QRegularExpression sgName(QStringLiteral("^sg\\d+$"));
    std::vector<std::pair<int, QString>> found;
    const QDir block(sysRoot + QStringLiteral("/block"));
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto m = srName.match(name);
        if (m.hasMatch()) found.emplace_back(m.captured(1).toInt(), name);
    }
    // Sorts by number, not by name, so sr2 comes before sr10.
    std::sort(found.begin(), found.end());
    QStringList devices;
    for (const auto& [number, name] : found) {
        const QDir generic(block.filePath(name + QStringLiteral("/device/scsi_generic")));
        // Stays the sr name unless an sg entry is found below.
        QString node = name;
        for (const QString& g : generic.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
            if (sgName.match(g).hasMatch()) {
                node = g;
                break;
            }
        }
        devices << devRoot + QLatin1Char('/') + node;
    }
    return devices;
}

bool ListCdromDrives(QStringList& drives) {
    const QStringList found = ScsiPort().CdromDevices();
    drives << found;
    return !found.isEmpty();
}

bool OpenUsbTerminal(const QString& drive, int& handle) {
    const int h = ScsiPort().Open(drive);
    if (h < 0) return false;
    if (!IdentifyUsbTerminal(h)) {
        // Any other drive is closed again, and the caller's handle keeps its old value.
        ScsiPort().Close(h);
        return false;
    }
    handle = h;
    return true;
}

bool IdentifyUsbTerminal(int handle) {
    // Starts as zeros, so an answer that never arrives cannot match AA 55.
    uint8_t answer[2] = {0, 0};
    return vendorCommand(handle, UsbCmd::Identify, 1, sizeof answer, answer) && answer[0] == 0xAA &&
           answer[1] == 0x55;
}

bool UsbWrite(int handle, int length, const uint8_t* buffer) {
    // Checked before the cast, which would turn -1 into 4294967295 bytes.
    if (length <= 0) return false;
    // The request is only read from: the data goes to the device.
    return vendorCommand(handle, UsbCmd::Write, 0, static_cast<uint32_t>(length),
                         const_cast<uint8_t*>(buffer));
}

bool UsbRead(int handle, int length, uint8_t* buffer) {
    if (length <= 0) return false;
    return vendorCommand(handle, UsbCmd::Read, 1, static_cast<uint32_t>(length), buffer);
}

bool CloseUsbTerminal(int handle) {
    if (handle < 0) return false;
    return ScsiPort().Close(handle);
}

} // namespace polldesk
