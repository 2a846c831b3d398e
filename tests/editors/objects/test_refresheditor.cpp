// The refresh group editor on "<SAMPLE>": a loaded group is changed in
// place (members subtracted and added, never destroyed), the source page
// destroys and makes it again, a new group is made; every script commits.
#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QTabWidget>
#include <QTreeWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/refresheditor.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class RefreshEditor : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    // The stand-in has no refresh groups or materialized views yet.
    server->script("FROM ALL_MVIEWS", db::sim::Response::rowsOf({"OWNER", "MVIEW_NAME"},
                                                                {{"SCOTT", "A_MV"}, {"SCOTT", "B_MV"}, {"SCOTT", "C_MV"}}),
                   -1);
    server->script("FROM ALL_REFRESH WHERE", db::sim::Response::rowsOf(
        {"NEXT_DATE", "INTERVAL", "ROLLBACK_SEG", "PUSH_DEFERRED_RPC", "REFRESH_AFTER_ERRORS"},
        {{QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30)), "SYSDATE + 1", QVariant(), "Y", "N"}}), -1);
    server->script("FROM ALL_REFRESH_CHILDREN", db::sim::Response::rowsOf({"OWNER", "NAME"}, {{"SCOTT", "A_MV"}}), -1);
  }
};

TEST_F(RefreshEditor, LoadedGroupIsChangedInPlace) {
  auto* w = qobject_cast<TfrmRefresh*>(obj->OpenObject(otRefreshGroup, "SCOTT", "GRP1", 0, false, 0));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->txtStartDate()->text().startsWith("TO_DATE('2024")) << w->txtStartDate()->text().toStdString();
  EXPECT_EQ(w->txtNextDate()->text(), "SYSDATE + 1");
  EXPECT_TRUE(w->chk1()->isChecked());
  ASSERT_EQ(w->lstChild()->topLevelItemCount(), 1);
  EXPECT_EQ(w->lstSnap()->topLevelItemCount(), 2);  // members never listed twice
  EXPECT_TRUE(w->actUpdate()->isEnabled());
  w->btnDelAllClick();
  w->lstSnap()->sortItems(1, Qt::AscendingOrder);
  for (int i = 0; i < w->lstSnap()->topLevelItemCount(); ++i)
    w->lstSnap()->topLevelItem(i)->setSelected(w->lstSnap()->topLevelItem(i)->text(1) == "C_MV");
  w->btnInsClick();
  EXPECT_TRUE(w->Modified());
  EXPECT_FALSE(w->actUpdate()->isEnabled());
  accept("^BEGIN\\s+SYS\\.DBMS_REFRESH\\.SUBTRACT");
  accept("^COMMIT");
  w->Compile();
  const QStringList got = ddl();
  ASSERT_EQ(got.size(), 2) << got.join(" | ").toStdString();
  EXPECT_TRUE(got[0].contains("SYS.DBMS_REFRESH.SUBTRACT(name => 'SCOTT.GRP1', list => 'SCOTT.A_MV', lax => TRUE);"));
  EXPECT_TRUE(got[0].contains("SYS.DBMS_REFRESH.ADD(name => 'SCOTT.GRP1', list => 'SCOTT.C_MV', lax => TRUE);"));
  EXPECT_FALSE(got[0].contains("DESTROY"));
  EXPECT_EQ(got[1], "COMMIT");
}

TEST_F(RefreshEditor, SourcePageAndScriptHoldTheMakeBlock) {
  auto* w = qobject_cast<TfrmRefresh*>(obj->OpenObject(otRefreshGroup, "SCOTT", "GRP1", 1, false, 0));
  ASSERT_NE(w, nullptr);
  const QStringList lines = w->txtSQL()->Lines();
  ASSERT_GE(lines.size(), 14);
  EXPECT_EQ(lines[0], "BEGIN");
  EXPECT_EQ(lines[2], "    'SCOTT.GRP1',");
  EXPECT_EQ(lines[3], "    'SCOTT.A_MV',");
  accept("^BEGIN SYS\\.DBMS_REFRESH\\.DESTROY\\('SCOTT\\.GRP1'\\);END;");
  accept("^BEGIN\\s+SYS\\.DBMS_REFRESH\\.MAKE");
  accept("^COMMIT");
  w->Compile();
  EXPECT_EQ(ddl().size(), 3);
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  obj->OutputScript(otRefreshGroup, "SCOTT", "GRP1", buf, QString(), QString());
  const QString text = QString::fromUtf8(buf.data());
  EXPECT_TRUE(text.startsWith("BEGIN\r\n  SYS.DBMS_REFRESH.MAKE(\r\n    'GRP1',\r\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("COMMIT"));
}

TEST_F(RefreshEditor, NewGroupIsMade) {
  auto* w = qobject_cast<TfrmRefresh*>(obj->OpenObject(otRefreshGroup, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->txtName()->setText("GRP2");
  w->btnInsAllClick();
  w->txtNextDate()->setText("SYSDATE + 1/24");
  accept("^BEGIN\\s+SYS\\.DBMS_REFRESH\\.MAKE\\(\\s+'SCOTT\\.GRP2',\\s+'SCOTT\\.A_MV, SCOTT\\.B_MV, SCOTT\\.C_MV',\\s+NULL,");
  accept("^COMMIT");
  w->Compile();
  EXPECT_EQ(ddl().size(), 2);
  EXPECT_FALSE(w->IsNew());
}

}  // namespace
