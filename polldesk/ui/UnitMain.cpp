#include "UnitMain.h"

#include <QPlainTextEdit>

namespace polldesk {

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Polldesk"));
    cx_info = new QPlainTextEdit(this);
    cx_info->setObjectName(QStringLiteral("cx_info"));
    cx_info->setReadOnly(true);
    setCentralWidget(cx_info);
    resize(900, 600);
}

void TFrmMain::AppendInfo(const QString& line) {
    CoreHost::AppendInfo(line);
    cx_info->appendPlainText(line);
}

} // namespace polldesk
