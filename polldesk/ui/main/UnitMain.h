// The main window of Polldesk: ribbon, terminal list, pages, memo and the commands behind them.
#pragma once

#include "app/CommandRun.h"
#include "app/CoreHost.h"
#include "main/MainSeams.h"
#include "records/RecordExport.h"
#include "records/RecordGrid.h"

#include <QDateTime>
#include <QMainWindow>
#include <QVariant>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace polldesk {

class TFrmSet;
class TFrmSetGroup;
class TFrmSetRing;
class TPopUp;
class TUserGridModel;
class TTerminalList;
class TTerminalServer;
class TVoiceThread;
template <typename Row> class MemTableModel;

// The program's version, at the end of the main window's caption.
inline const QString MainCaptionVersion = QStringLiteral(" V3.9.6");

// The main window of Polldesk: the ribbon (a tab strip of tool bars), the terminal-group tree
// `cxTreeView2`, the terminal list `cxListView1`, the views under it (memo `cx_info`, real-time
// grid `cxGrid1`, staff page `Panel2`, record grid `cxGrid3`) and the status bar `SB_` with `PB_`
// and the Stop button `SP_Stop`. The terminal core sees it as its CoreHost.
// Start-up and shutdown are in UnitMainStartup.cpp, the language in UnitMainLanguage.cpp, the
// terminal list in UnitMainTerminals.cpp, the terminal commands in UnitMainCommands.cpp, the
// real-time monitor and the schedule in UnitMainMonitor.cpp, terminal maintenance in
// UnitMainMaintenance.cpp, the CoreHost sinks in UnitMainHost.cpp.
class TFrmMain : public QMainWindow, public CoreHost {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The start-up sequence, run once after construction. False when the program is to end at once
    // (the administrator login was refused or cancelled); the database is then untouched.
    bool FormCreate();
    // The steps when the window is first shown.
    void FormShow();

    // Marks a long operation running (Stop enabled) or ended.
    void SetBusyFlag(bool busy);
    // The colour scheme: "Blue", "Black" or "Silver".
    QString Style() const { return style_; }
    bool VoiceThreadRunning() const;
    // Starts or stops the announcer (the program-settings dialog switches it).
    void StartVoiceThread();
    void StopVoiceThread();
    // True once a command has ended the program without the close question.
    bool EndRequested() const { return endRequested_; }

    // Commands of the application menu and the status bar.
    void SP_StopClick();
    void S_DBClick();
    void S_OPClick();
    void S_ExitClick();
    void S_blueClick();
    void S_BlackClick();
    void S_SilverClick();
    void S_BaseSetClick();
    void S_AutoDownClick();
    // The second half of S_DBClick: takes a new connection setting. When it is the same nothing
    // happens; else it is stored, and the program ends when the database opens.
    void ChangeDBConnection(const QString& connection);

    // The language combo's change and the translation of this window.
    void C_LanguageChange();
    void ApplyLanguage();

    // The terminal list and the group tree.
    bool LoadTerminalList(QString* error);
    int CheckedTerminalCount() const;
    void S_AllClick();
    void S_OtherClick();
    void cxTreeView2Click();
    void cxListView1Click();
    void cxListView1DblClick();
    void dxPopupMenu1Popup();
    // The text shown as the hint of an item.
    QString DetailText(int item) const;
    TTerminalList& TerminalList() { return *cxListView1; }

    // Record downloads and housekeeping commands.
    void S_SyncTimeClick();
    void S_InitClick();
    void S_ReadNewRecClick();
    void S_ReadRecClick();
    void S_DelRecClick();
    void S_OpenDoorClick();
    void S_ClearMGClick();
    // Connects to the selected terminal and reads its model.
    bool TestSelectedTerminal();

    // Real-time monitor and scheduled download.
    void S_StartClick();
    void S_EndClick();
    void Timer1Timer();
    bool ScheduleAutoDownload(QString* error);
    void Timer3Timer();
    // The next scheduled time "HH:MM", empty when none is armed.
    QString NextDownTime() const;
    QDateTime NextDownMoment() const { return nextDown_; }
    void dxRibbon1TabChanged(int index);
    TPopUp& PopUp() { return *popUp_; }

