/*
 * Builds the main window and wires its controls to their handlers. The constructor creates the
 * report memo, the system and style menus, the language combo and the status bar with the Stop
 * button, then applies the initial colour scheme. The widgets and actions kept as members get
 * object names equal to their member names. Report lines arrive through AppendInfo, which hands
 * them to the CoreHost base and then shows them in the memo.
 */
#include "UnitMain.h"

#include "VoiceThread.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace polldesk {

namespace {
// The action belongs to `owner`, which deletes it, so callers keep plain pointers.
QAction* namedAction(QObject* owner, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("通讯软件"));
    cx_info = new QPlainTextEdit(this);
    cx_info->setObjectName(QStringLiteral("cx_info"));
    cx_info->setReadOnly(true);
    setCentralWidget(cx_info);

    // The application menu.
    S_OP = namedAction(this, "S_OP", QStringLiteral("设置管理密码"));
    S_DB = namedAction(this, "S_DB", QStringLiteral("设置数据库连接"));
    S_Exit = namedAction(this, "S_Exit", QStringLiteral("退出系统"));
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统"));
    system->addAction(S_OP);
    system->addAction(S_DB);
    system->addSeparator();
    system->addAction(S_Exit);
    connect(S_OP, &QAction::triggered, this, &TFrmMain::S_OPClick);
    connect(S_DB, &QAction::triggered, this, &TFrmMain::S_DBClick);
    connect(S_Exit, &QAction::triggered, this, &TFrmMain::S_ExitClick);

    // The colour schemes: one of the three is down.
    S_blue = namedAction(this, "S_blue", QStringLiteral("Blue"));
    S_Black = namedAction(this, "S_Black", QStringLiteral("Black"));
    S_Silver = namedAction(this, "S_Silver", QStringLiteral("Silver"));
    // An action group is exclusive by default, so checking one scheme unchecks the other two.
    auto* schemes = new QActionGroup(this);
    for (QAction* a : {S_blue, S_Black, S_Silver}) {
        a->setCheckable(true);
        schemes->addAction(a);
    }
    // setChecked does not emit `triggered`, so no scheme handler runs here; the scheme itself is
    // applied at the end of the constructor.
    S_blue->setChecked(true);
    QMenu* styleMenu = menuBar()->addMenu(QStringLiteral("Style"));
    styleMenu->addActions(schemes->actions());
    connect(S_blue, &QAction::triggered, this, &TFrmMain::S_blueClick);
    connect(S_Black, &QAction::triggered, this, &TFrmMain::S_BlackClick);
    connect(S_Silver, &QAction::triggered, this, &TFrmMain::S_SilverClick);

    // The language combo: the language files found beside the program.
    LanguageBar = addToolBar(QStringLiteral("Language"));
    LanguageBar->setObjectName(QStringLiteral("LanguageBar"));
    C_Language = new QComboBox(this);
    C_Language->setObjectName(QStringLiteral("C_Language"));
    C_Language->setMinimumContentsLength(12);
    LanguageBar->addWidget(C_Language);
    // The combo is still empty here. Adding the first item moves the current index from -1 to 0
    // and emits this signal, so code that fills the list must expect C_LanguageChange to run
    // unless it blocks signals.
    connect(C_Language, &QComboBox::currentIndexChanged, this, [this] { C_LanguageChange(); });

    // The status bar with the Stop button's panel.
    SB_ = statusBar();
    SB_->setObjectName(QStringLiteral("SB_"));
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    auto* panelLayout = new QHBoxLayout(Panel3);
    panelLayout->setContentsMargins(2, 0, 2, 0);
    SP_Stop = new QToolButton(Panel3);
    SP_Stop->setObjectName(QStringLiteral("SP_Stop"));
    SP_Stop->setText(QStringLiteral("停止"));
    SP_Stop->setAutoRaise(true);
    // Stop starts disabled because no operation is running yet.
    SP_Stop->setEnabled(false);
    panelLayout->addWidget(SP_Stop);
    // A permanent widget stays at the right end and is not covered by temporary status messages.
    SB_->addPermanentWidget(Panel3);
    connect(SP_Stop, &QToolButton::clicked, this, &TFrmMain::SP_StopClick);

    // `style_` still has its initial "Blue" here, which agrees with the action checked above.
    // Change both together.
    SetColourScheme(style_);
}

// Defined here because the header only forward-declares TVoiceThread, and the unique_ptr needs the
// complete type to delete it.
TFrmMain::~TFrmMain() = default;

void TFrmMain::AppendInfo(const QString& line) {
    CoreHost::AppendInfo(line);
    cx_info->appendPlainText(line);
}

} // namespace polldesk
