// The dialog both programs derive from to edit the database connection setting.
#include "DBLinkDialog.h"

#include "DialogParts.h"
#include "FileDialog.h"
#include "MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace platform {

using namespace tallydb;

namespace {

const QString kTestConnection = QStringLiteral("dblink-test");

// A value of the setting ends at the next ';': a name that holds one cannot be written.
QLineEdit* settingEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), edit));
    return edit;
}

} // namespace

TDBLinkDialog::TDBLinkDialog(const QString& connection, const QString& baseFolder, QWidget* parent)
    : QDialog(parent), connection_(connection), baseFolder_(baseFolder) {
    setObjectName(QStringLiteral("FrmDBLink"));
    setWindowTitle(QStringLiteral("设置数据库连接"));
    wasServer_ = ParseServerConnection(connection, &server_);
    // A server setting shows the file the programs would use by default on the file page.
    shown_ = DbPathFromConnection(wasServer_ ? DefaultDbConnection(baseFolder) : connection, baseFolder);

    C_Provider = new QComboBox(this);
    C_Provider->setObjectName(QStringLiteral("C_Provider"));
    C_Provider->addItems({QStringLiteral("数据库文件 (SQLite)"), QStringLiteral("数据库服务器 (PostgreSQL)")});
    Label0 = NamedLabel(this, "Label0", QStringLiteral("数据库类型:"), C_Provider);

    E_DataSource = new QLineEdit(shown_, this);
    E_DataSource->setObjectName(QStringLiteral("E_DataSource"));
    E_DataSource->setMinimumWidth(360);
    Label1 = NamedLabel(this, "Label1", QStringLiteral("数据库文件:"), E_DataSource);
    S_Browse = new QPushButton(QStringLiteral("..."), this);
    S_Browse->setObjectName(QStringLiteral("S_Browse"));

    E_Host = settingEdit(this, "E_Host", server_.host);
    E_Host->setPlaceholderText(QStringLiteral("localhost"));
    Label2 = NamedLabel(this, "Label2", QStringLiteral("服务器:"), E_Host);
    E_Port = new QSpinBox(this);
    E_Port->setObjectName(QStringLiteral("E_Port"));
    E_Port->setRange(1, 65535);
    E_Port->setValue(server_.port);
    Label3 = NamedLabel(this, "Label3", QStringLiteral("端口:"), E_Port);
    E_Database = settingEdit(this, "E_Database", server_.database);
    Label4 = NamedLabel(this, "Label4", QStringLiteral("数据库名:"), E_Database);
    E_User = settingEdit(this, "E_User", server_.user);
    Label5 = NamedLabel(this, "Label5", QStringLiteral("用户名:"), E_User);
    E_Password = new QLineEdit(this);
    E_Password->setObjectName(QStringLiteral("E_Password"));
    E_Password->setEchoMode(QLineEdit::Password);
    // The stored password is never shown back, not even masked: an empty field keeps it.
    if (!server_.sealedPassword.isEmpty()) E_Password->setPlaceholderText(QStringLiteral("(已保存，不改请留空)"));
    Label6 = NamedLabel(this, "Label6", QStringLiteral("密码:"), E_Password);
    C_PassFile = new QCheckBox(QStringLiteral("不保存密码，使用密码文件 ~/.pgpass"), this);
    C_PassFile->setObjectName(QStringLiteral("C_PassFile"));
    C_PassFile->setChecked(server_.sealedPassword.isEmpty());
    E_Password->setEnabled(!C_PassFile->isChecked());
    S_Test = new QPushButton(QStringLiteral("测试连接(&T)"), this);
    S_Test->setObjectName(QStringLiteral("S_Test"));

    const OkCancelButtons buttons = AddOkCancelButtons(this, "S_OK", "S_Exit");
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;
    buttons.row->insertWidget(0, S_Test);

    // One grid, so the captions of both engines line up; the rows of the other engine are hidden.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label0, 0, 0);
    grid->addWidget(C_Provider, 0, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(E_DataSource, 1, 1);
    grid->addWidget(S_Browse, 1, 2);
    const std::pair<QLabel*, QWidget*> serverRows[] = {
        {Label2, E_Host}, {Label3, E_Port}, {Label4, E_Database}, {Label5, E_User}, {Label6, E_Password}};
    int row = 2;
    for (const auto& [label, field] : serverRows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1, 1, 2);
    }
    grid->setAlignment(E_Port, Qt::AlignLeft);
    grid->addWidget(C_PassFile, row++, 1, 1, 2);
    grid->addLayout(buttons.row, row, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    const auto showEngine = [this, serverRows](int index) {
        const bool server = index == 1;
        for (QWidget* w : std::initializer_list<QWidget*>{Label1, E_DataSource, S_Browse})
            w->setVisible(!server);
        for (const auto& [label, field] : serverRows) {
            label->setVisible(server);
            field->setVisible(server);
        }
        C_PassFile->setVisible(server);
        S_Test->setVisible(server);
    };
    C_Provider->setCurrentIndex(wasServer_ ? 1 : 0);
    showEngine(C_Provider->currentIndex());
    connect(C_Provider, &QComboBox::currentIndexChanged, this, showEngine);
    connect(C_PassFile, &QCheckBox::toggled, this, [this](bool passFile) {
        E_Password->setEnabled(!passFile);
        if (passFile) E_Password->clear();
    });
    connect(S_Browse, &QPushButton::clicked, this, &TDBLinkDialog::S_BrowseClick);
    connect(S_Test, &QPushButton::clicked, this, &TDBLinkDialog::S_TestClick);
    connect(S_OK, &QPushButton::clicked, this, &QDialog::accept);
}

bool TDBLinkDialog::ServerChosen() const {
    return C_Provider->currentIndex() == 1;
}

ServerConnection TDBLinkDialog::EditedServer() const {
    ServerConnection server;
    server.host = E_Host->text().trimmed();
    server.port = E_Port->value();
    server.database = E_Database->text().trimmed();
    server.user = E_User->text().trimmed();
    if (!C_PassFile->isChecked()) {
        server.password = E_Password->text();
        server.sealedPassword = server_.sealedPassword;
    }
    return server;
}

QString TDBLinkDialog::ConnectionString() const {
    if (!ServerChosen()) {
        const QString file = E_DataSource->text().trimmed();
        if (!wasServer_ && file == shown_) return connection_;
        return SqliteConnection(file);
    }
    const ServerConnection server = EditedServer();
    if (wasServer_ && server.host == server_.host && server.port == server_.port &&
        server.database == server_.database && server.user == server_.user && server.password.isEmpty() &&
        server.sealedPassword == server_.sealedPassword)
        return connection_;
    return ServerConnectionString(server);
}

void TDBLinkDialog::S_BrowseClick() {
    // The database is what is chosen here: its file is only named, never opened but by SQLite.
    const QString file = GetSaveFileName(this, windowTitle(), E_DataSource->text(),
                                         QStringLiteral("SQLite (*.db *.sqlite);;* (*)"),
                                         QFileDialog::DontConfirmOverwrite, true);
    if (!file.isEmpty()) E_DataSource->setText(file);
}

void TDBLinkDialog::S_TestClick() {
    QString error;
    bool ok = false;
    {
        const BusyButton busy(S_Test);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = OpenDbConnection(kTestConnection, ConnectionString(), baseFolder_, &error);
        CloseDbConnection(kTestConnection);
        QApplication::restoreOverrideCursor();
    }
    if (ok)
        ShowMessage(MsgKind::Info, windowTitle(), LangText(QStringLiteral("TestOK"), QStringLiteral("测试连接成功！")),
                    this);
    else
        ShowMessage(MsgKind::Error, windowTitle(),
                    LangText(QStringLiteral("TestFailed"), QStringLiteral("测试连接失败：")) + error.trimmed(), this);
}

QString TDBLinkDialog::LangText(const QString&, const QString& builtIn) const {
    return builtIn;
}

} // namespace platform
