#pragma once

#include "CoreHost.h"
#include "MainSeams.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace polldesk {

class TVoiceThread;

// The program's version, at the end of the main window's caption.
inline const QString MainCaptionVersion = QStringLiteral(" V3.9.6");

// The main window of Polldesk; the terminal core writes its report lines into the memo `cx_info`.
// Its start-up and shutdown are in UnitMainStartup.cpp, its language in UnitMainLanguage.cpp.
class TFrmMain : public QMainWindow, public CoreHost {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;
    void AppendInfo(const QString& line) override;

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

    // Commands.
    void SP_StopClick();
    void S_DBClick();
    void S_OPClick();
    void S_ExitClick();
    void S_blueClick();
    void S_BlackClick();
    void S_SilverClick();
    // The second half of S_DBClick: takes a new connection setting. When it is the same nothing
    // happens; else it is stored, and the program ends when the database opens.
    void ChangeDBConnection(const QString& connection);

    // The language combo's change and the translation of this window.
    void C_LanguageChange();
    void ApplyLanguage();

    // Steps plugged in by the other parts of the window.
    TMainSeams seams;

protected:
    // FormClose: asks, then stops the run-time parts and writes the window's settings.
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadSettings();
    bool EnsureFolders(QString* error);
    bool ConnectDatabase();
    void SetColourScheme(const QString& style);
    void FillLanguages();
    void ReportError(const QString& text);
    void EndProgram();

    QPlainTextEdit* cx_info;
    QComboBox* C_Language;
    QToolBar* LanguageBar;
    QStatusBar* SB_;
    QFrame* Panel3;
    QToolButton* SP_Stop;
    QAction* S_OP;
    QAction* S_DB;
    QAction* S_Exit;
    QAction* S_blue;
    QAction* S_Black;
    QAction* S_Silver;

    QString style_ = QStringLiteral("Blue");
    std::unique_ptr<TVoiceThread> voice_;
    bool endRequested_ = false;
};

} // namespace polldesk
