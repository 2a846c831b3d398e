/*
 * Implements the editor options dialog: six tabs for display, font style, editing behaviour,
 * reserved words, SQL formatting and key assignments, plus the static ShowWindow entry point and
 * the function that pushes saved settings to every open editor. InitDialog copies the global
 * editor settings into a private copy and fills the controls with it. Control changes write back
 * into that copy and redraw a shared sample editor, gated by the enableEvent flag. The SQL tab
 * formats its sample by swapping the global format options in briefly. Only OK writes the copy,
 * reserved words, format options and shortcuts back to the globals and the main window's actions.
 */
#include "editor/editoroption.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/apphooks.h"
#include "app/mainwin.h"
#include "common/ctrlsettings.h"
#include "common/htmlhelp.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "editor/editor.h"
#include "editor/editoroptionlogic.h"
#include "editor/editorprop.h"
#include "editor/editorsettings.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/core/reservedwords.h"
#include "sqltext/sqltext.h"

namespace kx {

namespace {

// Item data role on shortcut tree nodes that holds the main window's action name; group nodes
// leave it empty, which is how the code tells them apart.
constexpr int kEdoptActionRole = Qt::UserRole + 1;
// Item data role holding the shortcut as text; NodeShortCut reads it and ApplySettings turns it
// back into a key sequence.
constexpr int kEdoptTextRole = Qt::UserRole + 2;

// Colours are stored as packed ints with red in the low byte, so 0x0000FF gives QColor(255, 0, 0).
QColor edoptQColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// Inverse of edoptQColor: QColor(255, 0, 0) packs to 0xFF. Alpha is dropped.
int edoptBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Fixed SQL that ShowFormatSample formats once; later option changes reformat whatever text the
// memo holds at that moment.
const QString kEdoptFormatSample = QStringLiteral(
    "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE S01.COL01 = "
    "S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT NULL ORDER BY COL1, COL2 "
    "DESC; END;");

// Builds a group box of radio buttons and returns their button group, giving each button the id of
// its position in items, so checkedId() is 0 for the first caption. The box goes out through the
// reference so the caller can place it or keep it for enabling.
QButtonGroup* edoptRadios(QWidget* parent, QGroupBox*& box, const QString& caption, const QStringList& items,
                          bool vertical = false) {
  box = new QGroupBox(caption, parent);
  // Both layouts derive from QBoxLayout, so one pointer serves either direction.
  QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
  // Parenting the group to the box ties its lifetime to the widgets it groups.
  auto* g = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items.at(i), box);
    g->addButton(r, i);
    l->addWidget(r);
  }
  // The stretch keeps horizontal buttons packed to the left instead of spread across the box.
  if (!vertical) l->addStretch(1);
  return g;
}

}  // namespace

// State shared by the dialog's handlers that is not a control.
struct TfrmEditorOption::Private {
  TkxEditorSettings settings;  // the copy the dialog edits
  // Reserved words used to highlight the sample; ApplySettings replaces them with the parsed memo
  // text.
  QStringList words;
  // While false, DoOptionChange and ControlsToSample do nothing, so filling controls from code
  // does not write half-loaded values back into settings. Fillers save and restore it rather than
  // setting it true.
  bool enableEvent = false;
  // Hosts on the display and font style tabs; pagEditorChange moves the single sample editor
  // between them.
  QWidget* sampleHostBasic = nullptr;
  QWidget* sampleHostColor = nullptr;
  std::vector<int> colorPanel;  // current colours of the two panels
  // Packed colours of the current font style entry, loaded by ShowColorItem and changed by
  // SelectPanelColor.
  int fore = 0, back = 0;
};

// Every page must exist before InitDialog runs, because loading touches controls on all of them.
TfrmEditorOption::TfrmEditorOption(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>()) {
  setObjectName(QStringLiteral("frmEditorOption"));
  setWindowTitle(QStringLiteral("エディタオプション"));
  // Without a close button in the title bar, and with the keys swallowed in keyPressEvent, OK and
  // Cancel are the only ways to close.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(560, 500);
  auto* lay = new QVBoxLayout(this);
  pagEditor = new QTabWidget(this);
  pagEditor->setObjectName(QStringLiteral("pagEditor"));
  lay->addWidget(pagEditor, 1);
  BuildBasic();
  BuildColor();
  BuildGeneral();
  BuildReserve();
  BuildSqlFormat();
  BuildKey();
  // The button row sits below the tabs so it stays visible whichever page is shown.
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  // Enter and Esc do not close the dialog.
  for (QPushButton* b : {btnOk, btnCancel, btnHelp}) {
    b->setAutoDefault(false);
    b->setDefault(false);
    buttons->addWidget(b);
  }
  lay->addLayout(buttons);
  // OK goes through ui::guarded and may refuse to close when validation fails.
  connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // The help context number is passed through unchanged.
  connect(btnHelp, &QPushButton::clicked, this, [] {
    THTMLHelp help;
    bool callHelp = true;
    help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 50200, callHelp);
  });
  // Switching tabs moves the sample editor onto the newly shown tab when it has a sample area.
  connect(pagEditor, &QTabWidget::currentChanged, this, [this](int i) { pagEditorChange(i); });
  // Runs last so every signal connection is in place and enableEvent hides its side effects.
  InitDialog();
}

TfrmEditorOption::~TfrmEditorOption() = default;

// QDialog would reject on Esc and press a default button on Enter; accepting the event here blocks
// both.
void TfrmEditorOption::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// --- Pages ----------------------------------------------------------------------

