// The main window's terminal list as the server's hand-off reads and changes it.
#include "link/TerminalItems.h"

namespace polldesk {

namespace {
// One more than the highest named index, LastConnection at 11; the bounds checks below rely on
// every item holding this many strings.
constexpr int kSubItemCount = 12;
}

int MemoryTerminalItems::AddItem(const QString& clientNumber, const QString& deviceId) {
    Item item;
    // Filled first because indexing a QStringList with [] needs an entry that already exists.
    for (int i = 0; i < kSubItemCount; ++i)
        item.subItems << QString();
    item.subItems[SubItem::ClientNumber] = clientNumber;
    item.subItems[SubItem::DeviceId] = deviceId;
    item.subItems[SubItem::Online] = QStringLiteral("0");
    items.push_back(item);
    return ItemCount() - 1;
}

QString MemoryTerminalItems::SubItemText(int item, int subItem) const {
    // A bad index reads as an empty string, which a caller can't tell from a blank sub-item.
    if (item < 0 || item >= ItemCount() || subItem < 0 || subItem >= kSubItemCount) return {};
    return items[static_cast<size_t>(item)].subItems[subItem];
}

void MemoryTerminalItems::SetSubItemText(int item, int subItem, const QString& text) {
    if (item < 0 || item >= ItemCount() || subItem < 0 || subItem >= kSubItemCount) return;
    items[static_cast<size_t>(item)].subItems[subItem] = text;
}

void MemoryTerminalItems::SetItemImage(int item, int image) {
    // Only the item index is checked; the image number is stored as given.
    if (item < 0 || item >= ItemCount()) return;
    items[static_cast<size_t>(item)].image = image;
}

} // namespace polldesk
