// The common face of the two import dialogs: file box, memo of refused lines and buttons.
#pragma once

#include "Clock.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace rotaworks {

// The common face of the two import dialogs: a file box with its "..." button, a memo of the lines
// that could not be taken, and the OK and close buttons.
struct ImportDialogParts {
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Flname;
    QPushButton* SpeedButton1;
    QLabel* Label2;
    QPlainTextEdit* Infoview;
    QPushButton* S_OK;
    QPushButton* S_Exit;
};

inline ImportDialogParts BuildImportDialog(QWidget* dialog, const QString& box, const QString& memoLabel) {
    ImportDialogParts p;
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    p.GroupBox1 = static_cast<QGroupBox*>(named(new QGroupBox(box, dialog), "GroupBox1"));
    p.Label1 = static_cast<QLabel*>(named(new QLabel(QStringLiteral("选取文件:"), p.GroupBox1), "Label1"));
    p.Flname = static_cast<QLineEdit*>(named(new QLineEdit(p.GroupBox1), "Flname"));
    p.Flname->setReadOnly(true);
    p.SpeedButton1 =
        static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("..."), p.GroupBox1), "SpeedButton1"));
    p.SpeedButton1->setAutoDefault(false);
    auto* file = new QHBoxLayout(p.GroupBox1);
    file->addWidget(p.Label1);
    file->addWidget(p.Flname, 1);
    file->addWidget(p.SpeedButton1);
    p.Label2 = static_cast<QLabel*>(named(new QLabel(memoLabel, dialog), "Label2"));
    p.Infoview = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(dialog), "Infoview"));
    p.Infoview->setReadOnly(true);
    p.Infoview->setLineWrapMode(QPlainTextEdit::NoWrap);
    p.S_OK = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("确定(&O)"), dialog), "S_OK"));
    p.S_Exit =
        static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("取消(&C)"), dialog), "S_Exit"));
    p.S_OK->setAutoDefault(false);
    p.S_Exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(p.S_OK);
    buttons->addWidget(p.S_Exit);
    auto* top = new QVBoxLayout(dialog);
    top->addWidget(p.GroupBox1);
    top->addWidget(p.Label2);
    top->addWidget(p.Infoview, 1);
    top->addLayout(buttons);
    return p;
}

// The characters of a file's line that the memo shows: enough to find the line in its file.
inline constexpr qsizetype kMaxMemoLineChars = 300;

// A line of a file as the memo shows it: cut to kMaxMemoLineChars (an ellipsis marks the cut), a
// NUL character shown as U+FFFD.
inline QString MemoLineText(const QString& line) {
    QString shown = line.size() > kMaxMemoLineChars ? line.left(kMaxMemoLineChars) + QChar(0x2026) : line;
    return shown.replace(QChar(0), QChar(QChar::ReplacementCharacter));
}

// The refused lines of one run in the memo: the first kMaxListed are listed, each cut as
// MemoLineText cuts it, the rest only counted, so that no file can fill the memory through them.
class RefusedLines {
public:
    static constexpr int kMaxListed = 1000;
    explicit RefusedLines(QPlainTextEdit* memo) : memo_(memo) {}
    // Lists `line` after `reason`, or only counts it once the bound is reached.
    void Add(const QString& reason, const QString& line) {
        if (listed_ < kMaxListed) {
            memo_->appendPlainText(reason + MemoLineText(line));
            ++listed_;
        } else {
            ++more_;
        }
    }
    // The lines refused beyond those listed.
    qint64 More() const { return more_; }

private:
    QPlainTextEdit* memo_;
    int listed_ = 0;
    qint64 more_ = 0;
};

// Replaces memo line `block` (the progress line) by `text`.
inline void SetMemoLine(QPlainTextEdit* memo, int block, const QString& text) {
    QTextCursor cursor(memo->document()->findBlockByNumber(block));
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

// "[HH:mm:ss] " before a memo line.
inline QString MemoStamp() {
    return QLatin1Char('[') + platform::now().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ");
}

} // namespace rotaworks
