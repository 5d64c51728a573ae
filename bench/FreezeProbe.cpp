// Times the named steps of a walk through a window and the longest the main loop stood still in each.
#include "FreezeProbe.h"

#include <QDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// A traced freeze gets a further stack as long as it lasts, this often.
constexpr qint64 kTraceAgainMs = 10000;
// Counted over the probe's whole life, not per step: once it is reached, later steps get no
// stacks.
constexpr int kMostTraces = 40;

} // namespace

FreezeProbe::FreezeProbe(const QString& backtraceDir, int backtraceMs, int intervalMs, double listMs)
    : listMs_(listMs), backtraceDir_(backtraceDir), backtraceMs_(backtraceMs) {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    // The watcher starts last, when every member it reads has its value. The timer is only set up
    // here; begin() starts it.
    if (backtraceMs_ > 0) {
        QDir().mkpath(backtraceDir_);
        watcher_ = std::thread([this] { watch(); });
    }
}

FreezeProbe::~FreezeProbe() {
    // The watcher looks at this flag between its 20 ms sleeps, so the join waits at most for one
    // sleep or a gdb run in progress. A std::thread still joinable when destroyed would end the
    // program.
    quit_ = true;
    if (watcher_.joinable()) watcher_.join();
}

void FreezeProbe::profileSteps(const QRegularExpression& steps, const QString& dir) {
    profiled_ = steps;
    profileDir_ = dir;
    QDir().mkpath(dir);
}

void FreezeProbe::begin(const QString& step) {
    // Steps don't nest: one still running is ended and recorded first.
    if (active_) end();
    // The folder is tested first because a default-constructed pattern is empty and would match
    // every step; without profileSteps() nothing is sampled.
    if (!profileDir_.isEmpty() && profiled_.isValid() && profiled_.match(step).hasMatch()) {
        const QString file =
            QDir(profileDir_)
                .filePath(QStringLiteral("perf-%1.data").arg(++profiles_, 2, 10, QLatin1Char('0')));
        perf_.start(QStringLiteral("perf"),
                    {QStringLiteral("record"), QStringLiteral("-F"), QStringLiteral("997"),
                     QStringLiteral("--call-graph"), QStringLiteral("dwarf,16384"), QStringLiteral("-p"),
                     QString::number(getpid()), QStringLiteral("-o"), file});
        // perf needs a moment to attach before the step's clock starts.
        if (perf_.waitForStarted()) QThread::msleep(700);
        std::printf("  profile of \"%s\" in %s\n", qPrintable(step), qPrintable(file));
    }
    current_ = Step{step, 0, 0, {}};
    marks_.clear();
    {
        // The watcher reads the name from its own thread, and a QString can't be read while it is
        // being assigned, hence a locked copy beside `current_`.
        const std::lock_guard<std::mutex> lock(nameLock_);
        stepName_ = step;
    }
    startNs_ = clock_.nsecsElapsed();
    heldNs_ = 0;
    holds_ = 0;
    tracingNs_ = 0;
    lastNs_ = startNs_;
    active_ = true;
    // Set after `lastNs_` and `tracingNs_`, so that the watcher never measures this step from the
    // last firing of the one before.
    counting_ = true;
    timer_.start();
    std::printf("[%s]\n", qPrintable(step));
    std::fflush(stdout);
}

void FreezeProbe::end() {
    if (!active_) return;
    const qint64 now = clock_.nsecsElapsed();
    // Must come before `counting_` is cleared, as gap() ignores everything while not counting; a
    // freeze right up to the end would otherwise be lost.
    gap(now);
    counting_ = false;
    timer_.stop();
    active_ = false;
    // A step of 5000 ms with 1200 ms held counts as 3800 ms.
    current_.wallMs = double(now - startNs_ - heldNs_) / 1e6;
    for (const Mark& m : marks_)
        current_.notes << m.what + QStringLiteral(": not within the step");
    marks_.clear();
    std::printf("  done in %.0f ms, longest gap %.0f ms\n", current_.wallMs, current_.longestMs);
    std::fflush(stdout);
    steps_.push_back(current_);
    // The step's time is already taken, so the wait for perf to finish its file, up to a minute,
    // doesn't count in it.
    if (perf_.state() != QProcess::NotRunning) {
        perf_.terminate();
        perf_.waitForFinished(60000);
    }
}

void FreezeProbe::note(const QString& text) {
    std::printf("  %s\n", qPrintable(text));
    std::fflush(stdout);
    // Between steps the note goes to the step ended last; before the first step it is only
    // printed.
    if (active_)
        current_.notes << text;
    else if (!steps_.empty())
        steps_.back().notes << text;
}

void FreezeProbe::mark(const QString& what, std::function<bool()> reached) {
    if (!active_) return;
    marks_.push_back({what, std::move(reached)});
}

