// The count action of the statistics window and the copy of its results into the work grids.
#include "statistics/StatCount.h"

#include "Database.h"
#include "ProgressThrottle.h"
#include "database/DataModule.h"
#include "evaluation/DayMap.h"
#include "run/CountHandler.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace rotaworks {

namespace {

constexpr qint64 kEventsEveryMs = 20;

// Hands the reports of a run on a worker thread to the window's observer on the window's thread:
// the rare ones (start, end, messages, the progress window) at once, the worker waiting for them;
// the position of the run as it stands, every 50 ms, without stopping the worker.
class ForwardingObserver : public CalcRunObserver {
public:
    ForwardingObserver(CalcRunObserver& window, QObject& windowThread)
        : window_(window), thread_(windowThread) {
        ticks_.setInterval(int(platform::ProgressThrottle::kIntervalMs));
        QObject::connect(&ticks_, &QTimer::timeout, &thread_, [this] { showPosition(); });
        ticks_.start();
    }

    void runStarted() override {
        onWindow([this] { window_.runStarted(); });
    }
    void runEnded() override {
        onWindow([this] { window_.runEnded(); });
    }
    void noUser(const QString& text) override {
        onWindow([&] { window_.noUser(text); });
    }
    void showProgress(const QString& caption, const QString& text, int maximum) override {
        onWindow([&] { window_.showProgress(caption, text, maximum); });
    }
    void progress(const QString& text, int position) override {
        const std::lock_guard<std::mutex> hold(lock_);
        text_ = text;
        position_ = position;
        fresh_ = true;
    }
    void progressDone(const QString& text) override {
        onWindow([&] {
            showPosition();
            window_.progressDone(text);
        });
    }
    void closeProgress() override {
        onWindow([this] { window_.closeProgress(); });
    }
    bool cancelRequested() override { return cancel_; }

    // Runs `work` on the window's thread while the worker waits; its exception comes back to the worker.
    void onWindow(const std::function<void()>& work) {
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &thread_,
            [&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    }

private:
    // On the window's thread.
    void showPosition() {
        QString text;
        int position = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (!fresh_) return;
            fresh_ = false;
            text = text_;
            position = position_;
        }
        window_.progress(text, position);
        cancel_ = window_.cancelRequested();
    }

    CalcRunObserver& window_;
    QObject& thread_;
    QTimer ticks_;
    std::mutex lock_;
    QString text_;
    int position_ = 0;
    bool fresh_ = false;
    std::atomic<bool> cancel_{false};
};

// The run on a worker thread over a connection of its own, the window's thread turning its events
// meanwhile; the statistics are stored on the window's connection (a server keeps that table for
// each connection), with the window's events turning between the statements.
CountResult CountOnWorker(const QSqlDatabase& db, const CountSelection& selection,
                          const CalcSettings& settings, CalcViewTables& tables, CalcRunObserver& observer) {
    QObject windowThread;
    ForwardingObserver forwarding(observer, windowThread);
    const StatisticsStore store = [&](const ViewRows<MemStat>& rows) {
        forwarding.onWindow([&] {
            // A server's statement of many rows takes a good part of the window's budget of 100 ms:
            // the events turn often, so that one statement more never makes the window wait long.
            platform::ProgressThrottle throttle(kEventsEveryMs);
            WriteMemStat(db, rows, [&throttle] {
                if (throttle.due()) QApplication::processEvents();
            });
        });
    };
    CountResult result;
    QEventLoop waiting;
    std::thread worker([&] {
        QString error;
        {
            const tallydb::ConnectionCopy copy(db.connectionName(), &error);
            if (copy.isOpen()) {
                result = CountClick(copy.database(), selection, settings, tables, forwarding, store);
            } else {
                result.outcome = CountOutcome::Failed;
                result.error = error;
            }
        }
        QMetaObject::invokeMethod(
            &windowThread, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
    });
    waiting.exec();
    worker.join();
    return result;
}

} // namespace

StatCountResult RunStatCount(TDM& dm, const StatCountRequest& request, const CalcSettings& settings,
                             CalcRunObserver& observer) {
    CountSelection selection;
    selection.S_Date = request.S_Date;
    selection.S_Time = request.S_Time;
    selection.E_Date = request.E_Date;
    selection.E_Time = request.E_Time;
    selection.UCode = request.UCode;
    selection.Deptid = request.Deptid;
    selection.Deptpower = request.Deptpower;
    CalcViewTables tables;
    // A connection of its own runs the calculation off the window's thread, so that the window answers
    // throughout; one that would not see this connection's rows leaves it here.
    const QSqlDatabase db = dm.db();
    const CountResult r = tallydb::CopySeesConnection(db)
                              ? CountOnWorker(db, selection, settings, tables, observer)
                              : CountClick(db, selection, settings, tables, observer);
    // A reversed period runs nothing and leaves the grids as they were.
    if (r.outcome != CountOutcome::NothingToDo) MoveViewTables(std::move(tables), dm);
    StatCountResult out;
    out.error = r.error;
    switch (r.outcome) {
    case CountOutcome::NothingToDo:
        out.outcome = StatCountOutcome::NothingToDo;
        break;
    case CountOutcome::NoUser:
        out.outcome = StatCountOutcome::NoUser;
        break;
    case CountOutcome::Completed:
        out.outcome = StatCountOutcome::Completed;
        break;
    case CountOutcome::Cancelled:
        out.outcome = StatCountOutcome::Cancelled;
        break;
    case CountOutcome::Failed:
        out.outcome = StatCountOutcome::Failed;
        break;
    }
    return out;
}

void MoveViewTables(CalcViewTables&& t, TDM& dm) {
    // The run and the data module share one row layout per table; only the leave-class columns
    // follow the data module's current layout. The many rows of punches and slots change hands
    // without a copy.
    dm.MemRecord2.assign(std::move(t.memRecord2));
    dm.MemUClass.assign(std::move(t.memUClass));
    dm.MemAbnor.clear();
    for (MemAbnor& a : t.memAbnor)
        dm.MemAbnor.append(std::move(a));
    dm.MemStat.clear();
    const int leaveColumns = std::max(0, dm.MemStat.layout().leaveCount);
    for (MemStat& m : t.memStat) {
        m.LeaveClassValues.resize(leaveColumns, 0.0);
        dm.MemStat.append(std::move(m));
    }
    dm.MemDay.clear();
    for (MemDay& d : t.memDay)
        dm.MemDay.append(std::move(d));
}

std::array<QString, 9> UnitCaptions(const CalcSettings& settings) {
    std::array<QString, 9> out;
    for (int i = 0; i < 9; ++i)
        out[size_t(i)] = ItemUnitCaption(i, settings.Rule, settings.texts);
    return out;
}

} // namespace rotaworks
