// The main window as the widget-free core sees it: memo, terminal list items, progress and dialogs.
#pragma once

#include "app/MemTables.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QTcpSocket;

namespace polldesk {

// Sub-items of a terminal list item, as the list builder fills them.
enum TerminalSubItem {
    SubClientNumber = 0,
    SubName = 1,
    SubDeviceId = 2,
    SubLinkMode = 3,
    SubAddress = 4,
    SubOnline = 5,
    SubBaudRate = 6,
    SubRecStatus = 7,
    SubFloor = 8,
    SubModel = 9,    // model-name cache
    SubVersion = 10, // first 10 bytes of the basic parameter block
    SubLastChange = 11,
    SubItemCount = 12
};

// Images of a terminal list item.
enum TerminalImage { ImageOnline = 0, ImageOffline = 1, ImageOnlineStatusBit = 2 };

// One item of the terminal list `cxListView1`, as the plain default keeps it.
struct TerminalListItem {
    QString caption;
    bool checked = true;
    QStringList subItems = QStringList(SubItemCount, QString());
    int image = ImageOffline;
};

// Columns of the user grid, by position, as the core reads them.
enum UserGridColumn {
    UserColUserid = 0,
    UserColCardnum = 1,
    UserColName = 2,
    UserColPwd = 4,
    UserColMgFlag = 5,
    UserColGroupid = 13,
    UserColUserFlag = 14
};

// The main window as the terminal core sees it: the information memo, the TCP client and the
// state of the controls the core reads. The window overrides what it shows; tests use this class
// as it is and read `infoLines`.
class CoreHost {
public:
    CoreHost();
    virtual ~CoreHost();

    // The information memo keeps its last lines only: whatever floods it (a peer registering again
    // and again, a file of refused lines) costs bounded memory and keeps the window answering.
    static constexpr int kMemoLines = 5000;

    // Appends one whole line to the information memo `cx_info`; past `kMemoLines` lines the oldest
    // goes.
    virtual void AppendInfo(const QString& line);
    // Empties the memo.
    virtual void ClearInfo() { infoLines.clear(); }
    QStringList infoLines;

    // The TCP client of link mode 1; created on first use on the calling (UI) thread.
    QTcpSocket& Client();

    // Terminal number of the terminal being served (`FingerClient.ClientNumber`).
    QString CurrentClientNumber;

    // True while the real-time monitor runs (`S_Start` disabled, `S_End` up).
    virtual bool MonitorRunning() const { return monitorRunning; }
    bool monitorRunning = false;

    // The terminal list `cxListView1`: items by index in list order.
    virtual int TerminalCount() const { return static_cast<int>(terminals.size()); }
    virtual QString TerminalCaption(int item) const { return terminals.at(item).caption; }
    virtual bool TerminalChecked(int item) const { return terminals.at(item).checked; }
    virtual QString TerminalSubItem(int item, int sub) const {
        return terminals.at(item).subItems.value(sub);
    }
    virtual void SetTerminalSubItem(int item, int sub, const QString& text) {
        terminals.at(item).subItems[sub] = text;
    }
    virtual void SetTerminalImage(int item, int image) { terminals.at(item).image = image; }
    std::vector<TerminalListItem> terminals;

    // The window's progress bar `PB_`, status-bar panel 0 and Stop button `SP_Stop`.
    virtual void SetProgress(int position, int maximum) {
        progressPosition = position;
        progressMaximum = maximum;
    }
    virtual void StepProgress() { ++progressPosition; }
    virtual void SetStatusText(const QString& text) { statusText = text; }
    virtual void SetStopEnabled(bool enabled) { stopEnabled = enabled; }
    int progressPosition = 0;
    int progressMaximum = 0;
    QString statusText;
    bool stopEnabled = false;

    // The user grid `cxGrid2DBTableView1`: the number of selected rows and the display text of a
    // column (by position, `UserGridColumn`) of the i-th selected row, in the order of the selection.
    virtual int SelectedUserCount() const { return static_cast<int>(selectedUsers.size()); }
    virtual QString SelectedUserText(int row, int column) const {
        return selectedUsers.at(row).value(column);
    }
    std::vector<QStringList> selectedUsers;

