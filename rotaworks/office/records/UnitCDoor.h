// The door permission window: who may open doors, stored in Userinfo.MgFlag at once.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

namespace rotaworks {

class TDM;

// `Userinfo.MgFlag` values written by the door permissions (the employee editor writes the terminal
// privilege levels 1 and 3 into the same column).
enum DoorFlag : int { DoorDenied = 0, DoorAllowed = 2 };

// Sets the door flag of the employees, all in one transaction.
bool SetDoorFlags(const QSqlDatabase& db, const QStringList& userids, int flag, QString* error = nullptr);

// Door permissions: marks the operator's employees as allowed or not allowed to open the door.
// A change is stored as soon as it is made.
class TFrmCDoor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCDoor(TDM& dm, QWidget* parent = nullptr);

    void N1Click();
    void N2Click();
    void N4Click();
    void N5Click();
    void S_OKClick();

    QTableWidget* DB_User;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N4;
    QAction* N5;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void setListed(int flag);
    void applyFilter();
    QStringList listedUserids() const;

    TDM& dm_;
    bool filling_ = false;
};

} // namespace rotaworks
