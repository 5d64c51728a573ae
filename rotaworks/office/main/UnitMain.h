// The main window of Rotaworks: its menu, tool bar and the windows it opens.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QTimer;

namespace rotaworks {

class TDM;
class TPictureButton;

// One entry of the main menu: its component name, menu, design caption, shortcut, the right that
// governs it (0: none) and whether the design hides it.
struct MainEntry {
    const char* name;
    const char* menu;
    const char* caption;
    const char* shortcut;
    int right;
    bool hidden;
    bool separatorBefore;
};
const std::vector<MainEntry>& MainEntries();

// One picture button: the button, its label, the menu entry whose handler it runs and its right.
struct PictureEntry {
    const char* button;
    const char* label;
    const char* caption;
    const char* entry;
    int right;
};
const std::vector<PictureEntry>& PictureEntries();
// The standard picture a picture button shows.
QStyle::StandardPixmap PictureOf(const char* button);

// The main window of the attendance office program: the hub from which every other window opens.
// An entry is usable once its window has been provided (SetEntryHandler) and, where a right governs
// it, the logged-in operator holds that right; before a login only the connection dialog and the
// exit remain.
class TFrmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmmain(TDM& dm, QWidget* parent = nullptr);
    ~TFrmmain() override;

    // The start-up: settings, template folder, fonts, connection, schema, first operator, login,
    // base parameters. False when the program must end (login cancelled or failed, no first
    // administrator password); a failed connection leaves the window in the not-connected state.
    bool FormCreate();

    // Re-reads BasePar and Rule after applying the operator's rights; a failure is reported.
    bool LoadBasePara();
    void ApplyRights();

    // The handler that opens the window of a menu entry (entries without one stay disabled).
    void SetEntryHandler(const QString& entry, std::function<void()> handler);
    QAction* Entry(const QString& name) const;

    bool DBLinked() const { return dbLinked_; }
    // The background chooser, offered by the window's own surface: the chosen picture fills the
    // window and is remembered for the next start.
    void pmSelectBmpClick();
    void ArrangeButtons();
    void Timer1Timer();

    // Database maintenance, clearing old data and the launched programs (UnitMainMaint.cpp,
    // UnitMainProg.cpp); InstallMaintenanceEntries gives their menu entries these handlers.
    void InstallMaintenanceEntries();
    // Hides compact, backup and initialise (menu entries and picture button): they work on the
    // database file, which a server connection does not have. They stay hidden for the run.
    void HideFileMaintenance();
    void L1Click();
    void Y1Click();
    void B3Click();
    void X2Click();
    void C2Click();
    void L4Click();
    void S2Click();
    // Rebuilds the entries of the external programs after "连接考勤机(&L)", one per `OutProg` row.
    void LoadOutProgMenu();
    void RunOutProg(QAction* entry);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildButtons();
    void buildStatusBar();
    void FormShow();
    void UpdateEntryStates();
    void PictureClick(const PictureEntry& entry);
    bool ConnectDatabase();
    bool ContinueAfterConnect();
    void EnsureTemplateDir();
    bool ReopenDatabase();
    // One line of the operator log; a failure is reported.
    void logAction(const QString& line);
    friend class TMainCanvas;
    void paintBackground(QPainter& painter, int width, int height);

    TDM& dm_;
    bool dbLinked_ = false;
    bool shown_ = false;
    bool settingsRead_ = false; // OPTIONS are written back only over what was read
    QHash<QString, QAction*> entries_;
    QHash<QString, std::function<void()>> handlers_;
    QHash<QString, int> rights_;
    std::vector<std::pair<TPictureButton*, const PictureEntry*>> buttons_;
    std::vector<QLabel*> buttonLabels_;
    QLabel* Image1 = nullptr;
    QList<QLabel*> panels_;
    QTimer* Timer1 = nullptr;
    QPixmap back_;
    QPixmap backLeft_;
    QPixmap backRight_;
    QList<QAction*> outProgEntries_;
    QStringList outProgPaths_; // the program of the entry with tag i at position i - 1
};

} // namespace rotaworks