    // Terminal maintenance.
    void S_AddCClick();
    void S_ModifyCClick();
    void S_DelCClick();
    void C_DeviceTypeChange();
    // A new terminal's item, checked, offline and selected, from its stored columns.
    void AddTerminalItem(const QStringList& subItems);
    // Puts the changed columns of a terminal into its item (the cached sub-items stay).
    void UpdateTerminalItem(int item, const QStringList& subItems);

    // The PC's server for terminals of link mode 4.
    TTerminalServer& Server() { return *server_; }
    // Closes every terminal's connection and moves the server to `port`; when that port cannot be
    // bound the server stays stopped and gives false with the socket's error text.
    bool RestartServer(int port, QString* error);

    // CoreHost.
    void AppendInfo(const QString& line) override;
    bool MonitorRunning() const override;
    int TerminalCount() const override;
    QString TerminalCaption(int item) const override;
    bool TerminalChecked(int item) const override;
    QString TerminalSubItem(int item, int sub) const override;
    void SetTerminalSubItem(int item, int sub, const QString& text) override;
    void SetTerminalImage(int item, int image) override;
    void SetProgress(int position, int maximum) override;
    void StepProgress() override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override;
    void SetStatusText(const QString& text) override;
    void SetStopEnabled(bool enabled) override;
    void InfoBox(const QString& text) override;
    void ReportError(const QString& text) override;
    bool ConfirmBox(const QString& text, bool defaultOk = true) override;
    void SetWindowLocked(bool locked) override;
    void ApplyVisibility(const std::map<QString, bool>& visible) override;
    QStringList StatusTexts() const override;
    QSqlDatabase Database() override;
    bool AddMemRecord(const MemRecordRow& row) override;
    bool IncreaseCounter(PunchCounter counter) override;
    void ShowPunchPopup(const PunchPopup& popup) override;
    void SetVoiceText(const QString& text) override;

    // Terminal parameters, bells, door periods and groups, attendance states (UnitMainParams.cpp).
    void buildRibbonParams();
    void S_SetClick();
    void S_SetRingClick();
    void S_SetGroupClick();
    void S_StateClick();
    void S_StatusClick();
    // The batch setter: one dialog's settings to every checked terminal.
    void BatchSetParameters(TFrmSet& dialog);
    void BatchSetBellTimes(TFrmSetRing& dialog);
    void BatchSetDoorPeriods(TFrmSetGroup& dialog);
    void BatchSetGroups(TFrmSetGroup& dialog);
    void BatchSetStatusList();
    // The extended parameter block of K70 and K7P terminals, on the open link.
    bool GetExtPassword(const QString& caption, QString& password, int64_t deviceId);
    bool SetExtPassword(const QString& caption, const QString& password, int64_t deviceId) override;
    bool GetManagementCards(const QString& caption, QString& card1, QString& card2, int64_t deviceId);
    bool SetManagementCards(const QString& caption, const QString& card1, const QString& card2,
                            int64_t deviceId) override;

    // The text of status-bar panel 0 and the progress bar's state.
    QString StatusPanelText() const;

    // Steps plugged in by the other parts of the window.
    TMainSeams seams;

protected:
    // FormClose: asks, then stops the run-time parts and writes the window's settings.
    void closeEvent(QCloseEvent* event) override;
    // The first time the window is on the screen its frame is known: the frame is fitted in.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* boxOwner();
    void buildRibbon();
    void buildViews();
    void buildStatusBar();
    void buildPopupMenu();
    void plugSeams();
    void LoadSettings();
    bool EnsureFolders(QString* error);
    bool ConnectDatabase(QString* error);
    void SetColourScheme(const QString& style);
    void FillLanguages();
    void EndProgram();
    bool loadRows(const QString& sql, QString* error);
    void downloadRun(bool all);
    bool downloadStep(int item, const QString& caption, int64_t deviceId, bool all);
    void scheduledPass();
    void showView(QWidget* view);
    void showProgress();

