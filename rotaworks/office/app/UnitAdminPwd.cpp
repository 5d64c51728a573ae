// Asks for the first administrator's password on a database without operators.
#include "app/UnitAdminPwd.h"

#include "DialogParts.h"
#include "MessageBox.h"
#include "app/LangCaptions.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rotaworks {

// Lays out two password fields and two buttons and hands back one checked password. The confirm
// button runs SP_OKClick, which fills password_ and accepts only when both fields hold the same
// non-empty text; the cancel button rejects at once and leaves password_ empty. The captions given
// here are starting texts, and showEvent runs the language helpers over them whenever the dialog
// appears. A caller reads Password() after the dialog was accepted.
TFrmAdminPwd::TFrmAdminPwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAdminPwd"));
    setWindowTitle(QStringLiteral("设置管理员密码"));
    auto* grid = new QGridLayout(this);
    L_Hint = new QLabel(QStringLiteral("请设置管理员 Admin 的密码："), this);
    L_Hint->setObjectName(QStringLiteral("L_Hint"));
    L_Pass = new QLabel(QStringLiteral("密码:"), this);
    L_Pass->setObjectName(QStringLiteral("L_Pass"));
    L_Again = new QLabel(QStringLiteral("确认密码:"), this);
    L_Again->setObjectName(QStringLiteral("L_Again"));
    P_Pass = new QLineEdit(this);
    P_Pass->setObjectName(QStringLiteral("P_Pass"));
    platform::StarPasswordEdit(P_Pass);
    P_Again = new QLineEdit(this);
    P_Again->setObjectName(QStringLiteral("P_Again"));
    platform::StarPasswordEdit(P_Again);
    SP_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    SP_OK->setObjectName(QStringLiteral("SP_OK"));
    // Enter in either field presses this button, so the keyboard goes through the same checks as
    // the mouse.
    SP_OK->setDefault(true);
    SP_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    SP_Exit->setObjectName(QStringLiteral("SP_Exit"));
    grid->addWidget(L_Hint, 0, 0, 1, 2);
    grid->addWidget(L_Pass, 1, 0);
    grid->addWidget(P_Pass, 1, 1);
    grid->addWidget(L_Again, 2, 0);
    grid->addWidget(P_Again, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SP_OK);
    buttons->addWidget(SP_Exit);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(SP_OK, &QPushButton::clicked, this, &TFrmAdminPwd::SP_OKClick);
    connect(SP_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmAdminPwd::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString section = QStringLiteral("FrmAdminPwd");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    // Centred after font and captions, since both can change the size the layout asks for.
    platform::CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TFrmAdminPwd::SP_OKClick() {
    const QString res = QStringLiteral("Resource");
    // Tested before the comparison: two empty fields match each other and would be accepted. The
    // text is not trimmed, so spaces count as characters.
    if (P_Pass->text().isEmpty()) {
        platform::InfoBox(
            MainSettings.MsgCaption1,
            GetLangText(res, QStringLiteral("AdminPwdEmpty"), QStringLiteral("管理员密码不能为空！")), this);
        P_Pass->setFocus();
        return;
    }
    if (P_Pass->text() != P_Again->text()) {
        platform::InfoBox(MainSettings.MsgCaption1,
                          GetLangText(res, QStringLiteral("AdminPwdMismatch"),
                                      QStringLiteral("两次输入的密码不一致，请重新输入！")),
                          this);
        // The first entry stays, so only the repetition is typed again.
        P_Again->clear();
        P_Again->setFocus();
        return;
    }
    // Copied before the fields are cleared, and before accept() lets the caller go on to
    // Password().
    password_ = P_Pass->text();
    P_Pass->clear();
    P_Again->clear();
    accept();
}

} // namespace rotaworks