void TfrmEditorOption::BuildBasic() {
  tabBasic = new QWidget(pagEditor);
  tabBasic->setObjectName(QStringLiteral("tabBasic"));
  pagEditor->addTab(tabBasic, QStringLiteral("表示"));
  auto* v = new QVBoxLayout(tabBasic);
  auto* g = new QGridLayout();
  v->addLayout(g);
  g->addWidget(new QLabel(QStringLiteral("フォント"), tabBasic), 0, 0);
  lstFontName = new QComboBox(tabBasic);
  lstFontName->setObjectName(QStringLiteral("lstFontName"));
  g->addWidget(lstFontName, 0, 1, 1, 2);
  spnFontSize = new QSpinBox(tabBasic);
  spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
  // Font sizes are limited to 6 to 50.
  spnFontSize->setRange(6, 50);
  g->addWidget(spnFontSize, 0, 3);
  chkRulerVisible = new QCheckBox(QStringLiteral("ルーラーを表示する"), tabBasic);
  g->addWidget(chkRulerVisible, 1, 0, 1, 2);
  QGroupBox* rulerBox = nullptr;
  // Button id 0 is the first caption and id 1 the second; ControlsToSample maps id 1 to a ruler
  // size of 8 and anything else to 10.
  rdoRulerRange = edoptRadios(tabBasic, rulerBox, QStringLiteral(" ルーラー区切り "), {"10", "8"});
  g->addWidget(rulerBox, 1, 2, 2, 2);
  chkLeftBarVisible = new QCheckBox(QStringLiteral("行番号を表示する"), tabBasic);
  chkZeroBase = new QCheckBox(QStringLiteral("0番を表示する"), tabBasic);
  chkZeroLead = new QCheckBox(QStringLiteral("0埋めで表示"), tabBasic);
  g->addWidget(chkLeftBarVisible, 2, 0, 1, 2);
  g->addWidget(chkZeroBase, 3, 0, 1, 2);
  g->addWidget(chkZeroLead, 3, 2, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("タブ文字幅"), tabBasic), 4, 0);
  spnTabSize = new QSpinBox(tabBasic);
  // With a step of 2 from 2, the arrows give 2, 4, 6 and 8, though odd values can still be typed.
  spnTabSize->setRange(2, 8);
  spnTabSize->setSingleStep(2);
  spnTabSize->setObjectName(QStringLiteral("spnTabSize"));
  g->addWidget(spnTabSize, 4, 1);
  auto* layout = new QGroupBox(QStringLiteral("　レイアウト "), tabBasic);
  auto* lg = new QGridLayout(layout);
  // Each layout spinner is a pixel amount from 0 to 20, parented to the group box.
  auto spin = [layout](const char* name) {
    auto* s = new QSpinBox(layout);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 20);
    return s;
  };
  spnMarginChar = spin("spnMarginChar");
  spnMarginLine = spin("spnMarginLine");
  spnMarginTop = spin("spnMarginTop");
  spnMarginLeft = spin("spnMarginLeft");
  lg->addWidget(new QLabel(QStringLiteral("文字の間隔"), layout), 0, 0);
  lg->addWidget(spnMarginChar, 0, 1);
  lg->addWidget(new QLabel(QStringLiteral("行の間隔"), layout), 0, 2);
  lg->addWidget(spnMarginLine, 0, 3);
  lg->addWidget(new QLabel(QStringLiteral("開始位置(縦)"), layout), 1, 0);
  lg->addWidget(spnMarginTop, 1, 1);
  lg->addWidget(new QLabel(QStringLiteral("開始位置(横)"), layout), 1, 2);
  lg->addWidget(spnMarginLeft, 1, 3);
  lg->addWidget(new QLabel(QStringLiteral("ピクセル"), layout), 1, 4);
  v->addWidget(layout);
  // Kept and written back, not offered.
  chkWordWrap = new QCheckBox(QStringLiteral("折り返して表示する"), tabBasic);
  chkWordWrap->setVisible(false);
  // Hidden like the check box, but still loaded, connected and passed through WrapWidthOnOk when
  // settings are collected.
  spnWarpLength = new QSpinBox(tabBasic);
  spnWarpLength->setRange(20, 2000);
  spnWarpLength->setSingleStep(2);
  spnWarpLength->setVisible(false);
  // Empty holder with a margin-free layout, so the sample editor fills it when it is placed here.
  d->sampleHostBasic = new QWidget(tabBasic);
  new QVBoxLayout(d->sampleHostBasic);
  d->sampleHostBasic->layout()->setContentsMargins(0, 0, 0, 0);
  v->addWidget(d->sampleHostBasic, 1);
  txtSample = new TEditor(d->sampleHostBasic);
  txtSample->setObjectName(QStringLiteral("txtSample"));
  // Disabled so the preview cannot be edited; settings alone drive its appearance.
  txtSample->setEnabled(false);
  d->sampleHostBasic->layout()->addWidget(txtSample);

  // Every display control funnels into DoOptionChange, which ignores the change while enableEvent
  // is false.
  for (QCheckBox* c : {chkRulerVisible, chkLeftBarVisible, chkZeroBase, chkZeroLead, chkWordWrap})
    connect(c, &QCheckBox::toggled, this, [this] { DoOptionChange(); });
  for (QSpinBox* s : {spnFontSize, spnTabSize, spnMarginChar, spnMarginLine, spnMarginTop, spnMarginLeft, spnWarpLength})
    connect(s, &QSpinBox::valueChanged, this, [this] { DoOptionChange(); });
  // idToggled fires for the unchecked button and for the checked one; acting only on the checked
  // one gives one update per switch.
  connect(rdoRulerRange, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) DoOptionChange();
  });
  connect(lstFontName, &QComboBox::currentIndexChanged, this, [this] { DoOptionChange(); });
}

