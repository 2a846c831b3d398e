#include "controls/printdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "common/kxoption.h"
#include "controls/preview.h"
#include "controls/printer.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

enum class Step { Print, Preview, Done };
Step g_step = Step::Done;
bool g_firstPagePending = false;
// The dialog's copies/collation/range of the current ShowWindow run.
int g_copies = 1;
bool g_collate = false;
int g_rangeFrom = -1, g_rangeTo = -1;

void warn(const QString& text) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageBox;
  r.caption = ui::applicationTitle();
  r.text = text;
  r.flags = ui::MB_OK | ui::MB_ICONWARNING;
  ui::show(r);
}

QString expandTabs(const QString& s, int width) {
  if (!s.contains(QLatin1Char('\t'))) return s;
  QString r;
  int col = 0;
  for (QChar c : s) {
    if (c == QLatin1Char('\t')) {
      const int n = width - (col % width);
      r += QString(n, QLatin1Char(' '));
      col += n;
    } else {
      r += c;
      col = (c == QLatin1Char('\n')) ? 0 : col + 1;
    }
  }
  return r;
}

constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

int measureBottom(QPainter* p, const QRect& area, const QString& text) {
  return p->boundingRect(area, kTextFlags, text).bottom() + 1;
}

struct Layout {
  QString title;
  QRect area;
  int base = 0;

  void outputPage(const QString& text) {
    TkxPrintdata& store = PrintDataStore();
    if (g_firstPagePending) g_firstPagePending = false;
    else store.NewPage();
    QPainter* p = store.Canvas();
    const int h = p->fontMetrics().boundingRect(QStringLiteral("0")).height();
    const int lh = p->fontMetrics().height();
    p->drawText(QRect(area.left(), area.top() - 2 * std::max(h, lh), area.width(), 2 * std::max(h, lh)),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title);
    p->drawText(QRect(area.left(), area.bottom() + 1, area.width(), 2 * std::max(h, lh)),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::number(store.PageCount() - base));
    p->drawText(area, kTextFlags, text);
  }

  // Moves characters from the end of pending to carry until pending fits;
  // at least one always moves.
  QString split(QPainter* p, QString& pending) {
    QString carry;
    do {
      carry.prepend(pending.back());
      pending.chop(1);
    } while (!pending.isEmpty() && measureBottom(p, area, pending) > area.bottom() + 1);
    return carry;
  }

  static QString dropLineStart(QString carry) {
    if (carry.startsWith(QLatin1Char('\r'))) carry.remove(0, 1);
    if (carry.startsWith(QLatin1Char('\n'))) carry.remove(0, 1);
    return carry;
  }
};

}  // namespace

int TfrmPrint::TabWidth = 8;

void TfrmPrint::BeginPrint() {
  PrintDataStore().BeginDoc();
  g_firstPagePending = true;
}

void TfrmPrint::EndPrint() { PrintDataStore().EndDoc(); }

void TfrmPrint::PrintSource(const QString& title, const QStringList& source, bool resetPageNumber) {
  TkxPrintdata& store = PrintDataStore();
  TkxPrinter& prn = TkxPrinter::Instance();
  Layout lay;
  lay.title = title;
  lay.base = (resetPageNumber && !g_firstPagePending) ? store.PageCount() : 0;
  const int w = prn.GetPrintableWidth(kxPrintOption.MMLeftMargin, kxPrintOption.MMRightMargin);
  const int h = prn.GetPrintableHeight(kxPrintOption.MMTopMargin, kxPrintOption.MMBottomMargin);
  lay.area = QRect(0, 0, std::max(1, w), std::max(1, h));
  {
    QPainter* p = store.Canvas();
    QFont f(kxPrintOption.FontName);
    f.setPixelSize(std::max(1, qRound(kxPrintOption.FontSize * prn.DPIY() / 72.0)));
    p->setFont(f);
    // An area that cannot hold one line cannot place any text: refuse rather than loop.
    if (p->fontMetrics().height() > lay.area.height())
      throw std::runtime_error(QStringLiteral("余白が大きすぎるため印刷できません。").toStdString());
  }
  const int bottom = lay.area.bottom() + 1;
  QString pending;
  for (const QString& rawLine : source) {
    const QString line = expandTabs(rawLine, std::max(1, TabWidth));
    pending = pending.isEmpty() ? line : pending + QStringLiteral("\r\n") + line;
    QPainter* p = store.Canvas();
    if (measureBottom(p, lay.area, pending) < bottom) continue;
    const QString carry = lay.split(p, pending);
    lay.outputPage(pending);
    pending = Layout::dropLineStart(carry);
  }
  while (!pending.isEmpty()) {
    QPainter* p = store.Canvas();
    if (measureBottom(p, lay.area, pending) <= bottom) {
      lay.outputPage(pending);
      break;
    }
    const QString carry = lay.split(p, pending);
    lay.outputPage(pending);
    pending = Layout::dropLineStart(carry);
  }
}

