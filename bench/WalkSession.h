// What both walks share: the pictures, the freeze probe, the message boxes answered and written down.
#pragma once

#include "FreezeProbe.h"
#include "ScreenWalker.h"

#include <QString>

class PaintCounter;
class QTableView;
class QWidget;

// A paint starts at once after its action, however long it then takes.
constexpr int kPaintWait = 3000;

// The memory of the process now and at its peak, for a step's note.
QString MemoryNote();

// A walk's output folder: its pictures (taken outside the probe's time), its exports, its probe.
// Every message box is answered with OK and noted with the step it came in.
class WalkSession {
public:
    WalkSession(const QString& out, int backtraceMs);
    ScreenWalker& walker() { return walker_; }
    FreezeProbe& probe() { return probe_; }
    QString exportDir() const { return out_ + QStringLiteral("/exports"); }
    // Ends the step, then takes the picture.
    void shoot(QWidget* window, const QString& name);
    // Notes the exported file's size and the peak memory, and ends the step.
    void endExport(const QString& path);
    // Waits for the next paint the counter sees, noting when none comes.
    void waitForScreen(PaintCounter& paints);
    // Ctrl+End in the grid as the step, its current row noted, and the window's picture.
    void lastScreen(QWidget* window, QTableView* grid, PaintCounter& paints, const QString& step,
                    const QString& picture);

protected:
    QString out_;
    ScreenWalker walker_;
    FreezeProbe probe_;
};
