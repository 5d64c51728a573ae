// The progress window of long runs: a line of text and a gauge on top of the other windows.
#include "widgets/UnitProcess.h"

#include "app/LangCaptions.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace rotaworks {

TFrmProcess::TFrmProcess(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmProcess"));
    setFixedSize(478, 61);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 128));
    setPalette(p);
    N_Process = new QLabel(this);
    N_Process->setObjectName(QStringLiteral("N_Process"));
    N_Process->setGeometry(12, 6, 454, 20);
    QFont bold = N_Process->font();
    bold.setBold(true);
    N_Process->setFont(bold);
    G_Process = new QProgressBar(this);
    G_Process->setObjectName(QStringLiteral("G_Process"));
    G_Process->setGeometry(12, 32, 454, 20);
    G_Process->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
    G_Process->setValue(0);
    G_Process->hide();
    B_Stop = new QPushButton(QStringLiteral("停止"), this);
    B_Stop->setObjectName(QStringLiteral("B_Stop"));
    // Wide enough for its caption, as the gauge beside it leaves room.
    B_Stop->setGeometry(386, 30, 80, 23);
    B_Stop->hide();
    connect(B_Stop, &QPushButton::clicked, this, [this] { stopped_ = true; });
}

void TFrmProcess::setStoppable(bool stoppable) {
    stopped_ = false;
    B_Stop->setVisible(stoppable);
    // The gauge makes room for the button.
    G_Process->setGeometry(12, 32, stoppable ? 366 : 454, 20);
}

void TFrmProcess::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    QFont bold = font();
    bold.setBold(true);
    N_Process->setFont(bold);
    // Over the window of its owner, as every box of the program opens: left to the window manager,
    // it would open at the screen's corner, over the main window's tool bar.
    if (const QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

} // namespace rotaworks
