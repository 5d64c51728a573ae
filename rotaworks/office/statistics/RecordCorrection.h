// The review of classified punches: the marks an operator sets and the filters of the grids.
#pragma once

// The review of classified punches: the marks an operator sets on the punches of a run, what a mark
// stands for, the filters of the record and shift views, and the save of one mark back to the punch
// with its `CheckLog` row.

#include "tables/WorkTables.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace rotaworks {

// The texts a mark and an error description are compared with: `DisposeRecord` and the six punch
// type captions (among the main window's texts) and `RecordErrorType1` .. `RecordErrorType5`.
struct ReviewTexts {
    QString DisposeRecord;
    QStringList CheckTypeText; // 'I', 'O', 'i', 'o', '0', '1'
    std::array<QString, 5> RecordErrorType;
    QString Whys; // `RecordEditWhys3`, the reason of the change-log rows

    // From the settings' texts and the language file.
    static ReviewTexts Current();
};

// The action a mark stands for: 0 delete, 1..6 the punch types 'I', 'O', 'i', 'o', '0', '1'; -1 for
// any other text (no mark). The mark is compared exactly.
int DisposeAction(const QString& Disposeplan, const ReviewTexts& texts);
// The mark an action sets; empty for an action outside 0..6.
QString DisposeMark(int action, const ReviewTexts& texts);
// The punch type an action 1..6 writes.
QString ActionCheckType(int action);

enum class RecordSave {
    Saved,
    Missing, // the punch is no longer stored: nothing was written
    Failed,  // the database refused; nothing of this punch was changed
};

// Saves the mark `action` of a view row: the punch of the row's employee and time gets a `CheckLog`
// row (its type before the change, the row's terminal, OPFlag 3 for a deletion, 2 for a change),
// then is deleted or gets the new type and `Checked`; both writes in one transaction. On a change the
// view row shows the new type, no mark and the normal text; on a deletion the caller drops the row.
RecordSave SaveRecordChange(QSqlDatabase& db, MemRecord& row, int action, const ReviewTexts& texts,
                            const QString& opName, QString* error = nullptr);

// The record filter: `checked` are the items "正常记录", "重复记录", "无效记录", "状态错误",
// "手工处理". All checked keeps every row; otherwise a row stays when its error text is that of a
// checked item.
bool RecordShown(const MemRecord& row, const std::array<bool, 5>& checked, const ReviewTexts& texts);

// The shift filter: `checked` are the items normal, late, early, absent, no sign-in, no sign-out,
// overtime periods, floating periods. All checked keeps every slot. Otherwise a slot stays when one
// checked kind among the first six holds for it, and it is no overtime slot while the overtime item
// is cleared, and no floating slot while the floating item is cleared.
bool SlotShown(const MemUClass& slot, const std::array<bool, 8>& checked);

} // namespace rotaworks
