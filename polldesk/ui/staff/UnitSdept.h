// Moves the chosen employees to a department picked in a tree.
#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;

namespace polldesk {

// "员工调动": moves the given employees to the department chosen in its own tree.
class TFrmSdept : public QDialog {
    Q_OBJECT
public:
    TFrmSdept(const QStringList& userIds, QWidget* parent = nullptr);

    void S_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* cxTreeView1;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    QStringList userIds_;
};

} // namespace polldesk
