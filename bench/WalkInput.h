// What a walk through the windows does as a user would: keys, header clicks, waiting for a paint.
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTableView;
class QWidget;

// What a walk is told on its command line. The program folder becomes the program's own, with its
// data key; `flags` holds those of the walk's own options that were given.
struct WalkOptions {
    QString out; // the pictures, exports and stacks
    int backtraceMs = 0;
    QString profile; // the steps sampled with perf
    QStringList flags;
};
WalkOptions ReadWalkOptions(const QStringList& arguments, const QList<QCommandLineOption>& own = {});

// Turns the event loop until `done` holds or `timeoutMs` passes; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
// A key pressed and released on `widget`, as the keyboard sends it.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click in the middle of the header section of `column`, as the mouse sends it: the view's
// header flips its sort indicator and the view sorts its model.
void ClickHeader(QTableView* view, int column);
// The first column whose header caption is `caption`; -1 when none.
int ColumnOf(const QTableView* view, const QString& caption);

// Counts the paints a widget gets (of a view: its viewport), so that a step can wait for the screen
// its action asked for.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    int count() const { return count_; }
    // Waits for a paint after the present one.
    bool waitForNext(int timeoutMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int count_ = 0;
};
