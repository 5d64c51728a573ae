// Rotaworks' dialog for the database connection setting.
#pragma once

#include "DBLinkDialog.h"

namespace rotaworks {

// The connection dialog of the attendance office program: edits the SQLite file or the server that
// the setting DBConnection names.
class TFrmDBLink : public platform::TDBLinkDialog {
    Q_OBJECT
public:
    TFrmDBLink(const QString& connection, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    QString LangText(const QString& key, const QString& builtIn) const override;
};

} // namespace rotaworks
