#pragma once

#include "CoreHost.h"

#include <QMainWindow>

class QPlainTextEdit;

namespace polldesk {

// The main window of Polldesk; the terminal core writes its report lines into the memo `cx_info`.
class TFrmMain : public QMainWindow, public CoreHost {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    void AppendInfo(const QString& line) override;

private:
    QPlainTextEdit* cx_info;
};

} // namespace polldesk
