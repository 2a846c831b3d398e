// The SQL-to-source panel driven as a user drives it: rules chosen, added,
// updated and deleted, conversions to the clipboard and back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "editor/kxmemo.h"
#include "editor/sqlsourcepanel.h"
#include "platform/ui/modal.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

struct SourcePanelFixture : ::testing::Test {
  test::FreshStore store;
  std::unique_ptr<TkxMemo> memo = std::make_unique<TkxMemo>();
  std::unique_ptr<TfraSQLSource> panel = std::make_unique<TfraSQLSource>();
  void SetUp() override {
    panel->SetEditor(memo.get());
    panel->ShowData();
  }
  test::Responder& R() { return test::Responder::instance(); }
  void Add(const QString& name) {
    R().input(QStringLiteral("ルール名を入力して下さい。"), name).message(QStringLiteral("ルールを追加しました。"));
    panel->btnRuleAdd->click();
  }
};

TEST_F(SourcePanelFixture, DelphiRuleToTheClipboardAndBack) {
  EXPECT_EQ(panel->cmbRule->count(), 11);
  EXPECT_EQ(panel->cmbRule->currentIndex(), 0);
  EXPECT_FALSE(panel->btnRuleDel->isEnabled());
  panel->cmbRule->setCurrentIndex(6);
  EXPECT_EQ(panel->txtRowSt->text(), "sql := sql + ");
  memo->SetText("SELECT 'A' FROM T");
  R().message(QStringLiteral("クリップボードへ転送しました。"));
  panel->ToSource();
  EXPECT_EQ(QApplication::clipboard()->text(), "sql := sql + ' SELECT ''A'' FROM T';");
  EXPECT_EQ(memo->Text(), "SELECT 'A' FROM T");  // the editor keeps its text
  memo->SetText(QApplication::clipboard()->text());
  panel->ToSql();
  EXPECT_EQ(memo->Text(), " SELECT 'A' FROM T");
  EXPECT_EQ(memo->TEditor::SelText(), " SELECT 'A' FROM T");
}

TEST_F(SourcePanelFixture, PartOfALineConvertsTheWholeLine) {
  memo->SetText("SELECT \"C\"\r\nFROM T");
  memo->TEditor::SetSelStart(3);
  memo->TEditor::SetSelLength(2);
  R().message(QStringLiteral("クリップボード"));
  panel->ToSource();
  EXPECT_EQ(QApplication::clipboard()->text(), "sql = sql + \" SELECT \\\"C\\\"\";");
  EXPECT_EQ(memo->TEditor::SelText(), "SELECT \"C\"");
}

TEST_F(SourcePanelFixture, UserRuleNamedLikeABuiltInKeepsItsOwnValues) {
  panel->cmbRule->setCurrentIndex(4);  // C#
  panel->txtRowSt->setText("s += ");
  Add("C#");
  EXPECT_EQ(panel->cmbRule->count(), 12);
  EXPECT_EQ(panel->cmbRule->currentIndex(), 11);
  EXPECT_TRUE(panel->btnRuleUpd->isEnabled());
  // Another panel, as after a restart, lists and chooses it.
  TfraSQLSource other;
  other.ShowData();
  EXPECT_EQ(other.cmbRule->currentIndex(), 11);
  EXPECT_EQ(other.txtRowSt->text(), "s += ");
  other.cmbRule->setCurrentIndex(4);
  EXPECT_EQ(other.txtRowSt->text(), "sql = sql + ");
  // Update and delete.
  panel->txtRowEd->setText("!");
  R().message(QStringLiteral("を更新しますか"), ui::IDYES).message(QStringLiteral("ルールを更新しました。"));
  panel->btnRuleUpd->click();
  R().message(QStringLiteral("を削除しますか"), ui::IDYES).message(QStringLiteral("ルールを削除しました。"));
  panel->btnRuleDel->click();
  EXPECT_EQ(panel->cmbRule->count(), 11);
  EXPECT_EQ(panel->cmbRule->currentText(), "Java、C++");
  TfraSQLSource third;
  third.ShowData();
  EXPECT_EQ(third.cmbRule->count(), 11);
  EXPECT_EQ(third.cmbRule->currentIndex(), 0);
}

TEST_F(SourcePanelFixture, AddingRefusesBadNamesAndTheThirtyFirst) {
  R().input(QStringLiteral("ルール名"), "  ").message(QStringLiteral("ルール名の空白は指定できません。"));
  panel->btnRuleAdd->click();
  Add("R1");
  R().input(QStringLiteral("ルール名"), " R1 ").message(QStringLiteral("ルール名【 R1 】は既に登録されています。"));
  panel->btnRuleAdd->click();
  for (int i = 2; i <= 30; ++i) Add(QString("R%1").arg(i));
  EXPECT_EQ(panel->cmbRule->count(), 41);
  R().message(QStringLiteral("ルールの追加は最大30件です。"));
  panel->btnRuleAdd->click();
  // A freed slot is filled again.
  panel->cmbRule->setCurrentIndex(11);
  R().message(QStringLiteral("削除しますか"), ui::IDYES).message(QStringLiteral("削除しました"));
  panel->btnRuleDel->click();
  Add("again");
  TfraSQLSource other;
  other.ShowData();
  EXPECT_EQ(other.cmbRule->itemText(11), "again");  // slot order
}

}  // namespace
}  // namespace kx
