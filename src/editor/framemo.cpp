/*
 * Builds the SQL editing frame: a header toolbar over a TkxMemo, with a resizable tool palette on
 * the right. The palette holds the object tree, reverse-lookup search and SQL-to-source panels.
 * Once the host form is known, ShowData prepares the frame: it binds the two queries to the owner
 * form's connection, reads the schema display mode, opens or closes the palette and builds the
 * tree. DBChanged rebinds after a connection change. Drags from the palette panels are caught on
 * the editor's viewport, which lets them move the caret and insert their text there. Code-assist
 * requests arrive as a custom event and are answered with the owner form's query.
 */
#include "editor/framemo.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/kxforms.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "editor/editoroption.h"
#include "editor/editorsettings.h"
#include "editor/framemologic.h"
#include "editor/kxmemo.h"
#include "editor/objtreepanel.h"
#include "editor/palettepanel.h"
#include "editor/sqlsourcepanel.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqltext/codeassist.h"

namespace kx {

namespace {

// Registry key that holds the frame's editor options; ShowData reads SchemaDisp from it.
const char* const kFramemoEditorKey = "\\Software\\Quellmark\\KXO21\\EDITOR";

// The strip that reopens a closed palette: highlighted under the mouse.
class FramemoOpenStrip : public QLabel {
 public:
  // onClick runs when the left button is released inside the strip; the strip starts
  // unhighlighted.
  FramemoOpenStrip(QWidget* parent, std::function<void()> onClick) : QLabel(parent), FOnClick(std::move(onClick)) {
    setAutoFillBackground(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setText(QStringLiteral("<<"));
    paint(false);
  }

 protected:
  void enterEvent(QEnterEvent*) override { paint(true); }
  void leaveEvent(QEvent*) override { paint(false); }
  // A press that is released outside the strip does not count as a click.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) FOnClick();
  }

 private:
  void paint(bool hot) {
    QPalette p = palette();
    // A hot strip gets a fixed highlight colour; otherwise it takes the application's button
    // colour.
    p.setColor(QPalette::Window, hot ? QColor(200, 215, 255) : QApplication::palette().color(QPalette::Button));
    setPalette(p);
  }
  std::function<void()> FOnClick;
};

// The splitter bar between the editor and the palette: dragging it changes
// the palette's width.
class FramemoSplitter : public QWidget {
 public:
  // width reads and setWidth sets the palette's width; the bar itself only stores where a drag
  // started.
  FramemoSplitter(QWidget* parent, std::function<int()> width, std::function<void(int)> setWidth)
      : QWidget(parent), FWidth(std::move(width)), FSetWidth(std::move(setWidth)) {
    setCursor(Qt::SizeHorCursor);
  }

 protected:
  // Records the start point and the palette width at that moment, so each move is measured from
  // the start of the drag, not from the last move.
  void mousePressEvent(QMouseEvent* e) override {
    FStartX = int(e->globalPosition().x());
    FStartWidth = FWidth();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // The palette is on the right, so moving left widens it. Starting at x 500 with width 320, a
    // move to x 470 gives 320 - (470 - 500) = 350. No drag makes it narrower than 50.
    FSetWidth(std::max(50, FStartWidth - (int(e->globalPosition().x()) - FStartX)));
  }