// Font style page: choosing a list entry loads that entry's colours and style into the right-hand
// group, and edits there are written back to the same entry.
void TfrmEditorOption::BuildColor() {
  tabColor = new QWidget(pagEditor);
  tabColor->setObjectName(QStringLiteral("tabColor"));
  pagEditor->addTab(tabColor, QStringLiteral("フォントスタイル"));
  auto* v = new QVBoxLayout(tabColor);
  auto* h = new QHBoxLayout();
  v->addLayout(h);
  lstColors = new QListWidget(tabColor);
  lstColors->setObjectName(QStringLiteral("lstColors"));
  // Its row index is the colour entry index passed to edopt::ShowColorItem.
  lstColors->setFixedWidth(170);
  h->addWidget(lstColors);
  grpColor = new QGroupBox(tabColor);
  grpColor->setObjectName(QStringLiteral("grpColor"));
  h->addWidget(grpColor, 1);
  auto* g = new QGridLayout(grpColor);
  chkColorEnable = new QCheckBox(QStringLiteral("表示する"), grpColor);
  g->addWidget(chkColorEnable, 0, 0, 1, 3);
  // Colour panels are buttons whose background shows the colour; clicking opens the colour dialog
  // through SelectPanelColor.
  auto panel = [this](const char* name) {
    auto* p = new QPushButton(grpColor);
    p->setObjectName(QString::fromLatin1(name));
    p->setFixedSize(60, 22);
    p->setAutoDefault(false);
    connect(p, &QPushButton::clicked, this, [this, p] { ui::guarded([this, p] { SelectPanelColor(p); }); });
    return p;
  };
  lblForeColor = new QLabel(QStringLiteral("文字色"), grpColor);
  pnlForeColor = panel("pnlForeColor");
  // The unspecified boxes feed ForeNone and BackNone; checking one leaves the stored colour in
  // d->fore or d->back.
  chkSameColorFC = new QCheckBox(QStringLiteral("未指定"), grpColor);
  lblBackColor = new QLabel(QStringLiteral("文字の背景色"), grpColor);
  pnlBackColor = panel("pnlBackColor");
  chkSameColorBC = new QCheckBox(QStringLiteral("未指定"), grpColor);
  g->addWidget(lblForeColor, 1, 0);
  g->addWidget(pnlForeColor, 1, 1);
  g->addWidget(chkSameColorFC, 1, 2);
  g->addWidget(lblBackColor, 2, 0);
  g->addWidget(pnlBackColor, 2, 1);
  g->addWidget(chkSameColorBC, 2, 2);
  lblStyle = new QLabel(QStringLiteral("文字のスタイル"), grpColor);
  grpStyle = new QGroupBox(grpColor);
  auto* sl = new QHBoxLayout(grpStyle);
  chkBold = new QCheckBox(QStringLiteral("太字"), grpStyle);
  chkUL = new QCheckBox(QStringLiteral("下線"), grpStyle);
  sl->addWidget(chkBold);
  sl->addWidget(chkUL);
  g->addWidget(lblStyle, 3, 0);
  g->addWidget(grpStyle, 3, 1, 1, 2);
  g->setRowStretch(4, 1);
  // Starts empty; the sample editor is moved here when the tab is shown.
  d->sampleHostColor = new QWidget(tabColor);
  new QVBoxLayout(d->sampleHostColor);
  d->sampleHostColor->layout()->setContentsMargins(0, 0, 0, 0);
  v->addWidget(d->sampleHostColor, 1);
  for (QCheckBox* c : {chkColorEnable, chkSameColorFC, chkSameColorBC, chkBold, chkUL})
    connect(c, &QCheckBox::toggled, this, [this] { DoOptionChange(); });
  // Changing the entry reloads the group but does not write settings; the group's own check boxes
  // do that.
  connect(lstColors, &QListWidget::currentRowChanged, this, [this] { ShowColorItem(); });
  // The filter lets Enter, Return and Space on a focused panel open the colour dialog.
  pnlForeColor->installEventFilter(this);
  pnlBackColor->installEventFilter(this);
}

void TfrmEditorOption::BuildGeneral() {
  tabGeneral = new QWidget(pagEditor);
  tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
  pagEditor->addTab(tabGeneral, QStringLiteral("編集動作"));
  auto* v = new QVBoxLayout(tabGeneral);
  auto* box = new QGroupBox(QStringLiteral("　編集時の動作 "), tabGeneral);
  v->addWidget(box);
  v->addStretch(1);
  auto* l = new QVBoxLayout(box);
  // Each option is one check box stacked in the group box's vertical layout.
  auto check = [box, l](const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, box);
    c->setObjectName(QString::fromLatin1(name));
    l->addWidget(c);
    return c;
  };
  chkAutoIndent = check("chkAutoIndent", QStringLiteral("オートインデント"));
  chkBackSpaceUnIndent = check("chkBackSpaceUnIndent", QStringLiteral("バックスペース アンインデント"));
  chkFreeCaret = check("chkFreeCaret", QStringLiteral("フリーカーソル ( 改行コードを超えてカーソルを移動できる )"));
  chkInTab = check("chkInTab", QStringLiteral("タブ文字上を移動可能にする"));
  chkNextLine = check("chkNextLine", QStringLiteral("行末から次行の先頭にカーソルを移動する"));
  chkTabIndent = check("chkTabIndent", QStringLiteral("タブ文字を使ってインデントする"));
  chkSoftTab = check("chkSoftTab", QStringLiteral("タブ文字を空白に置き換える"));
  chkSelMove = check("chkSelMove", QStringLiteral("選択領域のマウス・ドラッグを許可"));
  chkCodeAssistCallOfDot =
      check("chkCodeAssistCallOfDot", QStringLiteral("ドットを入力した際にコード補完機能を呼び出す"));
  chkCodeAssistDelayShow =
      check("chkCodeAssistDelayShow", QStringLiteral("ドットを入力した際にコード補完の遅延表示を行う"));
  auto* delay = new QHBoxLayout();
  delay->addSpacing(20);
  // Loaded from and saved to the global code-assist delay, not the editor settings copy.
  spnCodeAssistDelayTime = new QSpinBox(box);
  spnCodeAssistDelayTime->setObjectName(QStringLiteral("spnCodeAssistDelayTime"));
  // The box takes any four digits; OK checks the range.
  spnCodeAssistDelayTime->setRange(0, 9999);
  // The arrows move in steps of 200.
  spnCodeAssistDelayTime->setSingleStep(200);
  delay->addWidget(spnCodeAssistDelayTime);
  delay->addWidget(new QLabel(QStringLiteral("ミリ秒"), box));
  delay->addStretch(1);
  l->addLayout(delay);
  chkShowToolPalette =
      check("chkShowToolPalette", QStringLiteral("新しい画面を開いた際はツールパレットを開いた状態にする"));
  for (QCheckBox* c : {chkAutoIndent, chkBackSpaceUnIndent, chkFreeCaret, chkInTab, chkNextLine, chkTabIndent,
                       chkSoftTab, chkSelMove, chkCodeAssistCallOfDot, chkCodeAssistDelayShow, chkShowToolPalette})
    connect(c, &QCheckBox::toggled, this, [this] { DoOptionChange(); });
}

