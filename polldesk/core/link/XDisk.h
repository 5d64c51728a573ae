// The SCSI pass-through to terminals on a USB cable and the search for their drives.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace polldesk {

// One SCSI pass-through request with a 10-byte command block, as the USB terminal's three vendor
// commands use it.
struct TScsiPassThrough {
    uint8_t Cdb[10] = {};
    uint8_t DataIn = 0; // 1: data from the device, 0: data to the device
    uint32_t DataTransferLength = 0;
    uint32_t TimeOutValue = 0; // seconds
    uint8_t* DataBuffer = nullptr;
};

// How the USB link reaches CD-ROM-class SCSI devices: the system's SG_IO by default; tests put the
// simulator here.
class TScsiPort {
public:
    virtual ~TScsiPort() = default;
    // The CD-ROM-class devices, in the system's order.
    virtual QStringList CdromDevices() = 0;
    // A handle (>= 0) of the device opened for reading and writing, or -1.
    virtual int Open(const QString& device) = 0;
    // True when the request was carried out and the device reported success.
    virtual bool PassThrough(int handle, TScsiPassThrough& request) = 0;
    virtual bool Close(int handle) = 0;
};

TScsiPort& ScsiPort();
// Replaces the SCSI port; nullptr restores the system's.
void SetScsiPort(TScsiPort* port);

// The system's CD-ROM-class devices: every `block/sr<N>` under `sysRoot`, in the order of N, as its
// SCSI generic device when it has one (`<devRoot>/sg<M>`), else as `<devRoot>/sr<N>`.
QStringList SystemCdromDevices(const QString& sysRoot = QStringLiteral("/sys"),
                               const QString& devRoot = QStringLiteral("/dev"));

// The handle of the USB terminal of the open link, -1 when there is none.
extern int UsbHandle;

// Vendor command codes and the pass-through time-out of the USB terminal.
namespace UsbCmd {
constexpr uint8_t Read = 0x85;
constexpr uint8_t Write = 0x86;
constexpr uint8_t Identify = 0x87;
} // namespace UsbCmd
constexpr uint32_t kUsbTimeOutSeconds = 2000;
constexpr int kUsbReadLength = 600;

// Adds every CD-ROM-class device to `drives`; true when at least one was added.
bool ListCdromDrives(QStringList& drives);
// Opens `drive` and identifies the terminal; true with `handle` set when a terminal answers.
bool OpenUsbTerminal(const QString& drive, int& handle);
// Vendor command 0x87: true when the device answers AA 55.
bool IdentifyUsbTerminal(int handle);
// Vendor command 0x86: sends `length` bytes of `buffer`.
bool UsbWrite(int handle, int length, const uint8_t* buffer);
// Vendor command 0x85: reads `length` bytes into `buffer`.
bool UsbRead(int handle, int length, uint8_t* buffer);
// Closes the handle; closing no handle (-1) does nothing.
bool CloseUsbTerminal(int handle);

} // namespace polldesk
