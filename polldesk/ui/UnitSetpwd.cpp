/*
 * Lets the user change the administrator password by entering the old one and the new one twice.
 * OK runs the checks in order, old password first and then the repetition, and a failed check
 * reports itself, puts the focus in the field to correct and keeps the dialog open. Only after
 * both pass is the new password handed over for saving, and the dialog closes as accepted once
 * that succeeds. The entries are emptied after success and again on destruction.
 */
#include "UnitSetpwd.h"

#include "AdminPassword.h"
#include "LangForm.h"
#include "LangText.h"
#include "MessageBox.h"
#include "SettingsFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace polldesk {

namespace {
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    // Typed or pasted text beyond 50 characters is cut off by the edit.
    e->setMaxLength(50);
    return e;
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The buddy lets a mnemonic in the label's text move the focus to the edit, which is why the
    // edits are created before their labels.
    l->setBuddy(buddy);
    return l;
}

QString message(const char* key, const QString& def) {
    return GetLangText(QStringLiteral("Message"), QString::fromLatin1(key), def);
}
} // namespace

TFrmSetPwd::TFrmSetPwd(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmSetPwd"));
    setWindowTitle(QStringLiteral("修改管理密码"));
    OldPass = passwordEdit(this, "OldPass");
    NewPass = passwordEdit(this, "NewPass");
    RePass = passwordEdit(this, "RePass");
    Label1 = namedLabel(this, "Label1", QStringLiteral("旧密码:"), OldPass);
    Label2 = namedLabel(this, "Label2", QStringLiteral("新密码:"), NewPass);
    Label3 = namedLabel(this, "Label3", QStringLiteral("重复新密码:"), RePass);
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    // Enter in one of the edits therefore presses OK.
    S_OK->setDefault(true);
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(OldPass, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(NewPass, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(RePass, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The dialog is held at its size hint, so it refits itself when translated texts are longer or
    // shorter than the built-in ones.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(S_OK, &QPushButton::clicked, this, &TFrmSetPwd::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Cancelling leaves the entries filled, so they are emptied here. The edits are still alive at
// this point, as child widgets are deleted later, by the base destructor.
TFrmSetPwd::~TFrmSetPwd() {
    clearEntries();
}

void TFrmSetPwd::showEvent(QShowEvent* event) {
    // Translated before the base class handles the event, so the window appears with its texts in
    // place.
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

void TFrmSetPwd::S_OKClick() {
    if (!AdminPasswordMatches(OldPass->text())) {
        platform::InfoBox(InfoCaption, message("Msg87", QStringLiteral("旧密码输入不正确，请重新输入！")),
                          this);
        OldPass->setFocus();
        return;
    }
    if (NewPass->text() != RePass->text()) {
        platform::InfoBox(InfoCaption,
                          message("Msg88", QStringLiteral("输入的新密码和确认密码不一致，请重新输入！")),
                          this);
        NewPass->setFocus();
        return;
    }
    // The file first: the running program changes its password only when the next start will too.
    if (!ChangeAdminPassword(NewPass->text())) {
        platform::ErrorBox(InfoCaption, SaveSettingsErrorText(), this);
        // The entries stay as typed after a failed save, so OK can simply be pressed again.
        return;
    }
    // accept only hides the dialog, so without this the passwords would remain in the fields for
    // as long as the object lives.
    clearEntries();
    platform::InfoBox(InfoCaption, message("Msg89", QStringLiteral("管理员密码修改成功！")), this);
    accept();
}

void TFrmSetPwd::clearEntries() {
    OldPass->clear();
    NewPass->clear();
    RePass->clear();
}

} // namespace polldesk
