// A button that opens a list of check items, which stays open while items are ticked.
#pragma once

#include <QMenu>
#include <QToolButton>

namespace polldesk {

// The menu of a check list: ticking an item (mouse or keyboard) toggles it and leaves the menu open,
// so several items can be ticked in one go; a click outside or Escape closes it.
class TCheckListMenu : public QMenu {
    Q_OBJECT
public:
    explicit TCheckListMenu(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Toggles a check item; false for anything else.
    static bool toggle(QAction* item);
};

// The button of a check list: its own menu opens on a click, and the menu's arrow has room of its
// own beside the caption.
class TCheckListButton : public QToolButton {
    Q_OBJECT
public:
    explicit TCheckListButton(QWidget* parent = nullptr);
    TCheckListMenu* list() const { return list_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    TCheckListMenu* list_;
};

} // namespace polldesk