void TfrmPrint::SendPages(const QString& title, int copies, bool collate, int rangeFrom, int rangeTo) {
  ui::WaitCursor wait;
  TkxPrinter& prn = TkxPrinter::Instance();
  QPrinter* printer = prn.Platform();
  const int x = std::max(0, prn.MMToDPIX(kxPrintOption.MMLeftMargin) - prn.LeftMargin());
  const int y = std::max(0, prn.MMToDPIY(kxPrintOption.MMTopMargin) - prn.TopMargin());
  int docRepeats = 1, pageRepeats = 1;
  if (!prn.SupportCollate()) {
    if (collate) docRepeats = copies;
    else if (!prn.SupportCopies()) pageRepeats = copies;
  }
  printer->setDocName(QStringLiteral("KXO21 - ") + title);
  QPainter painter;
  if (!painter.begin(printer)) throw std::runtime_error("印刷を開始できませんでした。");
  TkxPrintdata& store = PrintDataStore();
  bool first = true;
  try {
    for (int d = 0; d < docRepeats; ++d) {
      for (int i = 0; i < store.PageCount(); ++i) {
        if (rangeFrom >= 0 && rangeTo >= 0) {
          if (!((rangeFrom == 0 || i >= rangeFrom - 1) && (rangeTo == 0 || i <= rangeTo - 1))) continue;
        }
        for (int k = 0; k < pageRepeats; ++k) {
          if (!first) printer->newPage();
          first = false;
          PlayPage(&painter, x, y, store.GetPage(i), printer->logicalDpiX(), printer->logicalDpiY());
        }
      }
    }
  } catch (...) {
    printer->abort();
    painter.end();
    throw;
  }
  painter.end();
}

void TfrmPrint::ShowWindow(const QString& title, const PrintProc& proc) {
  if (!proc) return;
  g_step = Step::Print;
  while (g_step != Step::Done) {
    if (g_step == Step::Print) {
      TfrmPrint dlg(QApplication::activeWindow());
      dlg.FTitle = title;
      dlg.selectPrinter();
      dlg.loadOptions();
      g_step = Step::Done;
      if (ui::execDialog(dlg) == QDialog::Accepted) {
        dlg.applySettings();
        if (g_step == Step::Print) {
          proc();
          SendPages(title, g_copies, g_collate, g_rangeFrom, g_rangeTo);
          g_step = Step::Done;
        }
      }
    } else if (g_step == Step::Preview) {
      proc();
      g_step = TfrmPreview::ShowWindow() ? Step::Print : Step::Done;
    }
  }
}

