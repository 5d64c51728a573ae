// The right test of a window's own way into a function that another right governs.
#pragma once

#include "app/OfficeGlobals.h"
#include "app/Rights.h"
#include "widgets/OfficeBoxes.h"

namespace rotaworks {

// True when the logged-in operator holds right `position`; otherwise the information box
// `NoRight` says so and the caller opens nothing, as the main window's picture buttons do.
inline bool MayUse(int position, QWidget* parent) {
    if (RightGranted(CZY.Authority, position)) return true;
    InformationBox(
        ResText(QStringLiteral("NoRight"), QStringLiteral("您没有该功能的使用权限，请与管理员联系！")),
        parent);
    return false;
}

} // namespace rotaworks