 private:
  std::function<int()> FWidth;
  std::function<void(int)> FSetWidth;
  int FStartX = 0, FStartWidth = 0;
};

}  // namespace

// The host may be null; Host() then looks for the nearest TkxForm among the parents.
TfraMemo::TfraMemo(QWidget* parent, TkxForm* host) : QWidget(parent), FHost(host) {
  setObjectName(QStringLiteral("fraMemo"));
  FqryObjTree = std::make_unique<db::Query>();
  FqryObjList = std::make_unique<db::Query>();
  // Both queries start with no connection; BindQueries attaches one once the owner form is known.
  FqryObjTree->setExpansion(false);
  FqryObjList->setExpansion(false);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  pnlHeader = new QWidget(this);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  pnlHeader->setFixedHeight(30);
  outer->addWidget(pnlHeader);
  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  outer->addLayout(body, 1);

  FtxtSQL = new TkxMemo(this);
  FtxtSQL->setObjectName(QStringLiteral("txtSQL"));
  FtxtSQL->SetCodeAssistTarget(this);
  FtxtSQL->setAcceptDrops(true);
  FtxtSQL->viewport()->setAcceptDrops(true);
  // The frame filters the viewport's events so it can handle drags from its own palette panels.
  FtxtSQL->viewport()->installEventFilter(this);
  body->addWidget(FtxtSQL, 1);

  // The splitter reads and sets the width through the frame, so the limits in SetPaletteWidth
  // apply to drags too.
  splPalette = new FramemoSplitter(this, [this] { return PaletteWidth(); }, [this](int w) { SetPaletteWidth(w); });
  splPalette->setObjectName(QStringLiteral("splPalette"));
  splPalette->setFixedWidth(5);
  body->addWidget(splPalette);
  pnlToolPalette = new QWidget(this);
  pnlToolPalette->setObjectName(QStringLiteral("pnlToolPalette"));
  pnlToolPalette->setFixedWidth(300);
  body->addWidget(pnlToolPalette);
  // The reopen strip starts at width 0, unseen while the palette is open; actHidePaletteExecute
  // widens it.
  pnlPaletteOpen = new FramemoOpenStrip(this, [this] { ui::guarded([this] { actShowPaletteExecute(); }); });
  pnlPaletteOpen->setObjectName(QStringLiteral("pnlPaletteOpen"));
  pnlPaletteOpen->setFixedWidth(0);
  body->addWidget(pnlPaletteOpen);

  actSaveNewFile = new QAction(QStringLiteral("名前を付けて保存"), this);
  actSaveNewFile->setObjectName(QStringLiteral("actSaveNewFile"));
  actSaveNewFile->setIcon(app::MainImage(18));
  // Action handlers run inside ui::guarded, like the reopen strip's click.
  connect(actSaveNewFile, &QAction::triggered, this, [this] { ui::guarded([this] { actSaveNewFileExecute(); }); });
  actOpenEditOption = new QAction(QStringLiteral("エディタオプション"), this);
  actOpenEditOption->setObjectName(QStringLiteral("actOpenEditOption"));
  actOpenEditOption->setIcon(app::MainImage(142));
  connect(actOpenEditOption, &QAction::triggered, this,
          [this] { ui::guarded([this] { actOpenEditOptionExecute(); }); });
  BuildToolBar();
  BuildPalette();
  // Each change to the editor text enables or disables save-as again.
  connect(FtxtSQL, &TEditor::Changed, this, [this] { UpdateActions(); });
  UpdateActions();
  // A box selection begun with Alt does not outlive a switch to another program.
  connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    // Only losing activation matters. The editor then returns to line selection and forgets a held
    // Alt.
    if (s == Qt::ApplicationActive) return;
    FtxtSQL->SetSelectionMode(smLine);
    FtxtSQL->KeyDownAltKey = false;
  });
}

TfraMemo::~TfraMemo() = default;

// An explicit host wins; otherwise the nearest TkxForm ancestor is used, or null when there is
// none.
TkxForm* TfraMemo::Host() const {
  if (FHost) return FHost;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = qobject_cast<TkxForm*>(w)) return f;
  return nullptr;
}

