// Copies one employee's group, verification mode and terminal rights to other employees.
#include "staff/UnitCopyPower.h"

#include "MessageBox.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "staff/UnitSetPower.h"
#include "users/StaffData.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace polldesk {

// Takes one typed employee number as the source and the list given to the constructor as the
// targets. Both the preview button and OK first pass the number through sourceExists(), which also
// ensures that DM is set for what follows. The preview opens the source's rights read-only. OK
// asks for confirmation, runs the copy with a callback that moves the progress bar, and closes the
// dialog only if the copy succeeds.
TFrmCopyPower::TFrmCopyPower(const QStringList& userIds, QWidget* parent)
    : QDialog(parent), userIds_(userIds) {
    setObjectName(QStringLiteral("FrmCopyPower"));
    setWindowTitle(QStringLiteral("复制功能权限"));
    auto* label = new QLabel(QStringLiteral("被复制人员的编号："), this);
    label->setObjectName(QStringLiteral("Label1"));
    E_UID = new QLineEdit(this);
    E_UID->setObjectName(QStringLiteral("E_UID"));
    E_UID->setMaxLength(10);
    // The pattern also matches an empty text, so the click handlers test for an empty number
    // themselves.
    E_UID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), E_UID));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    PB_ = new QProgressBar(this);
    PB_->setObjectName(QStringLiteral("PB_"));
    PB_->setValue(0);
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(E_UID, 0, 1);
    layout->addWidget(SpeedButton1, 0, 2);
    layout->addWidget(PB_, 1, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons, 2, 0, 1, 3);
    connect(S_OK, &QPushButton::clicked, this, &TFrmCopyPower::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmCopyPower::SpeedButton1Click);
}

void TFrmCopyPower::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

// Returns true silently. Otherwise it shows the database's error text if there is one, or else the
// unknown-number message, so callers simply return.
bool TFrmCopyPower::sourceExists() {
    QString error;
    if (DM && UserExists(DM->Database(), E_UID->text(), &error)) return true;
    platform::InfoBox(
        InfoCaption, error.isEmpty() ? MessageText("Msg115", "输入的人员编号不存在，请检查！") : error, this);
    return false;
}

void TFrmCopyPower::S_OKClick() {
    if (E_UID->text().isEmpty() || !sourceExists()) return;
    if (!platform::ConfirmBox(ConfirmCaption, MessageText("Msg113", "确定要复制选择人员的功能权限吗？"),
                              this))
        return;
    // The upper bound is at least 1 because a range of 0 to 0 turns a QProgressBar into a busy
    // indicator.
    PB_->setRange(0, std::max<int>(static_cast<int>(userIds_.size()), 1));
    PB_->setValue(0);
    S_OK->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool missing = false;
    const bool ok = CopyUserPower(DM->Database(), E_UID->text(), userIds_, &missing, &error, [this] {
        PB_->setValue(PB_->value() + 1);
        // Lets the bar repaint during the copy while mouse and keyboard events are held back, so
        // no button handler runs in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Override cursors stack, so this one restore pairs with the one set above. It comes before
    // the result is tested, so both outcomes show their message with a normal cursor.
    QApplication::restoreOverrideCursor();
    S_OK->setEnabled(true);
    if (!ok) {
        platform::ErrorBox(InfoCaption,
                           missing ? MessageText("Msg115", "输入的人员编号不存在，请检查！") : error, this);
        return;
    }
    platform::InfoBox(InfoCaption, MessageText("Msg114", "复制选择人员的功能权限完成！"), this);
    accept();
}

void TFrmCopyPower::SpeedButton1Click() {
    if (E_UID->text().isEmpty() || !sourceExists()) return;
    TFrmSetPower view({}, this);
    view.LoadTerminals(E_UID->text());
    view.SetReadOnly();
    view.exec();
}

} // namespace polldesk
