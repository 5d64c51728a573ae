// Small builders of named labels, edits and buttons for the office windows.
#pragma once

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolBar>

namespace rotaworks {

// Small builders for the office windows' components, each given its component name.

inline QLabel* NamedLabel(const char* name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

inline QAction* ToolAction(QToolBar* bar, const char* name, const QString& caption) {
    QAction* a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

inline QPushButton* SpeedButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The editors' actions T_Insert "增加(&A)", T_Del, T_Edit, T_Save and T_Cancel on a tool bar; saving
// and cancelling start disabled.
inline void AddEditActions(QToolBar* bar, QAction*& insert, QAction*& del, QAction*& edit, QAction*& save,
                           QAction*& cancel) {
    insert = ToolAction(bar, "T_Insert", QStringLiteral("增加(&A)"));
    del = ToolAction(bar, "T_Del", QStringLiteral("删除(&D)"));
    edit = ToolAction(bar, "T_Edit", QStringLiteral("修改(&E)"));
    save = ToolAction(bar, "T_Save", QStringLiteral("保存(&S)"));
    cancel = ToolAction(bar, "T_Cancel", QStringLiteral("取消(&C)"));
    save->setEnabled(false);
    cancel->setEnabled(false);
}

// A date picker "yyyy-MM-dd" or a time picker "HH:mm:ss".
template <class Edit> Edit* Picker(const char* name, QWidget* parent) {
    auto* e = new Edit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(std::is_same_v<Edit, QTimeEdit> ? QStringLiteral("HH:mm:ss")
                                                        : QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

// The moment a date picker and a time picker show together, as the database holds moments.
inline QString PickedMoment(const QDateEdit* date, const QTimeEdit* time) {
    return date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time->time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace rotaworks
