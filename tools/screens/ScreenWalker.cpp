// Takes a picture of every window a program shows while it is driven, and names squeezed controls.
#include "ScreenWalker.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>

ScreenWalker::ScreenWalker(const QString& outDir) : outDir_(outDir) {
    QDir().mkpath(outDir_);
}

void ScreenWalker::onWindow(const QString& objectName, Step step) {
    steps_.insert(objectName, std::move(step));
}

void ScreenWalker::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ScreenWalker::fileName(const QString& name) const {
    QString clean = name;
    for (QChar& c : clean)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isSpace()) c = QLatin1Char('_');
    return QDir(outDir_).filePath(QStringLiteral("%1-%2.png").arg(count_, 3, 10, QLatin1Char('0')).arg(clean));
}

// Names the shown controls that got less room than they need to draw themselves whole: a window
// smaller than its layout's minimum, a control smaller than its minimum size or reaching out of
// its parent, a grid column narrower than its header.
static void reportSquashed(QWidget* window, const QString& file) {
    const QString where = QFileInfo(file).fileName();
    auto report = [&where](const QWidget* w, const char* what, QSize has, QSize needs) {
        std::printf("  %s in %s: %s %s %dx%d, needs %dx%d\n", what, qPrintable(where), w->metaObject()->className(),
                    qPrintable(w->objectName()), has.width(), has.height(), needs.width(), needs.height());
    };
    if (QLayout* layout = window->layout()) {
        const QSize need = layout->totalMinimumSize();
        if (window->width() < need.width() || window->height() < need.height())
            report(window, "squashed", window->size(), need);
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow()) continue;
        if (auto* view = qobject_cast<QTableView*>(w)) {
            const QHeaderView* header = view->horizontalHeader();
            for (int c = 0; c < header->count(); ++c)
                if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                    std::printf("  cut header in %s: %s column %d \"%s\" %d wide, needs %d\n", qPrintable(where),
                                qPrintable(view->objectName()), c,
                                qPrintable(view->model()->headerData(c, Qt::Horizontal).toString()),
                                header->sectionSize(c), header->sectionSizeHint(c));
        }
        // Inside a scrolled area a control may reach out of sight; elsewhere it is cut off.
        QWidget* parent = w->parentWidget();
        if (parent && !qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
            !parent->rect().contains(w->geometry()))
            report(w, "outside its parent", w->size(), parent->size());
        if (qobject_cast<QToolButton*>(w)) continue;
        // The edit inside a spin box or combo box is drawn without a frame of its own.
        if (qobject_cast<QAbstractSpinBox*>(w->parent()) || qobject_cast<QComboBox*>(w->parent())) continue;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w) && !qobject_cast<QProgressBar*>(w))
            continue;
        const QSize need = w->minimumSizeHint();
        if (w->width() < need.width() || w->height() < need.height()) report(w, "squashed", w->size(), need);
    }
}

void ScreenWalker::shoot(QWidget* window, const QString& name) {
    settle();
    if (!window->isVisible()) return;
    if (pictureHook_) pictureHook_(true);
    const QRect frame = window->frameGeometry();
    QScreen* screen = window->screen();
    const QPixmap picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    ++count_;
    const QString file = fileName(name);
    if (!picture.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    std::printf("%s\n", qPrintable(file));
    reportSquashed(window, file);
    std::fflush(stdout);
    if (pictureHook_) pictureHook_(false);
}

void ScreenWalker::closeWindow(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        const bool accept = !accept_.isEmpty() && accept_.last();
        QAbstractButton* button =
            accept ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Cancel);
        if (!button) button = box->button(QMessageBox::Ok);
        if (button)
            button->click();
        else
            box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
    // A window that refuses to close would hold the walk forever.
    if (window->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->done(QDialog::Rejected);
        else
            window->hide();
    }
}

void ScreenWalker::handle(QWidget* modal) {
    QPointer<QWidget> window(modal);
    const QString name = (names_.isEmpty() ? QString() : names_.last() + QLatin1Char('-')) +
                         (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                        : modal->objectName());
    shoot(modal, name);
    if (window && steps_.contains(window->objectName())) {
        names_ << name;
        steps_.value(window->objectName())(window);
        names_.removeLast();
    }
    if (window && window->isVisible()) closeWindow(window);
    handled_.remove(modal);
}

void ScreenWalker::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || handled_.contains(modal)) return;
    handled_.insert(modal);
    // Handled from a timer of its own: a step may open a sub-dialog, whose nested event loop must
    // still see this polling timer fire.
    QTimer::singleShot(0, modal, [this, modal] { handle(modal); });
}

void ScreenWalker::open(const QString& name, const std::function<void()>& opener, bool acceptBoxes) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
    timer.start(100);
    const QWidgetList before = QApplication::topLevelWidgets();
    names_ << name;
    accept_ << acceptBoxes;
    opener();
    settle(200);
    // Windows that stay open without being modal (a popup, a progress window) are taken too.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (before.contains(w) || !w->isVisible() || w->isModal()) continue;
        if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
        shoot(w, name + QLatin1Char('-') + w->objectName());
        w->close();
    }
    names_.removeLast();
    accept_.removeLast();
}

void ScreenWalker::trigger(QAction* action, bool acceptBoxes) {
    open(action->objectName(), [action] {
        action->setEnabled(true);
        action->trigger();
    }, acceptBoxes);
}

void ScreenWalker::click(QWidget* window, const QString& buttonName, bool acceptBoxes) {
    auto* button = window->findChild<QAbstractButton*>(buttonName);
    if (!button) {
        std::fprintf(stderr, "no button %s in %s\n", qPrintable(buttonName), qPrintable(window->objectName()));
        return;
    }
    open(buttonName, [button] {
        button->setEnabled(true);
        button->click();
    }, acceptBoxes);
}
