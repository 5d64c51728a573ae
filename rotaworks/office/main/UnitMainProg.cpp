// The main window's menu of external programs and their launch.
#include "MessageBox.h"
#include "admin/OutProgs.h"
#include "admin/UnitProg.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "database/DataModule.h"
#include "main/UnitMain.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QMenu>

namespace rotaworks {

namespace {

// Nothing is said when the program started; the path is shown as the user knows it.
void reportLaunch(QWidget* parent, LaunchResult result, const QString& shown) {
    if (result == LaunchResult::Started) return;
    const QString res = QStringLiteral("Resource");
    // NotFound has a text of its own; any other result that is not Started is told as a failed
    // run.
    const QString text =
        result == LaunchResult::NotFound
            ? GetLangText(res, QStringLiteral("NoFileHint"), QStringLiteral("找不到指定的文件：%s ！"))
            : GetLangText(res, QStringLiteral("RunFileFail"), QStringLiteral("%s 运行出错！"));
    platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1, FillText(text, {shown}),
                          parent);
}

} // namespace

void TFrmmain::L4Click() {
    const QString file = PolldeskFile();
    reportLaunch(this, LaunchProgram(file), file);
}

// Rebuilds the program entries from the table, so it can be called again after each change. The
// old actions and paths go before the read: if that fails, the menu is left without program
// entries and no stale path can be started.
void TFrmmain::LoadOutProgMenu() {
    auto* menu = findChild<QMenu*>(QStringLiteral("mnuDevice"));
    for (QAction* entry : std::as_const(outProgEntries_)) {
        menu->removeAction(entry);
        delete entry;
    }
    outProgEntries_.clear();
    outProgPaths_.clear();
    std::vector<TOutProg> rows;
    QString error;
    if (!ReadOutProgs(dm_.db(), rows, &error)) {
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return;
    }
    for (const TOutProg& row : rows) {
        auto* entry = new QAction(row.ProgName, this);
        outProgPaths_ << row.ProgPath;
        // The tag is the list size after the append, so it counts from 1: the first program gets 1
        // and its path is at index 0.
        entry->setData(static_cast<int>(outProgPaths_.size()));
        connect(entry, &QAction::triggered, this, [this, entry] { RunOutProg(entry); });
        menu->addAction(entry);
        outProgEntries_ << entry;
    }
}

void TFrmmain::RunOutProg(QAction* entry) {
    const int tag = entry ? entry->data().toInt() : 0;
    // Tag 0 comes from a null action or one without a number; it and numbers beyond the list start
    // nothing.
    if (tag < 1 || tag > outProgPaths_.size()) return;
    const QString path = outProgPaths_.at(tag - 1);
    reportLaunch(this, LaunchProgram(path), path);
}

void TFrmmain::S2Click() {
    {
        TFrmProg dialog(dm_, this);
        RunModal(dialog);
    }
    // Reloaded however the dialog was closed, and only after the inner block has destroyed it.
    LoadOutProgMenu();
}

} // namespace rotaworks
