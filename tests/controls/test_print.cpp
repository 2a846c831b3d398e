/*
 * Tests the print pipeline from recording to output: page recording in TkxPrintdata, millimetre
 * geometry of TkxPrinter, the print dialog and preview flows, copy and page-range expansion, and
 * text layout across pages. PrintFixture points the shared TkxPrinter at a PDF in a temporary
 * directory, set to A4 portrait with zero margins, and restores the global print options after
 * each test. Results are read back by running the pdfinfo and pdftotext tools. Dialogs are
 * answered through chained Responder callbacks, one per expected dialog name, which set fields,
 * press buttons found by object name and return the dialog result.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/kxoption.h"
#include "controls/preview.h"
#include "controls/printdlg.h"
#include "controls/printer.h"
#include "support/responder.h"

using namespace kx;
using kx::test::Responder;

namespace {

// Waits up to 30 seconds and returns only standard output; a tool that cannot start yields an
// empty string.
QString run(const QString& prog, const QStringList& args) {
  QProcess p;
  p.start(prog, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns -1 when no "Pages:" line appears, for example when pdfinfo produced no output.
int pdfPages(const QString& pdf) {
  const QString info = run("pdfinfo", {pdf});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// Extracts one page per call by setting -f and -l to the same page; -layout keeps the text
// positions, and "-" writes to standard output.
QStringList pdfPageTexts(const QString& pdf, int pages) {
  QStringList r;
  for (int i = 1; i <= pages; ++i)
    r << run("pdftotext", {"-layout", "-f", QString::number(i), "-l", QString::number(i), pdf, "-"});
  return r;
}

struct PrintFixture : ::testing::Test {
  // The directory is removed after the test unless KX_KEEP_PDF is set to a non-empty value, which
  // keeps the PDF for inspection.
  QTemporaryDir dir{QDir::tempPath() + "/kxprint-XXXXXX"};
  QString pdf;
  TkxPrintOption savedOption;
  void SetUp() override {
    // Tests change the global kxPrintOption, so it is copied here and restored in TearDown.
    savedOption = kxPrintOption;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KX_KEEP_PDF"));
    pdf = dir.filePath("out.pdf");
    // The printer is a shared instance, so its output file and page settings are reset before
    // every test and Refresh is called after the change.
    QPrinter* p = TkxPrinter::Instance().Platform();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Portrait);
    p->setFullPage(false);
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    TkxPrinter::Instance().Refresh();
  }
  void TearDown() override { kxPrintOption = savedOption; }

  // Lines that fill exactly `pages` pages less half a page.
  QStringList lines(double pages) {
    // The point size converts to device pixels as size * DPIY / 72; 10 points at 600 dpi gives 83
    // pixels.
    TkxPrinter& prn = TkxPrinter::Instance();
    QFont f(kxPrintOption.FontName);
    f.setPixelSize(qRound(kxPrintOption.FontSize * prn.DPIY() / 72.0));
    const int h = prn.GetPrintableHeight(kxPrintOption.MMTopMargin, kxPrintOption.MMBottomMargin);
    // Lines per page is the printable height between the option margins divided by the font's line
    // spacing, truncated.
    const int perPage = h / QFontMetrics(f).lineSpacing();
    QStringList r;
    // Each line is LINE, a four-digit zero-padded index, a tab and END, so its first eight
    // characters identify it uniquely.
    for (int i = 0; i < int(perPage * pages); ++i) r << QStringLiteral("LINE%1\tEND").arg(i, 4, 10, QChar('0'));
    return r;
  }
  // Builds a Responder callback that clicks the named button and returns the resulting dialog
  // result.
  static std::function<int(QDialog&)> press(const char* button) {
    return [button](QDialog& d) {
      d.findChild<QPushButton*>(button)->click();
      return d.result();
    };
  }
};

// Before BeginDoc, NewPage, EndDoc and Canvas all throw TkxPrintdataError carrying the not-started
// message.
TEST(PrintData, StatesAndMisuse) {
  TkxPrintdata store;
  EXPECT_EQ(store.PageCount(), 0);
  struct Case {
    std::function<void()> call;
    const char* message;
  } idle[] = {
      {[&] { store.NewPage(); }, "印刷が開始されていません。"},
      {[&] { store.EndDoc(); }, "印刷が開始されていません。"},
      {[&] { store.Canvas(); }, "印刷が開始されていません。"},
  };
  for (const Case& c : idle) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const TkxPrintdataError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
  store.BeginDoc();
  EXPECT_EQ(store.PageCount(), 1);
  // A font set on the canvas of page one is used to check that NewPage carries it over.
  QFont f = store.Canvas()->font();
  f.setFamily("Courier");
  f.setPixelSize(77);
  store.Canvas()->setFont(f);
  store.Canvas()->drawText(10, 10, "page one");
  // Reading a page before EndDoc throws.
  try {
    store.GetPage(0);
    ADD_FAILURE() << "page read while recording";
  } catch (const TkxPrintdataError& e) {
    EXPECT_EQ(e.message(), "印刷が完了していません。");
  }
  // NewPage keeps the canvas font, so family and pixel size carry over to the new page.
  store.NewPage();
  EXPECT_EQ(store.Canvas()->font().pixelSize(), 77);
  EXPECT_EQ(store.Canvas()->font().family(), f.family());
  // A second BeginDoc throws and leaves the page count at 2.
  try {
    store.BeginDoc();
    ADD_FAILURE() << "second BeginDoc";
  } catch (const TkxPrintdataError& e) {
    EXPECT_EQ(e.message(), "既に印刷が開始されています。");
  }
  EXPECT_EQ(store.PageCount(), 2);
  store.EndDoc();
  EXPECT_FALSE(store.GetPage(0).isNull());
  // After EndDoc an out-of-range page index throws, and so does Canvas.
  EXPECT_THROW(store.GetPage(2), std::exception);
  EXPECT_THROW(store.Canvas(), TkxPrintdataError);
}

TEST(Printer, MillimetreConversions) {
  TkxPrinter prn;
  TkxPrinterGeometry g;
  g.DPIX = 600;
  g.DPIY = 300;
  g.PaperSize = {4960, 3508};
  g.PrintableSize = {4800, 3400};
  g.LeftMargin = 100;
  g.TopMargin = 50;
  g.RightMargin = 60;
  g.BottomMargin = 58;
  prn.SetGeometry(g);
  EXPECT_EQ(prn.MMToDPIX(25.4), 600);
  EXPECT_EQ(prn.MMToDPIY(25.4), 300);
  EXPECT_EQ(prn.MMToDPIX(0.0423), 1);
  EXPECT_DOUBLE_EQ(prn.DPIXToMM(600), 25.4);
  // With zero requested margins the printable size is returned unchanged.
  EXPECT_EQ(prn.GetPrintableWidth(0, 0), 4800);
  EXPECT_EQ(prn.GetPrintableHeight(0, 0), 3400);
  // A wider requested margin wins over the unprintable edge.
  EXPECT_EQ(prn.GetPrintableWidth(25.4, 0), 4960 - 600 - 60);
}

// Two and a half pages of lines become three pages, each with the title at the top and its page
// number as the last non-blank row.
TEST_F(PrintFixture, ThreePageTextPrintsWithTitleAndPageNumbers) {
  const QStringList text = lines(2.5);
  int runs = 0;
  Responder::instance().dialog("TfrmPrint", press("btnOk"));
  // After OK the callback runs once and records the pages that are then sent to the PDF.
  TfrmPrint::ShowWindow("SCOTT.EMP", [&] {
    ++runs;
    TfrmPrint::BeginPrint();
    // The guard calls EndPrint on every exit from the callback, including an early one.
    struct End {
      ~End() { TfrmPrint::EndPrint(); }
    } end;
    TfrmPrint::PrintSource("SCOTT.EMP", text, true);
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(PrintDataStore().PageCount(), 3);
  ASSERT_TRUE(QFile::exists(pdf));
  ASSERT_EQ(pdfPages(pdf), 3);
  const QStringList pages = pdfPageTexts(pdf, 3);
  QString all;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pages[i].contains("SCOTT.EMP")) << i;
    const QStringList rows = pages[i].split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(rows.isEmpty());
    QString last;
    for (const QString& r : rows)
      if (!r.trimmed().isEmpty()) last = r.trimmed();
    EXPECT_EQ(last, QString::number(i + 1)) << "footer of page " << i + 1;
    all += pages[i];
  }
  // Every line arrives once, in order, tabs expanded.
  int pos = 0;
  // Each search starts after the previous hit, so finding every line proves both presence and
  // order.
  for (const QString& l : text) {
    const QString word = l.left(8);
    const int at = all.indexOf(word, pos);
    ASSERT_GE(at, 0) << word.toStdString();
    pos = at + word.size();
  }
  // The printer's document name is the fixed prefix followed by the title.
  EXPECT_EQ(TkxPrinter::Instance().Platform()->docName(), "KXO21 - SCOTT.EMP");
}

// Cancel runs nothing, discards the margin edited in the dialog and writes no PDF.
TEST_F(PrintFixture, CancelRunsNothingAndStoresNothing) {
  kxPrintOption.MMTopMargin = 20;
  int runs = 0;
  Responder::instance().dialog("TfrmPrint", [](QDialog& d) {
    d.findChild<QSpinBox*>("txtTopMargin")->setValue(33);
    d.findChild<QPushButton*>("btnCancel")->click();
    return d.result();
  });
  TfrmPrint::ShowWindow("T", [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(kxPrintOption.MMTopMargin, 20);
  EXPECT_FALSE(QFile::exists(pdf));
}

// Closing the preview prints nothing, but the margin set in the dialog is kept in the options.
TEST_F(PrintFixture, PreviewClosedPrintsNothingButStoresTheSettings) {
  int runs = 0;
  Responder::instance()
      .dialog("TfrmPrint",
              [](QDialog& d) {
                d.findChild<QSpinBox*>("txtLeftMargin")->setValue(15);
                d.findChild<QPushButton*>("btnPreview")->click();
                return d.result();
              })
      .dialog("TfrmPreview", [](QDialog& d) {
        auto* p = static_cast<TfrmPreview*>(&d);
        EXPECT_FALSE(p->actPrevPage->isEnabled());
        EXPECT_FALSE(p->actNextPage->isEnabled());  // a one-page job
        // Zoom is bounded at 2.0 and 0.5, and the action for each direction is disabled at its
        // bound.
        for (int i = 0; i < 4; ++i) p->actZoomUp->trigger();
        EXPECT_DOUBLE_EQ(p->FRate, 2.0);
        EXPECT_FALSE(p->actZoomUp->isEnabled());
        for (int i = 0; i < 6; ++i) p->actZoomDown->trigger();
        EXPECT_DOUBLE_EQ(p->FRate, 0.5);
        EXPECT_FALSE(p->actZoomDown->isEnabled());
        p->actExit->trigger();
        return d.result();
      });
  TfrmPrint::ShowWindow("T", [&] {
    ++runs;
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource("T", {"one line"}, true);
    TfrmPrint::EndPrint();
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(kxPrintOption.MMLeftMargin, 15);
  EXPECT_FALSE(QFile::exists(pdf));
}

// Print from the preview shows the print dialog again; its OK runs the callback a second time and
// writes the two-page job.
TEST_F(PrintFixture, PrintFromPreviewShowsTheDialogAgainAndPrints) {
  int runs = 0;
  Responder::instance()
      .dialog("TfrmPrint", press("btnPreview"))
      .dialog("TfrmPreview",
              [](QDialog& d) {
                auto* p = static_cast<TfrmPreview*>(&d);
                EXPECT_EQ(p->FPage, 1);
                p->actNextPage->trigger();
                p->actZoomUp->trigger();
                EXPECT_EQ(p->FPage, 2);  // zooming keeps the page
                EXPECT_FALSE(p->actNextPage->isEnabled());
                p->actPrint->trigger();
                return d.result();
              })
      .dialog("TfrmPrint", press("btnOk"));
  const QStringList text = lines(1.5);
  TfrmPrint::ShowWindow("T", [&] {
    ++runs;
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource("T", text, true);
    TfrmPrint::EndPrint();
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(pdfPages(pdf), 2);
}

// The document is recorded once and SendPages is called per case; the last non-blank row of each
// PDF page gives the order in which pages were printed.
TEST_F(PrintFixture, CopiesAndRangesRepeatPagesTheWayThePrinterNeeds) {
  struct Case {
    int copies;
    bool collate;
    int from, to;
    int expectedPages;
    const char* footers;  // page numbers in print order
  } cases[] = {
      {3, true, -1, -1, 6, "121212"},  // the whole document three times
      {3, false, -1, -1, 6, "111222"}, // every page three times in a row
      {1, false, 2, 0, 1, "2"},        // from page 2 to the end
      {1, false, 0, 0, 2, "12"},       // 0 to 0: every page
  };
  const QStringList text = lines(1.5);
  TfrmPrint::BeginPrint();
  TfrmPrint::PrintSource("T", text, true);
  TfrmPrint::EndPrint();
  ASSERT_EQ(PrintDataStore().PageCount(), 2);
  for (const Case& c : cases) {
    // Removing the previous PDF keeps an earlier case's output from passing for this case's.
    QFile::remove(pdf);
    TfrmPrint::SendPages("T", c.copies, c.collate, c.from, c.to);
    const int n = pdfPages(pdf);
    ASSERT_EQ(n, c.expectedPages) << c.footers;
    QString order;
    for (const QString& page : pdfPageTexts(pdf, n)) {
      QString last;
      for (const QString& r : page.split('\n'))
        if (!r.trimmed().isEmpty()) last = r.trimmed();
      order += last;
    }
    EXPECT_EQ(order, QString::fromLatin1(c.footers));
  }
}

// 1000 copies fails validation: OK shows the message and leaves the dialog open with result 0, so
// the callback must cancel, and the print callback must never run.
TEST_F(PrintFixture, TooManyCopiesWarnsAndKeepsTheDialogOpen) {
  Responder::instance()
      .dialog("TfrmPrint",
              [](QDialog& d) {
                auto* copies = d.findChild<QSpinBox*>("txtCopies");
                // The maximum is raised so the spin box does not clamp the value before the dialog
                // checks it.
                copies->setMaximum(5000);
                copies->setValue(1000);
                d.findChild<QPushButton*>("btnOk")->click();
                EXPECT_EQ(d.result(), 0);  // still open
                d.findChild<QPushButton*>("btnCancel")->click();
                return d.result();
              })
      .message("印刷部数の値を小さくして下さい。");
  TfrmPrint::ShowWindow("T", [] { FAIL() << "nothing is printed"; });
}

TEST_F(PrintFixture, TextLayoutAcrossPagesAndTexts) {
  // A line longer than a page is split where each page is full; nothing is lost.
  QString longLine;
  // Each word is W, four digits and a space, 6 characters, so the line holds 9000 characters.
  for (int i = 0; i < 1500; ++i) longLine += QStringLiteral("W%1 ").arg(i, 4, 10, QChar('0'));
  TfrmPrint::BeginPrint();
  TfrmPrint::PrintSource("FIRST", {"a", longLine}, true);
  const int afterFirst = PrintDataStore().PageCount();
  TfrmPrint::PrintSource("SECOND", {"b"}, true);
  TfrmPrint::PrintSource("", {}, true);  // an empty text outputs no page
  TfrmPrint::EndPrint();
  EXPECT_GE(afterFirst, 2);
  // The second text adds exactly one page and the empty text adds none.
  EXPECT_EQ(PrintDataStore().PageCount(), afterFirst + 1);
  TfrmPrint::SendPages("T");
  const QStringList pages = pdfPageTexts(pdf, pdfPages(pdf));
  ASSERT_EQ(pages.size(), afterFirst + 1);
  // Between title and page number, the pages hold the text and nothing else.
  QString content, expected = "a";
  for (int i = 0; i < afterFirst; ++i) {
    QStringList rows = pages[i].split('\n', Qt::SkipEmptyParts);
    while (!rows.isEmpty() && rows.last().trimmed().isEmpty()) rows.removeLast();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows.first().trimmed(), "FIRST");
    EXPECT_EQ(rows.last().trimmed(), QString::number(i + 1));
    // Rows between the title and the page number are the text; joining them rebuilds the long
    // line.
    content += rows.mid(1, rows.size() - 2).join("");
  }
  for (int i = 0; i < 1500; ++i) expected += QStringLiteral("W%1").arg(i, 4, 10, QChar('0'));
  // Whitespace is removed so the places where lines were broken do not affect the comparison.
  content.remove(QRegularExpression("\\s"));
  EXPECT_EQ(content, expected);
  // The second text starts on a new page with page number 1.
  EXPECT_TRUE(pages.last().contains("SECOND"));
  QString last;
  for (const QString& r : pages.last().split('\n'))
    if (!r.trimmed().isEmpty()) last = r.trimmed();
  EXPECT_EQ(last, "1");
}

// An empty source still leaves the first page that BeginDoc created, so the count is 1.
TEST_F(PrintFixture, EmptySourceKeepsTheEmptyFirstPage) {
  TfrmPrint::BeginPrint();
  TfrmPrint::PrintSource("T", {}, true);
  TfrmPrint::EndPrint();
  EXPECT_EQ(PrintDataStore().PageCount(), 1);
}

}  // namespace