    // Message boxes through the window's message-box seam: an information box and an error box
    // captioned `InfoCaption`, and an OK/Cancel question captioned `ConfirmCaption`. The default
    // records the texts and gives `confirmAnswer`.
    // `defaultOk`: OK is the default button (else Cancel).
    virtual void InfoBox(const QString& text) { boxTexts << text; }
    virtual void ReportError(const QString& text) { boxTexts << text; }
    virtual bool ConfirmBox(const QString& text, bool defaultOk = true) {
        boxTexts << text;
        confirmDefaults << defaultOk;
        return confirmAnswer;
    }
    QStringList boxTexts;
    QList<bool> confirmDefaults;
    bool confirmAnswer = true;

    // Locks the window while a run walks the terminal list: the ribbon, the list and the group tree
    // take no input.
    virtual void SetWindowLocked(bool locked) { windowLocked = locked; }
    bool windowLocked = false;

    // The read time-out of `Client` in ms; 0 reads `NET_RespTimeout` seconds.
    int clientReadTimeoutMs = 0;

    // Which components the main window shows (objectName -> visible), as `ApplyDeviceType` decides.
    virtual void ApplyVisibility(const std::map<QString, bool>& visible) { visibility = visible; }
    std::map<QString, bool> visibility;

    // `TFrmMain.StateListBuffer`: the state-name list as the terminal keeps it.
    std::array<uint8_t, 161> StateListBuffer{};

    // `StatusText` of the rows 0..15 of table `Status` (the data module's `QryStatus`).
    virtual QStringList StatusTexts() const { return statusTexts; }
    QStringList statusTexts;

    // The extended-block writes of the front end (command 0x1D): `TFrmMain.SetExtPassword` and
    // `TFrmMain.SetManagementCards`. Each writes its own memo line. The default only records the
    // call and gives `extWriteResult`.
    virtual bool SetExtPassword(const QString& caption, const QString& password, int64_t deviceId) {
        extWrites << QStringList{QStringLiteral("SetExtPassword"), caption, password,
                                 QString::number(deviceId)};
        return extWriteResult;
    }
    virtual bool SetManagementCards(const QString& caption, const QString& card1, const QString& card2,
                                    int64_t deviceId) {
        extWrites << QStringList{QStringLiteral("SetManagementCards"), caption, card1, card2,
                                 QString::number(deviceId)};
        return extWriteResult;
    }
    QList<QStringList> extWrites;
    bool extWriteResult = false;

    // The shared database: the data module's connection. The default is the connection named
    // `databaseConnection`.
    virtual QSqlDatabase Database();
    QString databaseConnection;

    virtual void SetProgressMaximum(int maximum) { progressMaximum = maximum; }
    virtual void SetProgressPosition(int position) { progressPosition = position; }
    virtual int ProgressPosition() const { return progressPosition; }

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

    // The compare-photo dialog `TFrmAttPic` while it is shown: the display texts of view columns 1
    // (`Ucode`) and 3 (`Utime`) of the n-th selected row of its grid `cxGrid1DBTableView1`, and its
    // progress gauge `PB_`. The default keeps the selection in `attPicSelection`.
    struct AttPicRowTexts {
        QString Ucode;
        QString Utime;
    };
    virtual bool AttPicSelectedRow(int n, AttPicRowTexts& row) const {
        if (n < 0 || n >= static_cast<int>(attPicSelection.size())) return false;
        row = attPicSelection[static_cast<size_t>(n)];
        return true;
    }
    virtual void SetAttPicProgress(int position, int maximum) {
        attPicProgressPosition = position;
        attPicProgressMaximum = maximum;
    }
    std::vector<AttPicRowTexts> attPicSelection;
    int attPicProgressPosition = 0;
    int attPicProgressMaximum = 0;


private:
    std::unique_ptr<QTcpSocket> client_;
};

// "[yyyy-mm-dd hh:mm:ss]" of the program clock, as every memo line begins.
QString MemoTimeStamp();

// Lets the window stay alive inside a wait loop.
void ProcessMessages();

} // namespace polldesk
