// The terminal list of the main window: one checkable icon item per terminal with its sub-items.
#pragma once

#include "app/CoreHost.h"
#include "link/TerminalItems.h"

#include <QListView>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;

namespace polldesk {

// The terminal list `cxListView1`: one item per terminal, an icon view with check boxes and 48-pixel
// icons (0 reachable, 1 not reachable, 2 status bit set). Each item carries its caption and the
// twelve sub-items (`TerminalSubItem`); the model's columns are the detail columns: the caption,
// then sub-items 0 to 11. It is also the list the PC's server marks (`TerminalItems`).
class TTerminalList : public QListView, public TerminalItems {
    Q_OBJECT
public:
    explicit TTerminalList(QWidget* parent = nullptr);

    // Appends an item, checked and offline.
    int AddItem(const QString& caption, const QStringList& subItems);
    void RemoveItem(int item);
    void Clear();

    QString Caption(int item) const;
    void SetCaption(int item, const QString& caption);
    bool Checked(int item) const;
    void SetChecked(int item, bool checked);
    int Image(int item) const;
    // The selected item, -1 when there is none.
    int SelectedItem() const;
    void SelectItem(int item);

    // TerminalItems.
    int ItemCount() const override;
    QString SubItemText(int item, int subItem) const override;
    void SetSubItemText(int item, int subItem, const QString& text) override;
    void SetItemImage(int item, int image) override;

    // The detail columns' captions, caption column first.
    static QStringList ColumnCaptions();

protected:
    // Over an item the tool tip names the terminal in full; over the selected item it is the
    // list's hint (its details) when the click set one.
    bool viewportEvent(QEvent* event) override;

private:
    QStandardItem* itemAt(int item) const;
    // Makes the cells high enough for the longest caption, whole.
    void fitGrid();
    QStandardItemModel* model_;
};

} // namespace polldesk
