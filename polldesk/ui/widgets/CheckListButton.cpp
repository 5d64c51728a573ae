// A button that opens a list of check items, which stays open while items are ticked.
#include "widgets/CheckListButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace polldesk {

TCheckListMenu::TCheckListMenu(QWidget* parent) : QMenu(parent) {}

bool TCheckListMenu::toggle(QAction* item) {
    if (!item || !item->isCheckable() || !item->isEnabled()) return false;
    item->trigger();
    return true;
}

void TCheckListMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && toggle(actionAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void TCheckListMenu::keyPressEvent(QKeyEvent* event) {
    const bool tick =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (tick && toggle(activeAction())) {
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

TCheckListButton::TCheckListButton(QWidget* parent) : QToolButton(parent), list_(new TCheckListMenu(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMenu(list_);
}

// The style draws the arrow of a button with a menu inside the button's face: the face gets the
// arrow's width on top of the caption's.
QSize TCheckListButton::sizeHint() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const int arrow = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    const QSize caption = QToolButton::sizeHint();
    return {caption.width() + arrow + 4, caption.height()};
}

QSize TCheckListButton::minimumSizeHint() const {
    return sizeHint();
}

} // namespace polldesk
