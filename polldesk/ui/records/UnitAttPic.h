// The compare-photo dialog: lists, downloads, shows and deletes a terminal's photos.
#pragma once

#include "app/CoreHost.h"
#include "app/MemTables.h"

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace polldesk {

class TFrmMain;
class TGridColumns;
template <typename Row> class MemTableModel;

// The role of the "已获取" column: true when the row's photo has a file.
inline constexpr int FetchedRole = Qt::UserRole + 2;

// "比对图像管理": lists the compare photos of the current terminal (link open while the dialog is
// shown), downloads the selected ones into the `AttPic` folder, shows one and deletes photos.
class TFrmAttPic : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAttPic(TFrmMain* main);
    ~TFrmAttPic() override;

    void S_ReadInfoClick();
    void S_ReadFileClick();
    void S_DelallClick();
    void S_DelselClick();
    void cxGrid1DBTableView1CellClick();

    // What the photo download reads of the grid: "编号" and "时间" of the n-th selected row.
    bool SelectedRow(int n, CoreHost::AttPicRowTexts& row) const;
    void SetProgress(int position, int maximum);

    QTableView* cxGrid1DBTableView1;
    QPushButton* S_ReadInfo;
    QPushButton* S_ReadFile;
    QPushButton* S_Delall;
    QPushButton* S_Delsel;
    QLabel* Image1;
    QProgressBar* PB_;

    MemTable<MemAttPicRow>& MemAttPic() { return *table_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString caption() const;
    // The rows selected, in the order of the selection, taken when a batch starts.
    std::vector<int> selectedRows() const;
    QString photoFile(int row) const;

    TFrmMain* main_;
    MemTable<MemAttPicRow> own_;
    MemTable<MemAttPicRow>* table_;
    MemTableModel<MemAttPicRow>* model_;
    TGridColumns* columns_;
    QFrame* Panel1;
    std::vector<int> batch_;
};

// The dialog while it is shown (the photo commands read its grid through the main window).
extern TFrmAttPic* FrmAttPic;

} // namespace polldesk