// Reserved words are edited as free text, one per line; OK checks and parses it.
void TfrmEditorOption::BuildReserve() {
  tabReserve = new QWidget(pagEditor);
  tabReserve->setObjectName(QStringLiteral("tabReserve"));
  pagEditor->addTab(tabReserve, QStringLiteral("予約語"));
  auto* v = new QVBoxLayout(tabReserve);
  txtReserve = new QPlainTextEdit(tabReserve);
  txtReserve->setObjectName(QStringLiteral("txtReserve"));
  // Without wrapping, each displayed line is one word.
  txtReserve->setLineWrapMode(QPlainTextEdit::NoWrap);
  v->addWidget(txtReserve, 1);
  auto* h = new QHBoxLayout();
  h->addStretch(1);
  btnInitReserveword = new QPushButton(QStringLiteral("初期値"), tabReserve);
  btnInitReserveword->setObjectName(QStringLiteral("btnInitReserveword"));
  btnInitReserveword->setAutoDefault(false);
  h->addWidget(btnInitReserveword);
  v->addLayout(h);
  // The reset button only replaces the memo text; nothing is saved until OK.
  connect(btnInitReserveword, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnInitReservewordClick(); }); });
}

// SQL formatting page: the radio groups and indent field are previewed at once in a read-only memo
// by DoFormatChange.
void TfrmEditorOption::BuildSqlFormat() {
  tabSqlFormat = new QWidget(pagEditor);
  tabSqlFormat->setObjectName(QStringLiteral("tabSqlFormat"));
  pagEditor->addTab(tabSqlFormat, QStringLiteral("SQL整形"));
  auto* v = new QVBoxLayout(tabSqlFormat);
  auto* g = new QGridLayout();
  v->addLayout(g);
  QGroupBox *b1, *b4, *b5, *b6;
  rdoItemReturn = edoptRadios(tabSqlFormat, b1, QStringLiteral("項目の改行"), {QStringLiteral("1行ずつ"), QStringLiteral("なし")});
  // The comma and AND/OR boxes are kept as members so DoFormatChange can enable them only when
  // items break one per line.
  rdoCommaPos = edoptRadios(tabSqlFormat, grpCommaPos, QStringLiteral("カンマの位置"), {QStringLiteral("行頭"), QStringLiteral("行末")});
  rdoAndPos = edoptRadios(tabSqlFormat, grpAndPos, QStringLiteral("AND(OR)の位置"), {QStringLiteral("行頭"), QStringLiteral("行末")});
  rdoReserveTran = edoptRadios(tabSqlFormat, b4, QStringLiteral("予約語の変換"),
                               {QStringLiteral("大文字"), QStringLiteral("小文字"), QStringLiteral("変更しない")});
  rdoItemTran = edoptRadios(tabSqlFormat, b5, QStringLiteral("項目の変換"),
                            {QStringLiteral("大文字"), QStringLiteral("小文字"), QStringLiteral("変更しない")});
  rdoReservePos = edoptRadios(tabSqlFormat, b6, QStringLiteral("予約語の位置"), {QStringLiteral("右揃え"), QStringLiteral("左揃え")});
  g->addWidget(b1, 0, 0);
  g->addWidget(grpCommaPos, 0, 1);
  g->addWidget(grpAndPos, 0, 2);
  g->addWidget(b4, 1, 0);
  g->addWidget(b5, 1, 1);
  g->addWidget(b6, 1, 2);
  auto* ind = new QHBoxLayout();
  ind->addWidget(new QLabel(QStringLiteral("インデント"), tabSqlFormat));
  txtIndent = new QLineEdit(tabSqlFormat);
  txtIndent->setObjectName(QStringLiteral("txtIndent"));
  // Digits only, at most two, so toInt gives 0 to 99 and 0 for an empty field.
  txtIndent->setMaxLength(2);
  txtIndent->setFixedWidth(40);
  txtIndent->setInputMask(QStringLiteral("09"));
  ind->addWidget(txtIndent);
  ind->addStretch(1);
  v->addLayout(ind);
  // Read-only and disabled; it shows formatter output only.
  txtFormat = new TkxMemo(tabSqlFormat);
  txtFormat->setObjectName(QStringLiteral("txtFormat"));
  // Same memo settings as other memos, so the preview uses the editor's look.
  ApplyMemoSettings(*txtFormat);
  txtFormat->SetReadOnly(true);
  txtFormat->setEnabled(false);
  txtFormat->SetScrollBars(ssNone);
  v->addWidget(txtFormat, 1);
  // Not gated by enableEvent, so checking radios in InitDialog already reformats the sample.
  for (QButtonGroup* r : {rdoItemReturn, rdoCommaPos, rdoAndPos, rdoReserveTran, rdoItemTran, rdoReservePos})
    connect(r, &QButtonGroup::idToggled, this, [this](int, bool on) {
      if (on) ui::guarded([this] { DoFormatChange(); });
    });
  // The indent field has no text-change hook; the filter reformats when a mouse button is released
  // over it.
  txtIndent->installEventFilter(this);
}

// Key assignment page: one top-level node per shortcut group, one child per action. A key pressed
// on a selected child is captured by eventFilter.
void TfrmEditorOption::BuildKey() {
  tabKey = new QWidget(pagEditor);
  tabKey->setObjectName(QStringLiteral("tabKey"));
  pagEditor->addTab(tabKey, QStringLiteral("キー操作"));
  auto* v = new QVBoxLayout(tabKey);
  lstShortCut = new QTreeWidget(tabKey);
  lstShortCut->setObjectName(QStringLiteral("lstShortCut"));
  lstShortCut->setColumnCount(2);
  lstShortCut->setHeaderLabels({QStringLiteral("機能"), QStringLiteral("ショートカット")});
  lstShortCut->setColumnWidth(0, 320);
  lstShortCut->setColumnWidth(1, 160);
  lstShortCut->setSelectionBehavior(QAbstractItemView::SelectRows);
  // No in-place editing; the shortcut column changes only through key capture.
  lstShortCut->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Keeps the selected row readable while key presses are being captured.
  lstShortCut->setStyleSheet(QStringLiteral(
      "QTreeWidget::item:selected { color: white; background: palette(highlight); }"));
  lstShortCut->installEventFilter(this);
  v->addWidget(lstShortCut, 1);
  auto* hint = new QLabel(
      QStringLiteral("項目を選択し、割り当てたいショートカットキーを入力して下さい。(削除したい場合はSPACEキー)"), tabKey);
  hint->setWordWrap(true);
  v->addWidget(hint);
}

// --- Loading ----------------------------------------------------------------------

