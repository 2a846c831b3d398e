/*
 * Builds and runs the dialog that creates one pluggable database in one of four modes, each with
 * its own input page plus shared storage and source pages. Create fills the source PDB list, link
 * lists and storage location from queries on the owner's connection before the window is shown,
 * and nearly every edit marks the form modified. Input gathers all controls into one
 * PdbCreateInput, which CheckPdbInput validates and PdbCreateSource turns into statements, shown
 * with passwords masked on the ソース page. Compile points the session's file destination at the
 * chosen folder, runs either the edited source or freshly generated statements, and then restores
 * the destination read at creation.
 */
#include "admin/pdbdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "admin/listlayout.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/ctrlsettings.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"

namespace kx::admin {
namespace {

// First entry of the clone link list; Input treats index 0 as no link, so this entry must stay
// first.
const QString kUnused = QStringLiteral("(未使用)");

// A link list read again each time it drops down.
class PdbLinkCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Called through ui::guarded just before the list drops down, so the items are reread from the
  // database on every drop-down.
  std::function<void()> beforePopup;
  void showPopup() override {
    if (beforePopup) ui::guarded(beforePopup);
    QComboBox::showPopup();
  }
};

// Reads the first two columns of every row as text pairs; a cell that never got an item gives an
// empty string, so a grid's trailing blank row comes out as a pair of empty strings.
QList<QPair<QString, QString>> gridRows(const QTableWidget* g) {
  QList<QPair<QString, QString>> rows;
  for (int r = 0; r < g->rowCount(); ++r) {
    auto cellText = [&](int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); };
    rows << qMakePair(cellText(0), cellText(1));
  }
  return rows;
}

// One row and two stretched columns; that single empty row is what the path grid grows from and
// what cmbFileConvSelect checks before filling the file grid.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QString& a, const QString& b) {
  auto* g = new QTableWidget(1, 2, parent);
  g->setObjectName(QLatin1String(name));
  g->setHorizontalHeaderLabels({a, b});
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  g->verticalHeader()->setDefaultSectionSize(22);
  return g;
}

QWidget* addPage(QTabWidget* pages, const char* name, const QString& caption) {
  auto* w = new QWidget(pages);
  w->setObjectName(QLatin1String(name));
  pages->addTab(w, caption);
  return w;
}

}  // namespace

// Fills the database-dependent controls before the window is shown; if any query throws, the
// half-built dialog is deleted and the error passes on. The proxy link list and the default port
// are only filled when the owner's DBVerEx is at least 12020001. A clone needs a read-only PDB as
// its source, so an empty source list ends with a warning and nullptr.
TfrmPdb* TfrmPdb::Create(TfrmObject* owner, const QString& objectName, TPdbProcMode mode) {
  if (!owner) return nullptr;
  auto* w = new TfrmPdb(owner, mode);
  try {
    w->ShowCreateDir();
    w->ShowSourcePdb(objectName);
    w->ShowDbLink();
    if (owner->DBVerEx() >= 12020001) {
      w->ShowDbLinkProxy();
      w->txtPortProxy->setText(QStringLiteral("1521"));
    }
  } catch (...) {
    delete w;
    throw;
  }
  if (mode == ppClone && w->cmbSourcePdb->count() == 0) {
    AppMessageBox(QStringLiteral("READ ONLYモードでOPENしているプラガブルDBが存在しません。"), ui::MB_ICONWARNING);
    delete w;
    return nullptr;
  }
  // A child of the main window when there is one, otherwise a top-level window.
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
  // Filling the controls fired their change signals, so the modified flag is cleared last.
  w->SetModified(false);
  return w;
}

