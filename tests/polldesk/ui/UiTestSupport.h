// Acts on the next modal dialog as soon as it is shown.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal dialog as soon as it is shown (its exec() is running then); a dialog
// already open (`opener`, which is about to open the next one) does not count.
inline void WhenModal(std::function<void(QWidget*)> act, QWidget* opener = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, opener] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == opener) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}