TfrmPrint::TfrmPrint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmPrint"));
  setWindowTitle(QStringLiteral("印刷"));
  setModal(true);
  auto* grid = new QGridLayout(this);

  auto* grpPrinter = new QGroupBox(QStringLiteral(" プリンタ "), this);
  auto* lp = new QGridLayout(grpPrinter);
  lp->addWidget(new QLabel(QStringLiteral("プリンタ名(&N)")), 0, 0);
  cmbPrinterName = new QComboBox(grpPrinter);
  cmbPrinterName->setObjectName(QStringLiteral("cmbPrinterName"));
  lp->addWidget(cmbPrinterName, 0, 1);
  btnProperty = new QPushButton(QStringLiteral("プロパティ(&P)..."), grpPrinter);
  btnProperty->setObjectName(QStringLiteral("btnProperty"));
  lp->addWidget(btnProperty, 0, 2);
  grid->addWidget(grpPrinter, 0, 0, 1, 2);

  auto* grpCopies = new QGroupBox(QStringLiteral(" 部数 "), this);
  auto* lc = new QGridLayout(grpCopies);
  lc->addWidget(new QLabel(QStringLiteral("部数(&C)")), 0, 0);
  txtCopies = new QSpinBox(grpCopies);
  txtCopies->setObjectName(QStringLiteral("txtCopies"));
  txtCopies->setRange(1, 999);
  txtCopies->setValue(1);
  lc->addWidget(txtCopies, 0, 1);
  chkCollate = new QCheckBox(QStringLiteral("部単位で印刷"), grpCopies);
  chkCollate->setObjectName(QStringLiteral("chkCollate"));
  chkCollate->setEnabled(false);
  lc->addWidget(chkCollate, 1, 0, 1, 2);
  grid->addWidget(grpCopies, 1, 0);

  auto* grpOrientation = new QGroupBox(QStringLiteral(" 用紙方向 "), this);
  grpOrientation->setObjectName(QStringLiteral("grpOrientation"));
  auto* lo = new QVBoxLayout(grpOrientation);
  rdoPortrait = new QRadioButton(QStringLiteral("縦"), grpOrientation);
  rdoLandscape = new QRadioButton(QStringLiteral("横"), grpOrientation);
  lo->addWidget(rdoPortrait);
  lo->addWidget(rdoLandscape);
  grid->addWidget(grpOrientation, 1, 1);

  auto* grpMargin = new QGroupBox(QStringLiteral(" 余白(mm) "), this);
  auto* lm = new QGridLayout(grpMargin);
  auto margin = [&](const char* name, const QString& label, int row, int col) {
    auto* s = new QSpinBox(grpMargin);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(-999, 999);
    lm->addWidget(new QLabel(label), row, col);
    lm->addWidget(s, row, col + 1);
    return s;
  };
  txtTopMargin = margin("txtTopMargin", QStringLiteral("上"), 0, 0);
  txtBottomMargin = margin("txtBottomMargin", QStringLiteral("下"), 0, 2);
  txtLeftMargin = margin("txtLeftMargin", QStringLiteral("左"), 1, 0);
  txtRightMargin = margin("txtRightMargin", QStringLiteral("右"), 1, 2);
  grid->addWidget(grpMargin, 2, 0);

  auto* grpRange = new QGroupBox(QStringLiteral(" 印刷範囲 "), this);
  auto* lr = new QGridLayout(grpRange);
  rdoRangeAll = new QRadioButton(QStringLiteral("すべて(&A)"), grpRange);
  rdoRangeAll->setObjectName(QStringLiteral("rdoRangeAll"));
  rdoRangeAll->setChecked(true);
  rdoRangeSelect = new QRadioButton(QStringLiteral("ページ指定(&G)"), grpRange);
  rdoRangeSelect->setObjectName(QStringLiteral("rdoRangeSelect"));
  txtRangeFrom = new QSpinBox(grpRange);
  txtRangeFrom->setObjectName(QStringLiteral("txtRangeFrom"));
  txtRangeFrom->setRange(0, 99999);
  lblRange = new QLabel(QStringLiteral("～"), grpRange);
  txtRangeTo = new QSpinBox(grpRange);
  txtRangeTo->setObjectName(QStringLiteral("txtRangeTo"));
  txtRangeTo->setRange(0, 99999);
  lr->addWidget(rdoRangeAll, 0, 0, 1, 4);
  lr->addWidget(rdoRangeSelect, 1, 0);
  lr->addWidget(txtRangeFrom, 1, 1);
  lr->addWidget(lblRange, 1, 2);
  lr->addWidget(txtRangeTo, 1, 3);
  grid->addWidget(grpRange, 2, 1);
  rangeClicked();

  auto* grpFont = new QGroupBox(QStringLiteral(" フォント "), this);
  auto* lf = new QGridLayout(grpFont);
  lstFontName = new QListWidget(grpFont);
  lstFontName->setObjectName(QStringLiteral("lstFontName"));
  lstFontName->setSortingEnabled(true);
  lf->addWidget(lstFontName, 0, 0, 1, 3);
  lf->addWidget(new QLabel(QStringLiteral("サイズ")), 1, 0);
  txtFontSize = new QSpinBox(grpFont);
  txtFontSize->setObjectName(QStringLiteral("txtFontSize"));
  txtFontSize->setRange(1, 999);
  lf->addWidget(txtFontSize, 1, 1);
  lf->addWidget(new QLabel(QStringLiteral("pt.")), 1, 2);
  grid->addWidget(grpFont, 0, 2, 3, 1);

  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton(QStringLiteral("印刷"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnPreview = new QPushButton(QStringLiteral("プレビュー"), this);
  btnPreview->setObjectName(QStringLiteral("btnPreview"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  buttons->addStretch();
  for (QPushButton* b : {btnOk, btnPreview, btnCancel, btnHelp}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 3);

  QStringList fonts = QFontDatabase::families();
  lstFontName->addItems(fonts);

  connect(cmbPrinterName, qOverload<int>(&QComboBox::activated), this, [this] { selectPrinter(); });
  connect(txtCopies, qOverload<int>(&QSpinBox::valueChanged), this,
          [this](int v) { chkCollate->setEnabled(v > 1); });
  connect(rdoPortrait, &QRadioButton::clicked, this, [] {
    TkxPrinter::Instance().SetOrientation(0);
    TkxPrinter::Instance().Refresh();
  });
  connect(rdoLandscape, &QRadioButton::clicked, this, [] {
    TkxPrinter::Instance().SetOrientation(1);
    TkxPrinter::Instance().Refresh();
  });
  connect(rdoRangeAll, &QRadioButton::clicked, this, [this] { rangeClicked(); });
  connect(rdoRangeSelect, &QRadioButton::clicked, this, [this] { rangeClicked(); });
  connect(btnProperty, &QPushButton::clicked, this, [this] {
    selectPrinter();
    TkxPrinter::Instance().SetOrientation(rdoLandscape->isChecked() ? 1 : 0);
    QPrintDialog pd(TkxPrinter::Instance().Platform(), this);
    if (ui::execDialog(pd) == QDialog::Accepted) selectPrinter();
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] {
    g_step = Step::Preview;
    accept();
  });
  connect(btnOk, &QPushButton::clicked, this, [this] { okClicked(); });
}

void TfrmPrint::selectPrinter() {
  TkxPrinter& prn = TkxPrinter::Instance();
  const QStringList names = prn.PrinterNames();
  if (cmbPrinterName->count() != names.size()) {
    cmbPrinterName->clear();
    cmbPrinterName->addItems(names);
    cmbPrinterName->setCurrentIndex(prn.PrinterIndex());
  }
  if (cmbPrinterName->currentIndex() >= 0) prn.SetPrinterIndex(cmbPrinterName->currentIndex());
  prn.Refresh();
  cmbPrinterName->setCurrentIndex(prn.PrinterIndex());
  txtCopies->setRange(1, prn.MaxCopies());
}

void TfrmPrint::loadOptions() {
  (kxPrintOption.Orientation == 1 ? rdoLandscape : rdoPortrait)->setChecked(true);
  txtTopMargin->setValue(kxPrintOption.MMTopMargin);
  txtBottomMargin->setValue(kxPrintOption.MMBottomMargin);
  txtLeftMargin->setValue(kxPrintOption.MMLeftMargin);
  txtRightMargin->setValue(kxPrintOption.MMRightMargin);
  const auto found = lstFontName->findItems(kxPrintOption.FontName, Qt::MatchExactly);
  if (!found.isEmpty()) lstFontName->setCurrentItem(found.first());
  txtFontSize->setValue(kxPrintOption.FontSize);
}

void TfrmPrint::rangeClicked() {
  const bool on = rdoRangeSelect->isChecked();
  txtRangeFrom->setEnabled(on);
  txtRangeTo->setEnabled(on);
  lblRange->setEnabled(on);
}

void TfrmPrint::okClicked() {
  TkxPrinter& prn = TkxPrinter::Instance();
  if (txtCopies->value() > prn.MaxCopies()) {
    txtCopies->setFocus();
    warn(QStringLiteral("印刷部数の値を小さくして下さい。"));
    return;
  }
  g_step = Step::Print;
  accept();
}

void TfrmPrint::applySettings() {
  TkxPrinter& prn = TkxPrinter::Instance();
  selectPrinter();
  const int orientation = rdoLandscape->isChecked() ? 1 : 0;
  prn.SetOrientation(orientation);
  prn.BeginSetting();
  const int copies = txtCopies->value();
  const bool collate = chkCollate->isEnabled() && chkCollate->isChecked();
  if (prn.SupportCollate()) prn.SettingCollate = collate;
  if (prn.SupportCopies()) prn.SettingCopies = (collate && !prn.SupportCollate()) ? 1 : copies;
  prn.EndSetting();
  prn.Refresh();
  g_copies = copies;
  g_collate = collate;
  if (rdoRangeSelect->isChecked()) {
    g_rangeFrom = txtRangeFrom->value();
    g_rangeTo = txtRangeTo->value();
  } else {
    g_rangeFrom = g_rangeTo = -1;
  }
  kxPrintOption.Orientation = orientation;
  kxPrintOption.MMTopMargin = txtTopMargin->value();
  kxPrintOption.MMBottomMargin = txtBottomMargin->value();
  kxPrintOption.MMLeftMargin = txtLeftMargin->value();
  kxPrintOption.MMRightMargin = txtRightMargin->value();
  // Without a selected font the stored one stays.
  if (lstFontName->currentItem()) kxPrintOption.FontName = lstFontName->currentItem()->text();
  kxPrintOption.FontSize = txtFontSize->value();
}

}  // namespace kx