void TfraMemo::BuildToolBar() {
  auto* lay = new QHBoxLayout(pnlHeader);
  lay->setContentsMargins(2, 2, 2, 2);
  tlbHeader = new QToolBar(pnlHeader);
  tlbHeader->setObjectName(QStringLiteral("tlbHeader"));
  tlbHeader->setIconSize(QSize(20, 20));
  tlbHeader->setFocusPolicy(Qt::NoFocus);
  lay->addWidget(tlbHeader);
  struct Btn {
    const char* name;
    const char* action;  // nullptr: separator
  };
  // An entry with a null name marks a separator; every other entry names a button and the action
  // it shows.
  static const Btn kButtons[] = {
      {"btnSaveNewFile", "actSaveNewFile"}, {nullptr, nullptr},
      {"btnUndo", "actEditUndo"}, {"btnRedo", "actEditRedo"}, {"btnFind", "actEditFind"}, {nullptr, nullptr},
      {"btnFindNext", "actEditFindNext"}, {"btnFindPrev", "actEditFindPrev"}, {"btnReplace", "actEditReplace"},
      {"btnFindClear", "actEditFindClear"}, {"btnRowJump", "actEditJump"}, {nullptr, nullptr},
      {"btnUpperCase", "actEditUpperCase"}, {"btnLowerCase", "actEditLowerCase"},
      {"btnHanToZen", "actEditHanToZen"}, {"btnZenToHan", "actEditZenToHan"}, {nullptr, nullptr},
      {"btnIndent", "actEditIndentF"}, {"btnUnIndent", "actEditIndentR"}, {"btnEditComment", "actEditComment"},
      {"btnSqlFormat", "actEditFormat"}, {nullptr, nullptr},
      {"btnMacroRec", "actEditMacroRec"}, {"btnMacroExec", "actEditMacroExec"},
      {"btnMacroSave", "actEditMacroSave"}, {"btnMacroLoad", "actEditMacroLoad"}, {nullptr, nullptr},
      {"btnOpenObjDefine", "actEditJumpDefine"}, {"btnOpenField", "actViewField"},
      {"btnOpenSqlTemplate", "actViewTemplate"}, {nullptr, nullptr},
      {"btnOpenEditOption", "actOpenEditOption"}};
  TfrmMain* m = frmMain();
  for (const Btn& b : kButtons) {
    // Separators are still added when the buttons around them are skipped.
    if (!b.name) {
      tlbHeader->addSeparator();
      continue;
    }
    const QString action = QString::fromLatin1(b.action);
    // The frame's own two actions are used directly; every other action is looked up by name on
    // the main window.
    QAction* a = action == QLatin1String("actSaveNewFile")      ? actSaveNewFile
                 : action == QLatin1String("actOpenEditOption") ? actOpenEditOption
                 : m                                            ? m->Action(action)
                                                                : nullptr;
    if (!a) continue;  // no main window (a window tested on its own)
    auto* t = new QToolButton(tlbHeader);
    t->setObjectName(QString::fromLatin1(b.name));
    t->setDefaultAction(a);
    t->setFocusPolicy(Qt::NoFocus);
    t->setAutoRaise(true);
    t->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tlbHeader->addWidget(t);
  }
}

void TfraMemo::BuildPalette() {
  auto* lay = new QVBoxLayout(pnlToolPalette);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  auto* group = new QWidget(pnlToolPalette);
  group->setObjectName(QStringLiteral("ctgToolPalette"));
  auto* glay = new QVBoxLayout(group);
  glay->setContentsMargins(0, 0, 0, 0);
  glay->setSpacing(1);
  lay->addWidget(group, 1);

  // Each content widget is reparented into its panel's body. Expanding a panel reaches cpnlExpand,
  // which closes the other panels.
  auto addPanel = [&](const char* name, const QString& caption, QWidget* content) {
    auto* p = new TkxCategoryPanel(caption, group);
    p->setObjectName(QString::fromLatin1(name));
    auto* bl = new QVBoxLayout(p->Body());
    bl->setContentsMargins(2, 2, 2, 2);
    content->setParent(p->Body());
    bl->addWidget(content);
    glay->addWidget(p);
    connect(p, &TkxCategoryPanel::expanded, this, [this](TkxCategoryPanel* panel) { cpnlExpand(panel); });
    return p;
  };
  fraObjTree = new TfraObjTree(this);
  fraRefSearch = new TfraRefSearch(this);
  // Created without a parent; addPanel reparents it into its panel.
  fraConvert = new TfraSQLSource();
  fraConvert->setObjectName(QStringLiteral("fraConvert"));
  fraConvert->SetEditor(FtxtSQL);
  cpnlObjTree = addPanel("cpnlObjTree", QStringLiteral("オブジェクトツリー"), fraObjTree);
  cpnlRefSearch = addPanel("cpnlRefSearch", QStringLiteral("逆引き検索"), fraRefSearch);
  cpnlConvert = addPanel("cpnlConvert", QStringLiteral("SQLのプログラムソース化"), fraConvert);
  // Resizes of the panel group reach eventFilter, which refits the panels.
  group->installEventFilter(this);

  pnlToolPaletteFooter = new QWidget(pnlToolPalette);
  pnlToolPaletteFooter->setObjectName(QStringLiteral("pnlToolPaletteFooter"));
  pnlToolPaletteFooter->setFixedHeight(36);
  auto* fl = new QHBoxLayout(pnlToolPaletteFooter);
  fl->setContentsMargins(4, 2, 4, 2);
  fl->addWidget(new QLabel(QStringLiteral("フォントサイズ"), pnlToolPaletteFooter));
  spnFontSize = new QSpinBox(pnlToolPaletteFooter);
  spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
  // The box holds 6 to 50 points. Its 10 stands only until ApplyEditorSettings sets it to the
  // editor's real size.
  spnFontSize->setRange(6, 50);
  spnFontSize->setValue(10);
  spnFontSize->setFixedWidth(52);
  fl->addWidget(spnFontSize);
  fl->addStretch(1);
  btnToolPaletteClose = new QToolButton(pnlToolPaletteFooter);
  btnToolPaletteClose->setObjectName(QStringLiteral("btnToolPaletteClose"));
  btnToolPaletteClose->setText(QStringLiteral("パレットを閉じる"));
  btnToolPaletteClose->setToolButtonStyle(Qt::ToolButtonTextOnly);
  fl->addWidget(btnToolPaletteClose);
  lay->addWidget(pnlToolPaletteFooter);
  connect(btnToolPaletteClose, &QToolButton::clicked, this, [this] { actHidePaletteExecute(); });
  // Editing the box changes only this editor's font; an unchanged size returns early.
  connect(spnFontSize, &QSpinBox::valueChanged, this, [this](int v) {
    QFont f = FtxtSQL->font();
    if (f.pointSize() == v) return;
    f.setPointSize(v);
    FtxtSQL->SetEditorFont(f);
  });
}