// Builds the tool bar, the six tab pages and their controls, then hides the input pages that don't
// belong to the mode. Edits, ticks, selections and grid changes are wired to SetModified(true),
// which the check on leaving the ソース page relies on.
TfrmPdb::TfrmPdb(QObject* owner, TPdbProcMode mode) : TkxForm(owner), L_wPdbProcMode(mode) {
  setObjectName(QStringLiteral("frmPdb"));
  resize(761, 485);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  actCompile = MakeListAction(this, "actCompile", QStringLiteral("作成(&C)"),
                              QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。"), 15);
  actExit = MakeListAction(this, "actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  connect(actCompile, &QAction::triggered, this, [this] { ui::guarded([this] { Compile(this); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tolCmd->addAction(actCompile);
  tolCmd->addAction(actExit);
  tolCmd->addSeparator();
  tolCmd->addWidget(new QLabel(QStringLiteral(" 名前 "), this));
  txtName = new QLineEdit(this);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtName->setMinimumWidth(200);
  tolCmd->addWidget(txtName);
  lay->addWidget(tolCmd);

  auto modified = [this] { SetModified(true); };
  // Unless the UseLowerName option is set, turns what the user types into upper case and keeps the
  // cursor where it was; only textEdited is hooked, so text set by code is left as it is.
  auto upper = [this](QLineEdit* e) {
    if (kxOption.UseLowerName) return;
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    });
  };
  // A named line edit whose every text change marks the form modified.
  auto edit = [&](QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    connect(e, &QLineEdit::textChanged, this, modified);
    return e;
  };

  pagPdb = new QTabWidget(this);
  pagPdb->setObjectName(QStringLiteral("pagPdb"));
  tabNomal = addPage(pagPdb, "tabNomal", QStringLiteral("新規作成"));
  tabClone = addPage(pagPdb, "tabClone", QStringLiteral("クローン"));
  tabPlugIn = addPage(pagPdb, "tabPlugIn", QStringLiteral("プラグイン"));
  tabProxy = addPage(pagPdb, "tabProxy", QStringLiteral("プロキシ"));
  tabStorage = addPage(pagPdb, "tabStorage", QStringLiteral("領域情報"));
  tabSource = addPage(pagPdb, "tabSource", QStringLiteral("ソース"));
  lay->addWidget(pagPdb, 1);

  {
    auto* f = new QFormLayout(tabNomal);
    txtUser = edit(tabNomal, "txtUser");
    txtPassword1 = edit(tabNomal, "txtPassword1");
    txtPassword2 = edit(tabNomal, "txtPassword2");
    txtPassword1->setEchoMode(QLineEdit::Password);
    txtPassword2->setEchoMode(QLineEdit::Password);
    txtDefTbsName = edit(tabNomal, "txtDefTbsName");
    f->addRow(QStringLiteral("管理者ユーザー名"), txtUser);
    f->addRow(QStringLiteral("パスワード"), txtPassword1);
    f->addRow(QStringLiteral("(確認入力)"), txtPassword2);
    f->addRow(QStringLiteral("デフォルト表領域"), txtDefTbsName);
    for (QLineEdit* e : {txtUser, txtDefTbsName}) upper(e);
  }
  {
    auto* f = new QFormLayout(tabClone);
    cmbSourcePdb = new QComboBox(tabClone);
    cmbSourcePdb->setObjectName(QStringLiteral("cmbSourcePdb"));
    auto* links = new PdbLinkCombo(tabClone);
    // Refilled on every drop-down, and each refill resets the choice to the placeholder.
    links->beforePopup = [this] { ShowDbLink(); };
    cmbDbLink = links;
    cmbDbLink->setObjectName(QStringLiteral("cmbDbLink"));
    f->addRow(QStringLiteral("ソースPDB"), cmbSourcePdb);
    f->addRow(QStringLiteral("DBリンク"), cmbDbLink);
    connect(cmbSourcePdb, &QComboBox::currentIndexChanged, this, modified);
    connect(cmbDbLink, &QComboBox::currentIndexChanged, this, modified);
  }
  {
    auto* v = new QVBoxLayout(tabPlugIn);
    auto* f = new QFormLayout;
    txtXmlFile = edit(tabPlugIn, "txtXmlFile");
    cmbDefChangePath = new QComboBox(tabPlugIn);
    cmbDefChangePath->setObjectName(QStringLiteral("cmbDefChangePath"));
    cmbDefChangePath->addItems({QStringLiteral("なし"), QStringLiteral("変更")});
    // Choice 1 (変更) makes the path grid editable and is what Input reports as convertPaths; choice
    // 0 locks the grid without clearing rows already typed.
    connect(cmbDefChangePath, &QComboBox::currentIndexChanged, this, [this](int i) {
      SetModified(true);
      grdDefChangePath->setEditTriggers(i == 1 ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    });
    f->addRow(QStringLiteral("XMLファイル"), txtXmlFile);
    f->addRow(QStringLiteral("DBFファイルの定義パス変換"), cmbDefChangePath);
    v->addLayout(f);
    grdDefChangePath = makeGrid(tabPlugIn, "grdDefChangePath", QStringLiteral("定義パス"), QStringLiteral("移動後パス"));
    grdDefChangePath->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grdDefChangePath, 1);
    // the path grid always ends with an empty row
    connect(grdDefChangePath, &QTableWidget::cellChanged, this, [this](int row, int) {
      // When either cell of the last row becomes non-empty, one more row is added, so there is
      // always a blank row for the next pair; clearing a row never removes it.
      SetModified(true);
      QTableWidgetItem* a = grdDefChangePath->item(row, 0);
      QTableWidgetItem* b = grdDefChangePath->item(row, 1);
      if (row == grdDefChangePath->rowCount() - 1 && ((a && !a->text().isEmpty()) || (b && !b->text().isEmpty())))
        grdDefChangePath->setRowCount(grdDefChangePath->rowCount() + 1);
    });
  }
  {
    auto* f = new QFormLayout(tabProxy);
    auto* proxyLinks = new PdbLinkCombo(tabProxy);
    // Refilled on every drop-down and left with no selection; editable so that a link name not in
    // the list can be typed.
    proxyLinks->beforePopup = [this] { ShowDbLinkProxy(); };
    cmbDbLinkProxy = proxyLinks;
    cmbDbLinkProxy->setObjectName(QStringLiteral("cmbDbLinkProxy"));
    cmbDbLinkProxy->setEditable(true);
    connect(cmbDbLinkProxy, &QComboBox::editTextChanged, this, modified);
    txtRefDbName = edit(tabProxy, "txtRefDbName");
    upper(txtRefDbName);
    txtPortProxy = edit(tabProxy, "txtPortProxy");
    txtPortProxy->setMaxLength(6);
    // At most six characters, accepted range 0 to 999999.
    txtPortProxy->setValidator(new QIntValidator(0, 999999, txtPortProxy));
    f->addRow(QStringLiteral("DBリンク"), cmbDbLinkProxy);
    f->addRow(QStringLiteral("参照先DB名"), txtRefDbName);
    f->addRow(QStringLiteral("ポート番号"), txtPortProxy);
  }
  {
    auto* v = new QVBoxLayout(tabStorage);
    auto* f = new QFormLayout;
    txtCreateDir = edit(tabStorage, "txtCreateDir");
    f->addRow(QStringLiteral("PDB作成場所"), txtCreateDir);
    v->addLayout(f);
    auto* box = new QGroupBox(QStringLiteral("サイズの制限"), tabStorage);
    auto* g = new QGridLayout(box);
    // Adds one size-limit row: a tick box, a count starting at 0 (at most nine characters, range
    // -99999999 to 999999999) and a unit list starting at GB. The tick box and the count are wired
    // to the modified flag; the unit list has no such connection.
    auto sizeRow = [&](int row, const QString& caption, QCheckBox*& chk, QLineEdit*& num, QComboBox*& unit,
                       const char* chkName, const char* numName, const char* unitName) {
      g->addWidget(new QLabel(caption, box), row, 0);
      chk = new QCheckBox(QStringLiteral("制限を指定"), box);
      chk->setObjectName(QLatin1String(chkName));
      connect(chk, &QCheckBox::toggled, this, modified);
      num = edit(box, numName);
      num->setText(QStringLiteral("0"));
      num->setMaxLength(9);
      num->setValidator(new QIntValidator(-99999999, 999999999, num));
      unit = new QComboBox(box);
      unit->setObjectName(QLatin1String(unitName));
      unit->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
      unit->setCurrentText(QStringLiteral("GB"));
      g->addWidget(chk, row, 1);
      g->addWidget(num, row, 2);
      g->addWidget(unit, row, 3);
    };
    sizeRow(0, QStringLiteral("合計サイズ"), chkSizeLimitTotal, txtSizeLimitTotal, cmbSizeLimitTotalUnit,
            "chkSizeLimitTotal", "txtSizeLimitTotal", "cmbSizeLimitTotalUnit");
    sizeRow(1, QStringLiteral("一時表領域サイズ"), chkSizeLimitTemp, txtSizeLimitTemp, cmbSizeLimitTempUnit,
            "chkSizeLimitTemp", "txtSizeLimitTemp", "cmbSizeLimitTempUnit");
    g->setColumnStretch(4, 1);
    v->addWidget(box);
    auto* f2 = new QFormLayout;
    cmbFileConv = new QComboBox(tabStorage);
    cmbFileConv->setObjectName(QStringLiteral("cmbFileConv"));
    cmbFileConv->addItems({QStringLiteral("なし"), QStringLiteral("直接変更")});
    // In plugin mode the renaming choice stays disabled at なし.
    cmbFileConv->setEnabled(mode != ppPlugin);
    // activated is emitted only for a user choice, not for setCurrentIndex, so the reset inside
    // cmbFileConvSelect does not call it again.
    connect(cmbFileConv, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbFileConvSelect(); }); });
    f2->addRow(QStringLiteral("ファイル名の変更"), cmbFileConv);
    v->addLayout(f2);
    grdFiles = makeGrid(tabStorage, "grdFiles", QStringLiteral("変換前"), QStringLiteral("変換後"));
    // Locked until cmbFileConvSelect sees 直接変更 chosen.
    grdFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grdFiles, &QTableWidget::cellChanged, this, modified);
    v->addWidget(grdFiles, 1);
  }
  {
    auto* v = new QVBoxLayout(tabSource);
    v->setContentsMargins(0, 0, 0, 0);
    txtSQL = new QPlainTextEdit(tabSource);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    connect(txtSQL, &QPlainTextEdit::textChanged, this, modified);
    v->addWidget(txtSQL);
  }
  upper(txtName);
  connect(txtName, &QLineEdit::textChanged, this, modified);

  // Only the mode's own page of the first four.
  QWidget* modePage = mode == ppClone ? tabClone : mode == ppPlugin ? tabPlugIn : mode == ppProxy ? tabProxy : tabNomal;
  // Shows only one of the first four pages; for example, ppProxy leaves プロキシ, 領域情報 and ソース
  // visible. Any mode other than clone, plugin or proxy gets 新規作成.
  for (QWidget* p : {tabNomal, tabClone, tabPlugIn, tabProxy}) pagPdb->setTabVisible(pagPdb->indexOf(p), p == modePage);
  pagPdb->setCurrentWidget(modePage);
  // currentChanged reports only the new page, so the page being left is remembered here.
  FLastPage = modePage;
  // Leaving the ソース page with unsaved edits asks whether to compile: Yes runs Compile, No drops
  // the edits, Cancel keeps them. If the form is still modified after that (cancelled, or Compile
  // stopped early), the switch is undone with signals blocked so this handler doesn't run again,
  // and FLastPage stays on the source page. Entering the source page always regenerates its text,
  // replacing earlier edits there.
  connect(pagPdb, &QTabWidget::currentChanged, this, [this] {
    ui::guarded([this] {
      QWidget* now = pagPdb->currentWidget();
      if (FLastPage == tabSource && now != tabSource && Modified()) {
        const int answer = AppMessageBox(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                                         ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        if (answer == ui::IDYES) Compile(this);
        else if (answer == ui::IDNO) SetModified(false);
        if (Modified()) {
          const QSignalBlocker b(pagPdb);
          pagPdb->setCurrentWidget(tabSource);
          return;
        }
      }
      FLastPage = now;
      if (now == tabSource) ShowSource();
    });
  });

  InitForm();
  CreateTaskButton();
  SetFormIcon(127);
  SetObjType(127);
  setWindowTitle(QStringLiteral("プラガブルDB - 新規"));
  SetTaskCaption(QStringLiteral("新規"));
}

