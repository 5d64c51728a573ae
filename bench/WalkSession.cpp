// What both walks share: the pictures, the freeze probe, the message boxes answered and written down.
#include "WalkSession.h"

#include "BenchDb.h"
#include "MessageBox.h"
#include "WalkInput.h"

#include <QDir>
#include <QFileInfo>
#include <QTableView>

QString MemoryNote() {
    // The fields are in kB: a VmRSS of 204800 is shown as 200 MB.
    return QStringLiteral("memory: %1 MB now, peak %2 MB")
        .arg(double(ProcStatusKb("VmRSS")) / 1024, 0, 'f', 0)
        .arg(PeakMemoryMb(), 0, 'f', 0);
}

WalkSession::WalkSession(const QString& out, int backtraceMs)
    : out_(out), walker_(out + QStringLiteral("/pictures")), probe_(out, backtraceMs) {
    // A picture taken while a step is running is held out of both its gaps and its wall time.
    walker_.setPictureHook([this](bool taking) { probe_.hold(taking); });
    QDir().mkpath(exportDir());
    // The handler keeps a pointer to this session, so the session has to live as long as a message
    // box can come up.
    platform::setMessageHandler([this](platform::MsgKind, const QString& caption, const QString& text) {
        // Line breaks become spaces, so that a box takes one line under its step.
        probe_.note(QStringLiteral("box \"%1\": %2")
                        .arg(caption, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        return true;
    });
}

void WalkSession::shoot(QWidget* window, const QString& name) {
    // Ended first, so that the step's time stops before the window is drawn into a picture.
    probe_.end();
    walker_.shoot(window, name);
}

void WalkSession::endExport(const QString& path) {
    // The size is read at this moment, so the export must have finished writing; a file that
    // doesn't exist shows as 0 bytes.
    probe_.note(QStringLiteral("%1: %2 bytes; peak memory %3 MB")
                    .arg(path)
                    .arg(QFileInfo(path).size())
                    .arg(PeakMemoryMb(), 0, 'f', 0));
    probe_.end();
}

void WalkSession::waitForScreen(PaintCounter& paints) {
    if (!paints.waitForNext(kPaintWait)) probe_.note(QStringLiteral("no paint within the wait"));
}

void WalkSession::lastScreen(QWidget* window, QTableView* grid, PaintCounter& paints, const QString& step,
                             const QString& picture) {
    probe_.begin(step);
    PressKey(grid, Qt::Key_End, Qt::ControlModifier);
    waitForScreen(paints);
    // Rows are shown counted from 1; without a current row, row() is -1 and the note reads
    // "current row 0".
    probe_.note(QStringLiteral("current row %1 of %2")
                    .arg(grid->currentIndex().row() + 1)
                    .arg(grid->model()->rowCount()));
    // Without a current row the key goes to the first cell; a user presses again.
    if (grid->currentIndex().row() + 1 < grid->model()->rowCount()) {
        // Reached when the first press left, say, row 1 of 5000. In an empty grid 0 < 0 is false
        // and no second press is made.
        PressKey(grid, Qt::Key_End, Qt::ControlModifier);
        waitForScreen(paints);
        probe_.note(QStringLiteral("pressed again: current row %1").arg(grid->currentIndex().row() + 1));
    }
    // This also ends the step begun above, so both presses and their waits count in its time.
    shoot(window, picture);
}
