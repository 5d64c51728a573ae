// Gives a window its font, caption and component texts from the language file when it is shown.
#include "app/LangCaptions.h"

#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace rotaworks {

namespace {

// Looks up each text in a language section under a key built from the object's name, passing the
// text shown now as the default, so a key missing from the file leaves the present wording. Object
// names must therefore be set before these functions run.
QString captionKey(const QObject* o) {
    return o->objectName() + QStringLiteral(".Caption");
}

} // namespace

void ApplyFontSet(QWidget* widget) {
    QFont font = widget->font();
    // An empty name or a size of 0 or less keeps that part of the widget's present font.
    if (!FontSet.FontName.isEmpty()) font.setFamily(FontSet.FontName);
    if (FontSet.FontSize > 0) font.setPointSize(FontSet.FontSize);
    widget->setFont(font);
}

void ApplyWindowCaption(QWidget* window, const QString& section, const QString& key) {
    window->setWindowTitle(
        GetLangText(section, key.isEmpty() ? captionKey(window) : key, window->windowTitle()));
}

void ApplyControlCaptions(QWidget* window, const QString& section, bool directOnly) {
    const auto options = directOnly ? Qt::FindDirectChildrenOnly : Qt::FindChildrenRecursively;
    for (QWidget* w : window->findChildren<QWidget*>(QString(), options)) {
        // Without a name the key would be just ".Caption", the same for every unnamed widget.
        if (w->objectName().isEmpty()) continue;
        // A label showing a pixmap fails this test and matches neither later cast, so it keeps its
        // picture; setText would clear it.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull())
            label->setText(GetLangText(section, captionKey(w), label->text()));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(GetLangText(section, captionKey(w), button->text()));
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(GetLangText(section, captionKey(w), box->title()));
    }
}

void ApplyActionCaptions(const QList<QAction*>& actions, const QString& section) {
    for (QAction* a : actions)
        if (!a->objectName().isEmpty() && !a->isSeparator())
            a->setText(GetLangText(section, captionKey(a), a->text()));
}

void ApplyColumnCaptions(QAbstractItemView* grid, const QString& section) {
    // Headers are stored in the model, so the grid needs its model and columns before this call.
    QAbstractItemModel* model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        // Keys count from 1 and the model from 0: column 0 of a grid named "Grid" reads
        // "GridColumn1.Caption".
        const QString key = grid->objectName() + QStringLiteral("Column%1.Caption").arg(c + 1);
        const QString current = model->headerData(c, Qt::Horizontal).toString();
        model->setHeaderData(c, Qt::Horizontal, GetLangText(section, key, current));
    }
}

} // namespace rotaworks