// --- Preparing ---------------------------------------------------------------

void TfraMemo::BindQueries() {
  // Without an owner form, both queries are left with no connection.
  db::Connection* c = L_wOwnerForm ? &L_wOwnerForm->dbsMain() : nullptr;
  // Both queries are closed before the swap, so neither stays open on the old connection.
  FqryObjTree->close();
  FqryObjList->close();
  FqryObjTree->setConnection(c);
  FqryObjList->setConnection(c);
}

void TfraMemo::ShowData() {
  TkxForm* host = Host();
  if (!host) return;
  ui::WaitCursor wait;
  // The owner form is fetched before BindQueries, which reads it.
  L_wOwnerForm = host->OwnerForm();
  SetPaletteWidth(320);
  BindQueries();
  // All panels are closed and then the object tree is opened, so it is the only panel open.
  cpnlObjTree->Collapse();
  cpnlRefSearch->Collapse();
  cpnlConvert->Collapse();
  cpnlObjTree->Expand();
  fraConvert->ShowData();
  fraRefSearch->Prepare();
  ApplyEditorSettings();
  {
    TkxRegistry r;
    // A missing key or value gives 1. A stored value outside 0 to 2 is also replaced by 1 below,
    // so a stored 5 becomes 1.
    L_nSchemaDisp = r.OpenKey(QString::fromLatin1(kFramemoEditorKey), false)
                        ? r.GetInteger(QStringLiteral("SchemaDisp"), 1)
                        : 1;
    r.CloseKey();
  }
  if (L_nSchemaDisp < 0 || L_nSchemaDisp > 2) L_nSchemaDisp = 1;
  fraObjTree->ShowSchemaDisp(L_nSchemaDisp);
  // The palette starts open or closed, as ShowToolPalette says.
  if (ShowToolPalette) actShowPaletteExecute();
  else actHidePaletteExecute();
  FrameResize();
  fraObjTree->BuildTree();
}

void TfraMemo::DBChanged() {
  TkxForm* host = Host();
  if (!host) return;
  // After rebinding, the tree is rebuilt and the reverse-lookup list cleared, because both came
  // from the old connection.
  L_wOwnerForm = host->OwnerForm();
  BindQueries();
  fraObjTree->BuildTree();
  fraRefSearch->ClearList();
}

void TfraMemo::ApplyEditorSettings() {
  ApplyMemoSettings(*FtxtSQL);
  // The box's signal is blocked so that setting it to the editor's size does not call
  // SetEditorFont again.
  const QSignalBlocker block(spnFontSize);
  spnFontSize->setValue(FtxtSQL->font().pointSize());
  FtxtSQL->viewport()->update();
}

