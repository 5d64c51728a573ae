// Walks the named components of a window for the translation of the dialogs and the main window.
#pragma once

#include <QList>
#include <QString>

class QObject;

namespace polldesk {

// The pieces shared by the translation of the dialogs and of the main window.

// Every named object under `owner`, in creation order (Qt's inner parts excluded).
QList<QObject*> NamedComponents(QObject* owner);

// Labels, buttons (push, tool, check, radio) and group boxes: "<name>.Caption". False for others.
bool TranslateCaption(QObject* o, const QString& section);

// Grid views: "<column name>.Caption" for each column whose model names it (ColumnNameRole).
bool TranslateColumns(QObject* o, const QString& section);

} // namespace polldesk
