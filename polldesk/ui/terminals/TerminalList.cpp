// The terminal list of the main window: one checkable icon item per terminal with its sub-items.
#include "terminals/TerminalList.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QToolTip>
#include <algorithm>

namespace polldesk {

namespace {
// The shapes in terminalIcon use fixed coordinates for a 48-pixel square (the case spans 8.5 to
// 39.5 across and 3.5 to 44.5 down), so changing this number alone doesn't scale the drawing.
constexpr int kIconSize = 48;
// Keeps the image number beside the icon, because the number can't be read back from a QIcon.
constexpr int kImageRole = Qt::UserRole + 1;
// A cell of the list: one icon with its caption below, wrapped over as many lines as it needs.
constexpr int kGridWidth = 120;
constexpr int kGridHeight = 84;
// Added to the delegate's height in fitGrid: a hint of 78 just fits the base cell, 78 + 6 = 84.
constexpr int kGridSpacing = 6;

// A terminal: a rounded case with a screen and a fingerprint window, in the colour of its state.
QIcon terminalIcon(const QColor& body) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(160), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(8.5, 3.5, 31, 41), 5, 5);
    p.setBrush(QColor(230, 240, 250));
    p.drawRoundedRect(QRectF(12.5, 8.5, 23, 14), 2, 2);
    p.setBrush(body.lighter(150));
    p.drawEllipse(QRectF(18.5, 27.5, 11, 12));
    p.setPen(QPen(body.darker(180), 1));
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock, so 180 * 16 draws
    // the upper half of the ellipse.
    p.drawArc(QRectF(20.5, 29.5, 7, 8), 0, 180 * 16);
    return QIcon(pixmap);
}

// The icons are built on the first call and then shared, because a QPixmap needs a running
// application and can't be made during static initialization. The array order is the image number.
// A number outside 0 to 2 gets the offline icon.
const QIcon& stateIcon(int image) {
    static const QIcon icons[] = {terminalIcon(QColor(52, 120, 220)), terminalIcon(QColor(240, 140, 40)),
                                  terminalIcon(QColor(60, 170, 80))};
    return icons[image >= 0 && image < 3 ? image : ImageOffline];
}
} // namespace

// The order is fixed by the storage: caption in column 0, then sub-item i in column i + 1, 13
// columns in all.
QStringList TTerminalList::ColumnCaptions() {
    return {QStringLiteral("机器编号及名称"), QStringLiteral("机器编号"), QStringLiteral("机器名称"),
            QStringLiteral("机器序列号"),     QStringLiteral("连接方式"), QStringLiteral("COM/IP"),
            QStringLiteral("是否已连接"),     QStringLiteral("波特率"),   QStringLiteral("考勤状态"),
            QStringLiteral("楼层"),           QStringLiteral("机型"),     QStringLiteral("固件版本"),
            QStringLiteral("最后连接时间")};
}

// A QListView shows one model column, here column 0, so the sub-items travel with the row without
// being drawn.
TTerminalList::TTerminalList(QWidget* parent) : QListView(parent), model_(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("cxListView1"));
    model_->setHorizontalHeaderLabels(ColumnCaptions());
    setModel(model_);
    setViewMode(QListView::IconMode);
    setIconSize(QSize(kIconSize, kIconSize));
    setGridSize(QSize(kGridWidth, kGridHeight));
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// The range check behind the item methods: a number below 0 or past the end gives nullptr, which
// setters ignore and getters answer with an empty text, false or -1.
QStandardItem* TTerminalList::itemAt(int item) const {
    return item >= 0 && item < model_->rowCount() ? model_->item(item, 0) : nullptr;
}

