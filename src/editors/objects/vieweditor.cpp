#include "editors/objects/vieweditor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/dicthelpers.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/explainframe.h"
#include "sqlexec/longtextdlg.h"

namespace kx::objeditors {
namespace {

enum ViewGridCol { vgcName, vgcType, vgcSize, vgcRequired, vgcDefault, vgcComment };

QTableWidgetItem* vieweditorCell(const QString& text, bool editable) {
  auto* it = new QTableWidgetItem(text);
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) f |= Qt::ItemIsEditable;
  it->setFlags(f);
  return it;
}

QString vieweditorText(const QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

}  // namespace

TfrmView::TfrmView(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("VIEW"), QStringLiteral("VIEW"), otView}, parent) {
  BuildFrame();
  resize(937, 480);
  buildDefine();
  buildDataPages();
}

void TfrmView::buildDefine() {
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("コメント"), page));
  auto* comment = new TkxStrEdit(page);
  comment->setObjectName(QStringLiteral("txtComment"));
  FtxtComment = comment;
  top->addWidget(FtxtComment, 1);
  auto* find = new TkxStrEdit(page);
  find->setObjectName(QStringLiteral("txtFind"));
  find->setMaximumWidth(160);
  auto* btnFind = new QToolButton(page);
  btnFind->setObjectName(QStringLiteral("btnFind"));
  btnFind->setText(QStringLiteral("検索"));
  btnFind->setToolTip(QStringLiteral("項目名を検索"));
  top->addWidget(find);
  top->addWidget(btnFind);
  v->addLayout(top);
  auto findNext = [this, find] {
    const QString t = find->text().trimmed();
    if (t.isEmpty()) return;
    const int rows = FgrdColumn->rowCount();
    for (int k = 1; k <= rows; ++k) {
      const int r = (FgrdColumn->currentRow() + k) % qMax(1, rows);
      if (vieweditorText(FgrdColumn, r, vgcName).contains(t, Qt::CaseInsensitive)) {
        FgrdColumn->setCurrentCell(r, vgcName);
        return;
      }
    }
    AppMessageBox(QStringLiteral("検索対象が見つかりませんでした。"), ui::MB_ICONWARNING);
  };
  connect(btnFind, &QToolButton::clicked, this, [findNext] { ui::guarded(findNext); });
  connect(find, &QLineEdit::returnPressed, this, [findNext] { ui::guarded(findNext); });

  FgrdColumn = new QTableWidget(0, 6, page);
  FgrdColumn->setObjectName(QStringLiteral("grdColumn"));
  FgrdColumn->setHorizontalHeaderLabels({QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"),
                                         QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント")});
  FgrdColumn->verticalHeader()->setVisible(false);
  FgrdColumn->verticalHeader()->setDefaultSectionSize(19);
  const int widths[] = {180, 100, 100, 60, 100};
  for (int i = 0; i < 5; ++i) FgrdColumn->setColumnWidth(i, widths[i]);
  FgrdColumn->horizontalHeader()->setStretchLastSection(true);
  FgrdColumn->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
  v->addWidget(FgrdColumn, 1);
  connect(FgrdColumn, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (it->column() == vgcComment) SetModifiedByUser();
  });
  FgrdColumn->installEventFilter(this);
  WatchChanges(FtxtComment);
}

