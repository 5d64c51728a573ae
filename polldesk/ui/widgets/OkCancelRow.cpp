// The right-aligned OK and Cancel button row of the terminal dialogs.
#include "widgets/OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace polldesk {

QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& exit) {
    ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setObjectName(QStringLiteral("S_OK"));
    ok->setDefault(true);
    exit = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    exit->setObjectName(QStringLiteral("S_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    return buttons;
}

} // namespace polldesk
