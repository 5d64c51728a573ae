#include "DialogParts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

namespace platform {

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

OkCancelButtons AddOkCancelButtons(QDialog* dialog, const char* okName, const char* cancelName) {
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setObjectName(QString::fromLatin1(okName));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return {ok, cancel, row};
}

void CentreOnScreen(QWidget* window) {
    if (window->layout()) window->layout()->activate();
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

BusyButton::BusyButton(QAbstractButton* button) : button_(button), hadFocus_(button->hasFocus()) {
    button->setEnabled(false);
}

BusyButton::~BusyButton() {
    if (!button_) return;
    button_->setEnabled(true);
    if (hadFocus_) button_->setFocus();
}

} // namespace platform
