// Times the opening of Rotaworks windows under language files of different sizes: no file, a small
// one and one just under the largest a language file may be. Each window looks up dozens of texts as
// it opens; the figure shows what the size of the file adds to that.
//
//   lang_bench [--runs N]
//
// Needs an X server or QT_QPA_PLATFORM=offscreen. Writes its files into a temporary folder.
#include "AppPath.h"
#include "IniFile.h"
#include "Schema.h"
#include "admin/Unitop.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "database/DataModule.h"
#include "records/UnitRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace rotaworks;

namespace {

// A valid language file of about `bytes` bytes: the texts of the windows opened, then sections of
// other windows' texts.
QByteArray languageFile(qint64 bytes) {
    QByteArray text = "[LanguageOptions]\r\nPageCode=0\r\n[FrmRecord]\r\nFrmRecord.Caption=出勤记录查询\r\n"
                      "[Frmop]\r\nFrmop.Caption=管理员设置\r\n[Resource]\r\nSelAll=全部\r\n";
    for (int section = 0; text.size() < bytes; ++section) {
        QByteArray block = "[FrmOther" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 40; ++key)
            block += "Label" + QByteArray::number(key) + ".Caption=" + QStringLiteral("文字说明").toUtf8() +
                     QByteArray::number(key) + "\r\n";
        if (text.size() + block.size() > bytes) break;
        text += block;
    }
    return text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = 7;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size()) runs = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir folder;
    platform::setAppPath(folder.path());
    TDM dm;
    DM = &dm;
    QString error;
    if (!dm.Connect(QStringLiteral("Provider=SQLite;Data Source=") +
                        folder.filePath(QStringLiteral("Tallydb.db")),
                    &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase db = dm.db();
    if (!tallydb::EnsureSchema(db, &error)) {
        std::fprintf(stderr, "no schema: %s\n", qPrintable(error));
        return 1;
    }

    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
    } windows[] = {
        {"record browser", [&dm] { return std::make_unique<TFrmRecord>(dm); }},
        {"operators", [&dm] { return std::make_unique<TFrmop>(dm); }},
    };
    const struct {
        const char* name;
        qint64 bytes; // -1: no file
    } files[] = {{"no language file", -1},
                 {"small file (4 kB)", 4 * 1024},
                 {"file just under the bound", platform::IniFile::kMaxFileBytes - 1024}};

    // The first opening of a window in a process sets up fonts and styles: not part of the figures.
    for (const auto& w : windows)
        w.open()->show();
    QApplication::processEvents();

    std::printf("%-28s %-16s %12s %12s\n", "language file", "window", "first (ms)", "median (ms)");
    for (const auto& f : files) {
        const QString path = folder.filePath(QStringLiteral("Chinese.sta"));
        QFile::remove(path);
        if (f.bytes >= 0) {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly)) return 1;
            out.write(languageFile(f.bytes));
        }
        for (const auto& w : windows) {
            // The language is set as the program sets it when it reads its settings.
            SetLanguage(QStringLiteral("Chinese"));
            SetLangCodePage(0);
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                const std::unique_ptr<QWidget> window = w.open();
                window->show();
                QApplication::processEvents();
                times.push_back(timer.nsecsElapsed() / 1e6);
                window->close();
            }
            std::printf("%-28s %-16s %12.1f %12.1f\n", f.name, w.name, times.front(), median(times));
        }
    }
    return 0;
}
