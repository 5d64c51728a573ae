#pragma once

#include <QString>
#include <QStyle>

class QAction;
class QObject;
class QToolBar;
class QWidget;

namespace polldesk {

// A group of the ribbon on a tab page: its tool bar (named `name`) with the group's caption under it.
QToolBar* ribbonGroup(QWidget* page, const char* name, const QString& caption);
// A large button of a group: an action named `name`, owned by `owner`.
QAction* largeButton(QObject* owner, QToolBar* bar, const char* name, const QString& text,
                     QStyle::StandardPixmap icon);

} // namespace polldesk
