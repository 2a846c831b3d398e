// The SQL history dialog: choosing, deleting, moving and registering.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "sqlexec/sqlhistory.h"
#include "sqlexec/sqllogdlg.h"
#include "sqlexec/sqlmemo.h"
#include "support/responder.h"
#include "support/testenv.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;

namespace {

class SqlLogDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    kxOption.TempDir = dir.path() + "/";
    SQLHistoryList.clear();
    SQLFavoriteList.clear();
    for (int n = 5; n >= 1; --n) {
      WriteUserFile(dir.path() + "/" + HistoryFileName(n), ("SELECT " + QString::number(n) + " FROM DUAL").toUtf8());
      SQLHistoryList << HistoryFileName(n);
    }
  }
  void TearDown() override {
    SQLHistoryList.clear();
    SQLFavoriteList.clear();
  }
  QString read(const QString& name) {
    QFile f(dir.path() + "/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
  }
  static void selectRows(TfrmSQLLog& d, std::initializer_list<int> rows) {
    d.lstSQL()->clearSelection();
    for (int r : rows) d.lstSQL()->topLevelItem(r)->setSelected(true);
    d.lstSQL()->setCurrentItem(d.lstSQL()->topLevelItem(*rows.begin()), 0, QItemSelectionModel::NoUpdate);
  }
  kx::test::FreshStore store;
  QTemporaryDir dir;
};

TEST_F(SqlLogDialog, DoubleClickOnTheThirdRowReturnsIt) {
  QString preview;
  Responder::instance().dialog("frmSQLLog", [&](QDialog& dlg) {
    auto& d = static_cast<TfrmSQLLog&>(dlg);
    EXPECT_EQ(d.lstSQL()->topLevelItemCount(), 5);
    EXPECT_EQ(d.lstSQL()->topLevelItem(2)->text(1), QStringLiteral("SELECT 3 FROM DUAL"));
    selectRows(d, {2});
    preview = d.txtSQL()->PlainText();
    emit d.lstSQL()->itemDoubleClicked(d.lstSQL()->topLevelItem(2), 0);
    return d.result();
  });
  EXPECT_EQ(TfrmSQLLog::ShowWindow(nullptr), QStringLiteral("H2"));
  EXPECT_EQ(preview, QStringLiteral("SELECT 3 FROM DUAL"));
}

TEST_F(SqlLogDialog, ExitAndCloseBoxChooseNothing) {
  Responder::instance().dialog("frmSQLLog", [](QDialog& d) {
    d.findChild<QPushButton*>("btnExit")->click();
    return d.result();
  });
  EXPECT_EQ(TfrmSQLLog::ShowWindow(nullptr), QStringLiteral("H-1"));
  Responder::instance().dialog("frmSQLLog", [](QDialog& dlg) {
    auto& d = static_cast<TfrmSQLLog&>(dlg);
    d.pagSQLList()->setCurrentIndex(1);
    d.reject();
    return d.result();
  });
  EXPECT_EQ(TfrmSQLLog::ShowWindow(nullptr), QStringLiteral("F-1"));
}

TEST_F(SqlLogDialog, DeletingTwoRowsWritesTheIndexAndKeepsTheFiles) {
  Responder::instance().dialog("frmSQLLog", [](QDialog& dlg) {
    auto& d = static_cast<TfrmSQLLog&>(dlg);
    selectRows(d, {0, 1});
    d.btnDelClick();
    EXPECT_EQ(d.lstSQL()->topLevelItemCount(), 3);
    d.btnExitClick();
    return d.result();
  });
  TfrmSQLLog::ShowWindow(nullptr);
  EXPECT_EQ(SQLHistoryList, (QStringList{"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}));
  EXPECT_EQ(read("SQLLOG.IDX"), QString::fromUtf8("\xEF\xBB\xBFSQLLOG3.SQL\r\nSQLLOG2.SQL\r\nSQLLOG1.SQL\r\n"));
  EXPECT_NE(read("SQLLOG5.SQL"), QStringLiteral("<missing>"));
}

TEST_F(SqlLogDialog, RegisteringTwoRowsKeepsTheHistoryOrder) {
  Responder::instance()
      .dialog("frmSQLLog",
              [](QDialog& dlg) {
                auto& d = static_cast<TfrmSQLLog&>(dlg);
                selectRows(d, {1, 3});
                d.btnRegistClick();
                d.btnExitClick();
                return d.result();
              })
      .message("お気に入りSQLに登録しました。");
  TfrmSQLLog::ShowWindow(nullptr);
  // The fourth row is taken first (number 1); the second gets 2 and ends on top.
  EXPECT_EQ(SQLFavoriteList, (QStringList{"SQLLOGF2.SQL お気に入りSQL", "SQLLOGF1.SQL お気に入りSQL"}));
  EXPECT_TRUE(read("SQLLOGF1.SQL").endsWith("SELECT 2 FROM DUAL"));
  EXPECT_TRUE(read("SQLLOGF2.SQL").endsWith("SELECT 4 FROM DUAL"));
  EXPECT_TRUE(read("SQLLOGF.IDX").contains("SQLLOGF2.SQL お気に入りSQL\r\nSQLLOGF1.SQL お気に入りSQL\r\n"));
}

TEST_F(SqlLogDialog, MovingSeveralRowsIsRefused) {
  Responder::instance()
      .dialog("frmSQLLog",
              [](QDialog& dlg) {
                auto& d = static_cast<TfrmSQLLog&>(dlg);
                selectRows(d, {0, 1});
                d.btnDownClick();
                selectRows(d, {0});
                d.btnDownClick();
                d.btnExitClick();
                return d.result();
              })
      .message("同時に複数行を移動する事は出来ません。");
  TfrmSQLLog::ShowWindow(nullptr);
  EXPECT_EQ(SQLHistoryList.mid(0, 2), (QStringList{"SQLLOG4.SQL", "SQLLOG5.SQL"}));
}

TEST_F(SqlLogDialog, RenamingAFavouriteTrimsTheName) {
  WriteUserFile(dir.path() + "/SQLLOGF1.SQL", "SELECT 1 FROM DUAL");
  SQLFavoriteList << "SQLLOGF1.SQL お気に入りSQL";
  Responder::instance().dialog("frmSQLLog", [](QDialog& dlg) {
    auto& d = static_cast<TfrmSQLLog&>(dlg);
    d.pagSQLList()->setCurrentIndex(1);
    EXPECT_EQ(d.lstSQL()->topLevelItem(0)->text(0), QStringLiteral("お気に入りSQL"));
    d.lstSQL()->topLevelItem(0)->setText(0, "  my query ");
    d.btnExitClick();
    return d.result();
  });
  TfrmSQLLog::ShowWindow(nullptr);
  EXPECT_EQ(SQLFavoriteList, QStringList{"SQLLOGF1.SQL my query"});
  EXPECT_TRUE(read("SQLLOGF.IDX").contains("SQLLOGF1.SQL my query\r\n"));
}

}  // namespace
