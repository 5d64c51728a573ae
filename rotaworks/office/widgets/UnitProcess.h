// The progress window of long runs: a line of text and a gauge on top of the other windows.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace rotaworks {

// The progress window of long runs: a line of text and a gauge, on top of the other windows. It has
// no behaviour of its own; the caller sets its caption, text and gauge and repaints it. A run that
// can be stopped shows the Stop button and asks `stopped()` as it goes.
class TFrmProcess : public QWidget {
    Q_OBJECT
public:
    explicit TFrmProcess(QWidget* owner = nullptr);

    void setStoppable(bool stoppable);
    bool stopped() const { return stopped_; }

    QLabel* N_Process;
    QProgressBar* G_Process;
    QPushButton* B_Stop;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool stopped_ = false;
};

} // namespace rotaworks
