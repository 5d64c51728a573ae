// What a walk through the windows does as a user would: keys, header clicks, waiting for a paint.
#include "WalkInput.h"

#include "AppPath.h"
#include "DataProtect.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>

WalkOptions ReadWalkOptions(const QStringList& arguments, const QList<QCommandLineOption>& own) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Program folder."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures, exports and stacks."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("backtrace-ms"),
         QStringLiteral("Take the main thread's stack with gdb once it stands still this long (0: never)."),
         QStringLiteral("MS"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("profile"),
                      QStringLiteral("Sample the steps whose names match this pattern with perf record."),
                      QStringLiteral("PATTERN")});
    parser.addOptions(own);
    // process() prints a message and exits the program on an unknown option or a missing value, so
    // the code below sees only well-formed arguments.
    parser.process(arguments);
    const QString folder = parser.value(QStringLiteral("folder"));
    platform::setAppPath(folder);
    platform::setDataProtectionKeyFile(folder + QStringLiteral("/userconfig/datakey"));
    WalkOptions options;
    options.out = parser.value(QStringLiteral("out"));
    // Text that isn't a number gives 0, which means no stacks.
    options.backtraceMs = parser.value(QStringLiteral("backtrace-ms")).toInt();
    options.profile = parser.value(QStringLiteral("profile"));
    // An option counts under its first name whichever spelling was used: one named "q" and "quick"
    // adds "q" for --quick too. Its value isn't carried over.
    for (const QCommandLineOption& option : own)
        if (parser.isSet(option)) options.flags << option.names().constFirst();
    return options;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    // A condition that already holds returns without turning the event loop at all.
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(5);
    // With the loop as context, a timeout still pending when the loop is destroyed is dropped
    // instead of reaching a dead object.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more, since the condition may have come true just as the time ran out. `done` is
    // called many times, so it should only look and change nothing.
    return done();
}

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    // The key handler may depend on the focus. sendEvent delivers directly, so when this function
    // returns both events have been handled, though a repaint they asked for may still be due.
    widget->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

void ClickHeader(QTableView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    // A section out of sight is first scrolled to, as a user does before clicking it.
    if (header->sectionViewportPosition(column) < 0 ||
        header->sectionViewportPosition(column) + header->sectionSize(column) > header->viewport()->width())
        view->scrollTo(view->model()->index(std::max(0, view->rowAt(0)), column));
    // Worked out after any scrolling, which moves the sections: one at 120 with a width of 80 is
    // clicked at x = 160.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    // A header view is a scroll area and receives its mouse events through its viewport, in whose
    // coordinates the section positions are given too.
    QWidget* target = header->viewport();
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The buttons argument is the state after the event, so a release has none left. The header
    // reports its click on the release, which is when the sorting starts.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

int ColumnOf(const QTableView* view, const QString& caption) {
    const QAbstractItemModel* model = view->model();
    // The caption has to match exactly, case included; of columns with the same caption the
    // leftmost is found.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption) return c;
    return -1;
}

PaintCounter::PaintCounter(QWidget* widget) : QObject(widget) {
    // A scroll area's contents are painted on its viewport, so the filter goes there. The widget
    // given stays the parent and deletes the counter with it.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) widget = view->viewport();
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject*, QEvent* event) {
    // Returning false lets the event go on to the widget, which would otherwise never be painted.
    if (event->type() == QEvent::Paint) ++count_;
    return false;
}

bool PaintCounter::waitForNext(int timeoutMs) {
    // Paints counted before this call don't end the wait.
    const int before = count_;
    // The paint is counted as it starts; the check after it runs once it is done.
    return WaitUntil([&] { return count_ > before; }, timeoutMs);
}
