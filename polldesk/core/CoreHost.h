#pragma once

#include "MemTables.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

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

    // The shared database: the data module's connection. The default is the connection named
    // `databaseConnection`.
    virtual QSqlDatabase Database();
    QString databaseConnection;

    // The progress bar `PB_` of the status bar.
    virtual void SetProgressMaximum(int maximum) { progressMaximum = maximum; }
    virtual void SetProgressPosition(int position) { progressPosition = position; }
    virtual int ProgressPosition() const { return progressPosition; }
    int progressMaximum = 0;
    int progressPosition = 0;

    // Sinks of the real-time monitor, fed by the record storing while the monitor runs.
    // A monitor row (`MemRecord`); false when the row could not be posted.
    virtual bool AddMemRecord(const MemRecordRow& row);
    MemTable<MemRecordRow> MemRecord;
    // The counter edits `E_IN`, `E_Out`, `E_Other`; false when the edit holds no number.
    enum class PunchCounter { In, Out, Other };
    virtual bool IncreaseCounter(PunchCounter counter);
    int countIn = 0;
    int countOut = 0;
    int countOther = 0;
    // The popup notifier, shown for each punch of a small batch.
    struct PunchPopup {
        QString Title;
        QString Text;
        int Width = 0;
        int Height = 0;
        // The picture file's bytes; empty keeps the picture the notifier already holds.
        QByteArray Picture;
    };
    virtual void ShowPunchPopup(const PunchPopup& popup) { popups.push_back(popup); }
    std::vector<PunchPopup> popups;
    // Replaces the text waiting to be spoken (`VoiceText`).
    virtual void SetVoiceText(const QString& text) { voiceText = text; }
    QString voiceText;

private:
    std::unique_ptr<QTcpSocket> client_;
};

// "[yyyy-mm-dd hh:mm:ss]" of the program clock, as every memo line begins.
QString MemoTimeStamp();

// Lets the window stay alive inside a wait loop.
void ProcessMessages();

} // namespace polldesk
