// The rights dialog: which terminals an employee is enrolled on, with group and verification mode.
#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace polldesk {

// The check toggle of the terminal tree: checking a group checks its terminals, checking a terminal
// checks its group; unchecking a group unchecks its terminals, unchecking the last checked terminal
// of a group unchecks the group.
void ToggleTerminalCheck(QTreeWidgetItem* node);

// "设置权限": all terminals in their five groups with check marks; OK gives every employee of
// `userIds` exactly the checked terminals.
class TFrmSetPower : public QDialog {
    Q_OBJECT
public:
    TFrmSetPower(const QStringList& userIds, QWidget* parent = nullptr);

    // Fills the tree and checks the terminals of `userId` (none for an empty id).
    void LoadTerminals(const QString& userId);
    // The terminal numbers of the checked terminal nodes, in display order.
    QStringList CheckedTerminals() const;
    // A view that cannot write.
    void SetReadOnly();

    void S_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* cxTreeView1;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    QStringList userIds_;
};

} // namespace polldesk
