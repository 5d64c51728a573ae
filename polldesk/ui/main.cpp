#include "UnitMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    polldesk::TFrmMain window;
    window.show();
    return app.exec();
}