// The returned number is the row at this moment; removing an earlier item lowers it by one.
int TTerminalList::AddItem(const QString& caption, const QStringList& subItems) {
    QList<QStandardItem*> row;
    auto* first = new QStandardItem(caption);
    first->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    first->setCheckState(Qt::Checked);
    row << first;
    for (int i = 0; i < SubItemCount; ++i) {
        // QStringList::value gives an empty text past the end, so a short list still fills all the
        // columns and extra entries are dropped. SubItemText relies on each of these cells
        // existing.
        auto* sub = new QStandardItem(subItems.value(i));
        sub->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        row << sub;
    }
    model_->appendRow(row);
    const int index = model_->rowCount() - 1;
    // Must follow appendRow, because SetItemImage finds the item by its row in the model.
    SetItemImage(index, ImageOffline);
    fitGrid();
    return index;
}

// Called after each change to the captions or the number of items. All cells share one size, so
// the tallest caption decides: a hint of 100 gives cells 106 high.
void TTerminalList::fitGrid() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The rectangle tells the delegate at which width to wrap the caption.
    option.rect = QRect(0, 0, kGridWidth, kGridHeight);
    // Starting from the base height rather than the current one lets the cells shrink again once a
    // long caption is gone.
    int height = kGridHeight;
    for (int row = 0; row < model_->rowCount(); ++row)
        height =
            std::max(height, itemDelegate()->sizeHint(option, model_->index(row, 0)).height() + kGridSpacing);
    if (height != gridSize().height()) setGridSize(QSize(kGridWidth, height));
}

void TTerminalList::RemoveItem(int item) {
    if (itemAt(item)) model_->removeRow(item);
    fitGrid();
}

void TTerminalList::Clear() {
    model_->removeRows(0, model_->rowCount());
    fitGrid();
}

QString TTerminalList::Caption(int item) const {
    const QStandardItem* it = itemAt(item);
    return it ? it->text() : QString();
}

void TTerminalList::SetCaption(int item, const QString& caption) {
    if (QStandardItem* it = itemAt(item)) it->setText(caption);
    fitGrid();
}

bool TTerminalList::Checked(int item) const {
    const QStandardItem* it = itemAt(item);
    return it && it->checkState() == Qt::Checked;
}

void TTerminalList::SetChecked(int item, bool checked) {
    if (QStandardItem* it = itemAt(item)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TTerminalList::Image(int item) const {
    const QStandardItem* it = itemAt(item);
    return it ? it->data(kImageRole).toInt() : -1;
}

int TTerminalList::SelectedItem() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    // Row selection can select several cells, but single selection keeps them in one row, so the
    // first one is enough.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TTerminalList::SelectItem(int item) {
    // An unknown number, -1 included, clears the selection instead of keeping the old one.
    if (!itemAt(item)) {
        clearSelection();
        return;
    }
    setCurrentIndex(model_->index(item, 0));
}

int TTerminalList::ItemCount() const {
    return model_->rowCount();
}

QString TTerminalList::SubItemText(int item, int subItem) const {
    if (!itemAt(item) || subItem < 0 || subItem >= SubItemCount) return {};
    // The shift by one skips the caption column: sub-item 0 is in column 1, sub-item 11 in column
    // 12.
    return model_->item(item, subItem + 1)->text();
}

void TTerminalList::SetSubItemText(int item, int subItem, const QString& text) {
    if (!itemAt(item) || subItem < 0 || subItem >= SubItemCount) return;
    // Sub-items are not drawn in the cells, so fitGrid isn't needed here.
    model_->item(item, subItem + 1)->setText(text);
}

bool TTerminalList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            // The hint belongs to the selected terminal only, so other items, and a selected one
            // without a hint, show their caption.
            const bool details = index.row() == SelectedItem() && !toolTip().isEmpty();
            // Passing the cell's rectangle makes the tip vanish once the mouse leaves that cell.
            QToolTip::showText(help->globalPos(), details ? toolTip() : Caption(index.row()), viewport(),
                               visualRect(index));
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void TTerminalList::SetItemImage(int item, int image) {
    QStandardItem* it = itemAt(item);
    if (!it) return;
    // The number and the icon are set together so that Image answers for the icon on show. A
    // number out of range is stored as given, though the offline icon is drawn.
    it->setData(image, kImageRole);
    it->setIcon(stateIcon(image));
}

} // namespace polldesk
