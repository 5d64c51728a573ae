// The main window as the terminal core sees it: memo, list items, progress, status bar, message
// boxes, the window lock and the sinks of the real-time monitor.
#include "main/UnitMain.h"

#include "MessageBox.h"
#include "Schema.h"
#include "app/LangText.h"
#include "app/MemTableModel.h"
#include "app/UnitDM.h"
#include "app/VoiceThread.h"
#include "records/Unt_Popup.h"
#include "terminals/TerminalList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace polldesk {

// Implements the calls through which commands and timers reach the window, without their knowing
// its widgets. Some state lives in the widgets themselves: the enabled state of S_Start tells
// whether the monitor runs, and the punch counters are the numbers in their edits. Progress is
// kept in two fields and redrawn from them after each change. The database comes from DM when it
// exists, else from CoreHost.
void TFrmMain::AppendInfo(const QString& line) {
    CoreHost::AppendInfo(line);
    cx_info->appendPlainText(line);
}

// S_StartClick disables S_Start and S_EndClick enables it again, so this button's state is the
// monitor's flag. Changing it for another reason would change the answer here.
bool TFrmMain::MonitorRunning() const {
    return !S_Start->isEnabled();
}

int TFrmMain::TerminalCount() const {
    return cxListView1->ItemCount();
}
QString TFrmMain::TerminalCaption(int item) const {
    return cxListView1->Caption(item);
}
bool TFrmMain::TerminalChecked(int item) const {
    return cxListView1->Checked(item);
}
QString TFrmMain::TerminalSubItem(int item, int sub) const {
    return cxListView1->SubItemText(item, sub);
}
void TFrmMain::SetTerminalSubItem(int item, int sub, const QString& text) {
    cxListView1->SetSubItemText(item, sub, text);
}
void TFrmMain::SetTerminalImage(int item, int image) {
    cxListView1->SetItemImage(item, image);
}

void TFrmMain::showProgress() {
    // A maximum of 0 shows an empty bar (Qt would show a busy bar).
    PB_->setRange(0, std::max(progressMaximum_, 1));
    // QProgressBar ignores a value outside its range, so the value is clamped for display while
    // the field keeps the real count. Position 7 with maximum 5 shows 5; after
    // SetProgressMaximum(10) it shows 7.
    PB_->setValue(std::clamp(progressPosition_, 0, std::max(progressMaximum_, 1)));
}

void TFrmMain::SetProgress(int position, int maximum) {
    progressMaximum_ = maximum;
    progressPosition_ = position;
    showProgress();
}
void TFrmMain::StepProgress() {
    ++progressPosition_;
    showProgress();
}
void TFrmMain::SetProgressMaximum(int maximum) {
    progressMaximum_ = maximum;
    showProgress();
}
void TFrmMain::SetProgressPosition(int position) {
    progressPosition_ = position;
    showProgress();
}
// Returns the count as set or stepped, which may lie beyond the maximum, not the clamped value on
// the bar.
int TFrmMain::ProgressPosition() const {
    return progressPosition_;
}

void TFrmMain::SetStatusText(const QString& text) {
    statusPanel0_->setText(text);
}
QString TFrmMain::StatusPanelText() const {
    return statusPanel0_->text();
}
void TFrmMain::SetStopEnabled(bool enabled) {
    SP_Stop->setEnabled(enabled);
}

// A box asked for by a command opens over the dialog the command runs from, when there is one.
QWidget* TFrmMain::boxOwner() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : this;
}

void TFrmMain::InfoBox(const QString& text) {
    platform::InfoBox(InfoCaption, text, boxOwner());
}

bool TFrmMain::ConfirmBox(const QString& text, bool defaultOk) {
    return platform::ShowMessage(defaultOk ? platform::MsgKind::Confirm
                                           : platform::MsgKind::ConfirmDefaultCancel,
                                 ConfirmCaption, text, boxOwner());
}

