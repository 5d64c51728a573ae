// Changes or removes the administrator password.
#include "settings/UnitSetpwd.h"

#include "DialogParts.h"
#include "MessageBox.h"
#include "app/AdminPassword.h"
#include "app/LangText.h"
#include "app/SettingsFile.h"
#include "main/LangForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace polldesk {

namespace {
// Lets the administrator replace the password, given the old one and the new one twice, in three
// starred fields of at most 50 characters. The OK handler checks in a fixed order: the old
// password, then the equality of the two new entries, then the saving. A failure at one of these
// steps shows a message and leaves the dialog open with its entries. After success the fields are
// emptied before the confirmation appears, and the destructor empties them again for the other
// ways out.
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    platform::StarPasswordEdit(e);
    e->setMaxLength(50);
    return e;
}

QString message(const char* key, const QString& def) {
    return GetLangText(QStringLiteral("Message"), QString::fromLatin1(key), def);
}
} // namespace

TFrmSetPwd::TFrmSetPwd(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmSetPwd"));
    setWindowTitle(QStringLiteral("修改管理密码"));
    // The edits come before the labels because each label is handed its edit, and before the
    // buttons because Qt's tab order follows creation.
    OldPass = passwordEdit(this, "OldPass");
    NewPass = passwordEdit(this, "NewPass");
    RePass = passwordEdit(this, "RePass");
    Label1 = platform::NamedLabel(this, "Label1", QStringLiteral("旧密码:"), OldPass);
    Label2 = platform::NamedLabel(this, "Label2", QStringLiteral("新密码:"), NewPass);
    Label3 = platform::NamedLabel(this, "Label3", QStringLiteral("重复新密码:"), RePass);
    const platform::OkCancelButtons buttons = platform::AddOkCancelButtons(this, "S_OK", "S_Exit");
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(OldPass, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(NewPass, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(RePass, 2, 1);
    grid->addLayout(buttons.row, 3, 0, 1, 2);
    // The dialog takes the size its layout asks for, so it grows with longer language texts while
    // the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(S_OK, &QPushButton::clicked, this, &TFrmSetPwd::S_OKClick);
}

TFrmSetPwd::~TFrmSetPwd() {
    // Covers a dialog closed without a successful change. The edits are child widgets, which Qt
    // deletes after this body has run, so they can still be used here.
    clearEntries();
}

void TFrmSetPwd::showEvent(QShowEvent* event) {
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
    // Two empty fields are equal too, so an empty new password passes this test and reaches
    // ChangeAdminPassword.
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
        return;
    }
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