int TfraMemo::StrByteLength(const QString& text) const {
  // Tabs are counted by the caret's tab width.
  return framemo::StrByteLength(text, FtxtSQL->Caret().TabSpaceCount());
}

// --- Palette -----------------------------------------------------------------

bool TfraMemo::PaletteOpen() const { return pnlToolPalette->isVisibleTo(this) && pnlToolPalette->maximumWidth() > 0; }

// setFixedWidth sets the maximum as well, so the maximum holds the palette width; a hidden palette
// counts as 0.
int TfraMemo::PaletteWidth() const { return pnlToolPalette->isVisibleTo(this) ? pnlToolPalette->maximumWidth() : 0; }

void TfraMemo::SetPaletteWidth(int width) {
  // Negative widths become 0, and a width of 0 hides the palette.
  width = std::max(0, width);
  pnlToolPalette->setFixedWidth(width);
  pnlToolPalette->setVisible(width > 0);
}

void TfraMemo::actHidePaletteExecute() {
  // The width is kept so the palette can reopen at that size. The splitter collapses, and a
  // 26-pixel strip for reopening appears.
  L_wPaletteWidth = PaletteWidth();
  SetPaletteWidth(0);
  splPalette->setFixedWidth(0);
  pnlPaletteOpen->setFixedWidth(26);
}

void TfraMemo::actShowPaletteExecute() {
  // The width comes from framemo::PaletteOpenWidth, given the kept width and the frame's width.
  const int w = framemo::PaletteOpenWidth(L_wPaletteWidth, width());
  pnlPaletteOpen->setFixedWidth(0);
  splPalette->setFixedWidth(5);
  SetPaletteWidth(w);
  FrameResize();
}

// Only one panel stays open: every other open panel is collapsed, and then the heights are
// refitted.
void TfraMemo::cpnlExpand(TkxCategoryPanel* panel) {
  for (TkxCategoryPanel* p : {cpnlObjTree, cpnlRefSearch, cpnlConvert})
    if (p != panel && !p->Collapsed()) p->Collapse();
  FrameResize();
}

void TfraMemo::FrameResize() {
  // The open panel fills the group below the headers of the closed ones.
  QWidget* group = cpnlObjTree->parentWidget();
  // h is the group height less the two closed headers and 8 more pixels.
  const int h = group->height() - 2 * TkxCategoryPanel::kHeaderHeight - 8;
  for (TkxCategoryPanel* p : {cpnlObjTree, cpnlRefSearch, cpnlConvert}) {
    if (p->Collapsed()) {
      p->setFixedHeight(TkxCategoryPanel::kHeaderHeight);
    } else {
      // A maximum, not a fixed height: the group must not grow with it.
      p->setMinimumHeight(0);
      // When h is no larger than a header, as happens before the group has a real size, the limit
      // is lifted.
      p->setMaximumHeight(h > TkxCategoryPanel::kHeaderHeight ? h : QWIDGETSIZE_MAX);
    }
  }
}

void TfraMemo::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FrameResize();
}

void TfraMemo::wheelEvent(QWheelEvent* e) {
  if (e->modifiers() & Qt::ControlModifier) {
    const int dy = e->angleDelta().y();
    // Each wheel event steps the font box by one whatever its delta, so a delta of +240 still
    // gives +1. The box's 6 to 50 range bounds the step, and its signal then sets the font.
    if (dy != 0) spnFontSize->setValue(spnFontSize->value() + (dy > 0 ? 1 : -1));
    e->accept();
    return;
  }
  QWidget::wheelEvent(e);
}

// --- Save as -----------------------------------------------------------------

QString TfraMemo::DefaultFileName() const {
  TkxForm* host = Host();
  // Without a host, or for an object type that framemo::SaveNameBoxes does not cover, the name is
  // Script.sql.
  if (!host) return QStringLiteral("Script.sql");
  QString schemaBox, nameBox;
  if (!framemo::SaveNameBoxes(host->ObjType(), schemaBox, nameBox)) return QStringLiteral("Script.sql");
  // Reads a host box by object name: combo-box text, line-edit text or a text property. A missing
  // name or widget gives an empty string.
  auto boxText = [host](const QString& name) -> QString {
    if (name.isEmpty()) return QString();
    QWidget* w = host->findChild<QWidget*>(name);
    if (!w) return QString();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return w->property("text").toString();
  };
  return framemo::DefaultSaveFileName(host->ObjType(), boxText(schemaBox), boxText(nameBox));
}

