#include "UnitDBLink.h"

#include "AppPath.h"
#include "Database.h"
#include "DialogParts.h"
#include "LangForm.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace polldesk {

TFrmDBLink::TFrmDBLink(const QString& connection, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDBLink"));
    setWindowTitle(QStringLiteral("设置数据库连接"));
    E_DataSource = new QLineEdit(this);
    E_DataSource->setObjectName(QStringLiteral("E_DataSource"));
    E_DataSource->setMinimumWidth(360);
    E_DataSource->setText(platform::DbPathFromConnection(connection, platform::AppPath()));
    Label1 = platform::NamedLabel(this, "Label1", QStringLiteral("数据库文件:"), E_DataSource);
    S_Browse = new QPushButton(QStringLiteral("..."), this);
    S_Browse->setObjectName(QStringLiteral("S_Browse"));
    const platform::OkCancelButtons buttons = platform::AddOkCancelButtons(this, "S_OK", "S_Exit");
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(E_DataSource, 0, 1);
    grid->addWidget(S_Browse, 0, 2);
    grid->addLayout(buttons.row, 1, 0, 1, 3);

    connect(S_Browse, &QPushButton::clicked, this, &TFrmDBLink::S_BrowseClick);
    connect(S_OK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmDBLink::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

QString TFrmDBLink::ConnectionString() const {
    return QStringLiteral("Provider=SQLite;Data Source=") + E_DataSource->text().trimmed();
}

void TFrmDBLink::S_BrowseClick() {
    const QString file = QFileDialog::getSaveFileName(this, windowTitle(), E_DataSource->text(),
                                                      QStringLiteral("SQLite (*.db *.sqlite);;* (*)"),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty()) E_DataSource->setText(file);
}

} // namespace polldesk
