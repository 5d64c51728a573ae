#include "DBLinkDialog.h"

#include "Database.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

TDBLinkDialog::TDBLinkDialog(const QString& connection, const QString& baseFolder, QWidget* parent)
    : QDialog(parent), connection_(connection), shown_(DbPathFromConnection(connection, baseFolder)) {
    setObjectName(QStringLiteral("FrmDBLink"));
    setWindowTitle(QStringLiteral("设置数据库连接"));
    E_DataSource = new QLineEdit(this);
    E_DataSource->setObjectName(QStringLiteral("E_DataSource"));
    E_DataSource->setMinimumWidth(360);
    E_DataSource->setText(shown_);
    Label1 = new QLabel(QStringLiteral("数据库文件:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(E_DataSource);
    S_Browse = new QPushButton(QStringLiteral("..."), this);
    S_Browse->setObjectName(QStringLiteral("S_Browse"));
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_OK->setDefault(true);
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(E_DataSource, 0, 1);
    grid->addWidget(S_Browse, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    grid->addLayout(buttons, 1, 0, 1, 3);

    connect(S_Browse, &QPushButton::clicked, this, &TDBLinkDialog::S_BrowseClick);
    connect(S_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

QString TDBLinkDialog::ConnectionString() const {
    const QString file = E_DataSource->text().trimmed();
    if (file == shown_) return connection_;
    return SqliteConnection(file);
}

void TDBLinkDialog::S_BrowseClick() {
    const QString file = QFileDialog::getSaveFileName(this, windowTitle(), E_DataSource->text(),
                                                      QStringLiteral("SQLite (*.db *.sqlite);;* (*)"),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty()) E_DataSource->setText(file);
}

} // namespace platform
