// The attendance statistics window: the choice, the run, four result grids and the reports.
#pragma once

#include "statistics/RecordCorrection.h"
#include "statistics/StatReports.h"

#include <QDialog>
#include <QHash>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QToolBar;

namespace rotaworks {

class TDM;
class TDeptCombo;
class TWorkGridModel;

// The attendance statistics window: the choice of department, employee and period, the calculation
// run, its four result grids with their column menus, filters, exports and prints, the review and
// correction of punches, the reports, and the exception menu that opens the correction windows.
class TFrmCheck : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCheck(TDM& dm, QWidget* parent = nullptr);

    // How long the progress window shows the end of a run before it goes.
    int CloseDelayMs = 1000;

    // Where the windows of the exception menu come from (the main window provides them).
    std::function<void(QWidget* owner)> OpenGroupWindow;

    void FormShow();
    void FormClose();
    void U_DeptChange();
    void S_CountClick();
    void S_ExportClick();

    // Record review.
    void MarkSelected(int action); // N23 (0), N11 .. N22 (1..6)
    void N25Click();
    void N29Click();
    void FilterRecords();
    void FilterSlots();

    // Exception menu.
    void PopupMenu6Popup();
    void N102Click();
    void N103Click();
    void N52Click();
    void N105Click();

    // Reports and grid prints.
    ReportDoc BuildReport(const QString& item) const; // "N37", "N107", "N38", "N39"
    ReportDoc BuildGridReport(QTableView* grid, const QString& titleKey, const QString& titleDef) const;
    void N40Click();

    void BuildStatColumns();
    void StatColumnMenuClick(QAction* item);

    QString LeaveLegend;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TDeptCombo* U_Dept;
    QComboBox* U_Code;
    QDateEdit* S_Date;
    QTimeEdit* S_Time;
    QDateEdit* E_Date;
    QTimeEdit* E_Time;
    QToolBar* ToolBar1;
    QAction* S_Count;
    QAction* S_Report;
    QAction* S_Export;
    QAction* S_Exception;
    QTabWidget* PageControl1;
    QTableView* DB_Rec;
    QTableView* DB_Class;
    QTableView* DB_abnor;
    QTableView* DB_Count;
    TWorkGridModel* RecModel;
    TWorkGridModel* ClassModel;
    TWorkGridModel* AbnorModel;
    TWorkGridModel* CountModel;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    QMenu* PopupMenu4;
    QMenu* PopupMenu5;
    QMenu* PopupMenu6;
    QMenu* N53;

    // A menu item of the window by its component name.
    QAction* Item(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing the window (close box, Escape, a caller's done) stores its state.
    void done(int result) override;

private:
    // The shift row the exception windows are preset from: the current one, else the first shown.
    const MemUClass* currentSlot() const;
    void buildTop();
    void buildGrids();
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     std::function<void()> handler = {});
    QAction* addCheck(QMenu* menu, const QString& name, const QString& caption,
                      std::function<void()> handler);
    void columnItems(QMenu* menu, QTableView* grid, const QStringList& items, const QString& registryGrid);
    // The four grids whose layouts are stored, each with its registry key.
    std::vector<std::pair<QTableView*, QString>> storedGrids() const;
    static QStringList storedColumnNames(const QTableView* grid, const QString& key);
    void showAll(QTableView* grid, const QStringList& items);
    void applyTexts();
    void refreshGrids();
    ReportContext reportContext() const;
    std::vector<int> selectedRecordRows() const;
    void printGrid(QTableView* grid, const QString& titleKey, const QString& titleDef);
    std::optional<int> selectedDeptid() const;

    TDM& dm_;
    ReviewTexts texts_;
    QHash<QString, QAction*> items_;
    // Column menu items of each grid, with the column component names they toggle.
    QHash<QTableView*, QStringList> columnItems_;
    QStringList leaveNames_;
};

} // namespace rotaworks
