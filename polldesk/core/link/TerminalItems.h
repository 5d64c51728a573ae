// The main window's terminal list as the server's hand-off reads and changes it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace polldesk {

// The sub-items of a terminal list item that the server hand-off reads and writes.
namespace SubItem {
constexpr int ClientNumber = 0;
constexpr int DeviceId = 2;
constexpr int Address = 4;
constexpr int Online = 5;
constexpr int LastConnection = 11;
} // namespace SubItem

// The images of a terminal list item.
namespace ItemImage {
constexpr int Online = 0;
constexpr int Offline = 1;
} // namespace ItemImage

// The main window's terminal list as the widget-free core sees it. It belongs to the window thread:
// every call is made there, never from a connection thread.
class TerminalItems {
public:
    virtual ~TerminalItems() = default;
    virtual int ItemCount() const = 0;
    virtual QString SubItemText(int item, int subItem) const = 0;
    virtual void SetSubItemText(int item, int subItem, const QString& text) = 0;
    virtual void SetItemImage(int item, int image) = 0;
};

// A plain list of items, for tools and tests that run without the main window.
class MemoryTerminalItems : public TerminalItems {
public:
    struct Item {
        QStringList subItems; // 12 sub-items
        int image = ItemImage::Offline;
    };

    // Adds an item with terminal number `clientNumber` and id `deviceId`, offline; returns its index.
    int AddItem(const QString& clientNumber, const QString& deviceId);

    int ItemCount() const override { return static_cast<int>(items.size()); }
    QString SubItemText(int item, int subItem) const override;
    void SetSubItemText(int item, int subItem, const QString& text) override;
    void SetItemImage(int item, int image) override;

    std::vector<Item> items;
};

} // namespace polldesk