    // Ribbon.
    QTabWidget* dxRibbon1;
    QWidget* dxRibbon1Tab1;
    QWidget* dxRibbon1Tab2;
    QWidget* dxRibbon1Tab3;
    QWidget* dxRibbon1Tab4;
    QWidget* dxRibbon1Tab5;
    QAction* S_AddC;
    QAction* S_ModifyC;
    QAction* S_DelC;
    QAction* S_SyncTime;
    QAction* S_Init;
    QAction* S_ReadNewRec;
    QAction* S_ReadRec;
    QAction* S_DelRec;
    QAction* S_Start;
    QAction* S_End;
    QLineEdit* E_Start;
    QLineEdit* E_End;
    QLineEdit* E_UserCount;
    QLineEdit* E_IN;
    QLineEdit* E_Out;
    QLineEdit* E_Other;

    // Application menu, quick-access bar and colour schemes.
    QAction* S_OP;
    QAction* S_DB;
    QAction* S_AutoDown;
    QAction* S_BaseSet;
    QAction* S_Exit;
    QAction* S_blue;
    QAction* S_Black;
    QAction* S_Silver;
    QComboBox* C_Language;
    QComboBox* C_DeviceType;
    QToolBar* LanguageBar;

    // Terminal list, group tree, context menu.
    QTreeWidget* cxTreeView2;
    TTerminalList* cxListView1;
    QSplitter* cxSplitter1;
    QMenu* dxPopupMenu1;
    QAction* S_All;
    QAction* S_Other;
    QAction* S_OpenDoor;
    QAction* S_ClearMG;

    // Views.
    QStackedWidget* views_;
    QPlainTextEdit* cx_info;
    QWidget* cxGrid1;
    QTableView* cxGrid1DBTableView1;
    QWidget* Panel2;
    QWidget* cxGrid3;
    MemTableModel<MemRecordRow>* memRecord_;

    // Status bar.
    QStatusBar* SB_;
    QLabel* statusPanel0_;
    QProgressBar* PB_;
    QFrame* Panel3;
    QToolButton* SP_Stop;
    int progressPosition_ = 0;
    int progressMaximum_ = 0;

    QTimer* Timer1;
    QTimer* Timer3;
    QDateTime nextDown_;
    QString reportedDownRecTime_; // the schedule text whose unreadable times the memo has told
    TPopUp* popUp_;
    std::unique_ptr<TTerminalServer> server_;

    QString style_ = QStringLiteral("Blue");
    std::unique_ptr<TVoiceThread> voice_;
    bool endRequested_ = false;

