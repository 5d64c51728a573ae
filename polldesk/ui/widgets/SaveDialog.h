// The save dialog of the exports, with a seam that lets tests give the answer.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace polldesk {

// The save dialog of the main window. `filter` is in the form "text (*.ext)|*.ext"; the chosen file
// name, empty when cancelled. Tests put a scripted answer in place.
QString RunSaveDialog(QWidget* parent, const QString& filter);
using SaveDialogHandler = std::function<QString(const QString& filter)>;
// nullptr restores the real dialog.
void SetSaveDialogHandler(SaveDialogHandler handler);

} // namespace polldesk
