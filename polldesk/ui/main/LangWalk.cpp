// Walks the named components of a window for the translation of the dialogs and the main window.
#include "main/LangWalk.h"

#include "app/LangText.h"
#include "app/MemTableModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>

namespace polldesk {

namespace {
// Joined to an object or column name to form the key: a button named "S_Search" is looked up as
// "S_Search.Caption".
const QString kCaption = QStringLiteral(".Caption");
} // namespace

QList<QObject*> NamedComponents(QObject* owner) {
    QList<QObject*> named;
    // findChildren searches the whole tree below the owner, so controls nested in panels are found
    // too. An object without a name is left out because its key would be a bare ".Caption".
    for (QObject* o : owner->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) named << o;
    }
    return named;
}

bool TranslateCaption(QObject* o, const QString& section) {
    const QString key = o->objectName() + kCaption;
    if (auto* label = qobject_cast<QLabel*>(o)) {
        const QString text = GetLangText(section, key, label->text());
        // A picture label has no text to lose, and setText would drop its picture.
        if (text != label->text()) label->setText(text);
        // True means the kind was recognised, even if the text stayed the same; ApplyFormLanguage
        // then skips TranslateColumns for this object.
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(o)) {
        button->setText(GetLangText(section, key, button->text()));
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(o)) {
        group->setTitle(GetLangText(section, key, group->title()));
        return true;
    }
    return false;
}

bool TranslateColumns(QObject* o, const QString& section) {
    auto* view = qobject_cast<QAbstractItemView*>(o);
    if (!view) return false;
    QAbstractItemModel* model = view->model();
    // A view without a model still counts as handled; it has no columns to translate.
    if (!model) return true;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->headerData(c, Qt::Horizontal, ColumnNameRole).toString();
        if (name.isEmpty()) continue;
        const QString current = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString text = GetLangText(section, name + kCaption, current);
        // Writing only a changed text spares the view needless header updates.
        if (text != current) model->setHeaderData(c, Qt::Horizontal, text, Qt::DisplayRole);
    }
    return true;
}

} // namespace polldesk
