// The rights dialog: which terminals an employee is enrolled on, with group and verification mode.
#include "staff/UnitSetPower.h"

#include "MessageBox.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "users/StaffData.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// Shows terminals as check marks under five fixed groups and stores the ticked ones as the rights
// of the given employees. LoadTerminals fills the groups and ticks what one employee already has;
// mouse and space key reach ToggleTerminalCheck through the event filter, which keeps group and
// terminal marks in step. On OK, CheckedTerminals gathers the ticked numbers and SetUserPower
// receives them for the whole list of employees.
constexpr int kTerminalRole = Qt::UserRole;
constexpr int kGroups = 5;
// A press this far from a node's left edge hits its check mark.
constexpr int kCheckWidth = 20;

void setChecked(QTreeWidgetItem* node, bool checked) {
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}
bool isChecked(const QTreeWidgetItem* node) {
    return node->checkState(0) == Qt::Checked;
}
} // namespace

// A group passes its new mark down to its terminals. A ticked terminal ticks its group, and the
// group is cleared only with its last ticked terminal: with two ticked, clearing one leaves the
// group ticked, clearing the other clears it.
void ToggleTerminalCheck(QTreeWidgetItem* node) {
    if (!node) return;
    QTreeWidgetItem* group = node->parent();
    const bool check = !isChecked(node);
    setChecked(node, check);
    if (!group) {
        for (int i = 0; i < node->childCount(); ++i)
            setChecked(node->child(i), check);
        return;
    }
    if (check) {
        setChecked(group, true);
        return;
    }
    for (int i = 0; i < group->childCount(); ++i)
        if (isChecked(group->child(i))) return;
    setChecked(group, false);
}

TFrmSetPower::TFrmSetPower(const QStringList& userIds, QWidget* parent) : QDialog(parent), userIds_(userIds) {
    setObjectName(QStringLiteral("FrmSetPower"));
    setWindowTitle(QStringLiteral("设置权限"));
    cxTreeView1 = new QTreeWidget(this);
    cxTreeView1->setObjectName(QStringLiteral("cxTreeView1"));
    cxTreeView1->setHeaderHidden(true);
    cxTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxTreeView1->installEventFilter(this);
    // Key presses arrive at the tree but mouse presses at its viewport, so both need the filter.
    cxTreeView1->viewport()->installEventFilter(this);
    for (int k = 0; k < kGroups; ++k) {
        const QString def = QStringLiteral("第%1组").arg(k + 1);
        auto* group = new QTreeWidgetItem(
            cxTreeView1, {GetLangText(QStringLiteral("FrmSetPower"),
                                      QStringLiteral("cxTreeView1.Items[%1].Text").arg(k), def)});
        // Leaving out ItemIsUserCheckable stops Qt from toggling the mark itself, so changes go
        // through ToggleTerminalCheck.
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setChecked(group, false);
    }
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxTreeView1, 1);
    layout->addLayout(buttons);
    resize(320, 420);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSetPower::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Adds nodes without clearing old ones, so call it once per dialog. An empty userId loads the
// terminals with none ticked.
void TFrmSetPower::LoadTerminals(const QString& userId) {
    if (!DM) return;
    QString error;
    for (int floor = kGroups - 1; floor >= 0; --floor) {
        QTreeWidgetItem* group = cxTreeView1->topLevelItem(floor);
        for (const TerminalRow& t : TerminalsOfFloor(DM->Database(), floor, &error)) {
            auto* node = new QTreeWidgetItem(
                group, {t.ClientNumber + QLatin1Char('[') + t.ClientName + QLatin1Char(']')});
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The number is kept as an integer and compared as one below, so "007" and "7" are the
            // same terminal.
            node->setData(0, kTerminalRole, t.ClientNumber.toInt());
            setChecked(node, false);
        }
    }
    cxTreeView1->expandAll();
    if (userId.isEmpty()) return;
    for (const QString& client : UserPowerTerminals(DM->Database(), userId, &error)) {
        QApplication::processEvents();
        const int number = client.toInt();
        bool done = false;
        for (int g = 0; g < kGroups && !done; ++g) {
            QTreeWidgetItem* group = cxTreeView1->topLevelItem(g);
            for (int i = 0; i < group->childCount() && !done; ++i)
                if (group->child(i)->data(0, kTerminalRole).toInt() == number) {
                    setChecked(group->child(i), true);
                    done = true;
                }
        }
    }
}

// Only terminal nodes are read; a group's own mark adds nothing to the result.
QStringList TFrmSetPower::CheckedTerminals() const {
    QStringList clients;
    for (int g = 0; g < kGroups; ++g) {
        QTreeWidgetItem* group = cxTreeView1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (isChecked(group->child(i)))
                clients << QString::number(group->child(i)->data(0, kTerminalRole).toInt());
    }
    return clients;
}

// Marks can still be toggled on screen, but without S_OK they cannot be saved.
void TFrmSetPower::SetReadOnly() {
    S_OK->setEnabled(false);
}

void TFrmSetPower::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    cxTreeView1->expandAll();
    QDialog::showEvent(event);
}

bool TFrmSetPower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxTreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QTreeWidgetItem* node = cxTreeView1->itemAt(at);
        if (!node) return false;
        cxTreeView1->setCurrentItem(node);
        // A node whose left edge is at 40 toggles for a press at x below 60; further right the
        // press only selects it.
        if (at.x() < cxTreeView1->visualItemRect(node).left() + kCheckWidth) ToggleTerminalCheck(node);
        // Returning true keeps the press from the tree's own handling, which is why the current
        // item is set by hand above.
        return true;
    }
    if (watched == cxTreeView1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleTerminalCheck(cxTreeView1->currentItem());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSetPower::S_OKClick() {
    if (!DM) return;
    QString error;
    // A failed save shows the error and leaves the dialog open with its marks, so the user can try
    // again.
    if (!SetUserPower(DM->Database(), userIds_, CheckedTerminals(), &error)) {
        platform::ErrorBox(InfoCaption, error, this);
        return;
    }
    accept();
}

} // namespace polldesk
