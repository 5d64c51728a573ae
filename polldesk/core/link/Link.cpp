// Opens and closes the link to the current terminal and sends a frame over serial, TCP, server or USB.
#include "link/Link.h"

#include "Clock.h"
#include "SerialPort.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "link/CRC16.h"
#include "link/CommLog.h"
#include "link/PeerInfo.h"
#include "link/XDisk.h"
#include "terminal/MachineInfo.h"

#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>

namespace polldesk {

using namespace platform::serial;

uint8_t LinkOpenFlag = 0;
TMachineInfo MachineInfo;
TPeerList PeerList;
PeerPtr CurrentPeer;

namespace {

void reportLinkError(CoreHost& host, const QString& key, const QString& def) {
    host.AppendInfo(MemoTimeStamp() + MachineInfo.Name + GetLangText(QStringLiteral("Message"), key, def));
}

// Logs a request before it is sent; a log that cannot be written ends the exchange.
bool logRequest(CoreHost& host, const uint8_t* frame, int length) {
    if (LogRequestSent(frame, length)) return true;
    reportLinkError(host, QStringLiteral("CommLogError"), QStringLiteral("通讯日志写入失败"));
    return false;
}

bool logReply(CoreHost& host, const uint8_t* reply, int length) {
    if (LogReplyAccepted(reply, length)) return true;
    reportLinkError(host, QStringLiteral("CommLogError"), QStringLiteral("通讯日志写入失败"));
    return false;
}

int replyLength(const uint8_t* reply) {
    return reply[7] * 256 + reply[8] + 11;
}

// A request on the open serial line or TCP connection timed out with nothing of its reply, and the
// reply may still come: a terminal still at work answers late, with or without a busy frame first
// (a repeated batch, say, whose earlier try's reply came damaged). The next request of the same
// code would take it for its own, and the reply to that request would go to the one after: a batch
// stored twice, another never stored and still marked read. So no request is sent while a reply is
// owed: the next one waits for it first and lets it go. When it does not come within the time-out,
// nothing proves that it will not come later: the TCP connection is replaced by a new one (the late
// reply can only come on the old one), and the serial line refuses every request until it is
// closed, which fails the operation. A link that is opened starts owing nothing.
struct OwedReply {
    uint8_t code = 0;       // the reply code still to come, 0 when none
    bool outOfStep = false; // the serial line waited for it in vain
};
OwedReply Owed;

// Waits until `deadlineMs` for a whole frame of `code` among the bytes `read` delivers (at most
// `capacity` a call, -1 when the link is gone), letting everything else go. The bytes after that
// frame are read too: they came before the next request and are let go with it.
bool awaitOwedFrame(uint8_t code, qint64 deadlineMs, const std::function<int(char*, int)>& read) {
    uint8_t frame[kFrameBufferSize];
    ReplyAssembler assembler(frame, code);
    char chunk[kFrameBufferSize];
    while (platform::monotonicMs() <= deadlineMs) {
        const int n = read(chunk, kFrameBufferSize);
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) {
            switch (assembler.feedByte(static_cast<uint8_t>(chunk[i]))) {
            case ReplyAssembler::State::NeedMore:
                break;
            case ReplyAssembler::State::Failed:
                // A damaged frame proves nothing: wait on for the owed one.
                assembler = ReplyAssembler(frame, code);
                break;
            case ReplyAssembler::State::Accepted:
                return true;
            }
        }
    }
    return false;
}

bool serialCatchUp(int port) {
    if (Owed.outOfStep) return false;
    if (Owed.code == 0) return true;
    const qint64 deadline = platform::monotonicMs() + static_cast<qint64>(Settings.COM_RespTimeout) * 1000;
    const bool came = awaitOwedFrame(Owed.code, deadline, [port](char* buffer, int capacity) {
        ProcessMessages();
        QThread::msleep(1);
        return std::max(0, sio_read(port, buffer, capacity));
    });
    Owed.code = 0;
    Owed.outOfStep = !came;
    return came;
}

bool connectClient(QTcpSocket& client) {
    client.connectToHost(MachineInfo.Address, static_cast<quint16>(Settings.NETPort));
    client.waitForConnected(3000);
    return client.state() == QAbstractSocket::ConnectedState;
}

int tcpTimeoutMs(const CoreHost& host) {
    return host.clientReadTimeoutMs > 0 ? host.clientReadTimeoutMs : Settings.NET_RespTimeout * 1000;
}

bool tcpCatchUp(CoreHost& host) {
    if (Owed.code == 0) return true;
    QTcpSocket& client = host.Client();
    const qint64 deadline = platform::monotonicMs() + tcpTimeoutMs(host);
    const bool came = awaitOwedFrame(Owed.code, deadline, [&client, deadline](char* buffer, int capacity) {
        if (client.bytesAvailable() == 0) {
            if (client.state() != QAbstractSocket::ConnectedState) return -1;
            const qint64 left = deadline - platform::monotonicMs();
            if (left < 0 || !client.waitForReadyRead(int(std::min<qint64>(left, 50)))) return 0;
        }
        return int(client.read(buffer, capacity));
    });
    Owed.code = 0;
    if (came) return true;
    // The late reply can only come on this connection: a new one starts in step.
    client.abort();
    return connectClient(client);
}

bool openSerial(int port, int baudCode) {
    if (sio_open(port) != 0) {
        sio_close(port);
        return false;
    }
    if (sio_ioctl(port, baudCode, Mode8N1) != 0) {
        sio_close(port);
        return false;
    }
    return true;
}

} // namespace