void TfrmEditorOption::InitDialog() {
  // Kept off while loading so filling the controls never rewrites d->settings.
  d->enableEvent = false;
  pagEditor->setCurrentIndex(0);
  // Fixed sample text; MarkSample highlights its second line as a search match and selects the
  // first three characters.
  txtSample->SetText(QStringLiteral("文字列\r\n検索一致文字\r\n\t/* 表示サンプル */\r\n\tSELECT COL01, 'ABC' FROM "
                                    "SAMPLE01\r\n\t\tORDER BY 1; -- COL01　でソート"));
  // FillFontList: the fixed-pitch families; a Windows name the program maps
  // to an installed family stays offered under its own name.
  const QStringList families = QFontDatabase::families();
  // One flag per family, in the same order as families, for edopt::FontList.
  std::vector<bool> fixed;
  for (const QString& f : families) fixed.push_back(QFontDatabase::isFixedPitch(f));
  QStringList fonts = edopt::FontList(families, fixed);
  // The stored name is added only when FontList omits it, EditorFontFamily maps it to a different
  // name, and that mapped family is installed. Otherwise SampleToControls falls back to the first
  // list entry.
  const QString stored = EditorSettings.FontName;
  if (!fonts.contains(stored) && EditorFontFamily(stored) != stored && families.contains(EditorFontFamily(stored)))
    fonts.prepend(stored);
  lstFontName->clear();
  lstFontName->addItems(fonts);
  // FillColorList
  lstColors->clear();
  // The list order follows edopt::ColorEntries, so a row number is an entry index.
  for (const auto& e : edopt::ColorEntries()) lstColors->addItem(e.Name);
  // Formats with the current global format options, before the radios are loaded.
  ShowFormatSample();
  // LoadSettings
  d->settings = EditorSettings;
  d->words = ReservedWords;
  // An empty stored list falls back to the default reserved words for the sample.
  if (d->words.isEmpty()) SetDefaultReservedWords(d->words);
  ApplyEditorSettings(*txtSample, d->settings, d->words);
  txtSample->SetScrollBars(ssNone);
  lstShortCut->clear();
  // Without a main window the shortcut tree stays empty and ApplySettings has no actions to write.
  if (TfrmMain* m = frmMain()) {
    for (const auto& grp : edopt::ShortCutGroups()) {
      auto* g = new QTreeWidgetItem(lstShortCut, {grp.Caption});
      for (const QString& name : grp.Actions) {
        QAction* a = m->Action(name);
        // Actions the main window cannot find get no node, so groups can end up with fewer
        // children than names.
        if (!a) continue;
        auto* n = new QTreeWidgetItem(g, {a->text()});
        // Action name and shortcut text are kept as item data; the second column shows only the
        // display form.
        n->setData(0, kEdoptActionRole, name);
        const QString text = ShortCutToText(a->shortcut());
        n->setData(0, kEdoptTextRole, text);
        n->setText(1, edopt::ShortCutDisplayText(text));
      }
      g->setExpanded(true);
    }
    // After filling, the view scrolls back to the first group.
    if (lstShortCut->topLevelItemCount() > 0) lstShortCut->scrollToItem(lstShortCut->topLevelItem(0));
  }
  // Set before the radios because each radio check fires DoFormatChange, which reads this field.
  txtIndent->setText(QString::number(SQLFormatOption.Indent));
  // Clamping keeps stored values valid as button ids: ItemReturn 5 checks button 1 and -1 checks
  // button 0, since button() would return null for a missing id.
  rdoItemReturn->button(std::clamp(SQLFormatOption.ItemReturn, 0, 1))->setChecked(true);
  rdoReservePos->button(std::clamp(SQLFormatOption.ReservePos, 0, 1))->setChecked(true);
  rdoCommaPos->button(std::clamp(SQLFormatOption.CommaPos, 0, 1))->setChecked(true);
  rdoAndPos->button(std::clamp(SQLFormatOption.AndPos, 0, 1))->setChecked(true);
  rdoReserveTran->button(std::clamp(SQLFormatOption.ReserveTrans, 0, 2))->setChecked(true);
  rdoItemTran->button(std::clamp(SQLFormatOption.ItemTrans, 0, 2))->setChecked(true);
  // Radios are loaded first so the comma and AND boxes are already enabled or disabled to match.
  SampleToControls();
  // The flag must be true first, because ControlsToSample returns early while it is false.
  d->enableEvent = true;
  // all = true writes every page's controls back into the copy once, so font or ruler values
  // normalised by the controls are held.
  ControlsToSample(true);
}

// Fills the controls from d->settings and the code-assist globals without writing them back; the
// caller's flag value is restored at the end.
void TfrmEditorOption::SampleToControls() {
  const bool was = d->enableEvent;
  d->enableEvent = false;
  const TkxEditorSettings& s = d->settings;
  // If the stored font is not listed, the first entry is used and written into the copy so
  // settings and combo agree.
  int fi = lstFontName->findText(s.FontName);
  if (fi < 0) {
    fi = 0;
    d->settings.FontName = lstFontName->itemText(0);
  }
  lstFontName->setCurrentIndex(fi);
  spnFontSize->setValue(s.FontSize);
  spnTabSize->setValue(s.TabSize);
  chkWordWrap->setChecked(s.WordWrap);
  spnWarpLength->setValue(s.WrapByte);
  chkLeftBarVisible->setChecked(s.LBarVisible);
  chkZeroBase->setChecked(s.LBarZeroBase);
  chkZeroLead->setChecked(s.LBarZeroLead);
  chkRulerVisible->setChecked(s.RulerVisible);
  // edopt::RulerRangeIndex maps the stored size to a button id of this group.
  rdoRulerRange->button(edopt::RulerRangeIndex(s.RulerSize))->setChecked(true);
  chkAutoIndent->setChecked(s.AutoIndent);
  chkBackSpaceUnIndent->setChecked(s.BackSpaceUnIndent);
  chkFreeCaret->setChecked(s.FreeCaret);
  chkInTab->setChecked(s.InTab);
  chkNextLine->setChecked(s.NextLine);
  chkTabIndent->setChecked(s.TabIndent);
  chkSoftTab->setChecked(s.SoftTab);
  chkSelMove->setChecked(s.SelMove);
  spnMarginChar->setValue(s.MarginChar);
  spnMarginLine->setValue(s.MarginLine);
  spnMarginTop->setValue(s.MarginTop);
  spnMarginLeft->setValue(s.MarginLeft);
  // Code-assist and tool-palette options come straight from globals, not from d->settings.
  chkCodeAssistCallOfDot->setChecked(CodeAssistCallOfDot);
  chkCodeAssistDelayShow->setChecked(CodeAssistDelayShow);
  spnCodeAssistDelayTime->setValue(CodeAssistDelayTime);
  chkShowToolPalette->setChecked(ShowToolPalette);
  // Joined with newlines so each word is on its own line, matching how the memo is parsed on OK.
  txtReserve->setPlainText(d->words.join(QLatin1Char('\n')));
  // Row changes also trigger ShowColorItem; calling it directly also covers a row that was already
  // 0.
  lstColors->setCurrentRow(0);
  ShowColorItem();
  MarkSample();
  d->enableEvent = was;
}