void TfrmView::buildDataPages() {
  FtabData = new QWidget;
  FtabData->setObjectName(QStringLiteral("tabData"));
  FtabExplan = new QWidget;
  FtabExplan->setObjectName(QStringLiteral("tabExplan"));
  FtabGrant = new QWidget;
  FtabGrant->setObjectName(QStringLiteral("tabGrant"));
  FtabCross = new QWidget;
  FtabCross->setObjectName(QStringLiteral("tabCross"));
  pagObject()->addTab(FtabData, QStringLiteral("データ"));
  pagObject()->addTab(FtabExplan, QStringLiteral("実行計画"));
  pagObject()->addTab(FtabGrant, QStringLiteral("権限"));
  pagObject()->addTab(FtabCross, QStringLiteral("相関"));
  for (QWidget* t : {FtabGrant, FtabCross}) {
    auto* l = new QVBoxLayout(t);
    auto* pending = new QLabel(t == FtabGrant ? QStringLiteral("（権限の表示・変更は準備中です）")
                                              : QStringLiteral("（依存関係の表示は準備中です）"),
                               t);
    pending->setAlignment(Qt::AlignCenter);
    l->addWidget(pending);
  }

  // The condition panel: shared by the data and plan pages.
  FpnlWhere = new QWidget(FtabData);
  FpnlWhere->setObjectName(QStringLiteral("pnlWhere"));
  auto* pv = new QVBoxLayout(FpnlWhere);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->setSpacing(2);
  auto* line = new QHBoxLayout;
  auto tool = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(FpnlWhere);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  QToolButton* btnExec = tool("btnExec", QStringLiteral("データを表示"), QStringLiteral("データを表示"));
  FbtnWhere = tool("btnWhere", QStringLiteral("条件"), QStringLiteral("抽出条件・ソート順設定"));
  FbtnWhere->setCheckable(true);
  QToolButton* btnClear = tool("btnGrdWhereClear", QStringLiteral("クリア"), QStringLiteral("抽出条件・ソート順設定クリア"));
  QToolButton* btnExecSQL = tool("btnExecSQL", QStringLiteral("SQL"), QStringLiteral("指定した条件のSELECT文をクリップボードに出力"));
  line->addWidget(btnExec);
  line->addWidget(FbtnWhere);
  line->addWidget(btnClear);
  line->addWidget(btnExecSQL);
  line->addWidget(new QLabel(QStringLiteral(" 条件"), FpnlWhere));
  FcmbWhere = new TkxComboBox(FpnlWhere);
  FcmbWhere->setObjectName(QStringLiteral("cmbWhere"));
  FcmbWhere->SetEditable(true);
  FcmbWhere->setMaxVisibleItems(20);
  line->addWidget(FcmbWhere, 1);
  line->addWidget(new QLabel(QStringLiteral("表示件数"), FpnlWhere));
  FtxtRecord = new TkxNumEdit(FpnlWhere);
  FtxtRecord->setObjectName(QStringLiteral("txtRecord"));
  FtxtRecord->setMaxLength(9);
  FtxtRecord->setMaximumWidth(80);
  line->addWidget(FtxtRecord);
  pv->addLayout(line);
  auto* grids = new QSplitter(Qt::Horizontal, FpnlWhere);
  FgrdWhere = new QTableWidget(0, 7, grids);
  FgrdWhere->setObjectName(QStringLiteral("grdWhere"));
  FgrdWhere->setHorizontalHeaderLabels({QStringLiteral("項目名"), QStringLiteral("＝(一致)"),
                                        QStringLiteral("＜＞(不一致)"), QStringLiteral("≦(下限値)"),
                                        QStringLiteral("≧(上限値)"), QStringLiteral("LIKE(部分一致)"),
                                        QStringLiteral("ソート順序")});
  FgrdWhere->verticalHeader()->setVisible(false);
  FgrdWhere->setColumnWidth(0, 200);
  for (int c = 1; c <= 5; ++c) FgrdWhere->setColumnWidth(c, 120);
  FgrdWhere->setColumnWidth(6, 80);
  FgrdParam = new QTableWidget(0, 2, grids);
  FgrdParam->setObjectName(QStringLiteral("grdParam"));
  FgrdParam->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値")});
  FgrdParam->verticalHeader()->setVisible(false);
  FgrdParam->horizontalHeader()->setStretchLastSection(true);
  FgrdParam->setVisible(false);
  pv->addWidget(grids, 1);
  FgrdWhere->parentWidget()->setObjectName(QStringLiteral("pnlWhere2"));

  auto* dataLay = new QVBoxLayout(FtabData);
  dataLay->setContentsMargins(0, 0, 0, 0);
  auto* splWhere = new QSplitter(Qt::Vertical, FtabData);
  splWhere->setObjectName(QStringLiteral("splWhere"));
  splWhere->addWidget(FpnlWhere);
  FfraData = new TfraData(this, this);
  FfraData->setObjectName(QStringLiteral("fraData"));
  splWhere->addWidget(FfraData);
  splWhere->setStretchFactor(1, 1);
  dataLay->addWidget(splWhere);

  auto* planLay = new QVBoxLayout(FtabExplan);
  planLay->setContentsMargins(0, 0, 0, 0);
  auto* splExplan = new QSplitter(Qt::Vertical, FtabExplan);
  splExplan->setObjectName(QStringLiteral("splExplan"));
  FfraExplan = new sqlexec::TfraExplan(this, splExplan);
  FfraExplan->setObjectName(QStringLiteral("fraExplan"));
  splExplan->addWidget(FfraExplan);
  splExplan->setStretchFactor(0, 1);
  planLay->addWidget(splExplan);

  connect(btnExec, &QToolButton::clicked, this, [this] { ui::guarded([this] { Reload(); }); });
  connect(FbtnWhere, &QToolButton::toggled, this, [this] { btnWhereClick(); });
  connect(btnClear, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnGrdWhereClearClick(); }); });
  connect(btnExecSQL, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExecSQLClick(); }); });
  FcmbWhere->installEventFilter(this);
  FtxtRecord->installEventFilter(this);
  FbtnWhere->setChecked(kxOption.ShowWhereGrid);
  btnWhereClick();
}