bool OpenDevice(CoreHost& host) {
    if (LinkOpenFlag) return false;
    LinkOpenFlag = 1;
    Owed = {};
    switch (MachineInfo.LinkMode) {
    case LinkSerialAuto: {
        const int port = FindComPort();
        if (port == 0) return false;
        MachineInfo.Address = QString::number(port);
        return openSerial(port, Baud57600);
    }
    case LinkTcpClient: {
        QTcpSocket& client = host.Client();
        if (client.state() != QAbstractSocket::UnconnectedState) {
            client.abort();
        }
        return connectClient(client);
    }
    case LinkSerialPort: {
        bool ok = false;
        const int port = MachineInfo.Address.trimmed().toInt(&ok);
        if (!ok) return false;
        return openSerial(port, Baud9600);
    }
    case LinkUsb: {
        // The first drive that answers as a terminal is the link, whatever the terminal's id.
        QStringList drives;
        if (!ListCdromDrives(drives)) return false;
        for (const QString& drive : drives)
            if (OpenUsbTerminal(drive, UsbHandle)) return true;
        return false;
    }
    case LinkServer: {
        const QString id = QString::number(MachineInfo.DeviceId);
        std::lock_guard<std::mutex> guard(PeerList.lock);
        for (const auto& peer : PeerList.peers) {
            if (peer->DeviceId == id) {
                SetCurrentPeer(peer);
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void CloseDevice(CoreHost& host) {
    switch (MachineInfo.LinkMode) {
    case LinkSerialAuto:
    case LinkSerialPort: {
        bool ok = false;
        const int port = MachineInfo.Address.trimmed().toInt(&ok);
        if (ok) sio_close(port);
        break;
    }
    case LinkTcpClient:
        host.Client().abort();
        break;
    case LinkUsb:
        CloseUsbTerminal(UsbHandle);
        UsbHandle = -1;
        break;
    case LinkServer:
        SetCurrentPeer(nullptr);
        break;
    default:
        break;
    }
    Owed = {};
    LinkOpenFlag = 0;
}

bool SendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply) {
    switch (MachineInfo.LinkMode) {
    case LinkSerialAuto:
    case LinkSerialPort:
        return SerialSendCommand(host, frame, length, reply);
    case LinkTcpClient:
        return TcpSendCommand(host, frame, length, reply);
    case LinkUsb:
        return UsbSendCommand(host, frame, length, reply);
    case LinkServer:
        return ServerSendCommand(host, frame, length, reply);
    default:
        return false;
    }
}

bool SerialSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply) {
    bool ok = false;
    const int port = MachineInfo.Address.trimmed().toInt(&ok);
    if (!ok) return false;
    if (!serialCatchUp(port)) {
        // Nothing was sent: no reply code, so no repeat either.
        reply[5] = 0;
        return false;
    }
    if (!logRequest(host, frame, length)) return false;
    // Bytes still pending belong to an earlier exchange that gave up on them.
    sio_flush(port, FlushInput);
    sio_write(port, reinterpret_cast<const char*>(frame), length);

    ReplyAssembler assembler(reply, ReplyCodeOf(frame[5]));
    qint64 silenceStart = platform::monotonicMs();
    const qint64 limit = static_cast<qint64>(Settings.COM_RespTimeout) * 1000;
    uint8_t chunk[kFrameBufferSize];
    for (;;) {
        ProcessMessages();
        QThread::msleep(1);
        const int n = sio_read(port, reinterpret_cast<char*>(chunk), kFrameBufferSize - 1);
        if (n <= 0) {
            if (platform::monotonicMs() - silenceStart <= limit) continue;
            if (assembler.collected() == 0) Owed.code = ReplyCodeOf(frame[5]);
            return false;
        }
        silenceStart = platform::monotonicMs();
        switch (assembler.feedChunk(chunk, n)) {
        case ReplyAssembler::State::NeedMore:
            continue;
        case ReplyAssembler::State::Failed:
            return false;
        case ReplyAssembler::State::Accepted:
            return logReply(host, reply, replyLength(reply));
        }
    }
}

bool TcpSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply) {
    QTcpSocket& client = host.Client();
    if (!tcpCatchUp(host)) {
        // Nothing was sent: no reply code, so no repeat either.
        reply[5] = 0;
        return false;
    }
    if (!logRequest(host, frame, length)) return false;
    // Bytes still pending belong to an earlier exchange that gave up on them.
    do {
        client.readAll();
    } while (client.waitForReadyRead(0));
    if (client.state() != QAbstractSocket::ConnectedState ||
        client.write(reinterpret_cast<const char*>(frame), length) != length || !client.flush()) {
        reportLinkError(host, QStringLiteral("SendError"), QStringLiteral("数据发送失败，连接已断开"));
        return false;
    }
    ReplyAssembler assembler(reply, ReplyCodeOf(frame[5]));
    const int timeoutMs = tcpTimeoutMs(host);
    while (client.state() == QAbstractSocket::ConnectedState || client.bytesAvailable() > 0) {
        if (client.bytesAvailable() == 0 && !client.waitForReadyRead(timeoutMs)) {
            if (client.state() == QAbstractSocket::ConnectedState && assembler.collected() == 0)
                Owed.code = ReplyCodeOf(frame[5]);
            return false;
        }
        char byte = 0;
        while (client.getChar(&byte)) {
            switch (assembler.feedByte(static_cast<uint8_t>(byte))) {
            case ReplyAssembler::State::NeedMore:
                continue;
            case ReplyAssembler::State::Failed:
                return false;
            case ReplyAssembler::State::Accepted:
                ProcessMessages();
                return logReply(host, reply, replyLength(reply));
            }
        }
    }
    return false;
}

namespace {

// A request on this connection timed out and its reply may still come: a later request of the
// same code would take it for its own (a batch counted and marked read that was never stored).
// So the next request waits for that reply first. Once it came (and was let go), the terminal owes
// nothing and the next reply of a request's code is that request's own, whatever the terminal
// sends unasked meanwhile (registrations, replies of other codes) and in whatever order it works
// through what it was sent. When it does not come within the time-out nothing proves that it will
// not come later: the connection is closed, as a TCP connection is at the end of every operation,
// and the terminal calls in again on a new one.
bool catchUp(TPeerInfo& peer) {
    const qint64 deadline = platform::monotonicMs() + static_cast<qint64>(Settings.NET_RespTimeout) * 1000;
    if (AwaitOwedReply(peer, deadline, &ProcessMessages)) return true;
    peer.Closed.store(true);
    if (peer.Disconnect) peer.Disconnect();
    return false;
}

} // namespace

bool ServerSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply) {
    const PeerPtr peer = CurrentPeer;
    if (!peer) return false;
    if (!catchUp(*peer)) return false;
    if (!logRequest(host, frame, length)) return false;
    ClearPeerReply(*peer);
    if (peer->Closed.load() || !peer->Send || !peer->Send(frame, length)) {
        reportLinkError(host, QStringLiteral("SendError"), QStringLiteral("数据发送失败，连接已断开"));
        return false;
    }
    // Busy frames never reach the hand-over, so they do not extend the wait.
    const qint64 deadline = platform::monotonicMs() + static_cast<qint64>(Settings.NET_RespTimeout) * 1000;
    return TakePeerReply(*peer, ReplyCodeOf(frame[5]), deadline, reply, &ProcessMessages) == PeerReply::Taken;
}

bool UsbSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply) {
    if (!logRequest(host, frame, length)) return false;
    if (!UsbWrite(UsbHandle, length, frame) || !UsbRead(UsbHandle, kUsbReadLength, reply)) return false;
    // One write and one read make the exchange: no search for the start byte, no wait behind a
    // busy frame. A busy frame or a frame with another code is not this request's reply and
    // leaves no reply code behind.
    const int n = reply[7] * 256 + reply[8];
    if (n > kMaxReplyData) return false;
    const uint16_t crc = CalcCRC16(reply, n + 9);
    if (reply[n + 9] != (crc & 0xFF) || reply[n + 10] != (crc >> 8)) return false;
    if (reply[5] != ReplyCodeOf(frame[5])) {
        reply[5] = 0;
        return false;
    }
    return logReply(host, reply, n + 11);
}

bool ProbeComPort(int port) {
    if (!openSerial(port, Baud57600)) return false;
    uint8_t query[16];
    const int n =
        BuildRequestFrame(query, static_cast<uint32_t>(MachineInfo.DeviceId), Cmd::Query, nullptr, 0);
    sio_write(port, reinterpret_cast<const char*>(query), n);
    uint8_t collected[64];
    int count = 0;
    qint64 last = platform::monotonicMs();
    for (;;) {
        ProcessMessages();
        QThread::msleep(1);
        uint8_t chunk[19];
        const int got = sio_read(port, reinterpret_cast<char*>(chunk), 19);
        if (got <= 0) {
            if (platform::monotonicMs() - last > 1000) {
                sio_close(port);
                return false;
            }
            continue;
        }
        last = platform::monotonicMs();
        if (count + got > 17) {
            sio_close(port);
            return false;
        }
        std::memcpy(collected + count, chunk, static_cast<size_t>(got));
        count += got;
        if (count == 17) {
            sio_close(port);
            return collected[5] == kRegistrationCode;
        }
    }
}

int FindComPort() {
    for (int port : listComPorts())
        if (ProbeComPort(port)) return port;
    return 0;
}

} // namespace polldesk
