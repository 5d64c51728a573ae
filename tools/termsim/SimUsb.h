// CD-ROM-class drives behind a fake SCSI port, some of them terminals on a USB cable.
#pragma once

#include "SimTerminal.h"
#include "link/XDisk.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace termsim {

// CD-ROM-class drives behind the PC's SCSI port: plain drives, which reject the terminal's vendor
// commands, and terminals on a USB cable. Install with polldesk::SetScsiPort; used on one thread.
class UsbDrives : public polldesk::TScsiPort {
public:
    // Adds a drive in the system's order and returns its device name.
    QString addPlainDrive();
    QString addTerminal(Terminal& terminal, const QByteArray& identifyAnswer = QByteArray("\xAA\x55", 2));
    // The next Open of `device` fails.
    void failOpen(const QString& device);

    QStringList CdromDevices() override;
    int Open(const QString& device) override;
    bool PassThrough(int handle, polldesk::TScsiPassThrough& request) override;
    bool Close(int handle) override;

    // Every pass-through request as the drive received it.
    struct Request {
        QString device;
        std::array<uint8_t, 10> cdb{};
        uint8_t dataIn = 0;
        uint32_t length = 0;
        uint32_t timeOutSeconds = 0;
        QByteArray written; // the data of a request to the device
    };
    std::vector<Request> requests;
    QStringList opened;
    QStringList closed;
    int openHandles() const { return static_cast<int>(handles_.size()); }

private:
    struct Drive {
        QString device;
        Terminal* terminal = nullptr;
        QByteArray identifyAnswer;
        QByteArray outbox; // what the next read returns
        bool openFails = false;
    };
    QString add(Terminal* terminal, const QByteArray& identifyAnswer);

    std::vector<Drive> drives_;
    std::map<int, size_t> handles_;
    int nextHandle_ = 3;
};

} // namespace termsim
