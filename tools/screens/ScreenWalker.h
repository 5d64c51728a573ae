// Takes a picture of every window a program shows while it is driven, and names squeezed controls.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QWidget;

// Takes a picture of every window a program shows while it is driven: each modal window that
// opens while an opener runs is photographed with its frame (as the window manager draws it) and
// then closed, unless a step is registered for it, which then decides (fill in a login, open a
// sub-dialog, accept).
class ScreenWalker {
public:
    explicit ScreenWalker(const QString& outDir);

    using Step = std::function<void(QWidget* window)>;
    // A step for the modal window with this objectName; it runs after the window's picture. The
    // window is closed afterwards unless the step closed it.
    void onWindow(const QString& objectName, Step step);

    // Runs `opener` and photographs what it shows. Message boxes are answered with OK when
    // `acceptBoxes`, else closed (Cancel).
    void open(const QString& name, const std::function<void()>& opener, bool acceptBoxes = false);
    // Triggers the action (enabled for the moment) under its objectName.
    void trigger(QAction* action, bool acceptBoxes = false);

    // A picture of a window that is already shown.
    void shoot(QWidget* window, const QString& name);
    // Lets the window manager map and draw what was shown.
    static void settle(int ms = 350);

    // Opens the named child button of a window that is being walked (a sub-dialog).
    void click(QWidget* window, const QString& buttonName, bool acceptBoxes = false);

    int pictures() const { return count_; }

    // Called with true before a picture is grabbed and written and with false after it, so that a
    // caller timing the event loop leaves the walk's own pictures out.
    void setPictureHook(std::function<void(bool taking)> hook) { pictureHook_ = std::move(hook); }

private:
    void poll();
    void handle(QWidget* modal);
    void closeWindow(QWidget* window);
    QString fileName(const QString& name) const;

    QString outDir_;
    QHash<QString, Step> steps_;
    QSet<QWidget*> handled_;
    QStringList names_; // the opener names, outermost first
    QList<bool> accept_;
    int depth_ = 0;
    int count_ = 0;
    std::function<void(bool)> pictureHook_;
};