// Resets the sample's highlight, caret, selection and scroll position after each redraw or page
// switch.
void TfrmEditorOption::MarkSample() {
  txtSample->SetHitText(QStringLiteral("検索一致文字"));
  txtSample->SetRowCol(0, 0);
  txtSample->CleanSelection();
  txtSample->SetSelStart(0);
  // The first three characters are selected so the selection colour shows in the sample.
  txtSample->SetSelLength(3);
  // The sample always shows its first column and line.
  txtSample->SetTopCol(0);
  txtSample->SetTopRow(0);
}

// Shared slot for control changes; it writes only while enableEvent is set.
void TfrmEditorOption::DoOptionChange() {
  if (d->enableEvent) ControlsToSample(false);
}

// Copies controls back into d->settings and redraws the sample. With all false only the visible
// page is read, because controls on other pages can only change while their page is shown.
void TfrmEditorOption::ControlsToSample(bool all) {
  // Checked here too, so direct callers such as SelectPanelColor are also blocked while loading.
  if (!d->enableEvent) return;
  TkxEditorSettings& s = d->settings;
  QWidget* page = pagEditor->currentWidget();
  if (all || page == tabBasic) {
    if (lstFontName->currentIndex() >= 0) s.FontName = lstFontName->currentText();
    s.FontSize = spnFontSize->value();
    s.WordWrap = chkWordWrap->isChecked();
    // The hidden wrap width goes through edopt::WrapWidthOnOk with the old and spinner values
    // instead of being copied.
    s.WrapByte = edopt::WrapWidthOnOk(s.WrapByte, spnWarpLength->value());
    s.TabSize = spnTabSize->value();
    s.RulerVisible = chkRulerVisible->isChecked();
    // Button id 1 means 8 columns per ruler step; id 0 or no selection means 10.
    s.RulerSize = rdoRulerRange->checkedId() == 1 ? 8 : 10;
    s.LBarVisible = chkLeftBarVisible->isChecked();
    s.LBarZeroBase = chkZeroBase->isChecked();
    s.LBarZeroLead = chkZeroLead->isChecked();
    s.MarginChar = spnMarginChar->value();
    s.MarginLine = spnMarginLine->value();
    s.MarginTop = spnMarginTop->value();
    s.MarginLeft = spnMarginLeft->value();
  }
  // Only the entry shown in the group is written; the group title, set by ShowColorItem from the
  // list text, identifies it.
  if (all || page == tabColor) {
    edopt::TColorView v;
    v.Fore = d->fore;
    v.Back = d->back;
    v.ForeNone = chkSameColorFC->isChecked();
    v.BackNone = chkSameColorBC->isChecked();
    v.Visible = chkColorEnable->isChecked();
    v.Bold = chkBold->isChecked();
    v.Underline = chkUL->isChecked();
    edopt::ApplyColorItem(s, edopt::ColorEntryIndex(grpColor->title()), v);
  }
  // The code-assist and tool-palette boxes also live on this page but are read only by
  // ApplySettings.
  if (all || page == tabGeneral) {
    s.FreeCaret = chkFreeCaret->isChecked();
    s.AutoIndent = chkAutoIndent->isChecked();
    s.BackSpaceUnIndent = chkBackSpaceUnIndent->isChecked();
    s.InTab = chkInTab->isChecked();
    s.NextLine = chkNextLine->isChecked();
    s.TabIndent = chkTabIndent->isChecked();
    s.SoftTab = chkSoftTab->isChecked();
    s.SelMove = chkSelMove->isChecked();
  }
  // Settings are applied between BeginUpdate and EndUpdate so the sample redraws once.
  txtSample->BeginUpdate();
  ApplyEditorSettings(*txtSample, s, d->words);
  // Scroll bars are hidden again after each apply.
  txtSample->SetScrollBars(ssNone);
  txtSample->EndUpdate();
  MarkSample();
}

// Loads the selected colour entry into the group's controls and shows or hides each control as the
// entry allows.
void TfrmEditorOption::ShowColorItem() {
  const bool was = d->enableEvent;
  // While the boxes are set below, their toggled signals must not write a half-filled entry back.
  d->enableEvent = false;
  const int entry = lstColors->currentRow();
  // No row selected: nothing to show; the flag is still restored.
  if (entry < 0) {
    d->enableEvent = was;
    return;
  }
  grpColor->setTitle(lstColors->item(entry)->text());
  // edopt::ShowColorItem gives the entry's colours, flags and which controls apply.
  const edopt::TColorView v = edopt::ShowColorItem(d->settings, entry);
  d->fore = v.Fore;
  d->back = v.Back;
  auto paint = [](QPushButton* p, int color, bool none) {
    // An unspecified colour paints the panel in the button palette colour, but colorValue still
    // keeps the stored packed colour.
    const QColor c = none ? QApplication::palette().color(QPalette::Button) : edoptQColor(color);
    p->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #808080; }").arg(c.name()));
    p->setProperty("colorValue", color);
  };
  paint(pnlForeColor, v.Fore, v.ForeNone);
  paint(pnlBackColor, v.Back, v.BackNone);
  chkSameColorFC->setChecked(v.ForeNone);
  chkSameColorBC->setChecked(v.BackNone);
  chkColorEnable->setChecked(v.Visible);
  chkBold->setChecked(v.Bold);
  chkUL->setChecked(v.Underline);
  // Controls that do not apply to this entry are hidden, not disabled.
  chkColorEnable->setVisible(v.ShowVisible);
  lblForeColor->setVisible(v.ShowFore);
  pnlForeColor->setVisible(v.ShowFore);
  chkSameColorFC->setVisible(v.ShowForeNone);
  lblBackColor->setVisible(v.ShowBack);
  pnlBackColor->setVisible(v.ShowBack);
  chkSameColorBC->setVisible(v.ShowBackNone);
  lblStyle->setVisible(v.ShowStyleBox);
  grpStyle->setVisible(v.ShowStyleBox);
  MarkSample();
  d->enableEvent = was;
}

