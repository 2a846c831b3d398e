// The materialized view editor's In-Memory page and compression on
// "<SAMPLE>": the settings are read from the container table, a new
// materialized view is created with them inline and read back, an existing
// one gets its own ALTER statements, and changed compression moves the
// stored rows. The objects are made for each test and dropped afterwards.
#include <QTabWidget>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/storage/inmemorywindows.h"
#include "editors/storage/storagehost.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class MViewStorage : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    if (obj->DBVerEx() < 12010002) GTEST_SKIP() << "no In-Memory below 12.1.0.2";
  }
  void TearDown() override {
    for (const char* name : {"IM_MV", "NEW_IM_MV"}) {
      try {
        obj->ExecuteSQL(QStringLiteral("DROP MATERIALIZED VIEW SCOTT.") + name);
      } catch (const std::exception&) {
        // not made by this test
      }
    }
    ObjEdFixture::TearDown();
  }
  void make(const QString& create) {
    obj->ExecuteSQL(create);
    server->clearLog();
  }
  QString row(const QString& sql) {
    db::Query& q = obj->OpenSQL(sql);
    QStringList out;
    if (!q.eof())
      for (int i = 0; i < q.fieldCount(); ++i) out << q.field(i).asString();
    q.close();
    return out.join('|');
  }
  // A user's choice in one of the frame's lists.
  static void choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
  }
  QString queryComputationLine() const {
    return obj->DBVerEx() >= 12020001 ? QStringLiteral("\nDISABLE ON QUERY COMPUTATION") : QString();
  }
};

TEST_F(MViewStorage, ExistingViewGetsItsOwnInMemoryStatement) {
  make("CREATE MATERIALIZED VIEW SCOTT.IM_MV REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME FROM DEPT");
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "IM_MV", 0, false, 0));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabInMemory())));
  w->pagObject()->setCurrentWidget(w->tabInMemory());
  TfraInMemory* im = w->fraInMemory();
  EXPECT_FALSE(im->chkTBLUse()->isChecked());  // the container table is not in memory
  EXPECT_FALSE(w->Modified());
  EXPECT_FALSE(w->actCompile()->isEnabled());
  im->chkTBLUse()->click();
  choose(im->cmbTBLComp(), "FOR QUERY HIGH");
  choose(im->cmbTBLPriority(), "HIGH");
  EXPECT_TRUE(w->Modified());
  EXPECT_TRUE(w->actCompile()->isEnabled());
  // The stand-in does not apply ALTER MATERIALIZED VIEW: accepted as Oracle would.
  accept("^ALTER MATERIALIZED VIEW SCOTT\\.IM_MV");
  w->Compile();
  EXPECT_EQ(ddl(), (QStringList{"ALTER MATERIALIZED VIEW SCOTT.IM_MV\nREFRESH  ON DEMAND" + queryComputationLine(),
                                "ALTER MATERIALIZED VIEW SCOTT.IM_MV\nINMEMORY\nMEMCOMPRESS FOR QUERY HIGH\nPRIORITY HIGH"}));
}

TEST_F(MViewStorage, NewViewIsCreatedInMemoryAndReadBack) {
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "", 0, false, 0));
  ASSERT_NE(w, nullptr);
  // A new object keeps its In-Memory page.
  ASSERT_TRUE(w->pagObject()->isTabVisible(w->pagObject()->indexOf(w->tabInMemory())));
  w->pagObject()->setCurrentWidget(w->tabInMemory());
  TfraInMemory* im = w->fraInMemory();
  im->chkTBLUse()->click();
  choose(im->cmbTBLComp(), "FOR CAPACITY LOW");
  w->txtName()->setText("NEW_IM_MV");
  // Compiled from the In-Memory page, the definition is still checked.
  Responder::instance().message("問合せを入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->rdoDemand()->setChecked(true);
  w->txtQuery()->SetText("SELECT DEPTNO, DNAME FROM DEPT");
  w->Compile();
  EXPECT_EQ(ddl(), QStringList{"CREATE MATERIALIZED VIEW SCOTT.NEW_IM_MV\nINMEMORY\nMEMCOMPRESS FOR CAPACITY LOW\n"
                               "REFRESH COMPLETE ON DEMAND\nAS\nSELECT DEPTNO, DNAME FROM DEPT"});
  EXPECT_FALSE(w->IsNew());
  EXPECT_EQ(row("SELECT INMEMORY, INMEMORY_COMPRESSION FROM ALL_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'NEW_IM_MV'"),
            "ENABLED|FOR CAPACITY LOW");
  // The reloaded page shows what the dictionary holds.
  EXPECT_TRUE(im->chkTBLUse()->isChecked());
  EXPECT_EQ(im->cmbTBLComp()->currentText(), "FOR CAPACITY LOW");
  EXPECT_FALSE(w->Modified());
}

TEST_F(MViewStorage, SourcePageHoldsTheInMemoryClause) {
  make("CREATE MATERIALIZED VIEW SCOTT.IM_MV INMEMORY PRIORITY LOW REFRESH COMPLETE ON DEMAND "
                  "AS SELECT DEPTNO, DNAME FROM DEPT");
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "IM_MV", 1, false, 0));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pagObject()->currentWidget(), w->tabSource());
  const QString text = w->txtSQL()->Lines().join("\n");
  // Oracle's defaults for what the statement left out are read back too.
  EXPECT_EQ(text, "CREATE MATERIALIZED VIEW SCOTT.IM_MV\nINMEMORY\nMEMCOMPRESS FOR QUERY LOW\nPRIORITY LOW\n"
                  "DISTRIBUTE AUTO\nNO DUPLICATE\nREFRESH COMPLETE ON DEMAND\nAS\nSELECT DEPTNO, DNAME FROM DEPT\n/");
}

TEST_F(MViewStorage, CompressionChangeMovesTheRows) {
  make("CREATE MATERIALIZED VIEW SCOTT.IM_MV REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME FROM DEPT");
  auto* w = qobject_cast<TfrmMView*>(obj->OpenObject(otMView, "SCOTT", "IM_MV", 0, false, 0));
  ASSERT_NE(w, nullptr);
  w->pagObject()->setCurrentWidget(w->tabStorage());
  TkxCheckBox* compress = w->fraStorage()->chkCompress();
  ASSERT_FALSE(compress->isHidden());
  ASSERT_FALSE(compress->isChecked());
  compress->click();
  accept("^ALTER MATERIALIZED VIEW SCOTT\\.IM_MV");
  w->Compile();
  // The move comes after the ALTER of the other clauses and sets the
  // attribute along with the rows.
  EXPECT_EQ(ddl(), (QStringList{"ALTER MATERIALIZED VIEW SCOTT.IM_MV\nREFRESH  ON DEMAND" + queryComputationLine(),
                                "ALTER MATERIALIZED VIEW SCOTT.IM_MV\nMOVE COMPRESS"}));
}

}  // namespace
