// Lets date and time fields take a whole date typed over their selected text.
#include "TypedDates.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {
class TypedDateFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        if (!edit || edit->isReadOnly()) return false;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.isEmpty() || !typed.at(0).isPrint()) {
            edit->setProperty(kAfterDigit, false);
            return false;
        }
        const QLineEdit* line = edit->findChild<QLineEdit*>();
        // Over the whole text the field would take the keys as a replacement of everything and
        // refuse the first digit; typed into its first section they fill the date section by
        // section.
        if (line && line->hasSelectedText() && line->selectedText() == line->text()) {
            edit->setSelectedSection(edit->sectionAt(0));
            edit->setProperty(kAfterDigit, false);
        }
        const int section = edit->currentSectionIndex();
        const bool digit = typed.at(0).isDigit();
        // A section filled to its last digit moves on by itself; the separator typed after it
        // must not skip the next section as well.
        const bool movedOn = edit->property(kAfterDigit).toBool() && edit->property(kSection).toInt() != section;
        edit->setProperty(kAfterDigit, digit);
        edit->setProperty(kSection, section);
        return !digit && movedOn;
    }

private:
    static constexpr const char* kAfterDigit = "typedDateAfterDigit";
    static constexpr const char* kSection = "typedDateSection";
};
} // namespace

void AcceptTypedDates() {
    static TypedDateFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new TypedDateFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace platform