void TfraMemo::actSaveNewFileExecute() {
  // Empty text is not saved; UpdateActions disables the action in that case too.
  if (FtxtSQL->Text().isEmpty()) return;
  const QString filter = QStringLiteral("SQLファイル(*.sql);;テキストファイル(*.txt);;すべてのファイル(*.*)");
  QString proposed = DefaultFileName();
  int filterIndex = 0;
  QString path;
  // The extension is added before the overwrite question, so the question is
  // about the file that is written.
  while (true) {
    QString chosen = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), proposed, filter, filterIndex, false);
    if (chosen.isEmpty()) return;
    // The chosen name gets the selected filter's extension before the existence check.
    path = framemo::SaveFileNameWithExt(chosen, filterIndex);
    if (!QFileInfo::exists(path)) break;
    if (AppMessageBox(QFileInfo(path).fileName() + QStringLiteral(" は既に存在します。\r\n上書きしますか？"),
                      ui::MB_YESNO | ui::MB_ICONWARNING) == ui::IDYES)
      break;
    // Answering No opens the dialog again with that path proposed.
    proposed = path;
  }
  QFile f(path);
  const QByteArray data = text::encode(FtxtSQL->Text(), GetFileEncoding(), false);
  // Failing to open, writing fewer bytes than were encoded, or failing to flush all report an
  // error and leave the modified flag set.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
    AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + path, ui::MB_ICONERROR);
    return;
  }
  f.close();
  // Only a full write clears the modified flag.
  FtxtSQL->SetModified(false);
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_ICONINFORMATION);
}

void TfraMemo::actOpenEditOptionExecute() {
  // On OK every editor, this one included, takes the new settings and every
  // frame's font box follows its editor.
  TfrmEditorOption::ShowWindow();
}

void TfraMemo::UpdateActions() { actSaveNewFile->setEnabled(!FtxtSQL->Text().isEmpty()); }

// --- Inserting and dropping ----------------------------------------------------

void TfraMemo::InsertTextAtCaret(const QString& text) {
  TkxMemo* m = FtxtSQL;
  // Row and column are read first, because the caret is placed relative to them after the insert.
  const int row = m->Row(), col = m->Col();
  if (m->ReadOnly()) return;
  // A selection is replaced by the text.
  if (m->TEditor::Selected()) {
    m->SetSelTextBuf(text);
  } else {
    // The caret on the row after the last line: the text goes at the end.
    const int ci = m->ColToChar(row, col);
    const QString line = m->RowString(row);
    m->CleanSelection();
    m->SetSelIndex(row, std::clamp(ci, 0, int(line.size())));
    // A caret past the row's end pads with spaces up to it. A row 5 wide with the caret at column
    // 8 gets 3 spaces before the text.
    if (m->RowWidth(row) < col) m->SetSelTextBuf(QString(col - m->RowWidth(row), QLatin1Char(' ')) + text);
    else m->SetSelTextBuf(text);
  }
  m->setFocus();
  // The caret ends after the text, measured in the same width units as columns.
  m->SetRowCol(row, col + StrByteLength(text));
}

void TfraMemo::DropText(const QString& text, const QPoint& pos) {
  TkxMemo* m = FtxtSQL;
  if (text.isEmpty() || m->ReadOnly()) return;
  int row = 0, col = 0;
  // The drop point becomes a row and column; a negative value means the point is outside the text,
  // and nothing is dropped.
  m->PosToRowCol(pos.x(), pos.y(), row, col, true);
  if (row < 0 || col < 0) return;
  // Rows are appended up to the drop row in one update: with 3 rows and a drop on row 5, rows 3, 4
  // and 5 are added.
  if (row >= m->ListCount()) {
    m->BeginUpdate();
    while (m->ListCount() <= row) m->AddLine(QString());
    m->EndUpdate();
  }
  const TSelectedPosition s = m->SelStrPosition();
  // A drop inside the current selection replaces the selection instead of inserting.
  if (m->TEditor::Selected() && framemo::DropInsideSelection({s.Sr, s.Er, s.Sc, s.Ec}, row, col)) {
    m->SetSelTextBuf(text);
    return;
  }
  const QString line = m->RowString(row);
  const int width = m->RowWidth(row);
  // Past the row's end the text goes after the last character, padded with spaces as in
  // InsertTextAtCaret.
  const int ci = width < col ? int(line.size()) : m->ColToChar(row, col);
  m->CleanSelection();
  m->SetSelIndex(row, std::clamp(ci, 0, int(line.size())));
  m->SetSelTextBuf(width < col ? QString(col - width, QLatin1Char(' ')) + text : text);
  m->SetRowCol(row, col + StrByteLength(text));
}

