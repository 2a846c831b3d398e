// The group editor on "<SAMPLE>": a database destination group holding LOCAL
// with a credential and two destinations, created, reordered and read back
// in order, then dropped; as SYSTEM a new window group, which lives in SYS,
// asks first and closes its window after the run (PL/SQL Packages and Types
// Reference: DBMS_SCHEDULER.CREATE_GROUP, ADD_GROUP_MEMBER,
// REMOVE_GROUP_MEMBER, DROP_GROUP; Reference: ALL_SCHEDULER_GROUP_MEMBERS).
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QTabWidget>
#include <QPointer>

#include "app/entry.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "sched_editor_fixture.h"
#include "scheduler/windows/groupeditor.h"
#include "scheduler/windows/joblist.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

class GroupEditor : public test::SchedEditorFixture {
 protected:
  GroupEditor()
      : SchedEditorFixture("SCOTT", "TIGER",
                           "BEGIN DBMS_SCHEDULER.DROP_GROUP('SCOTT.KX_GRP', force => TRUE); END;") {}
  // Every member of a list as "credential owner|credential|owner|name".
  static QStringList members(TkxListView* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
      QStringList cells;
      for (int c = 0; c < l->columnCount(); ++c) cells << l->topLevelItem(i)->text(c);
      out << cells.join("|");
    }
    return out;
  }
  QStringList stored(const QString& owner, const QString& group) {
    db::Query& q = obj->OpenSQL("SELECT MEMBER_NAME FROM ALL_SCHEDULER_GROUP_MEMBERS WHERE OWNER = :OWNER AND GROUP_NAME = :NAME",
                                {owner, group});
    QStringList out;
    while (!q.eof()) {
      out << q.field(0).asString().remove('"');
      q.next();
    }
    q.close();
    return out;
  }
  static void select(TkxListView* l, const QList<int>& rows) {
    l->clearSelection();
    for (int r : rows) l->topLevelItem(r)->setSelected(true);
  }
};