bool TfrmView::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && (o == FcmbWhere || o == FtxtRecord)) {
      ui::guarded([this] { pagObjectChange(); });
      return true;
    }
    if (o == FgrdColumn && k->key() == Qt::Key_F2 && k->modifiers() == Qt::ControlModifier &&
        FgrdColumn->currentColumn() == vgcComment) {
      ui::guarded([this] { grdColumnEditComment(FgrdColumn->currentRow()); });
      return true;
    }
  }
  return TfrmObjectEditor::eventFilter(o, e);
}

void TfrmView::grdColumnEditComment(int row) {
  QTableWidgetItem* it = FgrdColumn->item(row, vgcComment);
  if (!it) return;
  QString text = it->text();
  if (TfrmMemo::ShowWindow(text, false) == 1 && text != it->text()) {
    it->setText(text);  // itemChanged marks the window modified
  }
}

void TfrmView::btnWhereClick() {
  const bool on = FbtnWhere->isChecked();
  FgrdWhere->parentWidget()->setVisible(on);
  for (const char* n : {"btnGrdWhereClear", "btnExecSQL"})
    if (auto* b = FpnlWhere->findChild<QToolButton*>(QLatin1String(n))) b->setVisible(on);
}

void TfrmView::btnGrdWhereClearClick() {
  if (AppMessageBox(QStringLiteral("抽出条件・ソート順をクリアしますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) !=
      ui::IDYES)
    return;
  for (int r = 0; r < FgrdWhere->rowCount(); ++r)
    for (int c = 1; c <= 6; ++c) FgrdWhere->setItem(r, c, vieweditorCell(QString(), true));
}

QString TfrmView::RowLimitText() const { return FtxtRecord->text().trimmed(); }

QString TfrmView::ColumnComment(const QString& column) const {
  for (int r = 0; r < FgrdColumn->rowCount(); ++r)
    if (vieweditorText(FgrdColumn, r, vgcName) == column) return vieweditorText(FgrdColumn, r, vgcComment);
  return {};
}

QString TfrmView::ColumnDataType(const QString& column) const {
  for (int r = 0; r < FgrdColumn->rowCount(); ++r)
    if (vieweditorText(FgrdColumn, r, vgcName) == column) return vieweditorText(FgrdColumn, r, vgcType);
  return {};
}

int TfrmView::HostDBVer() const { return OwnerLink() ? OwnerLink()->DBVer() : 0; }

QString TfrmView::qualified() const { return GetSchemaPrefix(SchemaText()) + QuoteName(NameText()); }

void TfrmView::LoadDefinition() {
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  QString semantics;
  {
    db::Query q(Connection());
    semantics = GetNLSLengthSemantics(q);
  }
  QSignalBlocker block(FgrdColumn);
  FgrdColumn->setRowCount(0);
  db::Query q(Connection());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(ViewColumnsQuerySQL(ver));
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q.paramByName(QStringLiteral("TABLENAME")).setAsWideString(NameText());
  q.open();
  for (; !q.eof(); q.next()) {
    const int r = FgrdColumn->rowCount();
    FgrdColumn->insertRow(r);
    QString type;
    if (q.field(11).asString() == QLatin1String("YES")) {
      type = QStringLiteral("VIRTUAL");
    } else {
      const QString owner = q.field(2).asString().trimmed();
      type = (owner.isEmpty() ? QString() : GetSchemaPrefix(owner, SchemaText())) + q.field(1).asString();
    }
    FgrdColumn->setItem(r, vgcName, vieweditorCell(q.field(0).asString(), false));
    FgrdColumn->setItem(r, vgcType, vieweditorCell(type, false));
    FgrdColumn->setItem(r, vgcSize,
                        vieweditorCell(GetColumnSizeText(type, q.field(3).value(), q.field(4).value(),
                                                         q.field(5).value(), q.field(9).value(),
                                                         q.field(10).asString(), semantics),
                                       false));
    auto* req = vieweditorCell(QString(), false);
    req->setCheckState(q.field(6).asString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    FgrdColumn->setItem(r, vgcRequired, req);
    FgrdColumn->setItem(r, vgcDefault, vieweditorCell(q.field(7).asString(), false));
    FgrdColumn->setItem(r, vgcComment, vieweditorCell(q.field(8).asString(), true));
  }
  q.close();
  db::Query c(Connection());
  c.setExpansion(false);
  c.options().paramCreate = true;
  c.setSQL(ViewCommentQuerySQL());
  BindQuery(c);
  c.open();
  FtxtComment->setText(c.eof() ? QString() : c.field(0).asString());
  c.close();
}

std::vector<ViewWhereRow> TfrmView::whereRows() const {
  std::vector<ViewWhereRow> rows;
  for (int r = 0; r < FgrdWhere->rowCount(); ++r) {
    ViewWhereRow w;
    w.column = vieweditorText(FgrdWhere, r, 0);
    w.dataType = ColumnDataType(w.column);
    w.eq = vieweditorText(FgrdWhere, r, 1);
    w.ne = vieweditorText(FgrdWhere, r, 2);
    w.lower = vieweditorText(FgrdWhere, r, 3);
    w.upper = vieweditorText(FgrdWhere, r, 4);
    w.like = vieweditorText(FgrdWhere, r, 5);
    w.sort = vieweditorText(FgrdWhere, r, 6);
    rows.push_back(w);
  }
  return rows;
}

void TfrmView::setWhereRows(const std::vector<ViewWhereRow>& rows) {
  FgrdWhere->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const ViewWhereRow& w = rows[size_t(r)];
    auto* name = vieweditorCell(w.column, false);
    name->setBackground(palette().button());
    FgrdWhere->setItem(r, 0, name);
    const QString cells[] = {w.eq, w.ne, w.lower, w.upper, w.like, w.sort};
    for (int c = 0; c < 6; ++c) FgrdWhere->setItem(r, c + 1, vieweditorCell(cells[c], true));
  }
}

void TfrmView::AfterLoad() {
  FLoadedComment = FtxtComment->text();
  FLoadedColumnComments.clear();
  QStringList names, types;
  for (int r = 0; r < FgrdColumn->rowCount(); ++r) {
    FLoadedColumnComments << vieweditorText(FgrdColumn, r, vgcComment);
    names << vieweditorText(FgrdColumn, r, vgcName);
    types << vieweditorText(FgrdColumn, r, vgcType);
  }
  if (IsNew()) return;
  std::vector<ViewWhereRow> rows = ViewCarryConditions(whereRows(), names, types);
  if (kxOption.WhereAutoQuote) ViewAutoQuote(rows);
  setWhereRows(rows);
  for (int i = int(FShowFld.size()) - 1; i >= 0; --i)
    if (!names.contains(FShowFld[i])) FShowFld.removeAt(i);
  if (FShowFld.isEmpty()) FShowFld = names;
}

ViewScriptInput TfrmView::scriptInput() const {
  ViewScriptInput in;
  in.qualifiedName = qualified();
  in.force = SourceMode == smText && ScriptOption.ViewForce;
  in.columnList = SourceMode == smText ? ScriptOption.ViewCol : kxOption.ShowColumnSource;
  in.comment = FtxtComment->text();
  in.commentChanged = FtxtComment->text() != FLoadedComment;
  for (int r = 0; r < FgrdColumn->rowCount(); ++r) {
    ViewColumnComment c;
    c.column = vieweditorText(FgrdColumn, r, vgcName);
    c.comment = vieweditorText(FgrdColumn, r, vgcComment);
    c.changed = c.comment != FLoadedColumnComments.value(r);
    in.columns << c.column;
    in.columnComments.push_back(c);
  }
  return in;
}

void TfrmView::BuildCreate(QStringList& s) {
  if (!(SourceMode == smText || pagObject()->currentWidget() == tabSource())) {
    s << ViewCommentScript(scriptInput());
    return;
  }
  // The copy's names for every statement; the view itself is read.
  ViewScriptInput in = scriptInput();
  if (!FCopySchema.isEmpty() && !FCopyView.isEmpty())
    in.qualifiedName = GetSchemaPrefix(FCopySchema) + QuoteName(FCopyView);
  const int ver = OwnerLink() ? OwnerLink()->DBVer() : 0;
  db::Query q(Connection());
  q.setExpansion(false);
  q.options().paramCreate = ver < 120100;
  q.setSQL(ViewTextQuerySQL(ver, SchemaText(), NameText()));
  if (ver < 120100) BindQuery(q);
  q.open();
  if (q.eof()) {
    q.close();
    if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
    Abort();
  }
  in.text = q.field(0).asString();
  q.close();
  s << ViewCreateScript(in);
}

QString TfrmView::DeleteStatement() const {
  return QStringLiteral("DROP VIEW ") + QuoteName(SchemaText()) + QStringLiteral(".") + QuoteName(NameText());
}

void TfrmView::IsNewChanged() {
  QTabWidget* p = pagObject();
  p->setTabVisible(p->indexOf(tabSource()), true);
  for (QWidget* t : {tabDefine(), FtabData, FtabExplan, FtabGrant, FtabCross}) p->setTabVisible(p->indexOf(t), !IsNew());
}

void TfrmView::UpdateEditorActions() {
  if (actDelete()) actDelete()->setEnabled(!IsNew() && pagObject()->currentWidget() != FtabData);
}

void TfrmView::txtNameExit(bool schemaBox) {
  if (!IsNew()) return;
  QStringList lines = txtSQL()->Lines();
  if (TrimWhite(lines.join(QLatin1Char('\n'))).isEmpty()) {
    txtSQL()->SetText(ViewTemplate(qualified()).join(QLatin1Char('\n')));
  } else if (schemaBox) {
    if (ViewRenameInTemplate(lines, QuoteName(FSavedSchema) + QLatin1Char('.'), QuoteName(SchemaText()) + QLatin1Char('.')))
      txtSQL()->SetText(lines.join(QLatin1Char('\n')));
  } else {
    if (ViewRenameInTemplate(lines, QLatin1Char('.') + QuoteName(FSavedName), QLatin1Char('.') + QuoteName(NameText())))
      txtSQL()->SetText(lines.join(QLatin1Char('\n')));
  }
  FSavedSchema = SchemaText();
  FSavedName = NameText();
}

QString TfrmView::GetDataSQL() {
  if (!ViewRowLimitValid(FtxtRecord->text().trimmed())) {
    AppMessageBox(QStringLiteral("表示件数には1以上の整数を入力して下さい。"), ui::MB_ICONWARNING);
    FtxtRecord->setFocus();
    Abort();
  }
  std::vector<ViewWhereRow> rows = whereRows();
  if (kxOption.WhereAutoQuote) ViewAutoQuote(rows);
  const QString free = FcmbWhere->currentText();
  const QString sql = ViewDataSQL(SchemaText(), NameText(), FShowFld, rows, free);
  setWhereRows(rows);
  if (!free.isEmpty()) {
    QStringList items;
    for (int i = 0; i < FcmbWhere->count(); ++i) items << FcmbWhere->itemText(i);
    items.removeAll(free);
    items.prepend(free);
    FcmbWhere->clear();
    FcmbWhere->addItems(items);
    FcmbWhere->setCurrentIndex(0);
    SaveWhereHistory(SchemaText(), NameText(), items.mid(0, 20));
  }
  return sql;
}

void TfrmView::btnExecSQLClick() {
  QApplication::clipboard()->setText(GetDataSQL());
  AppMessageBox(QStringLiteral("指定した条件のSELECT文を、\r\nクリップボードに出力しました。"), ui::MB_ICONINFORMATION);
}

bool TfrmView::SetBindParams(db::Query& q) {
  db::Params& ps = q.params();
  if (ps.count() == 0) {
    FgrdParam->setVisible(false);
    return true;
  }
  bool changed = false;
  if (FgrdParam->isHidden()) changed = true;
  if (FgrdParam->rowCount() != ps.count()) {
    FgrdParam->setRowCount(ps.count());
    changed = true;
  }
  for (int r = 0; r < ps.count(); ++r) {
    if (vieweditorText(FgrdParam, r, 0) != ps[r].name()) {
      FgrdParam->setItem(r, 1, vieweditorCell(QString(), true));
      changed = true;
    }
    auto* name = vieweditorCell(ps[r].name(), false);
    name->setBackground(palette().button());
    FgrdParam->setItem(r, 0, name);
    if (!FgrdParam->item(r, 1)) FgrdParam->setItem(r, 1, vieweditorCell(QString(), true));
  }
  FgrdParam->setVisible(true);
  if (changed) {
    if (TfrmMain* m = frmMain()) m->SetStatusText(2, QStringLiteral("バインド変数値を入力して下さい。"));
    return false;
  }
  for (int r = 0; r < ps.count(); ++r) {
    const QString v = vieweditorText(FgrdParam, r, 1);
    ps[r].setAsWideString(v, qMax(255, int(v.size()) + 1));
  }
  return true;
}

void TfrmView::PageShown() {
  QWidget* page = pagObject()->currentWidget();
  if (page != FtabData && page != FtabExplan) return;
  SetModified(false);
  // The condition panel goes where the query runs.
  if (page == FtabData) {
    auto* spl = FtabData->findChild<QSplitter*>(QStringLiteral("splWhere"));
    if (FpnlWhere->parentWidget() != spl) spl->insertWidget(0, FpnlWhere);
  } else {
    auto* spl = FtabExplan->findChild<QSplitter*>(QStringLiteral("splExplan"));
    if (FpnlWhere->parentWidget() != spl) spl->insertWidget(0, FpnlWhere);
  }
  const QString sql = GetDataSQL();
  if (page == FtabData) {
    FfraData->SetTableName(SchemaText() + QStringLiteral(".") + NameText());
    FfraData->SetSQL(sql);
    if (!sql.isEmpty()) {
      FfraData->qryData->setConnection(Connection());
      FfraData->Prepare();
      if (!SetBindParams(*FfraData->qryData)) Abort();
      FfraData->Open();
    }
  } else {
    FfraExplan->SetConnection(Connection());
    FfraExplan->SetSQL(sql);
    if (!sql.isEmpty()) FfraExplan->ShowData();
  }
  if (FgrdWhere->rowCount() > 0) FgrdWhere->setCurrentCell(0, 1);
}

void TfrmView::Compile(QObject*) {
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (txtName()->IsNull()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    txtName()->setFocus();
    Abort();
  }
  if (SchemaText().isEmpty()) {
    AppMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), ui::MB_ICONWARNING);
    cmbSchema()->setFocus();
    Abort();
  }
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QStringList triggers;
  if (!IsNew()) {
    QStringList names;
    {
      db::Query& q = o->OpenSQL(ViewTriggersQuerySQL(), QStringList{SchemaText(), NameText()});
      for (; !q.eof(); q.next()) names << q.field(0).asString() << q.field(1).asString();
      q.close();
    }
    for (int i = 0; i + 1 < names.size(); i += 2) {
      QBuffer buf;
      buf.open(QIODevice::WriteOnly);
      try {
        o->OutputScript(otTrigger, names[i], names[i + 1], buf);
      } catch (const std::exception&) {
        continue;  // that trigger is left out
      }
      QString text = text::decode(buf.data(), GetFileEncoding());
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      triggers << text.split(QLatin1Char('\n'));
    }
  }
  QStringList script;
  QWidget* page = pagObject()->currentWidget();
  if (page == tabDefine())
    BuildCreate(script);
  else if (page == tabSource())
    script = txtSQL()->Lines();
  if (TrimWhite(script.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONWARNING);
    SetIsNew(false);
    FShowFld.clear();
    pagObjectChange();
    return;
  }
  script = ViewCompileScript(script, triggers);
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, SchemaText(), NameText())) return;
  if (!IsNew()) o->SaveBeforeSource(SchemaText(), NameText(), otView);
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), script);
  if (!r.ok()) {
    AppMessageBox(QStringLiteral("スクリプトの実行中にエラーが発生しました。変更は保存されていません。"), ui::MB_ICONERROR);
    return;
  }
  o->SaveAfterSource(SchemaText(), NameText(), otView);
  SetIsNew(false);
  FShowFld.clear();
  pagObjectChange();
}

