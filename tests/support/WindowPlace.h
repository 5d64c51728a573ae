// Where a window is first made, and what a real message box showed and where it opened.
#pragma once

#include "QtPrinters.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

// Records the geometry a window's native window is made with: where a window manager first puts
// it. A frameless window moved after that, before it is mapped, may be recorded at the window
// manager's corner, and its boxes and drop-down lists open there.
class NativeWindowPlace : public QObject {
public:
    explicit NativeWindowPlace(QWidget* window) : window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WinIdChange && made.isNull() &&
            window_->windowHandle())
            made = window_->windowHandle()->geometry();
        return false;
    }
    QRect made; // null until the native window is made

    // Checks that the shown window was made where it stands, in the middle of its screen.
    void expectMadeInTheMiddle() const {
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(made, window_->geometry());
        const QPoint offset =
            window_->frameGeometry().center() - window_->screen()->availableGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2);
    }

private:
    QWidget* window_;
};

// What a real message box showed while it was open.
struct SeenBox {
    bool opened = false;
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    QString caption;
    QString text;
    QRect frame;
};

// Reads the next message box as soon as it is open and presses its default button. The test's
// message handler must be off, so that the box is a real one. Gives up after five seconds.
inline void ReadNextBox(SeenBox& seen) {
    auto* timer = new QTimer;
    QTimer::singleShot(5000, timer, &QObject::deleteLater);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        seen.opened = true;
        seen.parent = box->parentWidget();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.byDefault =
            box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.frame = box->frameGeometry();
        box->defaultButton()->click();
    });
    timer->start();
}

// Checks that the box read was the programs' information box (the question-mark icon, OK its only
// and default button) with `caption` and `text`, opened over `owner` as its parent.
inline void ExpectInfoBoxOver(const SeenBox& seen, const QWidget* owner, const QString& caption,
                              const QString& text) {
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.parent, owner);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.byDefault, QMessageBox::Ok);
    EXPECT_EQ(seen.caption, caption);
    EXPECT_EQ(seen.text, text);
    EXPECT_TRUE(owner->frameGeometry().contains(seen.frame.center()));
}