TEST_F(GroupEditor, DestinationGroupWithLocalCreatedReorderedAndDropped) {
  if (obj->DBVerEx() < 12010002) GTEST_SKIP() << "owned destinations come with 12.1.0.2";
  if (row("SELECT COUNT(*) FROM ALL_SCHEDULER_EXTERNAL_DESTS WHERE DESTINATION_NAME = 'KX_AGENT'") == "0")
    server->insertRow("DBA_SCHEDULER_EXTERNAL_DESTS", {{"OWNER", "SYS"}, {"DESTINATION_NAME", "KX_AGENT"},
                                                       {"HOSTNAME", "agenthost"}, {"PORT", 1500}, {"ENABLED", "TRUE"}});
  for (const char* d : {"KX_GD1", "KX_GD2"})
    obj->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(destination_name => '%1', "
                                   "agent => 'KX_AGENT', tns_name => 'R_%1'); END;")
                        .arg(QLatin1String(d)));

  TfrmJobGroup* w = TfrmJobGroup::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "GROUP - 新規");
  EXPECT_EQ(w->cmbType->currentText(), "DB_DEST");
  EXPECT_TRUE(w->grpCredentials->isVisibleTo(w));
  // LOCAL first, then SCOTT's destinations by name.
  ASSERT_EQ(members(w->lstAll), (QStringList{"|LOCAL", "SCOTT|KX_GD1", "SCOTT|KX_GD2"}));

  // The credential chosen at the moment is stamped on what is added then.
  w->cmbCreSchema->setEditText("SCOTT");
  w->cmbCreObject->setEditText("SCOTT_OS");
  select(w->lstAll, {0});
  w->btnInsClick();
  EXPECT_TRUE(w->Modified());
  w->cmbCreSchema->setEditText(QString());
  w->cmbCreObject->setEditText(QString());
  select(w->lstAll, {1, 2});
  w->btnInsClick();
  EXPECT_EQ(members(w->lstSelect), (QStringList{"SCOTT|SCOTT_OS||LOCAL", "||SCOTT|KX_GD1", "||SCOTT|KX_GD2"}));
  // The candidates stay: the copying lists.
  EXPECT_EQ(w->lstAll->topLevelItemCount(), 3);

  w->txtName()->setText("KX_GRP");
  w->txtComment->setText("three members");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(stored("SCOTT", "KX_GRP"), (QStringList{"SCOTT.SCOTT_OS@LOCAL", "SCOTT.KX_GD1", "SCOTT.KX_GD2"}));
  EXPECT_EQ(row("SELECT GROUP_TYPE, NUMBER_OF_MEMBERS, COMMENTS FROM ALL_SCHEDULER_GROUPS WHERE GROUP_NAME = 'KX_GRP'"),
            "DB_DEST|3|three members");
  // The reload reads the members back in their order, split into their parts.
  EXPECT_EQ(members(w->lstSelect), (QStringList{"SCOTT|SCOTT_OS||LOCAL", "||SCOTT|KX_GD1", "||SCOTT|KX_GD2"}));
  EXPECT_FALSE(w->cmbType->isEnabled());

  // The last member to the top: the lists are sent whole, in the new order.
  select(w->lstSelect, {2});
  w->btnUpTopClick();
  EXPECT_EQ(members(w->lstSelect), (QStringList{"||SCOTT|KX_GD2", "SCOTT|SCOTT_OS||LOCAL", "||SCOTT|KX_GD1"}));
  EXPECT_TRUE(w->lstSelect->topLevelItem(0)->isSelected());
  server->clearLog();
  w->Compile();
  QString script;
  for (const QString& s : server->statements())
    if (s.contains("GROUP_MEMBER")) script += s;
  EXPECT_TRUE(script.contains("REMOVE_GROUP_MEMBER")) << script.toStdString();
  EXPECT_TRUE(script.contains("'SCOTT.KX_GD2,SCOTT.SCOTT_OS@LOCAL,SCOTT.KX_GD1'")) << script.toStdString();
  EXPECT_EQ(stored("SCOTT", "KX_GRP"), (QStringList{"SCOTT.KX_GD2", "SCOTT.SCOTT_OS@LOCAL", "SCOTT.KX_GD1"}));
  EXPECT_EQ(members(w->lstSelect), (QStringList{"||SCOTT|KX_GD2", "SCOTT|SCOTT_OS||LOCAL", "||SCOTT|KX_GD1"}));

  // Moving with nothing selected changes no order but marks the window;
  // the compile then finds nothing to send.
  w->lstSelect->clearSelection();
  w->btnDownClick();
  EXPECT_TRUE(w->Modified());
  Responder::instance().message("変更箇所が見つかりませんでした。");
  w->Compile();

  Responder::instance().messageWithChecks("グループを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("グループが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_GROUPS WHERE GROUP_NAME = 'KX_GRP'"), "0");
  for (const char* d : {"KX_GD1", "KX_GD2"})
    obj->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_DATABASE_DESTINATION('%1'); END;").arg(QLatin1String(d)));
}

