// The refresh group editor on "<SAMPLE>" (real materialized views; the
// stand-in has no DBMS_REFRESH, so its calls are accepted by script and the
// groups written into the dictionary as they would be): a loaded group is changed in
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
    for (const char* mv : {"A_MV", "B_MV", "C_MV"})
      obj->ExecuteSQL(QStringLiteral("CREATE MATERIALIZED VIEW SCOTT.%1 REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO FROM DEPT")
                          .arg(QString::fromLatin1(mv)));
    // The stand-in has no DBMS_REFRESH: the group GRP1 holding A_MV is
    // written into the dictionary as MAKE would leave it.
    group("GRP1", QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30)), "SYSDATE + 1", {"A_MV"});
    server->clearLog();
  }
  void TearDown() override {
    server->execNative("DELETE FROM DBA_REFRESH_CHILDREN WHERE RNAME IN ('GRP1', 'GRP2')");
    server->execNative("DELETE FROM DBA_REFRESH WHERE RNAME IN ('GRP1', 'GRP2')");
    for (const char* mv : {"A_MV", "B_MV", "C_MV"}) {
      try {
        obj->ExecuteSQL(QStringLiteral("DROP MATERIALIZED VIEW SCOTT.") + mv);
      } catch (const std::exception&) {
      }
    }
    ObjEdFixture::TearDown();
  }
  void group(const QString& name, const QVariant& next, const QString& interval, const QStringList& members) {
    const int id = name == QLatin1String("GRP1") ? 901 : 902;
    server->insertRow("DBA_REFRESH", {{"ROWNER", "SCOTT"}, {"RNAME", name}, {"REFGROUP", id}, {"IMPLICIT_DESTROY", "N"},
                                      {"PUSH_DEFERRED_RPC", "Y"}, {"REFRESH_AFTER_ERRORS", "N"}, {"NEXT_DATE", next},
                                      {"INTERVAL", interval}, {"BROKEN", "N"}});
    for (const QString& m : members)
      server->insertRow("DBA_REFRESH_CHILDREN",
                        {{"OWNER", "SCOTT"}, {"NAME", m}, {"TYPE", "SNAPSHOT"}, {"ROWNER", "SCOTT"}, {"RNAME", name},
                         {"REFGROUP", id}, {"IMPLICIT_DESTROY", "N"}, {"PUSH_DEFERRED_RPC", "Y"},
                         {"REFRESH_AFTER_ERRORS", "N"}, {"NEXT_DATE", next}, {"INTERVAL", interval}, {"BROKEN", "N"}});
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
  // What MAKE leaves in the dictionary, for the reload.
  group("GRP2", QVariant(), "SYSDATE + 1/24", {"A_MV", "B_MV", "C_MV"});
  accept("^COMMIT");
  w->Compile();
  EXPECT_EQ(ddl().size(), 2);
  EXPECT_FALSE(w->IsNew());
}

}  // namespace