// Opens the colour dialog at the panel's current colour. A cancelled dialog changes nothing; a
// chosen colour updates d->fore or d->back, repaints the panel and redraws the sample.
void TfrmEditorOption::SelectPanelColor(QPushButton* panel) {
  QColor c = edoptQColor(panel == pnlForeColor ? d->fore : d->back);
  if (!ExecuteColorDialog(this, c)) return;
  const int v = edoptBgr(c);
  if (panel == pnlForeColor) d->fore = v;
  else d->back = v;
  // Same style as ShowColorItem so chosen and loaded colours look alike.
  panel->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #808080; }").arg(c.name()));
  panel->setProperty("colorValue", v);
  // The panels sit on the font style tab, so only the colour branch of ControlsToSample runs.
  ControlsToSample(false);
}

// FormatSQL reads the global SQLFormatOption, so this uses whatever options are stored at the
// time.
void TfrmEditorOption::ShowFormatSample() {
  txtFormat->SetText(FormatSQL(kEdoptFormatSample));
}

// Formats the preview with the control values without changing the stored options: the globals are
// set for FormatSQL and restored by the Restore destructor, also when FormatSQL throws.
void TfrmEditorOption::DoFormatChange() {
  const TSQLFormatOption saved = SQLFormatOption;
  // The destructor copies the saved options back when the function ends.
  struct Restore {
    const TSQLFormatOption& saved;
    ~Restore() { SQLFormatOption = saved; }
  } restore{saved};
  SQLFormatOption.Indent = txtIndent->text().toInt();
  // checkedId() is -1 when no button is checked; max turns that into option 0.
  SQLFormatOption.ItemReturn = std::max(0, rdoItemReturn->checkedId());
  SQLFormatOption.ReservePos = std::max(0, rdoReservePos->checkedId());
  SQLFormatOption.CommaPos = std::max(0, rdoCommaPos->checkedId());
  SQLFormatOption.AndPos = std::max(0, rdoAndPos->checkedId());
  SQLFormatOption.ReserveTrans = std::max(0, rdoReserveTran->checkedId());
  SQLFormatOption.ItemTrans = std::max(0, rdoItemTran->checkedId());
  // Comma and AND positions matter only with one item per line, so both boxes are disabled
  // otherwise.
  const bool oneByOne = rdoItemReturn->checkedId() == 0;
  grpCommaPos->setEnabled(oneByOne);
  grpAndPos->setEnabled(oneByOne);
  // The current memo text is reformatted, not the original sample.
  const QString text = txtFormat->Text();
  txtFormat->SetText(QString());
  txtFormat->SetText(FormatSQL(text));
}

// Reparents the single sample editor to the shown tab's host; the other tabs have no host and
// leave it where it is.
void TfrmEditorOption::pagEditorChange(int index) {
  QWidget* page = pagEditor->widget(index);
  QWidget* host = page == tabBasic ? d->sampleHostBasic : page == tabColor ? d->sampleHostColor : nullptr;
  // Reparenting hides a widget, so it is shown again after joining the new layout.
  if (host && txtSample->parentWidget() != host) {
    txtSample->setParent(host);
    host->layout()->addWidget(txtSample);
    txtSample->show();
  }
  if (host) MarkSample();
}

// Handles keys on the colour panels, mouse release on the indent field and key capture in the
// shortcut tree; other events go to QDialog.
bool TfrmEditorOption::eventFilter(QObject* watched, QEvent* e) {
  // Return, Enter and Space open the colour dialog; returning true keeps the key press from
  // reaching the button.
  if ((watched == pnlForeColor || watched == pnlBackColor) && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space) {
      ui::guarded([this, watched] { SelectPanelColor(static_cast<QPushButton*>(watched)); });
      return true;
    }
  }
  // The event is not consumed; the field still receives the release.
  if (watched == txtIndent && e->type() == QEvent::MouseButtonRelease) ui::guarded([this] { DoFormatChange(); });
  if (watched == lstShortCut) {
    if (e->type() == QEvent::ShortcutOverride) {
      // Keys the page takes reach the tree instead of the main window's shortcuts and help.
      auto* k = static_cast<QKeyEvent*>(e);
      QString text;
      if (edopt::CaptureKey(k->key(), k->modifiers(), text) != edopt::TKeyCapture::Ignore) {
        e->accept();
        return true;
      }
    }
    // Capture happens on release so the whole key combination with modifiers is known.
    if (e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      QTreeWidgetItem* n = lstShortCut->currentItem();
      // Nothing is captured without a current node, on group nodes (empty action name) or for
      // auto-repeat.
      if (!n || n->data(0, kEdoptActionRole).toString().isEmpty() || k->isAutoRepeat()) return false;
      QString text;
      const edopt::TKeyCapture c = edopt::CaptureKey(k->key(), k->modifiers(), text);
      if (c == edopt::TKeyCapture::Ignore) return false;
      // Only Take checks for duplicates; other results store CaptureKey's text directly.
      if (c == edopt::TKeyCapture::Take) {
        for (int g = 0; g < lstShortCut->topLevelItemCount(); ++g) {
          QTreeWidgetItem* grp = lstShortCut->topLevelItem(g);
          for (int i = 0; i < grp->childCount(); ++i) {
            QTreeWidgetItem* other = grp->child(i);
            // Compares against every action node in every group; the node being assigned is
            // skipped so reassigning its own key is allowed.
            if (other != n && NodeShortCut(other) == text) {
              // On a duplicate the warning is shown and the node keeps its old shortcut.
              AppMessageBoxFmt(QStringLiteral("同じ%sが既に存在しています。"), {QStringLiteral("ショートカット")},
                               ui::MB_ICONWARNING);
              return true;
            }
          }
        }
      }
      // Both the stored text and the displayed form are updated; actions change only in
      // ApplySettings.
      n->setData(0, kEdoptTextRole, text);
      n->setText(1, edopt::ShortCutDisplayText(text));
      return true;
    }
  }
  // Events not consumed above go to QDialog's handling.
  return QDialog::eventFilter(watched, e);
}

