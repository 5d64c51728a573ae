// Seams for the modal parts of the windows, so tests drive them without blocking.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace rotaworks {

// Seams for the modal parts of the windows, so tests drive them without blocking.

// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
int RunModal(QDialog& dialog);
// Replaces the modal loop: the handler drives the dialog's components and returns its result;
// nullptr restores the real loop.
void setModalRunner(std::function<int(QDialog&)> runner);

// The save dialog: `filter` in the form "name (*.ext)|*.ext|…"; returns the chosen file and sets
// `filterIndex` to the chosen filter, counted from 1; empty when cancelled.
// A `title` replaces the dialog's own; `confirmOverwrite` asks before an existing file is chosen.
QString GetSaveFileName(QWidget* parent, const QString& filter, int* filterIndex, const QString& title = QString(),
                        bool confirmOverwrite = false);
void setSaveFileHandler(std::function<QString(const QString& filter, int* filterIndex)> handler);

// The open dialog, with the same filter form; returns the chosen existing file, empty when cancelled.
QString GetOpenFileName(QWidget* parent, const QString& filter, int* filterIndex, const QString& title = QString());
void setOpenFileHandler(std::function<QString(const QString& filter, int* filterIndex)> handler);

} // namespace rotaworks
