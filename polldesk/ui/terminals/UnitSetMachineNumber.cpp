// Writes a new device id to the current terminal.
#include "terminals/UnitSetMachineNumber.h"

#include "TypingLimit.h"
#include "app/CommandRun.h"
#include "link/Command.h"
#include "link/Link.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/TerminalSelect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// Sends a new device id to one terminal and closes once the write has been tried. The constructor
// keeps the list item, the reported id and the model, because the shared `MachineInfo` can change
// while the dialog is open. Confirming selects the terminal again, puts the model back, opens the
// link, writes the id with the command that suits the model, marks the terminal with the result
// and closes the link.
constexpr int kFeatureAltId = 14;
} // namespace

TFrmSetMachineNumber::TFrmSetMachineNumber(TFrmMain* main, int item, const QString& deviceIdText)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main), item_(item),
      deviceIdText_(deviceIdText), model_(MachineInfo.Model) {
    setObjectName(QStringLiteral("FrmSetMachineNumber"));
    setWindowTitle(QStringLiteral("设置机器号"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Only the digits 0 to 9 (and backspace) get through; the terminal's id, up to ten digits, shows whole.
    platform::LimitTyping(Edit1, 8, QStringLiteral("[0-9]*"));
    Label1 = new QLabel(QStringLiteral("机器号："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(QStringLiteral("(1-99999999)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in the edit field confirms.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Edit1);
    row->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &TFrmSetMachineNumber::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The reported id is put back at every show, so text edited earlier and not sent is dropped.
void TFrmSetMachineNumber::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    Edit1->setText(deviceIdText_);
    QDialog::showEvent(event);
}

// A failed connection returns without `accept()`, so the dialog stays open for another try. Once
// connected, the dialog closes whether or not the write succeeded, and the mark on the terminal
// carries the result.
void TFrmSetMachineNumber::Button1Click() {
    const QString caption = main_->TerminalCaption(item_);
    // A timer's pass may have served other terminals while the dialog was open.
    SelectTerminal(*main_, item_);
    // Has to follow the selection, which may bring in another model; the choice of command below
    // depends on this value.
    MachineInfo.Model = model_;
    // Needs a name: an unnamed guard would end at this statement instead of lasting until every
    // return path.
    const BusyGuard busy;
    if (!OpenDevice(*main_)) {
        ReportCommand(*main_, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
        MarkTerminal(*main_, item_, false);
        LinkOpenFlag = 0;
        return;
    }
    bool number = false;
    int64_t newId = Edit1->text().toLongLong(&number);
    // An empty field does not parse, so id 1 is sent; "00012" parses as 12.
    if (!number) newId = 1;
    // Both commands take the new id first and then the present one, which addresses the frame.
    const bool ok = ModelSupports(MachineInfo.Model, kFeatureAltId)
                        ? SetDeviceIdAlt(*main_, caption, newId, MachineInfo.DeviceId)
                        : SetDeviceId(*main_, caption, newId, MachineInfo.DeviceId);
    MarkTerminal(*main_, item_, ok);
    CloseDevice(*main_);
    accept();
}

} // namespace polldesk
