// The shape of the office windows: their sizes, what their edits and lists show, where they open.
#include "OpsFixture.h"
#include "WindowPlace.h"
#include "admin/UnitOpLog.h"
#include "admin/UnitPass.h"
#include "admin/Unitop.h"
#include "app/UnitAdminPwd.h"
#include "app/UnitLogin.h"
#include "employees/UnitSdept.h"
#include "records/UnitFInOut.h"
#include "records/UnitRLog.h"
#include "records/UnitRecord.h"
#include "statistics/UnitCheck.h"
#include "widgets/FieldGrid.h"
#include "widgets/UnitProcess.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace rotaworks;

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

class WindowShapeTest : public OpsTest {
protected:
    template <typename Window> WindowMaker make() {
        return [this]() -> std::unique_ptr<QWidget> { return std::make_unique<Window>(*dm); };
    }
};

} // namespace

TEST_F(WindowShapeTest, OperatorWindowsOpenAtTheirOwnSize) {
    const struct {
        const char* name;
        WindowMaker open;
        QSize size;
    } cases[] = {
        {"operators", make<TFrmop>(), {571, 394}},
        {"password", make<TFrmPass>(), {343, 123}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->size(), c.size) << c.name;
        window->close();
    }
}

TEST_F(WindowShapeTest, PasswordEditsShowAStarForEveryCharacter) {
    const struct {
        const char* name;
        WindowMaker open;
        std::vector<const char*> edits;
    } cases[] = {
        {"login", [this] { return std::make_unique<TFrmLogin>(db(), 5174); }, {"U_Pass"}},
        {"own password", make<TFrmPass>(), {"OldPass", "NewPass", "RePass"}},
        {"first administrator", [] { return std::make_unique<TFrmAdminPwd>(); }, {"P_Pass", "P_Again"}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        for (const char* name : c.edits) {
            auto* edit = window->findChild<QLineEdit*>(name);
            ASSERT_TRUE(edit) << name;
            edit->setText("pa55");
            EXPECT_EQ(edit->displayText(), "****") << c.name << " " << name;
            EXPECT_EQ(edit->text(), "pa55") << name;
        }
        window->close();
    }
}

// The employee and operator lists open ten rows tall and scroll the rest.
TEST_F(WindowShapeTest, EmployeeAndOperatorListsShowTenRows) {
    const struct {
        const char* name;
        WindowMaker open;
    } cases[] = {
        {"record changes", make<TFrmRLog>()},
        {"forgotten punches", make<TFrmFInout>()},
        {"operator log", make<TFrmOpLog>()},
        {"statistics", make<TFrmCheck>()},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        auto* list = window->findChild<QComboBox*>("U_Code");
        ASSERT_TRUE(list) << c.name;
        list->clear();
        for (int i = 1; i <= 30; ++i)
            list->addItem(QString::number(i) + "    Name");
        list->setCurrentIndex(0);
        list->showPopup();
        QCoreApplication::processEvents();
        const QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible()) << c.name;
        int whole = 0; // rows shown from top to bottom
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = view->visualRect(list->model()->index(i, 0));
            if (row.top() >= 0 && row.bottom() < view->viewport()->height()) ++whole;
        }
        EXPECT_EQ(whole, 10) << c.name;
        list->hidePopup();
        window->close();
    }
}

// The grids hold the columns their windows name and no column of row numbers before them.
TEST_F(WindowShapeTest, GridsHaveNoRowNumberColumn) {
    const struct {
        const char* name;
        WindowMaker open;
        const char* grid;
    } cases[] = {
        {"punches", make<TFrmRecord>(), "DB_Record"},
        {"record changes", make<TFrmRLog>(), "DB_Record"},
        {"operator log", make<TFrmOpLog>(), "DB_Oplog"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        auto* grid = window->findChild<TFieldGrid*>(c.grid);
        ASSERT_TRUE(grid) << c.name;
        EXPECT_FALSE(grid->verticalHeader()->isVisible()) << c.name;
        window->close();
    }
}

// The transfer dialog opens in the middle of the screen, wherever the employee window stands; it is
// made there, so that a window manager puts it there (its frame, unknown until then, may shift it
// by half its width).
TEST_F(WindowShapeTest, TheTransferDialogOpensInTheMiddleOfTheScreen) {
    QWidget owner;
    owner.setGeometry(10, 10, 300, 200);
    owner.show();
    TFrmSdept dialog(*dm, {"1"}, &owner);
    NativeWindowPlace place(&dialog);
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(place.made.isNull());
    EXPECT_EQ(place.made, dialog.geometry());
    const QSize frame = dialog.frameGeometry().size() - dialog.size();
    const QPoint offset = dialog.geometry().center() - dialog.screen()->availableGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 1 + frame.width());
    EXPECT_LE(std::abs(offset.y()), 1 + frame.height());
}

// The progress window opens over the window that owns it, not at the screen's corner, also when
// its owner is a control inside that window.
TEST_F(WindowShapeTest, TheProgressWindowOpensOverItsOwner) {
    QWidget owner;
    owner.setGeometry(200, 150, 600, 400);
    auto* control = new QWidget(&owner);
    control->setGeometry(0, 0, 50, 50);
    owner.show();
    for (QWidget* ownedBy : {&owner, control}) {
        TFrmProcess progress(ownedBy);
        progress.show();
        QCoreApplication::processEvents();
        const QPoint offset = progress.frameGeometry().center() - owner.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << (ownedBy == &owner ? "window" : "control");
        progress.close();
    }
}
