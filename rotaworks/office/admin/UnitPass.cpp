// The logged-in operator changes their own password.
#include "admin/UnitPass.h"

#include "DialogParts.h"
#include "admin/OperatorEdit.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "widgets/OfficeBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rotaworks {

// Checks the old password of the operator in the global CZY, compares the two entries of the new
// one and stores it. The constructor builds the fields, showEvent puts the captions on them, and
// S_OKClick does the checks in order, returning at the first that fails so that the dialog stays
// open for another try. Both accept and reject end in done, which empties the fields.
TFrmPass::TFrmPass(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FrmPass"));
    setWindowTitle(QStringLiteral("管理员修改密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    // Three edits and the buttons in the dialog's own height.
    grid->setVerticalSpacing(4);
    int row = 0;
    // Takes the members by reference to fill them in, and moves row on after each pair: three
    // calls use rows 0 to 2, so the buttons land in row 3 across both columns.
    auto addField = [&](QLabel*& l, const char* labelName, const QString& caption, QLineEdit*& edit,
                        const char* editName) {
        l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        platform::StarPasswordEdit(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };
    addField(Label1, "Label1", QStringLiteral("旧密码:"), OldPass, "OldPass");
    addField(Label2, "Label2", QStringLiteral("新密码:"), NewPass, "NewPass");
    addField(Label3, "Label3", QStringLiteral("确认密码:"), RePass, "RePass");
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a password field
    // would then press one.
    S_OK->setAutoDefault(false);
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    S_Exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    grid->addLayout(buttons, row, 0, 1, 2);
    // The larger value counts in each direction: a hint of 300 x 150 gives 343 x 150. The layout
    // must be filled by now, as the hint comes from it.
    platform::FixSize(this, sizeHint().expandedTo(QSize(343, 123)));
    connect(S_OK, &QPushButton::clicked, this, &TFrmPass::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmPass::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString section = QStringLiteral("FrmPass");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    QDialog::showEvent(event);
}

void TFrmPass::done(int result) {
    // No password stays in the fields once the dialog has ended.
    OldPass->clear();
    NewPass->clear();
    RePass->clear();
    QDialog::done(result);
}

void TFrmPass::S_OKClick() {
    QSqlDatabase db = dm_.db();
    QString error;
    // Keeps the low 16 bits of the setting: 65537 becomes 1.
    const auto key = static_cast<uint16_t>(MainSettings.OpPwdKey);
    switch (CheckOperatorPassword(db, CZY.OPid, OldPass->text(), key, &error)) {
    case PasswordCheck::Match:
        break;
    case PasswordCheck::Wrong:
        WarningBox(ResText(QStringLiteral("OldPwdError"), QStringLiteral("旧密码输入不正确，请重新输入！")),
                   this);
        OldPass->setFocus();
        return;
    case PasswordCheck::NoOperator:
        return;
    case PasswordCheck::Failed:
        DatabaseErrorBox(error, this);
        return;
    }
    // Compared only after the old password matched, and before anything is written.
    if (NewPass->text() != RePass->text()) {
        WarningBox(ResText(QStringLiteral("NosamePwd"),
                           QStringLiteral("输入的新密码和确认密码不一致，请重新输入！")),
                   this);
        NewPass->setFocus();
        return;
    }
    // Changing a password writes no operator-log line.
    if (!SetOperatorPassword(db, CZY.OPid, NewPass->text(), QString(), &error)) {
        // An empty error text shows no box; the dialog stays open either way.
        if (!error.isEmpty()) DatabaseErrorBox(error, this);
        return;
    }
    WarningBox(ResText(QStringLiteral("EditPwdOK"), QStringLiteral("管理员密码修改成功！")), this);
    accept();
}

} // namespace rotaworks