TfrmView* TfrmView::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode,
                         int defTopRecord) {
  if (TfrmObjectEditor* w = FindOpen(QStringLiteral("VIEW"), owner, schema, name)) {
    w->show();
    w->raise();
    w->activateWindow();
    return nullptr;
  }
  std::unique_ptr<TfrmView> w(new TfrmView(owner));
  if (defTopRecord > 0) w->FtxtRecord->setText(QString::number(defTopRecord));
  {
    QStringList history;
    LoadWhereHistory(schema, name, history);
    w->FcmbWhere->addItems(history);
    w->FcmbWhere->setCurrentText(QString());
  }
  // omData 2, omCross 3, omGrant 4 open their pages; a new view is text.
  w->Start(schema, name, name.isEmpty() ? 1 : openMode);
  QWidget* page = nullptr;
  if (!name.isEmpty()) {
    if (openMode == 2) page = w->FtabData;
    if (openMode == 3) page = w->FtabCross;
    if (openMode == 4) page = w->FtabGrant;
  } else {
    page = w->tabSource();
    w->FSavedSchema = schema;
  }
  if (page) w->pagObject()->setCurrentWidget(page);
  TfrmView* out = w.release();
  // Leaving the name boxes of a new view fills or renames the template.
  connect(out->txtName(), &QLineEdit::editingFinished, out, [out] { ui::guarded([out] { out->txtNameExit(false); }); });
  if (QLineEdit* e = out->cmbSchema()->lineEdit())
    connect(e, &QLineEdit::editingFinished, out, [out] { ui::guarded([out] { out->txtNameExit(true); }); });
  if (TfrmMain* m = frmMain())
    m->AddChildWindow(out);
  else
    out->show();
  return out;
}

void TfrmView::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream,
                         const QString& newSchema, const QString& newName) {
  std::unique_ptr<TfrmView> w(new TfrmView(owner));
  if (!newSchema.isEmpty() && !newName.isEmpty()) {
    w->FCopySchema = newSchema;
    w->FCopyView = newName;
  }
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
