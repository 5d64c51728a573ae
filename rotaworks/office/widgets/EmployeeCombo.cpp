// The department and employee filters of the office windows, descendants included.
#include "widgets/EmployeeCombo.h"

#include "app/OfficeGlobals.h"
#include "widgets/DeptWidgets.h"

#include <QComboBox>

namespace rotaworks {

QString SelectedDeptIds(const TDeptCombo* combo) {
    const int index = combo->currentIndex();
    // The index is tested first because depthAt gives 0 for no choice as well as for a root.
    if (index < 0 || combo->depthAt(index) == 0) return CZY.DeptIds;
    // Assigning drops the ids of an earlier call and supplies the leading id: "4" grows to "4,7,9"
    // when 7 and 9 lie below it.
    ChildDeptIds = QString::number(combo->deptidAt(index));
    GetChildDeptIds(combo, index);
    return ChildDeptIds;
}

// Filling and selecting both build their text here, so findText can match a whole entry.
QString EmployeeEntryText(const QString& userid, const QString& name) {
    return userid + QStringLiteral("    ") + name;
}

void FillEmployeeCombo(QComboBox* combo, const std::vector<EmployeeEntry>& employees,
                       const QString& allText) {
    combo->clear();
    if (!allText.isEmpty()) combo->addItem(allText);
    for (const EmployeeEntry& e : employees)
        combo->addItem(EmployeeEntryText(e.Userid, e.Name), e.Userid);
}

void SelectEmployeeEntry(QComboBox* combo, const QString& userid, const QString& name) {
    combo->setCurrentIndex(combo->findText(EmployeeEntryText(userid, name)));
}

QString ChosenUserid(const QComboBox* combo) {
    // The entry for every employee has no data, which converts to an empty text.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

} // namespace rotaworks