    // The context-menu commands on the selected terminal: network settings, terminal information,
    // device number, messages, compare photos and the operation log (UnitMainTerminalTools.cpp).
public:
    void S_SetlanClick();
    void S_UnitInfoClick();
    void S_MachineNumberClick();
    void S_MessageClick();
    void S_AttPicClick();
    void S_DownLoadLogClick();
    void S_ListLogClick();
    bool AttPicSelectedRow(int n, AttPicRowTexts& row) const override;
    void SetAttPicProgress(int position, int maximum) override;

private:
    void buildPopupTerminalTools();

public:
    // The staff page: department tree, user grid, employee commands and transfers (UnitMainUsers.cpp).
    void cxTreeView1Click();
    void dxPopupMenu2Popup();
    void S_AddDClick();
    void S_ModifyDClick();
    void S_DelDClick();
    void cxGrid2DBTableView1SelectionChanged();
    void cxGrid2DBTableView1DblClick();
    void S_AllUClick();
    void S_NoneUClick();
    void S_AddUClick();
    void S_ModifyUClick();
    void S_MoveClick();
    void S_SearchUClick();
    void S_SetPowerClick();
    void S_CopyPowerClick();
    void S_DelUClick();
    void S_BackupClick();
    void S_RestoreClick();
    void S_DownFPClick();
    void S_UpFPClick();
    void S_DelU2Click();
    // The employee's terminal numbers from `UserPower`, joined by ",".
    QString GetUserTerminals(const QString& userId) const;
    // Reads `UserPower` again for the terminal column (`QryMachine`).
    void RequeryMachine();
    // Runs the grid's statement again (`QryUser`).
    void RequeryUsers();
    // The user ids of the selected rows, in row order.
    QStringList SelectedUserIds() const;
    TUserGridModel& UserGrid() { return *userGrid_; }
    int SelectedUserCount() const override;
    QString SelectedUserText(int row, int column) const override;
    // Hides or shows a user-grid column named "cxGrid2DBTableView1Column<n>"; false for other names.
    bool SetUserGridColumnVisible(const QString& name, bool shown);
    // The name typed in the department-name dialog; empty when it was cancelled.
    QString EnteredDeptName;

private:
    void buildRibbonUsers();
    void buildStaffPage();
    bool FormShowUsers(QString* error);
    bool openUsers(const QString& sql, const tallydb::PagedQueryModel::Params& params);
    // `reads`: 0 nothing, 1 the model, 2 the model and the parameters.
    void userTransferRun(const TerminalStep& step, bool needUsers, int reads, const char* startKey,
                         const char* startDef, const char* perKey, const char* perDef, const char* endKey,
                         const char* endDef, std::function<void()> after);
    // The staff page.
    QTreeWidget* cxTreeView1;
    QWidget* cxGrid2;
    QTableView* cxGrid2DBTableView1;
    TUserGridModel* userGrid_;
    QString qryUserSql_;
    tallydb::PagedQueryModel::Params qryUserParams_;
    QMenu* dxPopupMenu2;
    QMenu* dxPopupMenu3;
    QAction* S_AddD;
    QAction* S_ModifyD;
    QAction* S_DelD;
    QAction* S_AllU;
    QAction* S_NoneU;
    QAction* S_AddU;
    QAction* S_ModifyU;
    QAction* S_DelU;
    QAction* S_Move;
    QAction* S_SetPower;
    QAction* S_CopyPower;
    QAction* S_DownFP;
    QAction* S_UpFP;
    QAction* S_DelU2;
    QAction* S_SearchU;
    QAction* S_Backup;
    QAction* S_Restore;
    QLineEdit* E_Uid;
    QLineEdit* E_Uname;
    QLineEdit* E_Umachine;

    // USB-disk exchange (UnitMainUsb.cpp) and record search and export (UnitMainRecords.cpp).
public:
    void ClearInfo() override;
    void U_RefreshClick();
    void U_RecordClick();
    void U_RestoreClick();
    void U_BackupClick();
    void S_SearchClick();
    void S_ExportClick();
    void E_FormatChange();
    // The export options as the ribbon shows them, and the texts of the field list.
    ExportOptions CurrentExportOptions() const;
    QStringList ExportFieldTexts() const;
    QString ExportHeaderLine() const;
    QString FormatExportLine(int row) const;
    bool ExportTxt(const QString& file, QString* error);
    bool ExportCsv(const QString& file, QString* error);
    bool ExportXls(const QString& file, QString* error);
    RecordGridModel& RecordGrid() { return *recordGrid_; }

private:
    void buildRibbonUsb();
    void buildRibbonRecords();
    QString currentDrive();
    bool exportFile(const QString& file, QString* error);
    int exportedSheets_ = 0; // of the last spreadsheet export
    QComboBox* C_U;
    QAction* U_Refresh;
    QAction* U_Record;
    QAction* U_Restore;
    QAction* U_Backup;
    QDateEdit* E_From;
    QDateEdit* E_To;
    QAction* S_Search;
    QAction* S_Export;
    QComboBox* E_Format;
    QToolButton* E_Field;
    QComboBox* E_DTFormat;
    QLineEdit* E_ULength;
    QComboBox* E_Space;
    QLineEdit* E_SLength;
    QTableView* cxGrid3DBTableView1;
    RecordGridModel* recordGrid_;
    QLabel* L_RecordCount; // the rows found, "+" while they are still counted
};

} // namespace polldesk
