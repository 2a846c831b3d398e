// The small tool buttons of the object list, the result grid's side strip and
// the plan pane: each shows a picture of its own from the desktop's icon
// theme and says what it does in its tooltip, with no cut-off caption.
#include <gtest/gtest.h>

#include <QIcon>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/images.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "sqlexec/explainframe.h"
#include "sqlexec/resultframe.h"
#include "sqlexec/sqlwindow.h"

namespace kx {
namespace {

class ActionIcons : public test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    themeBefore = QIcon::themeName();
    app::UseIconTheme();  // as the program does at start-up
    kxOption.TempDir = temp.path() + "/temp/";
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    w = sqlexec::TfrmSQL::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
  }
  void TearDown() override {
    ObjListFixture::TearDown();
    QIcon::setThemeName(themeBefore);
  }
  QTemporaryDir temp;
  QString themeBefore;
  TfrmObject* obj = nullptr;
  sqlexec::TfrmSQL* w = nullptr;
};

TEST_F(ActionIcons, ButtonsShowDistinctThemePicturesWithTooltips) {
  ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("edit-copy"))) << "no icon theme installed";
  const struct {
    const char* where;
    QWidget* host;
    QStringList names;
  } groups[] = {
      {"object list", obj,
       {"btnTree1", "btnTree2", "btnLevel0", "btnLevel1", "btnWhere", "btnGrep", "btnShowFragment"}},
      {"result strip", w->fraData(),
       {"btnUpdate", "btnGridType", "btnExcel", "btnCopy", "btnCSV", "btnIns", "btnDel", "btnFirst", "btnPrev",
        "btnNext", "btnLast"}},
      {"plan pane", w->fraExplan(), {"btnStat", "btnPlan", "btnExcel", "btnCopy"}},
  };
  for (const auto& g : groups) {
    SCOPED_TRACE(g.where);
    QSet<QString> seen;
    for (const QString& name : g.names) {
      SCOPED_TRACE(name.toStdString());
      auto* b = g.host->findChild<QToolButton*>(name);
      ASSERT_NE(b, nullptr);
      const QIcon icon = b->icon();
      EXPECT_FALSE(icon.isNull());
      // A theme picture carries its name; a drawn tile has none.
      EXPECT_FALSE(icon.name().isEmpty());
      EXPECT_TRUE(QIcon::hasThemeIcon(icon.name())) << icon.name().toStdString();
      EXPECT_FALSE(seen.contains(icon.name())) << "looks like another button: " << icon.name().toStdString();
      seen.insert(icon.name());
      EXPECT_FALSE(b->toolTip().isEmpty());
      // The picture alone: no caption cut to the button's width.
      EXPECT_TRUE(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
          << b->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace kx