TEST_F(GroupEditor, TypeChangeEmptiesTheMembersAndMovesTheSchema) {
  TfrmJobGroup* w = TfrmJobGroup::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  select(w->lstAll, {0});
  w->btnInsClick();
  w->btnInsClick();  // the same candidate twice gives two equal members
  EXPECT_EQ(w->lstSelect->topLevelItemCount(), 2);
  w->cmbType->setCurrentText("WINDOW");
  EXPECT_EQ(w->lstSelect->topLevelItemCount(), 0);
  EXPECT_EQ(w->cmbSchema()->currentText(), "SYS");
  EXPECT_FALSE(w->grpCredentials->isVisibleTo(w));
  EXPECT_EQ(w->lstSelect->columnCount(), 2);
  w->cmbType->setCurrentText("EXTERNAL_DEST");
  EXPECT_EQ(w->cmbSchema()->currentText(), "SCOTT");
  ASSERT_GE(w->lstAll->topLevelItemCount(), 1);
  EXPECT_EQ(w->lstAll->topLevelItem(0)->text(1), "LOCAL");
  // Refused before anything is built: the name names its field.
  w->txtName()->clear();
  Responder::instance().message("名前を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
}

// The scheduler list's group tab opens the group editor, new and existing.
TEST_F(GroupEditor, TheListOpensGroups) {
  if (obj->DBVerEx() < 11020000) GTEST_SKIP() << "groups come with 11.2";
  obj->ExecuteSQL("BEGIN DBMS_SCHEDULER.CREATE_GROUP(group_name => 'KX_GRP', group_type => 'DB_DEST', member => 'LOCAL'); END;");
  TfrmJobList* l = TfrmJobList::Create(obj);
  ASSERT_NE(l, nullptr);
  l->pagJobList->setCurrentWidget(l->Tab(jkGroup));
  EXPECT_TRUE(l->actNew->isEnabled());
  TkxListView* list = l->List(jkGroup);
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == "KX_GRP") list->topLevelItem(i)->setSelected(true);
  ASSERT_EQ(list->selectedItems().size(), 1);
  l->actOpen->trigger();
  auto* w = qobject_cast<TfrmJobGroup*>(TfrmObjectEditor::FindOpen("GROUP", obj, "SCOTT", "KX_GRP"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(members(w->lstSelect), QStringList{"|||LOCAL"});
  EXPECT_EQ(w->windowTitle(), "GROUP - SCOTT.KX_GRP @ " + obj->DatabaseName());
  EXPECT_TRUE(l->actShowHist->isEnabled());
}

class WindowGroup : public test::SchedEditorFixture {
 protected:
  WindowGroup()
      : SchedEditorFixture("SYSTEM", "MANAGER", "BEGIN DBMS_SCHEDULER.DROP_GROUP('SYS.KX_WGRP', force => TRUE); END;") {}
};

TEST_F(WindowGroup, NewWindowGroupAsksAndClosesItsWindow) {
  if (obj->DBVerEx() < 12010002) GTEST_SKIP() << "windows name their owner from 12.1.0.2";
  QPointer<TfrmJobGroup> w = TfrmJobGroup::Open(obj, "SYSTEM", QString(), 0);
  ASSERT_NE(w, nullptr);
  w->cmbType->setCurrentText("WINDOW");
  EXPECT_EQ(w->cmbSchema()->currentText(), "SYS");
  int monday = -1;
  for (int i = 0; i < w->lstAll->topLevelItemCount(); ++i) {
    EXPECT_EQ(w->lstAll->topLevelItem(i)->text(0), "SYS");
    if (w->lstAll->topLevelItem(i)->text(1) == "MONDAY_WINDOW") monday = i;
  }
  ASSERT_GE(monday, 0);
  w->lstAll->topLevelItem(monday)->setSelected(true);
  w->btnInsClick();
  EXPECT_EQ(w->lstSelect->topLevelItem(0)->text(0), "SYS");
  EXPECT_EQ(w->lstSelect->topLevelItem(0)->text(1), "MONDAY_WINDOW");
  w->txtName()->setText("KX_WGRP");
  // No: nothing is sent and the window stays.
  server->clearLog();
  Responder::instance().message("ウィンドウ・グループはSYSスキーマで作成される為、", ui::IDNO);
  EXPECT_THROW(w->Compile(), EAbort);
  for (const QString& s : server->statements()) EXPECT_FALSE(s.contains("CREATE_GROUP")) << s.toStdString();
  ASSERT_TRUE(w);
  Responder::instance().message("ウィンドウ・グループはSYSスキーマで作成される為、", ui::IDYES);
  w->Compile();
  QCoreApplication::processEvents();
  EXPECT_TRUE(!w || !w->isVisible());
  EXPECT_EQ(row("SELECT GROUP_TYPE, NUMBER_OF_MEMBERS FROM DBA_SCHEDULER_GROUPS WHERE OWNER = 'SYS' AND GROUP_NAME = 'KX_WGRP'"),
            "WINDOW|1");
  EXPECT_EQ(row("SELECT MEMBER_NAME FROM DBA_SCHEDULER_GROUP_MEMBERS WHERE OWNER = 'SYS' AND GROUP_NAME = 'KX_WGRP'").remove('"'),
            "SYS.MONDAY_WINDOW");
}

}  // namespace
}  // namespace kx::sched