void FreezeProbe::hold(bool held) {
    if (!active_) return;
    const qint64 now = clock_.nsecsElapsed();
    if (held) {
        // Holds may nest: only the outermost closes the running gap and stops the counting.
        if (holds_++ == 0) {
            gap(now);
            counting_ = false;
            heldFromNs_ = now;
        }
    } else if (holds_ > 0 && --holds_ == 0) {
        // With the last hold released, the next gap starts from now, so neither the held time nor
        // gdb's time within it reaches a later gap. A release without a hold is ignored.
        heldNs_ += now - heldFromNs_;
        tracingNs_ = 0;
        lastNs_ = now;
        counting_ = true;
    }
}

void FreezeProbe::gap(qint64 nowNs) {
    if (!counting_) return;
    // The exchange takes gdb's time and clears it in one step, so it is deducted from one gap
    // only: 900 ms since the last firing, 600 of them under gdb, is a gap of 300 ms.
    const double ms = double(nowNs - lastNs_ - tracingNs_.exchange(0)) / 1e6;
    if (ms > current_.longestMs) current_.longestMs = ms;
    if (ms > listMs_) {
        std::printf("  gap of %.0f ms in \"%s\", ending %.0f ms into it\n", ms, qPrintable(current_.name),
                    double(nowNs - startNs_) / 1e6);
        std::fflush(stdout);
    }
}

void FreezeProbe::tick() {
    if (!counting_) return;
    const qint64 now = clock_.nsecsElapsed();
    gap(now);
    lastNs_ = now;
    // `reached` runs inside this loop and must not call mark(), begin() or end(), which change
    // `marks_` and would invalidate the iterator. A mark that holds is noted once and removed.
    for (auto m = marks_.begin(); m != marks_.end();) {
        if (m->reached()) {
            note(QStringLiteral("%1 after %2 ms")
                     .arg(m->what)
                     .arg(double(now - startNs_ - heldNs_) / 1e6, 0, 'f', 0));
            m = marks_.erase(m);
        } else {
            ++m;
        }
    }
}

// The watcher thread: once the main thread has not fired the timer for `backtraceMs_`, gdb prints
// its stack into a file of the step; gdb stops the process meanwhile, which the gap leaves out.
void FreezeProbe::watch() {
    qint64 tracedGap = -1;
    qint64 nextMs = 0;
    while (!quit_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!counting_ || traces_ >= kMostTraces) continue;
        const qint64 last = lastNs_;
        const qint64 stillMs = (clock_.nsecsElapsed() - last) / 1000000 - tracingNs_ / 1000000;
        // The time of the last firing identifies the gap: a new value means the main loop
        // answered, so the first threshold applies again. With `backtraceMs_` at 500, one long gap
        // is traced at 500, 10500 and 20500 ms of stillness, gdb's own time left out.
        if (last != tracedGap) {
            tracedGap = last;
            nextMs = backtraceMs_;
        }
        if (stillMs < nextMs) continue;
        nextMs += kTraceAgainMs;
        QString step;
        {
            const std::lock_guard<std::mutex> lock(nameLock_);
            step = stepName_;
        }
        const QString file =
            QDir(backtraceDir_)
                .filePath(QStringLiteral("backtrace-%1.txt").arg(++traces_, 2, 10, QLatin1Char('0')));
        // Thread 1 is the main thread, which gdb attaches to first. Its errors go into the same
        // file as the stack.
        const QString command =
            QStringLiteral("gdb -p %1 -batch -ex 'thread 1' -ex 'bt 60' >'%2' 2>&1").arg(getpid()).arg(file);
        const qint64 from = clock_.nsecsElapsed();
        const int rc = std::system(command.toLocal8Bit().constData());
        // Added only once gdb has let the process go; gap() on the main thread then deducts it.
        tracingNs_ += clock_.nsecsElapsed() - from;
        std::printf("  main thread still for %lld ms in \"%s\": stack in %s%s\n", stillMs, qPrintable(step),
                    qPrintable(file), rc == 0 ? "" : " (gdb failed)");
        std::fflush(stdout);
    }
}

void FreezeProbe::printTable() const {
    std::printf("\n%-44s %12s %16s\n", "step", "wall ms", "longest gap ms");
    for (const Step& s : steps_) {
        // The 200 ms limit only sets the word in the table; freezesOver() counts by the limit its
        // caller gives.
        std::printf("%-44s %12.0f %16.0f%s\n", qPrintable(s.name), s.wallMs, s.longestMs,
                    s.longestMs > 200 ? "  FREEZE" : "");
        for (const QString& n : s.notes)
            std::printf("    %s\n", qPrintable(n));
    }
    std::fflush(stdout);
}

int FreezeProbe::freezesOver(double ms) const {
    int n = 0;
    for (const Step& s : steps_)
        if (s.longestMs > ms) ++n;
    return n;
}
