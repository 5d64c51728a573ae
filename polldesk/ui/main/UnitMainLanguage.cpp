// The main window's language: the list of language files, the language change and the
// translation of the window's named components.
#include "main/UnitMain.h"

#include "MessageBox.h"
#include "app/LangText.h"
#include "main/LangForm.h"
#include "main/LangWalk.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace polldesk {

namespace {
// Puts the window's texts into the chosen language. C_LanguageChange loads the language, then
// ApplyLanguage walks the named components and looks each text up in section FrmMain under a key
// built from the object name and a suffix. Each lookup passes the text now shown as its fallback,
// so a text without an entry stays as it is, even if it came from the language before. Renaming a
// component therefore cuts it off from its translations.
const QString kSection = QStringLiteral("FrmMain");
const QString kLineBreak = QStringLiteral("\r\n");

QString text(const QString& name, const char* suffix, const QString& current) {
    return GetLangText(kSection, name + QLatin1String(suffix), current);
}

// A bar edit's or combo's caption is shown by the label whose buddy it is.
void translateBuddyCaption(QWidget* w) {
    // The label may sit anywhere in the window, so all labels are searched. The first buddy found
    // is translated and ends the search; a widget without one is left alone.
    for (QLabel* label : w->window()->findChildren<QLabel*>()) {
        if (label->buddy() == w) {
            label->setText(text(w->objectName(), ".Caption", label->text()));
            return;
        }
    }
}

void translateCombo(QComboBox* combo) {
    const QString name = combo->objectName();
    translateBuddyCaption(combo);
    combo->setToolTip(text(name, ".Hint", combo->toolTip()));
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    // The first item decides for the whole combo. Checkable items are renamed in place, each under
    // its own key, which keeps their check marks; plain items are exchanged as one list below.
    const bool checkItems =
        items && items->rowCount() > 0 && (items->item(0)->flags() & Qt::ItemIsUserCheckable);
    if (checkItems) {
        for (int n = 0; n < items->rowCount(); ++n) {
            QStandardItem* item = items->item(n);
            item->setText(
                GetLangText(kSection, name + QStringLiteral(".Items[%1].Description").arg(n), item->text()));
        }
        return;
    }
    QStringList current;
    for (int n = 0; n < combo->count(); ++n)
        current << combo->itemText(n);
    // The plain items travel as one text with a line break between them. For a filled combo
    // without an entry the joined list comes back, splits into the same items and leaves the combo
    // untouched.
    const QStringList translated = text(name, ".Items.Text", current.join(kLineBreak)).split(kLineBreak);
    if (translated == current) return;
    // Replacing the items must not count as the user's choice.
    const QSignalBlocker quiet(combo);
    // Read before clear(), which resets it. The items are rebuilt from text alone, so they carry
    // no user data afterwards.
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(translated);
    // The choice is kept by position, so a translation must keep the item order. Index 2 survives
    // a new list of three items; with two items nothing is selected.
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

// A check list behind a button (the export fields): its caption, on the button and its label, and
// one description per item.
void translateCheckList(QToolButton* button) {
    const QString name = button->objectName();
    translateBuddyCaption(button);
    button->setText(text(name, ".Caption", button->text()));
    const QList<QAction*> items = button->menu() ? button->menu()->actions() : QList<QAction*>{};
    for (int n = 0; n < items.size(); ++n)
        items[n]->setText(
            GetLangText(kSection, name + QStringLiteral(".Items[%1].Description").arg(n), items[n]->text()));
}

void translateTree(QTreeWidget* tree) {
    int n = 0;
    // The iterator visits a parent before its children, and n runs on across levels. A first root
    // with two children takes numbers 0 to 2, and the next root is 3.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++n)
        (*it)->setText(0, GetLangText(kSection, tree->objectName() + QStringLiteral(".Items[%1].Text").arg(n),
                                      (*it)->text(0)));
}
} // namespace

void TFrmMain::FillLanguages() {
    // Filling the list must not look like a choice of language, so the combo's signals are held
    // back until the method ends.
    const QSignalBlocker quiet(C_Language);
    C_Language->clear();
    C_Language->addItems(ListLanguageFiles());
    C_Language->setCurrentIndex(-1);
    SetCurrentLanguage(QString());
}

void TFrmMain::C_LanguageChange() {
    SetCurrentLanguage(C_Language->currentText());
    QString error;
    // On failure the window keeps its present font and texts, though the current language has
    // already been set to the new choice.
    if (!LoadLanguageOptions(&error)) {
        platform::ErrorBox(InfoCaption, error, this);
        return;
    }
    ApplyLangFont(this);
    ApplyLanguage();
}

void TFrmMain::ApplyLanguage() {
    // The entries of the field menu are actions too and would turn up in the walk on their own.
    // translateCheckList names them by their position, so the loop passes them over.
    const QList<QAction*> fieldItems = E_Field->menu()->actions();
    for (QObject* o : NamedComponents(this)) {
        const QString name = o->objectName();
        if (o == E_Field) {
            translateCheckList(E_Field);
            continue;
        }
        if (auto* item = qobject_cast<QAction*>(o); item && fieldItems.contains(item)) continue;
        // A component that TranslateCaption has dealt with skips the type checks below.
        if (TranslateCaption(o, kSection)) continue;
        if (auto* action = qobject_cast<QAction*>(o)) {
            action->setText(text(name, ".Caption", action->text()));
            action->setToolTip(text(name, ".Hint", action->toolTip()));
        } else if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->setTitle(text(name, ".Caption", menu->title()));
        } else if (auto* bar = qobject_cast<QToolBar*>(o)) {
            bar->setWindowTitle(text(name, ".Caption", bar->windowTitle()));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
            // A tab's text is looked up under the name of its page, not of the tab widget; pages
            // without a name keep their text.
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->widget(i)->objectName().isEmpty())
                    tabs->setTabText(i, text(tabs->widget(i)->objectName(), ".Caption", tabs->tabText(i)));
        } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
            translateCombo(combo);
        } else if (qobject_cast<QLineEdit*>(o) || qobject_cast<QAbstractSpinBox*>(o)) {
            auto* edit = static_cast<QWidget*>(o);
            translateBuddyCaption(edit);
            edit->setToolTip(text(name, ".Hint", edit->toolTip()));
        } else if (auto* tree = qobject_cast<QTreeWidget*>(o)) {
            translateTree(tree);
        } else {
            TranslateColumns(o, kSection);
        }
    }

    // The caption carries the version once, whatever the language says.
    static const QString kMissing = QStringLiteral("\x01");
    const QString caption = GetLangText(kSection, QStringLiteral("FrmMain.Caption"), kMissing);
    const bool hasCaption = caption != kMissing;
    QString base = hasCaption ? caption : windowTitle();
    // The title in place may already end with the version. It is cut off before being added again,
    // otherwise each language change would append one more.
    if (!hasCaption && base.endsWith(MainCaptionVersion)) base.chop(MainCaptionVersion.size());
    setWindowTitle(base + MainCaptionVersion);
    // With an entry the application title has no version; without one it is the full window title,
    // which must therefore be set first.
    ApplicationTitle = hasCaption ? caption : windowTitle();
    InfoCaption =
        GetLangText(QStringLiteral("Message"), QStringLiteral("MsgCaption1"), QStringLiteral("系统提示"));
    ConfirmCaption =
        GetLangText(QStringLiteral("Message"), QStringLiteral("MsgCaption2"), QStringLiteral("请确认..."));
    InstallPlatformTexts();
}

} // namespace polldesk