// Only the two palette panels give drag text; any other source gives an empty string, which
// DropText ignores.
QString TfraMemo::DragText(QObject* source) const {
  if (fraObjTree->IsDragSource(source)) return fraObjTree->SelectionText();
  if (fraRefSearch->IsDragSource(source)) return fraRefSearch->SelectionText();
  return QString();
}

void TfraMemo::DragMoveCaret(const QPoint& pos) {
  TkxMemo* m = FtxtSQL;
  m->setFocus();
  int row = 0, col = 0;
  // Free caret is switched on for the move so the caret can follow the mouse past line ends, and
  // scrolling to the caret is locked. Both are restored afterwards.
  const bool freeCaret = m->Caret().FreeCaret;
  m->Caret().FreeCaret = true;
  m->LockScrollCaret = true;
  m->PosToRowCol(pos.x(), pos.y(), row, col, true);
  // The row is clamped to the last existing row; a point below the text adds no lines here.
  if (row >= 0 && col >= 0) m->SetRowCol(std::min(row, std::max(0, m->ListCount() - 1)), col);
  m->Caret().FreeCaret = freeCaret;
  m->LockScrollCaret = false;
}

bool TfraMemo::eventFilter(QObject* watched, QEvent* e) {
  // Group resizes refit the panels; the viewport's events are handled below.
  if (cpnlObjTree && watched == cpnlObjTree->parentWidget() && e->type() == QEvent::Resize) FrameResize();
  if (watched == FtxtSQL->viewport()) {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        // Other drags (files dropped on a window) go to the host.
        if (!fraObjTree->IsDragSource(d->source()) &&
            !fraRefSearch->IsDragSource(d->source()))
          return false;
        // While dragging, the caret follows the mouse and shows where the text will land.
        DragMoveCaret(d->position().toPoint());
        d->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (!fraObjTree->IsDragSource(d->source()) && !fraRefSearch->IsDragSource(d->source())) return false;
        // Text and position are taken before the drop is accepted and applied.
        const QString text = DragText(d->source());
        const QPoint at = d->position().toPoint();
        d->acceptProposedAction();
        // A failed drop changes nothing and says nothing.
        try {
          DropText(text, at);
          // Called only for drops from the object tree, once the text is in.
          if (fraObjTree->IsDragSource(d->source())) fraObjTree->KeepPrimarySelection();
        } catch (...) {
        }
        // The drop counts as handled even when DropText threw, so the editor does not take it as
        // well.
        return true;
      }
      default: break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// --- Code assist ---------------------------------------------------------------

bool TfraMemo::event(QEvent* e) {
  if (e->type() == ui::WM_CODEASSIST) {
    auto* m = static_cast<ui::MessageEvent*>(e);
    // The custom code-assist event carries x in wParam and y in lParam.
    const int x = int(m->wParam), y = int(m->lParam);
    ui::guarded([this, x, y] { CodeAssistRequest(x, y); });
    return true;
  }
  return QWidget::event(e);
}

void TfraMemo::CodeAssistRequest(int x, int y) {
  TkxForm* host = Host();
  TfrmObject* o = host ? host->OwnerForm() : nullptr;
  // Without an owner form there is no code assist.
  if (!o) return;
  db::Query& q = o->qryCodeAssist();
  // The owner form's assist query is closed before ShowCodeAssist reuses it.
  q.close();
  ShowCodeAssist(*FtxtSQL, host, q, o->UserName(), o->DBVer(), o->DBAMODE(), x, y);
}

}  // namespace kx