// Reads the server's DB_CREATE_FILE_DEST into the storage page and keeps it in L_wBeforeCreateDir,
// which Compile restores into the session afterwards. With no row both stay empty, and Compile's
// success message then adds a note about that parameter.
void TfrmPdb::ShowCreateDir() {
  txtCreateDir->clear();
  L_wBeforeCreateDir.clear();
  db::Query& q = OwnerForm()->OpenSQL(QStringLiteral("SELECT NAME, VALUE FROM V$PARAMETER WHERE UPPER(NAME) = 'DB_CREATE_FILE_DEST'"));
  if (!q.eof()) {
    txtCreateDir->setText(q.field(1).asString());
    L_wBeforeCreateDir = txtCreateDir->text();
  }
  q.close();
}

// Lists the read-only PDBs other than the seed, which clone mode uses as sources. name preselects
// one by exact, case-sensitive match; an empty or unmatched name leaves nothing selected.
void TfrmPdb::ShowSourcePdb(const QString& name) {
  cmbSourcePdb->clear();
  db::Query& q = OwnerForm()->OpenSQL(
      QStringLiteral("SELECT NAME FROM V$PDBS WHERE OPEN_MODE = 'READ ONLY' AND NAME <> 'PDB$SEED' ORDER BY 1"));
  while (!q.eof()) {
    cmbSourcePdb->addItem(q.field(0).asString());
    q.next();
  }
  q.close();
  cmbSourcePdb->setCurrentIndex(name.isEmpty() ? -1 : cmbSourcePdb->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

namespace {

// Reads the link names the session can see. A database error is shown with a request to close the
// session and turned into EAbort, which ends the caller's refill before it touches its list, and
// in Create leads to the dialog being deleted.
QStringList readLinks(TfrmObject* obj) {
  QStringList links;
  try {
    db::Query& q = obj->OpenSQL(QStringLiteral("SELECT DISTINCT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"));
    while (!q.eof()) {
      links << q.field(0).asString();
      q.next();
    }
    q.close();
  } catch (const db::EDbError& e) {
    AppMessageBox(QStringLiteral("一度セッションを閉じて下さい。\r\n\r\n") + e.message(), ui::MB_ICONERROR);
    throw EAbort();
  }
  return links;
}

}  // namespace

// Reads before clearing, so a failed read keeps the current items; the placeholder goes first and
// is selected.
void TfrmPdb::ShowDbLink() {
  const QStringList links = readLinks(OwnerForm());
  cmbDbLink->clear();
  cmbDbLink->addItem(kUnused);
  cmbDbLink->addItems(links);
  cmbDbLink->setCurrentIndex(0);
}

// No placeholder here: the list starts with no selection, and Input passes on its current text,
// typed or chosen.
void TfrmPdb::ShowDbLinkProxy() {
  const QStringList links = readLinks(OwnerForm());
  cmbDbLinkProxy->clear();
  cmbDbLinkProxy->addItems(links);
  cmbDbLinkProxy->setCurrentIndex(-1);
}

// A snapshot of every control whatever the mode. The clone link is empty when the placeholder
// (index 0) or nothing (-1) is selected, and both grids give every row, the blank trailing one
// included.
PdbCreateInput TfrmPdb::Input() const {
  PdbCreateInput in;
  in.mode = L_wPdbProcMode;
  in.name = txtName->text();
  in.adminUser = txtUser->text();
  in.password1 = txtPassword1->text();
  in.password2 = txtPassword2->text();
  in.defaultTablespace = txtDefTbsName->text();
  in.sourcePdb = cmbSourcePdb->currentText();
  in.dbLink = cmbDbLink->currentIndex() > 0 ? cmbDbLink->currentText() : QString();
  in.xmlFile = txtXmlFile->text();
  in.convertPaths = cmbDefChangePath->currentIndex() == 1;
  in.pathRows = gridRows(grdDefChangePath);
  in.proxyLink = cmbDbLinkProxy->currentText();
  in.refDbName = txtRefDbName->text();
  in.port = txtPortProxy->text();
  in.createDir = txtCreateDir->text();
  in.limitTotal = chkSizeLimitTotal->isChecked();
  in.limitTemp = chkSizeLimitTemp->isChecked();
  in.totalSize = txtSizeLimitTotal->text();
  in.tempSize = txtSizeLimitTemp->text();
  in.totalUnit = cmbSizeLimitTotalUnit->currentText();
  in.tempUnit = cmbSizeLimitTempUnit->currentText();
  in.convertFiles = cmbFileConv->currentIndex() == 1;
  in.fileRows = gridRows(grdFiles);
  return in;
}

// Generated from the controls with the user's indent setting; it never reads the ソース page.
QStringList TfrmPdb::GetSourceCreate() const { return PdbCreateSource(Input(), SQLFormatOption.Indent); }

void TfrmPdb::ShowSource() {
  // The password never shows; what runs is the typed one.
  const QSignalBlocker b(txtSQL);
  txtSQL->setPlainText(db::maskPasswords(GetSourceCreate().join(QLatin1Char('\n'))));
  SetModified(false);
}

// Puts the typed password back into the shown source: the clause IDENTIFIED BY with the quoted
// password is masked the same way ShowSource masked it, and that masked text is replaced by the
// real one. Only the new-PDB mode carries a password; other modes get the text back unchanged. A
// masked clause the user edited no longer matches and stays as edited.
QString TfrmPdb::textWithPassword(const QString& shown) const {
  if (L_wPdbProcMode != ppNomal) return shown;
  const QString masked = db::maskPasswords(QStringLiteral("IDENTIFIED BY ") + QuoteName(txtPassword1->text()));
  QString text = shown;
  return text.replace(masked, QStringLiteral("IDENTIFIED BY ") + QuoteName(txtPassword1->text()));
}

// Validation is done by CheckPdbInput. On failure its message is shown, then the control it names
// by object name gets the focus, after switching to the tab page that holds it, found by walking
// up its parents. A name matching no child just skips the focusing.
bool TfrmPdb::CheckInput() {
  const PdbInputCheck c = CheckPdbInput(Input());
  if (c.ok()) return true;
  AppMessageBox(c.message, ui::MB_ICONWARNING);
  if (auto* w = findChild<QWidget*>(c.control)) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (pagPdb->indexOf(p) >= 0) {
        pagPdb->setCurrentWidget(p);
        break;
      }
    w->setFocus();
  }
  return false;
}

void TfrmPdb::Compile(QObject*) {
  ExitActiveControl();
  if (!CheckInput()) return;
  const QString name = txtName->text();
  bool openAfter = false;
  // Confirmation with a tick for opening the PDB afterwards; the default button is the second one,
  // No.
  if (MessageBoxWithChecks(name + QStringLiteral(" を作成します。よろしいですか？"),
                           ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("作成後にプラガブルDBをオープンする"), &openAfter}}) != ui::IDYES)
    return;
  TfrmObject* obj = OwnerForm();
  try {
    // Points the session's file destination at the storage page's folder; if the server rejects
    // it, the user is sent back to that field and nothing runs.
    obj->ExecuteSQL(QStringLiteral("ALTER SESSION SET DB_CREATE_FILE_DEST = ") + QuoteLiteral(txtCreateDir->text().trimmed()));
  } catch (const db::EDbError& e) {
    AppMessageBox(e.message() + QStringLiteral("\r\n\r\nサーバー上に存在するフォルダを指定してください。"), ui::MB_ICONERROR);
    pagPdb->setCurrentWidget(tabStorage);
    txtCreateDir->setFocus();
    return;
  }
  // The session gets its own location back whatever happens now.
  struct Restore {
    TfrmObject* obj;
    QString dir;
    // Runs on every way out below, including an error thrown from RunDdlScript; a failure of the
    // restore itself is ignored, since a destructor throwing during unwinding would end the
    // program.
    ~Restore() {
      try {
        obj->ExecuteSQL(QStringLiteral("ALTER SESSION SET DB_CREATE_FILE_DEST = ") + QuoteLiteral(dir));
      } catch (...) {
      }
    }
  } restore{obj, L_wBeforeCreateDir};
  // With the ソース page showing, its possibly edited text runs, with the real password put back;
  // from any other page the statements are generated afresh from the controls.
  QStringList script = pagPdb->currentWidget() == tabSource ? textWithPassword(txtSQL->toPlainText()).split(QLatin1Char('\n'))
                                                            : GetSourceCreate();
  // The open statement follows a '/' line, and another '/' line ends it.
  if (openAfter)
    script << QStringLiteral("/") << QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteName(name) + QStringLiteral(" OPEN")
           << QStringLiteral("/");
  const int failed = RunDdlScript(obj, script, QString(), name);
  if (failed != 0) return;  // cancelled, or a statement failed: the input stays
  QString message = name + QStringLiteral(" を作成しました。");
  // The note only appears when the server had no default file destination and the PDB was not
  // opened here.
  if (L_wBeforeCreateDir.isEmpty() && !openAfter)
    message += QStringLiteral("\r\n\r\n※プラガブルDBをオープンする際、初期化パラメータ「DB_CREATE_FILE_DEST」の\r\n"
                              "\u3000設定が必要となる場合がありますのでご注意ください。");
  AppMessageBox(message, ui::MB_ICONINFORMATION);
  SetModified(false);
  close();
}

