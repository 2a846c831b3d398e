// The options dialog: its storing rules, the checks on OK, and the
// settings that open windows follow at once.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QShortcut>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "app/test_objlist_fixture.h"
#include "app/usermenus.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "tools/optiondlg.h"
#include "tools/optionlogic.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

TEST(OptionLogic, StoredForms) {
  // Only doubled hour letters become hh24, in either case, so a single H passes through unchanged,
  // while mm or MM always becomes mi.
  EXPECT_EQ(TimeOracleOf("HH:mm:ss"), "hh24:mi:ss");
  EXPECT_EQ(TimeOracleOf("H:mm:ss"), "H:mi:ss");
  EXPECT_EQ(TimeOracleOf("hh:MM"), "hh24:mi");
  const QStringList cols = ExcelColumnItems();
  ASSERT_EQ(cols.size(), 256);
  EXPECT_EQ(cols[0], "A");
  EXPECT_EQ(cols[25], "Z");
  // The letters count in bijective base 26: index 52 is 2×26+0, giving B then A, and the last
  // index, 255, gives IV.
  EXPECT_EQ(cols[26], "AA");
  EXPECT_EQ(cols[51], "AZ");
  EXPECT_EQ(cols[52], "BA");
  EXPECT_EQ(cols[255], "IV");
  // All is stored only when the second flag alone is set; no flag set falls back to KeyOnly.
  EXPECT_EQ(GridUpdateModeStored(true, false), "KeyOnly");
  EXPECT_EQ(GridUpdateModeStored(false, true), "All");
  EXPECT_EQ(GridUpdateModeStored(false, false), "KeyOnly");
  EXPECT_EQ(StoredFolder(""), "");
  // The text is trimmed and one trailing separator is ensured; empty stays empty.
  EXPECT_EQ(StoredFolder(" /tmp/a "), "/tmp/a/");
  EXPECT_EQ(StoredFolder("/tmp/a/"), "/tmp/a/");
}

TEST(OptionLogic, ShortCutKeys) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int code;
  } cases[] = {
      {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, 24692},
      {Qt::Key_A, Qt::NoModifier, 0},  // a letter needs a modifier
      {Qt::Key_7, Qt::NoModifier, 0},
      {Qt::Key_A, Qt::ControlModifier, 16384 + 65},
      {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, 32768 + 8192 + 65},
      {Qt::Key_F1, Qt::NoModifier, 112},
      {Qt::Key_F10, Qt::NoModifier, 121},
      {Qt::Key_F11, Qt::NoModifier, 0},
      {Qt::Key_F12, Qt::ControlModifier, 0},
      {Qt::Key_Comma, Qt::NoModifier, 188},
      {Qt::Key_Slash, Qt::ControlModifier, 0},
      {Qt::Key_Return, Qt::ControlModifier, 0},
      {Qt::Key_Space, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ShortCutFromKey(c.key, c.mods), c.code);
  }
  // The code converts back to the same sequence it came from.
  EXPECT_EQ(ShortCutSequence(24692), QKeySequence("Ctrl+Shift+F5"));
  // The menus read the stored code the same way.
  EXPECT_EQ(app::ShortCutToKey(24692), ShortCutSequence(24692));
}

// Each case starts from default values, which pass as the last case shows, and breaks one or two
// fields. When two are broken, the earlier check wins: zero diagram and grid font sizes report the
// diagram message. The edges 255, 65535 and 100 pass, while 256, 65536 and 101 fail.
TEST(OptionLogic, ChecksStopAtTheFirstFailure) {
  QTemporaryDir home;
  // An existing home with bin but without lib/libclntsh.so fails on the missing library, and the
  // message names its full path.
  QDir().mkpath(home.path() + "/bin");
  struct Case {
    std::function<void(OptionCheckValues&)> set;
    const char* page;
    QString message;
  } cases[] = {
      {[](OptionCheckValues& v) { v.diagramFontSize = 0, v.gridFontSize = 0; }, "SQL実行",
       "ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.gridFontSize = 0; }, "SQL実行", "グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.dataFontSize = 0, v.defTopRecord = 0; }, "データ",
       "サイズ(pt)は1以上の整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.sqlTop = 65536; }, "外部出力", "開始行は1から65535までの整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.matrixRow = 0; }, "外部出力", "頁行数は1から65535までの整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.matrixCol = 256; }, "外部出力", "桁数は1から255までの整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.outputBuf = 0; }, "詳細設定", "DBMS_OUTPUT バッファは1以上の整数で入力して下さい。"},
      {[](OptionCheckValues& v) { v.oracleHome = "/nonexistent/home"; }, "詳細設定", "指定されたフォルダが見つかりません。"},
      {[&](OptionCheckValues& v) { v.oracleHome = home.path(); }, "詳細設定",
       "OCI_DLLが見つかりません\n" + home.path() + "/lib/libclntsh.so"},
      {[](OptionCheckValues& v) { v.sqlPlus = "/nonexistent/sqlplus"; }, "詳細設定", "指定したSQL*Plusが存在していません。"},
      {[](OptionCheckValues& v) { v.idxRebuild = 101; }, "詳細設定",
       "INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"},
      {[](OptionCheckValues& v) { v.matrixCol = 255, v.sqlTop = 65535, v.idxRebuild = 100; }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    OptionCheckValues v;
    c.set(v);
    const OptionCheckFailure f = CheckOptionValues(v);
    EXPECT_EQ(f.page, QString::fromUtf8(c.page));
    EXPECT_EQ(f.message, c.message);
  }
}

