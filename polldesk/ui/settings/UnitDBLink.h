// Polldesk's dialog for the database connection setting, with its language texts.
#pragma once

#include "DBLinkDialog.h"

namespace polldesk {

// Edits the database connection setting: the SQLite file or the server of the shared database.
class TFrmDBLink : public platform::TDBLinkDialog {
    Q_OBJECT
public:
    TFrmDBLink(const QString& connection, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    QString LangText(const QString& key, const QString& builtIn) const override;
};

} // namespace polldesk
