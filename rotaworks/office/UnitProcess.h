#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace rotaworks {

// The progress window of long runs: a line of text and a gauge, on top of the other windows. It has
// no behaviour of its own; the caller sets its caption, text and gauge and repaints it.
class TFrmProcess : public QWidget {
    Q_OBJECT
public:
    explicit TFrmProcess(QWidget* owner = nullptr);

    QLabel* N_Process;
    QProgressBar* G_Process;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace rotaworks
