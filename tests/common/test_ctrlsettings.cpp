/*
 * Checks the control-settings helpers: colour lines, the colour dialog and its custom colours kept
 * in the registry, fonts chosen by widget kind, ExitActiveControl, deep copies of export and
 * import object data, and the help lookup. The colour dialog runs through the Responder, which
 * answers it by name inside the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "common/ctrlsettings.h"
#include "common/htmlhelp.h"
#include "common/kxoption.h"
#include "platform/registry/registry.h"
#include "support/responder.h"
#include "support/testenv.h"

using namespace kx;
using kx::test::Responder;

namespace {

TEST(CtrlSettings, ColourLinesKeepThePlatformsByteOrder) {
  // Channels are written blue, green, red in hex, so (0x11, 0x22, 0x33) becomes 332211; a line
  // that does not parse reads as black.
  EXPECT_EQ(ColorLine('A', QColor(0x11, 0x22, 0x33)), "ColorA=332211");
  EXPECT_EQ(ColorFromLine("ColorB=332211"), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(ColorFromLine("garbage"), QColor(0, 0, 0));
}

TEST(CtrlSettings, ColourDialogKeepsCustomColoursAlsoAfterCancel) {
  // A fresh store starts with no saved colours, so all sixteen custom colours are black when the
  // dialog opens.
  kx::test::FreshStore store;
  Responder::instance().dialog("ColorDialog", [](QDialog& d) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(QColorDialog::customColor(i), QColor(0, 0, 0));
    QColorDialog::setCustomColor(2, QColor(0x10, 0x20, 0x30));
    return int(QDialog::Rejected);
  });
  QColor c(Qt::red);
  // Cancel returns false and leaves c alone, yet the custom colours are still saved.
  EXPECT_FALSE(ExecuteColorDialog(nullptr, c));
  EXPECT_EQ(c, QColor(Qt::red));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Quellmark\\KXO21\\COLORS", false));
  EXPECT_EQ(reg.GetValueNames().size(), 16);
  // Slot 2 is saved under letter C and slot 15 under P, with channels reversed as in ColorLine.
  EXPECT_EQ(reg.ReadString("Color_C"), "ColorC=302010");
  EXPECT_EQ(reg.ReadString("Color_P"), "ColorP=000000");
  reg.CloseKey();
  Responder::instance().dialog("ColorDialog", [](QDialog& d) {
    // The colour set in the cancelled run is still present when the dialog opens again.
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0x10, 0x20, 0x30));
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(1, 2, 3));
    d.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ExecuteColorDialog(nullptr, c));
  EXPECT_EQ(c, QColor(1, 2, 3));
}

TEST(CtrlSettings, DataFontForGridsEditorFontForMemos) {
  QTableView grid;
  ApplyControlSettings(&grid);
  // Table views take the data font size with fixed pitch, plain text edits take the editor font
  // size, and other widgets keep their font.
  EXPECT_EQ(grid.font().pointSize(), kxOption.DataFontSize);
  EXPECT_TRUE(grid.font().fixedPitch());
  QPlainTextEdit memo;
  ApplyControlSettings(&memo);
  EXPECT_EQ(memo.font().pointSize(), EditorSettings.FontSize);
  QLineEdit other;
  const QFont before = other.font();
  ApplyControlSettings(&other);
  EXPECT_EQ(other.font(), before);
}

TEST(CtrlSettings, ExitActiveControlRunsTheExitStep) {
  QLineEdit edit;
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  QApplication::processEvents();
  int finished = 0;
  QObject::connect(&edit, &QLineEdit::editingFinished, [&] { ++finished; });
  edit.setText("typed");
  edit.setModified(true);
  // The edit needs focus, so the window is shown and activated first; ExitActiveControl then makes
  // it finish editing exactly once.
  ExitActiveControl();
  EXPECT_EQ(finished, 1);
}

TEST(CtrlSettings, CopiesHoldEveryField) {
  GTEXPTObjInf src;
  src.bCreate = true;
  src.tEXPTInf.sDefDir = "DIR";
  src.tEXPTInf.wLocationInf << GTEXPTLocationInf{"D1", "a.csv"};
  auto copy = CopyEXPTObjInf(src);
  EXPECT_TRUE(copy->bCreate);
  EXPECT_EQ(copy->tEXPTInf.wLocationInf.size(), 1);
  EXPECT_EQ(copy->tEXPTInf.wLocationInf[0].sLocation, "a.csv");
  GTIMPTObjInf i;
  i.tIMPTInf.sSQL = "x";
  EXPECT_EQ(CopyIMPTObjInf(i)->tIMPTInf.sSQL, "x");
}

TEST(HtmlHelp, OpensThePageOfTheContextOnlyWithAHelpFolder) {
  THTMLHelp help;
  QList<QUrl> opened;
  // OpenUrl is replaced so the test records pages instead of opening them.
  help.OpenUrl = [&](const QUrl& u) {
    opened << u;
    return true;
  };
  help.SetHelpFolder(kx::test::tempRoot() + "/nohelp");
  bool callHelp = true;
  EXPECT_FALSE(help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 20400, callHelp));
  EXPECT_TRUE(callHelp);
  // Without a help folder, the context request is not handled: callHelp stays true and nothing
  // opens.
  EXPECT_TRUE(opened.isEmpty());

  const QString dir = kx::test::tempRoot() + "/help/";
  QDir().mkpath(dir);
  QFile(dir + "20400.html").open(QIODevice::WriteOnly);
  help.SetHelpFolder(dir);
  EXPECT_FALSE(help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 20400, callHelp));
  EXPECT_FALSE(callHelp);
  // Every call returns false. A context without a page and the finder both open index.html. The
  // popup position takes x from the low 16 bits and y from the high bits. Command 42 opens
  // nothing, so three pages open in all.
  EXPECT_FALSE(help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 99999, callHelp));
  EXPECT_FALSE(help.OnApplicationHelp(THTMLHelp::HELP_FINDER, 0, callHelp));
  EXPECT_FALSE(help.OnApplicationHelp(THTMLHelp::HELP_SETPOPUP_POS, (7 << 16) | 5, callHelp));
  EXPECT_FALSE(help.OnApplicationHelp(42, 0, callHelp));
  ASSERT_EQ(opened.size(), 3);
  EXPECT_TRUE(opened[0].toLocalFile().endsWith("/20400.html"));
  EXPECT_TRUE(opened[1].toLocalFile().endsWith("/index.html"));
  EXPECT_TRUE(opened[2].toLocalFile().endsWith("/index.html"));
  EXPECT_EQ(help.PopupPos(), QPoint(5, 7));
}

}  // namespace
