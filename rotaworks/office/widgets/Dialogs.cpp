// Seams for the modal parts of the windows, so tests drive them without blocking.
#include "widgets/Dialogs.h"

#include "FileDialog.h"

#include <QDialog>
#include <QStringList>

namespace rotaworks {

namespace {
// The static is created on first use and handed out by reference, so setModalRunner assigns to the
// very object RunModal tests. An empty function means the real dialog runs.
std::function<int(QDialog&)>& modalRunner() {
    static std::function<int(QDialog&)> runner;
    return runner;
}
// The handler receives the filter text as the caller wrote it, not split into Qt filters. The
// parent, title and overwrite choice do not reach it.
std::function<QString(const QString&, int*)>& saveHandler() {
    static std::function<QString(const QString&, int*)> handler;
    return handler;
}
std::function<QString(const QString&, int*)>& openHandler() {
    static std::function<QString(const QString&, int*)> handler;
    return handler;
}
// "name (*.ext)|*.ext|…": every first part of a pair is a Qt filter.
QStringList qtFilters(const QString& filter) {
    // "Text (*.txt)|*.txt|All (*.*)|*.*" splits into four parts, of which parts 0 and 2 are kept.
    // The position in the result is thus the number of the pair, which the filter index relies on.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2)
        filters << parts.at(i);
    return filters;
}
} // namespace

int RunModal(QDialog& dialog) {
    if (modalRunner()) return modalRunner()(dialog);
    return dialog.exec();
}

// The runner stays in force for every later RunModal call until it is replaced.
void setModalRunner(std::function<int(QDialog&)> runner) {
    modalRunner() = std::move(runner);
}

QString GetSaveFileName(QWidget* parent, const QString& filter, int* filterIndex, const QString& title,
                        bool confirmOverwrite) {
    // With a handler set no dialog is built, and setting `filterIndex` is left to the handler.
    if (saveHandler()) return saveHandler()(filter, filterIndex);
    const QStringList filters = qtFilters(filter);
    platform::FileDialog dialog(parent);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // Unless asked to, the caller asks before replacing a file, in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // Cancelling returns before `filterIndex` is written, so the caller's value stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // indexOf counts from 0, so the second filter gives 1 + 1 = 2. A filter that is not in the
    // list gives -1 + 1 = 0.
    if (filterIndex) *filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().constFirst();
}

void setSaveFileHandler(std::function<QString(const QString&, int*)> handler) {
    saveHandler() = std::move(handler);
}

QString GetOpenFileName(QWidget* parent, const QString& filter, int* filterIndex, const QString& title) {
    if (openHandler()) return openHandler()(filter, filterIndex);
    const QStringList filters = qtFilters(filter);
    platform::FileDialog dialog(parent);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode lets the user pick one file that exists, so the first selected file is the whole
    // choice.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (filterIndex) *filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().constFirst();
}

void setOpenFileHandler(std::function<QString(const QString&, int*)> handler) {
    openHandler() = std::move(handler);
}

} // namespace rotaworks
