#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTcpSocket;

namespace polldesk {

// The main window as the terminal core sees it: the information memo, the TCP client and the
// state of the controls the core reads. The window overrides what it shows; tests use this class
// as it is and read `infoLines`.
class CoreHost {
public:
    CoreHost();
    virtual ~CoreHost();

    // Appends one whole line to the information memo `cx_info`.
    virtual void AppendInfo(const QString& line);
    QStringList infoLines;

    // The TCP client of link mode 1; created on first use on the calling (UI) thread.
    QTcpSocket& Client();

    // Terminal number of the terminal being served (`FingerClient.ClientNumber`).
    QString CurrentClientNumber;

    // True while the real-time monitor runs (`S_Start` disabled, `S_End` up).
    virtual bool MonitorRunning() const { return monitorRunning; }
    bool monitorRunning = false;

private:
    std::unique_ptr<QTcpSocket> client_;
};

// "[yyyy-mm-dd hh:mm:ss]" of the program clock, as every memo line begins.
QString MemoTimeStamp();

// Lets the window stay alive inside a wait loop.
void ProcessMessages();

} // namespace polldesk
