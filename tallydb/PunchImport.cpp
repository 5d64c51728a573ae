// The punches of an import file appended to Checkinout, a share of the file at a time.
#include "PunchImport.h"

namespace tallydb {

PunchImport::PunchImport(QSqlDatabase db, QStringList columns)
    : findEmployee_(db),
      insert_(db, QStringLiteral("Checkinout"), std::move(columns),
              {QStringLiteral("Userid"), QStringLiteral("CheckTime")}) {
    findEmployee_.setForwardOnly(true);
}

bool PunchImport::IsEmployee(const QString& userid, bool* known, QSqlError* error) {
    if (const auto it = employees_.constFind(userid); it != employees_.cend()) {
        *known = *it;
        return true;
    }
    if (!findPrepared_ && !findEmployee_.prepare(QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid = ?"))) {
        *error = findEmployee_.lastError();
        return false;
    }
    findPrepared_ = true;
    findEmployee_.bindValue(0, userid);
    if (!findEmployee_.exec()) {
        *error = findEmployee_.lastError();
        return false;
    }
    *known = findEmployee_.next();
    findEmployee_.finish();
    // A file of millions of different numbers must not keep them all.
    if (employees_.size() >= kMaxRemembered) employees_.clear();
    employees_.insert(userid, *known);
    return true;
}

void PunchImport::Add(size_t entry, QVariantList values) {
    rows_.push_back(std::move(values));
    entries_.push_back(entry);
}

bool PunchImport::Store(const std::function<void(size_t entry, bool added)>& stored, QSqlError* error) {
    std::vector<bool> added;
    const bool ok = insert_.Insert(rows_, &added, error);
    if (ok)
        for (size_t i = 0; i < rows_.size(); ++i)
            stored(entries_[i], added[i]);
    rows_.clear();
    entries_.clear();
    return ok;
}

} // namespace tallydb
