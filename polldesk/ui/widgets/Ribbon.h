// Builds the groups of the main window's ribbon as captioned tool bars.
#pragma once

#include <QString>
#include <QStyle>

class QAction;
class QObject;
class QToolBar;
class QWidget;

namespace polldesk {

// A group of the main window's ribbon on tab `page`: a tool bar named `name` with its caption under it.
QToolBar* ribbonGroup(QWidget* page, const char* name, const QString& caption);
// A large button of a ribbon group: an action named `name`, owned by `owner`.
QAction* largeButton(QObject* owner, QToolBar* bar, const char* name, const QString& text,
                     QStyle::StandardPixmap icon);

} // namespace polldesk
