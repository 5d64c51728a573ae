// The rows of the staff page's user grid with its 26 columns, some drawn from other tables.
#pragma once

#include "widgets/PagedGrid.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace polldesk {

// The rows of the user grid `cxGrid2DBTableView1`: the employees of the grid's statement with the
// 26 columns of the staff page, read a page at a time. Columns 12 (terminals), 16-25 (template files) and 26
// (password set) are drawn from other sources: the terminal numbers of `UserPower`, the template files as
// they are on disk at the moment of asking, and the row's password.
class TUserGridModel : public PagedGridModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 26;
    static constexpr int TerminalColumn = 11;
    static constexpr int FirstFingerColumn = 15;
    static constexpr int PasswordColumn = 25;
    // Drawn columns answer this role with true (image 4) or false (image 3).
    static constexpr int FlagRole = Qt::UserRole + 2;

    explicit TUserGridModel(QObject* parent = nullptr);

    // Runs the statement with its named bound values and shows its rows. False with the reason when
    // the statement fails; the grid is then empty.
    bool Open(const QSqlDatabase& db, const QString& sql, const Params& params, QString* error);
    // The terminal column's source (`QryMachine`): user id -> "n,m,...".
    void SetTerminals(std::map<QString, QString> terminals);
    QString Terminals(const QString& userId) const;

    // The display text of a column of a row, drawn columns included (empty for the images).
    QString Text(int row, int column) const;
    // The caption of a column (1-based in the names of the language texts).
    static bool ShownByDefault(int column);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The statement's column of each grid column; -1 for the drawn ones.
    std::vector<int> fieldIndex_;
    std::map<QString, QString> terminals_;
};

} // namespace polldesk