// The dialog writes the global kxOption and SQLFormatOption on OK, so both are saved here and
// restored on tear-down.
class OptionDialog : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOption = kxOption;
    savedFormat = SQLFormatOption;
    // Folders as the dialog stores them, so loading and storing changes nothing.
    for (QString* f : {&kxOption.FileDir, &kxOption.ExcelDir, &kxOption.CSVDir, &kxOption.TempDir,
                       &kxOption.SaveBeforeSrcDir, &kxOption.SaveAfterSrcDir})
      *f = StoredFolder(*f);
    kxOption.SQLPlus.clear();
    kxOption.OracleHome.clear();
  }
  void TearDown() override {
    kxOption = savedOption;
    SQLFormatOption = savedFormat;
    ObjListFixture::TearDown();
  }
  // Runs the dialog; `drive` acts on it and returns the dialog's result.
  bool run(std::function<int(TfrmOption&)> drive) {
    Responder::instance().dialog("frmOption", [drive](QDialog& d) {
      auto* w = qobject_cast<TfrmOption*>(&d);
      return w ? drive(*w) : int(QDialog::Rejected);
    });
    return TfrmOption::ShowWindow();
  }
  // The result is Accepted only when the checks pass; after a failed check the dialog stays open
  // with result 0.
  static int clickOk(TfrmOption& d) {
    d.btnOk->click();
    return d.result();
  }
  // The search walks every item of the shortcut tree, nested ones included, and returns the first
  // whose caption matches, or null.
  QTreeWidgetItem* node(TfrmOption& d, const QString& caption) {
    for (QTreeWidgetItemIterator i(d.lstShortCut); *i; ++i)
      if ((*i)->text(0) == caption) return *i;
    return nullptr;
  }

  TkxOption savedOption;
  TSQLFormatOption savedFormat;
};

TEST_F(OptionDialog, LoadThenStoreChangesNothing) {
  // Values the dialog cannot show as stored: an unknown update mode loads as the key-only choice
  // and is stored back as KeyOnly, the only expected difference. Left and top are zero-based, so
  // 255 selects IV and 0 shows as row 1.
  kxOption.GridUpdateMode = "Foo";
  kxOption.ExcelLeft = 255;
  kxOption.ExcelTop = 0;
  kxOption.TimeDisplay = "HH:mm:ss";
  kxOption.TimeOracle = "hh24:mi:ss";
  const TkxOption before = kxOption;
  const TSQLFormatOption formatBefore = SQLFormatOption;
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  ASSERT_TRUE(run([&](TfrmOption& d) {
    EXPECT_EQ(d.cmbSQLLeft->count(), 256);
    EXPECT_EQ(d.cmbSQLLeft->currentText(), "IV");
    EXPECT_EQ(d.control<TkxNumEdit>("txtSQLTop")->text(), "1");
    EXPECT_TRUE(d.rdoKeyOnly->isChecked());
    // The formatting page is there but its tab is never shown.
    EXPECT_FALSE(d.pagOption->isTabVisible(d.pagOption->indexOf(d.control<QWidget>("TabFormat"))));
    EXPECT_FALSE(d.txtFormat->toPlainText().isEmpty());
    // With KX_SHOTS set, each visible tab is saved as options_N.png, with N counted from 1 by tab
    // index.
    if (!shots.isEmpty()) {
      d.resize(800, 640);
      for (int i = 0; i < d.pagOption->count(); ++i) {
        if (!d.pagOption->isTabVisible(i)) continue;
        d.pagOption->setCurrentIndex(i);
        d.grab().save(shots + QStringLiteral("/options_%1.png").arg(i + 1));
      }
    }
    return clickOk(d);
  }));
  TkxOption expected = before;
  expected.GridUpdateMode = "KeyOnly";
  EXPECT_EQ(kxOption, expected);
  EXPECT_EQ(SQLFormatOption, formatBefore);
}

