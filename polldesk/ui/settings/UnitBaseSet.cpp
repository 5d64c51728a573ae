// The basic settings dialog: reply time-outs, the server port and three switches.
#include "settings/UnitBaseSet.h"

#include "IniFile.h"
#include "MessageBox.h"
#include "TypingLimit.h"
#include "app/CommandRun.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/SettingsFile.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "widgets/OkCancelRow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

namespace {
// These stand in for a field left empty when OK is pressed. The constructor's starting texts
// repeat the same numbers as strings, so the two belong together.
constexpr int kDefaultComTimeout = 2;
constexpr int kDefaultNetTimeout = 5;
constexpr int kDefaultPort = 5010;
const QString kSysControl = QStringLiteral("SYSCONTROL");

// The pattern admits digits only, but also an empty text, which S_OKClick has to handle. The
// length limits the size: five digits reach 99999, which fits an int but not the range of ports.
QLineEdit* digitsEdit(QWidget* parent, const char* name, int length) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    platform::LimitTyping(e, length, QStringLiteral("[0-9]*"));
    return e;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Empty gives the default, else the number within its bounds.
int timeout(const QString& text, int byDefault, int highest) {
    // With a default of 2 and a highest value of 10, an empty text gives 2, "0" gives 1 and "45"
    // gives 10. A value out of bounds is adjusted without a message, whereas a wrong port is
    // refused.
    if (text.isEmpty()) return byDefault;
    return std::clamp(text.toInt(), 1, highest);
}
} // namespace

// Builds the form with the default numbers as starting texts; showEvent replaces them with the
// settings in force.
TFrmBaseSet::TFrmBaseSet(TFrmMain* main)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName(QStringLiteral("FrmBaseSet"));
    setWindowTitle(QStringLiteral("基本参数设置"));
    GroupBox1 = new QGroupBox(QStringLiteral("基本参数"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    E_ComOut = digitsEdit(GroupBox1, "E_ComOut", 2);
    E_ComOut->setText(QStringLiteral("2"));
    E_NetOut = digitsEdit(GroupBox1, "E_NetOut", 2);
    E_NetOut->setText(QStringLiteral("5"));
    E_Port = digitsEdit(GroupBox1, "E_Port", 5);
    E_Port->setText(QStringLiteral("5010"));
    Label1 = new QLabel(QStringLiteral("串口通讯超时时间(1-10)秒："), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(E_ComOut);
    Label2 = new QLabel(QStringLiteral("网络通讯超时时间(1-20)秒："), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(E_NetOut);
    Label3 = new QLabel(QStringLiteral("网络通讯端口："), GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(E_Port);
    CB1 = checkBox(GroupBox1, "CB1", QStringLiteral("通讯失败时，自动退出当前通讯操作"));
    CB2 = checkBox(GroupBox1, "CB2", QStringLiteral("实时监控时，语音提示\"部门 姓名\""));
    CB3 = checkBox(GroupBox1, "CB3", QStringLiteral("下载记录完成后自动清除"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(E_ComOut, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(E_NetOut, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(E_Port, 2, 1);
    grid->addWidget(CB1, 3, 0, 1, 2);
    grid->addWidget(CB2, 4, 0, 1, 2);
    grid->addWidget(CB3, 5, 0, 1, 2);

    // OkCancelRow fills in S_OK and S_Exit, so it has to run before the two connections below use
    // them.
    QHBoxLayout* buttons = OkCancelRow(this, S_OK, S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(S_OK, &QPushButton::clicked, this, &TFrmBaseSet::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the controls from Settings at every show, so edits that were cancelled do not come back.
// The file is not read here.
void TFrmBaseSet::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    E_ComOut->setText(QString::number(Settings.COM_RespTimeout));
    E_NetOut->setText(QString::number(Settings.NET_RespTimeout));
    E_Port->setText(QString::number(Settings.NETPort));
    CB1->setChecked(Settings.AutoDisconnect);
    CB2->setChecked(Settings.EnableTTS);
    CB3->setChecked(Settings.AutoDelRec);
    QDialog::showEvent(event);
}

// Checks the input, puts it into force in Settings and the main window, saves the file and then
// moves the server. The dialog closes only when all of that has succeeded.
void TFrmBaseSet::S_OKClick() {
    const int port = E_Port->text().isEmpty() ? kDefaultPort : E_Port->text().toInt();
    // Tested before anything is changed, so a refused port leaves every setting as it was. An
    // empty field has already become 5010; what can fail here is 0 or a number from 65536 to
    // 99999.
    if (port < 1 || port > 65535) {
        platform::InfoBox(InfoCaption, MessageText("PortRange", "网络通讯端口必须在 1 到 65535 之间！"),
                          this);
        E_Port->setFocus();
        return;
    }
    const int comTimeout = timeout(E_ComOut->text(), kDefaultComTimeout, 10);
    const int netTimeout = timeout(E_NetOut->text(), kDefaultNetTimeout, 20);
    // Both values are already within their bounds, so "45" typed where 10 is in force counts as no
    // change.
    if (comTimeout != Settings.COM_RespTimeout || netTimeout != Settings.NET_RespTimeout) {
        Settings.COM_RespTimeout = comTimeout;
        Settings.NET_RespTimeout = netTimeout;
        // The main window keeps this time in milliseconds, Settings in seconds: 5 becomes 5000.
        main_->clientReadTimeoutMs = netTimeout * 1000;
    }
    // Compares with the old value, so it must stand before the assignment below. The voice thread
    // is started or stopped only on a real change and never started twice by pressing OK again.
    if (CB2->isChecked() != Settings.EnableTTS) {
        if (CB2->isChecked())
            main_->StartVoiceThread();
        else
            main_->StopVoiceThread();
    }
    Settings.EnableTTS = CB2->isChecked();
    Settings.AutoDisconnect = CB1->isChecked();
    Settings.AutoDelRec = CB3->isChecked();
    // Client links take the new port at once; the server follows once the file holds it.
    const int oldPort = Settings.NETPort;
    // The old port is kept aside first, because the test after saving needs it to tell whether the
    // server has to move.
    Settings.NETPort = port;

    // Writes the values from Settings and not from the fields, so the file gets the bounded
    // time-outs and the default port instead of an empty text.
    platform::IniFile ini(SettingsFilePath());
    ini.writeInteger(kSysControl, QStringLiteral("COM_RespTimeout"), Settings.COM_RespTimeout);
    ini.writeInteger(kSysControl, QStringLiteral("NET_RespTimeout"), Settings.NET_RespTimeout);
    ini.writeBool(kSysControl, QStringLiteral("AutoDisconnect"), Settings.AutoDisconnect);
    ini.writeBool(kSysControl, QStringLiteral("EnableTTS"), Settings.EnableTTS);
    ini.writeInteger(kSysControl, QStringLiteral("NETPort"), Settings.NETPort);
    ini.writeBool(kSysControl, QStringLiteral("AutoDelRec"), Settings.AutoDelRec);
    // A failed save ends the handler before the server is touched and leaves the dialog open.
    if (!ini.save()) {
        platform::ErrorBox(InfoCaption, SaveSettingsErrorText(), this);
        return;
    }
    // A port the server cannot take is a socket error like any other: its text in the error box,
    // and the dialog stays open for another port.
    if (QString error; port != oldPort && !main_->RestartServer(port, &error)) {
        platform::ErrorBox(InfoCaption, error, this);
        return;
    }
    platform::InfoBox(InfoCaption, MessageText("Msg112", "基本参数设置完成！"), this);
    accept();
}

} // namespace polldesk
