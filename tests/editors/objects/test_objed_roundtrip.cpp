// Each editor whose statements the stand-in applies, on "<SAMPLE>": a new
// object made in a new window, read back from the dictionary, then deleted
// with the window's delete action and gone from the dictionary.
#include <QListWidget>
#include <QTabWidget>
#include <functional>

#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editors/objects/clustereditor.h"
#include "editors/objects/dblinkeditor.h"
#include "editors/objects/fileobjeditor.h"
#include "editors/objects/mvieweditor.h"
#include "editors/objects/mvlogeditor.h"
#include "editors/objects/objed_fixture.h"
#include "editors/objects/seqeditor.h"
#include "platform/db/query.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::objeditors;

class ObjEdRoundTrip : public kx::test::ObjEdFixture {
 protected:
  int count(TfrmObject* o, const QString& sql) {
    db::Query& q = o->OpenSQL(sql);
    const int n = q.eof() ? -1 : q.field(0).asInteger();
    q.close();
    return n;
  }
};

struct RoundTrip {
  const char* what;
  int objType;
  bool asDba;          // the statement needs system privileges SCOTT lacks
  const char* schema;
  std::function<void(TfrmObjectEditor*)> fill;
  const char* countSql;  // one row once made, none after the delete
  bool deleteAsksOptions;
};

TEST_F(ObjEdRoundTrip, NewObjectIsMadeReadBackAndDeleted) {
  const RoundTrip cases[] = {
      {"sequence", otSequence, false, "SCOTT",
       [](TfrmObjectEditor* w) { w->txtName()->setText("RT_SEQ"); },
       "SELECT COUNT(*) FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = 'SCOTT' AND SEQUENCE_NAME = 'RT_SEQ'", false},
      {"cluster", otCluster, false, "SCOTT",
       [](TfrmObjectEditor* w) {
         w->txtName()->setText("RT_CLU");
         static_cast<TfrmCluster*>(w)->SetKeyRow(0, {"ID", "NUMBER", "10"});
       },
       "SELECT COUNT(*) FROM ALL_CLUSTERS WHERE OWNER = 'SCOTT' AND CLUSTER_NAME = 'RT_CLU'", true},
      {"materialized view", otMView, false, "SCOTT",
       [](TfrmObjectEditor* w) {
         auto* m = static_cast<TfrmMView*>(w);
         m->txtName()->setText("RT_MV");
         m->rdoDemand()->setChecked(true);
         m->txtQuery()->SetText("SELECT DEPTNO, LOC FROM DEPT");
       },
       "SELECT COUNT(*) FROM ALL_MVIEWS WHERE OWNER = 'SCOTT' AND MVIEW_NAME = 'RT_MV'", false},
      {"materialized view log", otMViewLog, false, "SCOTT",
       [](TfrmObjectEditor* w) { static_cast<TfrmMViewlog*>(w)->cmbTableName()->setCurrentText("DEPT"); },
       "SELECT COUNT(*) FROM ALL_MVIEW_LOGS WHERE LOG_OWNER = 'SCOTT' AND MASTER = 'DEPT'", false},
      {"database link", otDBLink, false, "SCOTT",
       [](TfrmObjectEditor* w) {
         auto* l = static_cast<TfrmDBLink*>(w);
         l->txtName()->setText("RT_LINK");
         l->cmbUser()->setCurrentText("SCOTT");
         l->txtPassword()->setText("Tiger#1");
         l->txtUsing()->setText("remotedb");
       },
       "SELECT COUNT(*) FROM ALL_DB_LINKS WHERE OWNER = 'SCOTT' AND DB_LINK = 'RT_LINK'", false},
      {"directory", otDirectory, true, "",
       [](TfrmObjectEditor* w) {
         w->txtName()->setText("RT_DIR");
         static_cast<TfrmFileObject*>(w)->txtFileName()->setText("/u01/rt");
       },
       "SELECT COUNT(*) FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = 'RT_DIR'", false},
      {"library", otLibrary, true, "SCOTT",
       [](TfrmObjectEditor* w) {
         w->txtName()->setText("RT_LIB");
         static_cast<TfrmFileObject*>(w)->txtFileName()->setText("/u01/lib/librt.so");
       },
       "SELECT COUNT(*) FROM ALL_LIBRARIES WHERE OWNER = 'SCOTT' AND LIBRARY_NAME = 'RT_LIB'", false},
  };
  TfrmObject* dba = LogonAs({"SYSTEM", "MANAGER", "<SAMPLE>"});
  ASSERT_NE(dba, nullptr);
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    TfrmObject* who = c.asDba ? dba : obj;
    auto* w = qobject_cast<TfrmObjectEditor*>(who->OpenObject(c.objType, c.schema, "", 0, false, 0));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsNew());
    c.fill(w);
    w->Compile();
    EXPECT_FALSE(w->IsNew());
    EXPECT_FALSE(w->Modified());  // reloaded from the dictionary
    EXPECT_EQ(count(who, c.countSql), 1);
    if (c.deleteAsksOptions)
      Responder::instance().messageWithChecks("オブジェクトを削除しますか？", {false, false}, kx::ui::IDYES);
    else
      Responder::instance().message("オブジェクトを削除しますか？", kx::ui::IDYES);
    Responder::instance().message("オブジェクトが削除されました。");
    w->actDeleteExecute();
    EXPECT_EQ(count(who, c.countSql), 0);
  }
}

}  // namespace
