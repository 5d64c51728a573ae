// Shows the stored operation-log entries of the current terminal between two moments.
#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace polldesk {

class TFrmMain;
class DownLoadLogModel;

// "查看日志": the stored operation-log entries of the current terminal between two moments, both
// left out, newest first.
class TFrmDownLoadLog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDownLoadLog(TFrmMain* main);

    void cxButton1Click();

    QDateEdit* cxDateEdit1;
    QDateEdit* cxDateEdit2;
    QTimeEdit* cxTimeEdit1;
    QTimeEdit* cxTimeEdit2;
    QPushButton* cxButton1;
    QTableView* cxGrid3DBTableView1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrmMain* main_;
    DownLoadLogModel* AQDownLoadLog;
    QLabel* Label1;
    QLabel* Label2;
};

} // namespace polldesk