// Sets the state outright and keeps no count, so one unlock undoes any number of locks. The Stop
// button is switched separately, through SetStopEnabled.
void TFrmMain::SetWindowLocked(bool locked) {
    dxRibbon1->setEnabled(!locked);
    menuBar()->setEnabled(!locked);
    cxListView1->setEnabled(!locked);
    cxTreeView2->setEnabled(!locked);
}

void TFrmMain::ApplyVisibility(const std::map<QString, bool>& visible) {
    for (const auto& [name, shown] : visible) {
        // A name is tried as a grid column first, then as an action, then as a widget; the first
        // match takes it, and a name that matches nothing is skipped.
        if (SetUserGridColumnVisible(name, shown)) continue;
        if (auto* action = findChild<QAction*>(name)) {
            action->setVisible(shown);
        } else if (QWidget* w = findChild<QWidget*>(name)) {
            // A ribbon page is hidden through its tab, since hiding the page widget alone would
            // leave the tab header in place.
            const int tab = dxRibbon1->indexOf(w);
            if (tab >= 0)
                dxRibbon1->setTabVisible(tab, shown);
            else
                w->setVisible(shown);
        }
    }
}

QStringList TFrmMain::StatusTexts() const {
    // The table as the state-name dialog has just edited it (its rows by `Statusid`; a missing row
    // ends the list); the cache only when the table cannot be read.
    QStringList texts;
    for (const tallydb::StatusEntry& entry : tallydb::StatusCache)
        texts << entry.StatusText;
    // The cast is needed because Database() is not const; the query itself just reads.
    QSqlQuery q(const_cast<TFrmMain*>(this)->Database());
    if (!q.exec(QStringLiteral("SELECT Statusid, StatusText FROM Status ORDER BY Statusid"))) return texts;
    // The list is as long as the cache, whatever the table holds. With four cached states and rows
    // 0, 1, 3 and 9, entry 2 stays empty and row 9 is dropped. A readable but empty table gives
    // four empty texts, not the cached ones.
    QStringList stored(static_cast<qsizetype>(tallydb::StatusCache.size()));
    while (q.next()) {
        const int state = q.value(0).toInt();
        if (state >= 0 && state < stored.size()) stored[state] = q.value(1).toString();
    }
    return stored;
}

QSqlDatabase TFrmMain::Database() {
    return DM ? DM->Database() : CoreHost::Database();
}

bool TFrmMain::AddMemRecord(const MemRecordRow& row) {
    memRecord_->append(row);
    cxGrid1DBTableView1->scrollToBottom();
    return true;
}

bool TFrmMain::IncreaseCounter(PunchCounter counter) {
    // Any counter other than In and Out is added to E_Other.
    QLineEdit* edit = counter == PunchCounter::In ? E_IN : counter == PunchCounter::Out ? E_Out : E_Other;
    bool ok = false;
    const int n = edit->text().toInt(&ok);
    // An edit without a whole number, such as an empty one, is left alone and reported as false.
    // S_StartClick writes "0" into all three, so that counting can begin; "41" then becomes "42".
    if (!ok) return false;
    edit->setText(QString::number(n + 1));
    return true;
}

void TFrmMain::ShowPunchPopup(const PunchPopup& popup) {
    popUp_->TextAlignment = Qt::AlignLeft;
    popUp_->Title = popup.Title;
    // The replacement works in place, so it is done on a copy; popup is const.
    popUp_->Text = QString(popup.Text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    popUp_->Width = popup.Width;
    popUp_->Height = popup.Height;
    if (!popup.Picture.isEmpty()) {
        QPixmap picture;
        if (picture.loadFromData(popup.Picture)) popUp_->IconBitmap = picture;
    }
    popUp_->ShowPopUp();
}

void TFrmMain::SetVoiceText(const QString& text) {
    // The qualified name reaches the free function. Unqualified, the call would find this method
    // and recurse without end.
    polldesk::SetVoiceText(text);
}

} // namespace polldesk
