// Shows a terminal's counters, firmware version and serial number.
#include "terminals/UnitUnitInfo.h"

#include "DialogParts.h"
#include "app/CommandRun.h"
#include "app/Globals.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/BasicCommands.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/ParamBlocks.h"
#include "terminal/TerminalSelect.h"
#include "terminal/TextEncoding.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

namespace {
// Basic-block bytes 8-9: the revision byte as two hexadecimal digits.
constexpr int kRevisionText = 8;

// A read-only text shown whole: the edit, and with it the dialog, grows to the text.
void showWhole(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom() does not set the frame width, and the style adds lineWidth on both sides when it
    // computes the outer size below.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    // The inner size is the text's width in the edit's font plus its margins and 4 spare pixels;
    // the height stays that of the normal size hint.
    const QSize content(edit->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 4,
                        edit->sizeHint().height());
    const int width = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, edit).width();
    // The width only grows: a shorter text from a later reading does not make the dialog shrink.
    edit->setMinimumWidth(std::max(edit->minimumWidth(), width));
    // setText() leaves the cursor at the end, which would scroll a text that does not fit; this
    // keeps its beginning in view.
    edit->setCursorPosition(0);
}
} // namespace

TFrmUnitInfo::TFrmUnitInfo(TFrmMain* main, int item)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main), item_(item) {
    setObjectName(QStringLiteral("FrmUnitInfo"));
    setWindowTitle(QStringLiteral("终端信息"));
    GroupBox1 = new QGroupBox(QStringLiteral("终端信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    // The order here is binding: caption i stands beside Edit(i + 1), and S_GetClick() fills the
    // edits by those numbers. The seventh caption, for example, belongs to Edit7, the firmware
    // version.
    const char* const captions[] = {"员工数：",   "指纹数：",   "密码数：",   "卡数：",
                                    "新记录数：", "总记录数：", "固件版本：", "设备序列号："};
    QLineEdit* edits[8];
    QLabel* labels[8];
    for (int i = 0; i < 8; ++i) {
        edits[i] = new QLineEdit(GroupBox1);
        edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edits[i]->setReadOnly(true);
        labels[i] = new QLabel(QString::fromUtf8(captions[i]), GroupBox1);
        labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        labels[i]->setBuddy(edits[i]);
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    Edit1 = edits[0];
    Edit2 = edits[1];
    Edit3 = edits[2];
    Edit4 = edits[3];
    Edit5 = edits[4];
    Edit6 = edits[5];
    Edit7 = edits[6];
    Edit8 = edits[7];
    // Only these two labels are kept as members, because DisableUnusedCounters() greys them
    // together with Edit2 and Edit4.
    Label2 = labels[1];
    Label4 = labels[3];

    S_Get = new QPushButton(QStringLiteral("获取(&O)"), this);
    S_Get->setObjectName(QStringLiteral("S_Get"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_Get);
    buttons->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it widens by itself when showWhole() raises an
    // edit's minimum width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(S_Get, &QPushButton::clicked, this, &TFrmUnitInfo::S_GetClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmUnitInfo::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    DisableUnusedCounters();
    QDialog::showEvent(event);
    // The first reading starts once the dialog is on the screen.
    if (!shown_) QTimer::singleShot(0, S_Get, &QPushButton::click);
    // Later show events apply the language and the greying again but start no new reading.
    shown_ = true;
}

// Types 0 and 1 grey the card row, types 4 and 7 the fingerprint row; other types keep all rows
// enabled. S_GetClick() still fills a greyed edit.
void TFrmUnitInfo::DisableUnusedCounters() {
    const int type = Settings.DeviceType;
    if (type == 0 || type == 1) {
        Label4->setEnabled(false);
        Edit4->setEnabled(false);
    } else if (type == 4 || type == 7) {
        Label2->setEnabled(false);
        Edit2->setEnabled(false);
    }
}

// Shared by the failing steps of S_GetClick(). The false mark replaces the true one that the list
// item got if its counters had already been read.
void TFrmUnitInfo::failed() {
    main_->InfoBox(MessageText("Msg139", "获取终端信息失败！"));
    MarkTerminal(*main_, item_, false);
}

void TFrmUnitInfo::S_GetClick() {
    const platform::BusyButton busy(S_Get);
    // Old values go first, so a reading that stops halfway leaves empty fields and not figures
    // from the previous one.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->clear();
    const QString caption = main_->TerminalCaption(item_);
    // A device id text that is not a number becomes 0 here.
    const int64_t deviceId = main_->TerminalSubItem(item_, SubDeviceId).toLongLong();
    // The lambda lets a failed step leave the sequence with return. Without counters or model the
    // reading stops, whereas a failed parameter block is reported and the serial number is still
    // requested.
    [&] {
        DeviceCounters counters;
        if (!GetRecordCount(*main_, caption, counters, deviceId)) {
            failed();
            return;
        }
        Edit1->setText(QString::number(counters.UserCount));
        Edit2->setText(QString::number(counters.FingerprintCount));
        Edit3->setText(QString::number(counters.PasswordCount));
        Edit4->setText(QString::number(counters.CardCount));
        Edit5->setText(QString::number(counters.NewRecordCount));
        Edit6->setText(QString::number(counters.AllRecordCount));
        MarkTerminal(*main_, item_, true);
        // Nothing from this call is displayed; it only has to succeed before the parameter block
        // is requested.
        if (!GetDeviceModelCached(*main_, item_, caption, deviceId)) {
            failed();
            return;
        }
        // Zeroed because the revision is taken from it even after a failed read. Two zero
        // characters sort below "02", so a block left untouched selects GetDeviceIdAlt().
        BasicParamBlock block{};
        if (GetDeviceParams(*main_, caption, block, deviceId))
            showWhole(Edit7, QString::fromLatin1(ReadTextField(block.data(), 8)));
        else
            failed();
        // Terminals of revision 02 and later have a serial number; older ones show their id.
        const QString revision =
            QString::fromLatin1(reinterpret_cast<const char*>(block.data()) + kRevisionText, 2);
        QString serial;
        // Comparing as text works because both sides have two characters: "01" leads to
        // GetDeviceIdAlt(), while "02", "0A" and "10" lead to GetSerialNumber().
        const bool ok = revision < QLatin1String("02") ? GetDeviceIdAlt(*main_, caption, serial, deviceId)
                                                       : GetSerialNumber(*main_, caption, serial, deviceId);
        if (ok)
            showWhole(Edit8, serial);
        else
            failed();
    }();
}

} // namespace polldesk
