// The short-message dialog: reads, adds and deletes the messages of the current terminal.
#pragma once

#include "app/MemTables.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace polldesk {

class TFrmMain;
class TGridColumns;
template <typename Row> class MemTableModel;

// "消息管理(适应于KR700)": reads, adds and deletes the short messages of the current terminal,
// whose link stays open while the dialog is shown. The list is the data module's `MemMessage`.
class TFrmMessage : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMessage(TFrmMain* main);

    void E_FlagChange();
    void S_ReadClick();
    void S_AddClick();
    void S_DelselClick();
    void S_DelallClick();

    QComboBox* E_Flag;
    QLineEdit* E_Userid;
    QDateEdit* S_Date;
    QDateEdit* E_Date;
    QLineEdit* E_Text;
    QPushButton* S_Add;
    QPushButton* S_Read;
    QPushButton* S_Delall;
    QPushButton* S_Delsel;
    QTableView* cxGrid1DBTableView1;
    QProgressBar* PB_;

    // Rows of the list, in the grid's order.
    MemTable<MemMessageRow>& MemMessage() { return *table_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Memo caption of the commands: the terminal's number and name.
    QString caption() const;
    // The grid rows selected, in the order of the selection.
    std::vector<int> selectedRows() const;
    bool lookUpUser(const QString& userId, QString& dept, QString& name);

    TFrmMain* main_;
    MemTable<MemMessageRow> own_;
    MemTable<MemMessageRow>* table_;
    MemTableModel<MemMessageRow>* model_;
    TGridColumns* columns_;
};

} // namespace polldesk
