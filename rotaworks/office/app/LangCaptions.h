// Gives a window its font, caption and component texts from the language file when it is shown.
#pragma once

#include <QList>
#include <QString>

class QAbstractItemView;
class QAction;
class QWidget;

namespace rotaworks {

// How a window takes its texts from the language file when it is shown: the interface font, its
// caption from key "<window name>.Caption" and each component's caption from "<name>.Caption", the
// design-time text being the default.

// The font of FontSet, name and size (Qt picks the script from the text, so the character set has
// no part here).
void ApplyFontSet(QWidget* widget);

// The window's caption from its section; `key` defaults to "<objectName>.Caption".
void ApplyWindowCaption(QWidget* window, const QString& section, const QString& key = QString());

// Labels, buttons and group boxes among the window's children (only its direct children when
// `directOnly`), each from "<name>.Caption" of the section.
void ApplyControlCaptions(QWidget* window, const QString& section, bool directOnly = false);

// Menu entries, each from "<name>.Caption" of the section.
void ApplyActionCaptions(const QList<QAction*>& actions, const QString& section);

// A grid's column headers, each from "<grid name>Column<n>.Caption" (n from 1) of the section.
void ApplyColumnCaptions(QAbstractItemView* grid, const QString& section);

} // namespace rotaworks