// Returns the stored shortcut text, or an empty string for a null node or one without it.
QString TfrmEditorOption::NodeShortCut(const QTreeWidgetItem* node) {
  return node ? node->data(0, kEdoptTextRole).toString() : QString();
}

// Linear search over the two tree levels by action name; returns null when no node matches.
QTreeWidgetItem* TfrmEditorOption::ActionNode(const QString& actionName) const {
  for (int g = 0; g < lstShortCut->topLevelItemCount(); ++g) {
    QTreeWidgetItem* grp = lstShortCut->topLevelItem(g);
    for (int i = 0; i < grp->childCount(); ++i)
      if (grp->child(i)->data(0, kEdoptActionRole).toString() == actionName) return grp->child(i);
  }
  return nullptr;
}

// --- Buttons -------------------------------------------------------------------

void TfrmEditorOption::btnInitReservewordClick() {
  // Anything other than Yes leaves the memo unchanged.
  if (AppMessageBox(QStringLiteral("予約語を初期値に戻しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  QStringList words;
  SetDefaultReservedWords(words);
  // Sorted before display.
  words.sort();
  txtReserve->setPlainText(words.join(QLatin1Char('\n')));
}

// Validates the delay and the reserved words and, on an error, shows the page and control to fix.
// Only when both pass does it close and apply.
void TfrmEditorOption::btnOkClick() {
  int delay = 0;
  // The spinner's text is parsed, not its value, so validation sees what is displayed.
  if (!edopt::DelayTimeValid(spnCodeAssistDelayTime->text(), delay)) {
    AppMessageBox(QStringLiteral("コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。"), ui::MB_ICONWARNING);
    pagEditor->setCurrentWidget(tabGeneral);
    spnCodeAssistDelayTime->setFocus();
    return;
  }
  // A non-empty result is reported in the message and blocks saving.
  const QString blank = edopt::ReservedWordWithBlank(txtReserve->toPlainText());
  if (!blank.isEmpty()) {
    AppMessageBox(QStringLiteral("予約語に空白が含まれているため登録できません。(") + blank + QStringLiteral(")"),
                  ui::MB_OK);
    pagEditor->setCurrentWidget(tabReserve);
    txtReserve->setFocus();
    return;
  }
  // accept() only sets the result and hides the dialog; the rest of this handler runs before
  // control returns to the event loop, so settings are saved first.
  accept();
  ApplySettings();
}

// Writes all edited values to the globals and the main window's actions; the sample is not redrawn
// meanwhile.
void TfrmEditorOption::ApplySettings() {
  const bool was = d->enableEvent;
  d->enableEvent = false;
  CodeAssistCallOfDot = chkCodeAssistCallOfDot->isChecked();
  CodeAssistDelayShow = chkCodeAssistDelayShow->isChecked();
  int delay = 0;
  // Parsed again the same way as in btnOkClick.
  edopt::DelayTimeValid(spnCodeAssistDelayTime->text(), delay);
  CodeAssistDelayTime = delay;
  ShowToolPalette = chkShowToolPalette->isChecked();
  // Parsed from the memo text; the private list is updated so it matches the global.
  d->words = edopt::ReservedWordsFromMemo(txtReserve->toPlainText());
  ReservedWords = d->words;
  // The edited copy replaces the global settings as a whole.
  EditorSettings = d->settings;
  // Same mapping as DoFormatChange, but here the values stay.
  SQLFormatOption.Indent = txtIndent->text().toInt();
  SQLFormatOption.ItemReturn = std::max(0, rdoItemReturn->checkedId());
  SQLFormatOption.ReservePos = std::max(0, rdoReservePos->checkedId());
  SQLFormatOption.CommaPos = std::max(0, rdoCommaPos->checkedId());
  SQLFormatOption.AndPos = std::max(0, rdoAndPos->checkedId());
  SQLFormatOption.ReserveTrans = std::max(0, rdoReserveTran->checkedId());
  SQLFormatOption.ItemTrans = std::max(0, rdoItemTran->checkedId());
  // Shortcuts are applied only when the main window exists; nodes whose action has since gone are
  // skipped.
  if (TfrmMain* m = frmMain()) {
    for (int g = 0; g < lstShortCut->topLevelItemCount(); ++g) {
      QTreeWidgetItem* grp = lstShortCut->topLevelItem(g);
      for (int i = 0; i < grp->childCount(); ++i) {
        QTreeWidgetItem* n = grp->child(i);
        if (QAction* a = m->Action(n->data(0, kEdoptActionRole).toString()))
          a->setShortcut(TextToShortCut(NodeShortCut(n)));
      }
    }
    // Called after all actions are updated so it sees the new assignments.
    CollectShortCuts(m);
    m->SetShortCut();
  }
  d->enableEvent = was;
}

// Modal entry point. Returns true only when OK was accepted, after the saved settings have been
// pushed to open editors.
bool TfrmEditorOption::ShowWindow() {
  // The dialog lives on the stack for this call and is parented to the main window.
  TfrmEditorOption dlg(frmMain());
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  // Runs after ApplySettings has stored the globals, so open editors pick up the new values.
  ApplyEditorOptionsEverywhere();
  return true;
}

// Pushes the stored settings and reserved words into the editor property object, then refreshes
// every memo and every memo frame in the application.
void ApplyEditorOptionsEverywhere() {
  edopt::EditorSettingsToProp(EditorSettings, ReservedWords, prpEditor());
  // Two passes over all widgets: plain memos first, then memo frames.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* m = qobject_cast<TkxMemo*>(w)) m->ApplyUserSettings();
  for (QWidget* w : QApplication::allWidgets())
    if (auto* f = qobject_cast<TfraMemo*>(w)) f->ApplyEditorSettings();
}

namespace editor {
// Registers an opener for the editor option action; the window argument and the dialog result are
// ignored.
void RegisterWindows() {
  app::RegisterOpener(QStringLiteral("actToolEditorOption"), [](IObjectListWindow*) { TfrmEditorOption::ShowWindow(); });
}
}  // namespace editor

}  // namespace kx