// Handles a user choice of file renaming. The grid is filled only when 直接変更 is chosen while it
// still has a single row with an empty source cell, so targets already typed survive switching
// back and forth. The source is PDB$SEED, or in clone mode the chosen source PDB; with none
// chosen, a warning is shown and the choice goes back to なし.
void TfrmPdb::cmbFileConvSelect() {
  SetModified(true);
  // Only the targets are typed, and only while the names are to be changed.
  grdFiles->setEditTriggers(cmbFileConv->currentIndex() == 1 ? QAbstractItemView::AllEditTriggers
                                                              : QAbstractItemView::NoEditTriggers);
  if (cmbFileConv->currentIndex() != 1 || grdFiles->rowCount() != 1) return;
  if (grdFiles->item(0, 0) && !grdFiles->item(0, 0)->text().isEmpty()) return;
  QString source = QStringLiteral("PDB$SEED");
  if (L_wPdbProcMode == ppClone) {
    if (cmbSourcePdb->currentIndex() < 0) {
      AppMessageBox(QStringLiteral("ソースPDBを指定してください。"), ui::MB_ICONWARNING);
      cmbFileConv->setCurrentIndex(0);
      return;
    }
    source = cmbSourcePdb->currentText();
  }
  // Bound by PDB_NAME to the source. Each file gets a read-only source cell and the target
  // proposed by PdbCloneFileName, and the grid grows one row at a time past the first, so three
  // files fill rows 0 to 2.
  db::Query q(&OwnerForm()->dbsMain());
  q.options().paramCreate = true;
  q.setSQL(PdbFilesQuery());
  q.paramByName(QStringLiteral("PDB_NAME")).setAsString(source);
  q.open();
  int row = 0;
  while (!q.eof()) {
    const QString file = q.field(0).asString();
    if (row >= grdFiles->rowCount()) grdFiles->setRowCount(row + 1);
    grdFiles->setItem(row, 0, new QTableWidgetItem(file));
    grdFiles->item(row, 0)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    grdFiles->setItem(row, 1, new QTableWidgetItem(PdbCloneFileName(file)));
    ++row;
    q.next();
  }
  q.close();
}

// Window size stored under the PDB key.
void TfrmPdb::LoadLayout() { LoadListLayout(this, QStringLiteral("PDB")); }

void TfrmPdb::SaveLayout() { SaveListLayout(this, QStringLiteral("PDB")); }

}  // namespace kx::admin
