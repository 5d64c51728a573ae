// Times the named steps of a walk through a window and the longest the main loop stood still in each.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A timer of a few milliseconds on the main thread: the gap between two of its firings is the time
// the window could not answer. Each named step keeps its wall time and its longest gap; every gap
// over `listMs` is listed with its step at once. A nested event loop (a progress window's
// processEvents) lets the timer fire: that is the window answering.
// With `backtraceMs` set, a watcher thread takes the main thread's stack with gdb once a gap grows
// past it, so a freeze can be traced to its call.
class FreezeProbe {
public:
    FreezeProbe(const QString& backtraceDir, int backtraceMs, int intervalMs = 10, double listMs = 100);
    ~FreezeProbe();
    FreezeProbe(const FreezeProbe&) = delete;
    FreezeProbe& operator=(const FreezeProbe&) = delete;

    void begin(const QString& step);
    // Ends the step: its wall time from `begin` and its longest gap, the gap up to now included.
    void end();
    bool running() const { return active_; }
    // A line printed under the step in the table (a memory figure, a count).
    void note(const QString& text);
    // Notes the time from the step's start at which `reached` first holds (looked at each firing).
    void mark(const QString& what, std::function<bool()> reached);

    // Gaps while held (the walk's own pictures) count for nothing.
    void hold(bool held);

    // Steps whose name matches `steps` are sampled by `perf record` (with call stacks) into a file of
    // the step in `dir`, to be read with `perf report`; perf starts before the step's clock does.
    void profileSteps(const QRegularExpression& steps, const QString& dir);

    // step | wall time | longest gap, and the notes.
    void printTable() const;
    // The steps whose longest gap is over `ms`.
    int freezesOver(double ms) const;
    // The longest gap of the ended step `index`, counted from 0.
    double longestMs(size_t index) const { return steps_.at(index).longestMs; }

private:
    struct Step {
        QString name;
        double wallMs = 0;
        double longestMs = 0;
        QStringList notes;
    };
    struct Mark {
        QString what;
        std::function<bool()> reached;
    };
    void tick();
    void gap(qint64 nowNs);
    void watch();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 startNs_ = 0;
    qint64 heldNs_ = 0; // held time of the step, left out of its wall time
    qint64 heldFromNs_ = 0;
    int holds_ = 0;
    double listMs_;
    bool active_ = false;
    Step current_;
    std::vector<Mark> marks_;
    std::vector<Step> steps_;
    // Shared with the watcher thread.
    std::atomic<qint64> lastNs_{0};
    std::atomic<bool> counting_{false};
    std::atomic<bool> quit_{false};
    std::atomic<qint64> tracingNs_{0}; // the time gdb held the process, left out of the gap
    int traces_ = 0;
    QString backtraceDir_;
    int backtraceMs_;
    std::mutex nameLock_;
    QString stepName_; // the watcher's copy of the current step's name
    std::thread watcher_;
    QRegularExpression profiled_;
    QString profileDir_;
    QProcess perf_;
    int profiles_ = 0;
};