TEST_F(OptionDialog, FailedCheckKeepsTheDialogOpenOnItsPage) {
  kxOption.TreeSort = 0;
  const bool ok = run([&](TfrmOption& d) {
    d.control<TkxNumEdit>("txtDiagramFontSize")->setText("0");
    d.control<TkxNumEdit>("txtGridFontSize")->setText("");
    // The grid size is also invalid, but only the diagram message is expected, because the first
    // failure stops the checks and switches to its page.
    Responder::instance().message("ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。");
    d.btnOk->click();
    EXPECT_EQ(d.pagOption->tabText(d.pagOption->currentIndex()), "SQL実行");
    EXPECT_EQ(d.result(), 0);
    // Changing the tree order and cancelling stores nothing.
    if (auto* g = d.findChild<QGroupBox*>("rdoSort"))
      g->findChildren<QRadioButton*>().value(1)->setChecked(true);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(kxOption.TreeSort, 0);
}

TEST_F(OptionDialog, OkAppliesShortcutsAndTreeOrderAtOnce) {
  // An open object window is needed to see the tree order take effect at once through btnTree2.
  TfrmObject* obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
  ASSERT_NE(obj, nullptr);
  kxOption.TreeSort = 0;
  QAction* commit = main->Action("actDBCommit");
  QAction* rollback = main->Action("actDBRollback");
  ASSERT_TRUE(commit && rollback);
  // Giving rollback Ctrl+Shift+F6 makes the same key on commit a duplicate, which is refused with
  // a message, so commit keeps its key until F5.
  rollback->setShortcut(QKeySequence("Ctrl+Shift+F6"));
  ASSERT_TRUE(run([&](TfrmOption& d) {
    QTreeWidgetItem* c = node(d, commit->text().remove('&'));
    QTreeWidgetItem* r = node(d, rollback->text().remove('&'));
    EXPECT_TRUE(c && r);
    if (!c || !r) return int(QDialog::Rejected);
    d.lstShortCut->setCurrentItem(c);
    d.lstShortCutKeyUp(Qt::Key_A, Qt::NoModifier);  // ignored: a letter without modifier
    d.lstShortCutKeyUp(Qt::Key_F11, Qt::NoModifier);  // ignored
    // The refused keys left the caption column unchanged.
    EXPECT_EQ(c->text(1), commit->shortcut().toString(QKeySequence::NativeText));
    Responder::instance().message("同じショートカットが既に存在しています。");
    d.lstShortCutKeyUp(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    d.lstShortCutKeyUp(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(c->text(1), QKeySequence("Ctrl+Shift+F5").toString(QKeySequence::NativeText));
    d.lstShortCut->setCurrentItem(r);
    // Space converts to code 0, which clears the item, so after OK the rollback action has no
    // shortcut.
    d.lstShortCutKeyUp(Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(r->text(1), "");
    // The second radio button is tree order 1; OK stores it and the open object window switches to
    // btnTree2 at once.
    d.findChild<QGroupBox*>("rdoSort")->findChildren<QRadioButton*>().value(1)->setChecked(true);
    return clickOk(d);
  }));
  EXPECT_EQ(commit->shortcut(), QKeySequence("Ctrl+Shift+F5"));
  EXPECT_TRUE(rollback->shortcut().isEmpty());
  EXPECT_EQ(kxOption.TreeSort, 1);
  EXPECT_TRUE(obj->btnTree2()->isChecked());
}

// The dialog's help shortcut must be off while the shortcut list has focus, so that F1 reaches the
// list and is assigned; it comes back once focus leaves.
TEST_F(OptionDialog, F1IsAKeyToAssignOnlyInTheShortcutList) {
  run([&](TfrmOption& d) {
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(d.FHelpKey->isEnabled());
    QTreeWidgetItem* item = nullptr;
    // The first item with a parent is picked, which skips the top-level items.
    for (QTreeWidgetItemIterator i(d.lstShortCut); *i && !item; ++i)
      if ((*i)->parent()) item = *i;
    EXPECT_NE(item, nullptr);
    if (!item) return int(QDialog::Rejected);
    d.pagOption->setCurrentWidget(d.lstShortCut->parentWidget());
    d.lstShortCut->setCurrentItem(item);
    d.lstShortCut->setFocus();
    // Events are processed so the focus-change handling runs before the shortcut's state is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(d.FHelpKey->isEnabled());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier), release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(d.lstShortCut, &press);
    QApplication::sendEvent(d.lstShortCut, &release);
    EXPECT_EQ(item->text(1), QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText));
    d.btnCancel->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(d.FHelpKey->isEnabled());
    return int(QDialog::Rejected);
  });
}

// The dialog is built twice, with the builder group shown and hidden, and page 2 is measured.
// Without the group, both the SQL*Plus edit and its group are 240 pixels taller.
TEST_F(OptionDialog, TheSqlPlusCommandsGrowWithoutTheBuilderGroup) {
  auto heights = [](bool builder) {
    kxOption.ShowSqlBuilder = builder;
    TfrmOption d;
    d.resize(800, 720);
    d.show();
    d.pagOption->setCurrentIndex(2);
    QApplication::processEvents();
    return std::pair{d.findChild<QWidget*>("txtSQLPlusOP")->height(), d.findChild<QWidget*>("grpSqlPlusCommand")->height()};
  };
  const auto with = heights(true), without = heights(false);
  EXPECT_EQ(without.first - with.first, 240);
  EXPECT_EQ(without.second - with.second, 240);
}

}  // namespace
