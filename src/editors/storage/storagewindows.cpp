/*
 * Builds the storage frame's modal dialogs in code: the external partition locations, the hybrid
 * partitioning settings, the blockchain table settings and a column picker, and it keeps the
 * dialogs' sizes in the registry. Each ShowWindow fills its widgets from the record it is given,
 * runs the dialog, and writes the widgets back into that record only after OK. For hybrid and
 * blockchain it also produces DDL lines through the HybridAttributes* and BlockChain*Lines
 * builders. Cancel returns false with the record untouched. The hybrid and blockchain checkboxes
 * guard their toggled handlers with a flag, so setChecked calls made during setup or when undoing
 * a change do not run the validation again.
 */
#include "editors/storage/storagewindows.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/kxforms.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/storage/storagecells.h"
#include "editors/storage/storagedialogs.h"
#include "editors/storage/storagehost.h"
#include "editors/storage/storagemodel.h"
#include "platform/db/query.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

QStringList StorageWinDirectoryNames(TkxForm* owner) {
  QStringList names;
  TfrmObject* obj = owner ? owner->OwnerForm() : nullptr;
  // Without an owning object form there is no connection, so the result is a single empty entry
  // and a combo filled from it still gets one item.
  if (!obj) return {QString()};
  db::Query q(&obj->dbsMain());
  LoadDirectoryNames(q, true, names);
  return names;
}

// OK and Cancel at the bottom of a dialog.
void StorageWinButtons(QDialog* dlg, QVBoxLayout* v, QPushButton** ok = nullptr) {
  auto* h = new QHBoxLayout;
  h->addStretch();
  auto* btnOk = new QPushButton(QStringLiteral("OK"), dlg);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  auto* btnCancel = new QPushButton(QStringLiteral("キャンセル"), dlg);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnOk->setFixedSize(75, 25);
  btnCancel->setFixedSize(75, 25);
  h->addWidget(btnOk);
  h->addWidget(btnCancel);
  h->addStretch();
  v->addLayout(h);
  QObject::connect(btnCancel, &QPushButton::clicked, dlg, &QDialog::reject);
  if (ok)
    *ok = btnOk;
  else
    QObject::connect(btnOk, &QPushButton::clicked, dlg, &QDialog::accept);
}

// Saves the dialog's size however the call ends.
struct StorageWinSizeGuard {
  QWidget* w;
  QString key;
  ~StorageWinSizeGuard() { StorageSaveDialogSize(w, key); }
};

}  // namespace

// Reads Width and Height under the GUI subkey named by key. A missing value keeps the widget's
// current size, which the callers set with resize beforehand.
void StorageLoadDialogSize(QWidget* w, const QString& key) {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + key, true)) {
    w->resize(r.GetInteger(QStringLiteral("Width"), w->width()), r.GetInteger(QStringLiteral("Height"), w->height()));
    r.CloseKey();
  }
}

void StorageSaveDialogSize(QWidget* w, const QString& key) {
  // A maximized, minimized or full-screen window is not saved, so its enlarged size does not
  // become the next default.
  if (w->windowState() != Qt::WindowNoState) return;
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + key, true)) {
    r.WriteInteger(QStringLiteral("Width"), w->width());
    r.WriteInteger(QStringLiteral("Height"), w->height());
    r.CloseKey();
  }
}

// ---- external partition ----

bool TfrmExternalPartition::ShowWindow(TkxForm* owner, const QString&, const QString&, GTEXPTInf& inf) {
  QDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("frmExternalPartition"));
  dlg.setWindowTitle(QStringLiteral("外部パーティションの設定"));
  dlg.resize(584, 161);
  auto* v = new QVBoxLayout(&dlg);
  auto* top = new QHBoxLayout;
  auto* lbl = new QLabel(QStringLiteral("デフォルト・ディレクトリ"), &dlg);
  lbl->setObjectName(QStringLiteral("lblDefDir"));
  auto* cmbDefDir = new TkxComboBox(&dlg);
  cmbDefDir->setObjectName(QStringLiteral("cmbDefDir"));
  const QStringList dirs = StorageWinDirectoryNames(owner);
  cmbDefDir->addItems(dirs);
  // A saved directory that is not in the list, or is empty, falls back to the first entry.
  const int at = cmbDefDir->findText(inf.sDefDir);
  cmbDefDir->setCurrentIndex(at >= 0 ? at : 0);
  top->addWidget(lbl);
  top->addWidget(cmbDefDir, 1);
  v->addLayout(top);
  auto* grd = new TkxStringGrid(&dlg);
  grd->setObjectName(QStringLiteral("grdLocation"));
  grd->SetColCount(2);
  grd->SetHeader({QStringLiteral("ディレクトリ"), QStringLiteral("ファイル名")});
  grd->setColumnWidth(0, 180);
  grd->horizontalHeader()->setStretchLastSection(true);
  grd->SetEditStyles(0, gePickList);
  grd->SetGridMode(geAccess);
  // Row 0 is the header, so the locations fill rows 1 to n and one empty row follows for typing;
  // for example, two locations give four rows.
  grd->SetRowCount(static_cast<int>(inf.wLocationInf.size()) + 2);
  for (int i = 0; i < inf.wLocationInf.size(); ++i) {
    grd->SetCells(0, i + 1, inf.wLocationInf[i].sDir);
    grd->SetCells(1, i + 1, inf.wLocationInf[i].sLocation);
  }
  // Only the directory column of data rows offers a pick list, built from the same names as the
  // combo.
  grd->OnGetPickListitems = [dirs](int col, int row, QStringList& items) {
    if (col == 0 && row > 0) items = dirs;
  };
  // Typing into the last row appends a new one, which keeps a free row at the bottom of the grid.
  grd->OnSetEditText = [grd](TkxStringGrid*, int, int row, const QString& value) {
    if (!value.isEmpty() && row == grd->RowCount() - 1) grd->SetRowCount(grd->RowCount() + 1);
  };
  // The snapshot is taken after loading, so only the user's edits count as changes.
  grd->Save();
  cmbDefDir->Save();
  v->addWidget(grd, 1);
  StorageWinButtons(&dlg, v);
  StorageLoadDialogSize(&dlg, QStringLiteral("EXTERNALPARTITION"));
  StorageWinSizeGuard guard{&dlg, QStringLiteral("EXTERNALPARTITION")};
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  QList<GTEXPTLocationInf> rows;
  // Every row after the header is passed on, the trailing empty row included; bUsed, the directory
  // and the locations are then taken from ExternalPartitionFromDialog's result.
  for (int r = 1; r < grd->RowCount(); ++r) rows << GTEXPTLocationInf{grd->Cells(0, r), grd->Cells(1, r)};
  const GTEXPTInf res = ExternalPartitionFromDialog(cmbDefDir->currentText(), rows);
  // Only these three fields are copied back, so the other members of inf keep their values.
  inf.bUsed = res.bUsed;
  inf.sDefDir = res.sDefDir;
  inf.wLocationInf = res.wLocationInf;
  return true;
}

void TfrmExternalPartition::GetScript(const GTEXPTInf& inf, QStringList& source, bool useLowerName) {
  ExternalPartitionScript(inf, source, useLowerName);
}

// ---- hybrid partitioning ----

bool TfrmHybridPartition::ShowWindow(TkxForm* owner, TfraStorage* frame, const QString& schema,
                                     const QString& objName, GTEXPTObjInf& rec, QStringList& sql) {
  QDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("frmHybridPartition"));
  dlg.setWindowTitle(QStringLiteral("ハイブリッド・パーティションの設定"));
  dlg.resize(412, 507);
  auto* v = new QVBoxLayout(&dlg);
  auto* chkHybridUsed = new TkxCheckBox(QStringLiteral("ハイブリッド・パーティションを使用する"), &dlg);
  chkHybridUsed->setObjectName(QStringLiteral("chkHybridUsed"));
  v->addWidget(chkHybridUsed);
  auto* body = new QWidget(&dlg);
  body->setObjectName(QStringLiteral("fraExternal"));
  auto* g = new QGridLayout(body);
  auto* cmbDriverType = new TkxComboBox(body);
  cmbDriverType->setObjectName(QStringLiteral("cmbDriverType"));
  cmbDriverType->addItems({QString(), QStringLiteral("ORACLE_LOADER"), QStringLiteral("ORACLE_DATAPUMP"),
                           QStringLiteral("ORACLE_BIGDATA")});
  // Without an owner form the version is taken as 19000000. From 18000000 on, the HDFS and Hive
  // drivers are added after the empty entry and the three base drivers.
  const int verEx = owner && owner->OwnerForm() ? owner->OwnerForm()->DBVerEx() : 19000000;
  if (verEx >= 18000000) cmbDriverType->addItems({QStringLiteral("ORACLE_HDFS"), QStringLiteral("ORACLE_HIVE")});
  auto* cmbDefDir = new TkxComboBox(body);
  cmbDefDir->setObjectName(QStringLiteral("cmbDefDir"));
  cmbDefDir->addItems(StorageWinDirectoryNames(owner));
  auto* chkUnlimited = new TkxCheckBox(QStringLiteral("UNLIMITED"), body);
  chkUnlimited->setObjectName(QStringLiteral("chkUnlimited"));
  auto* txtLimit = new TkxNumEdit(body);
  txtLimit->setObjectName(QStringLiteral("txtLimit"));
  auto* chkUsedCLOB = new TkxCheckBox(QStringLiteral("USING CLOB"), body);
  chkUsedCLOB->setObjectName(QStringLiteral("chkUsedCLOB"));
  auto* txtParam = new QPlainTextEdit(body);
  txtParam->setObjectName(QStringLiteral("txtParam"));
  g->addWidget(new QLabel(QStringLiteral("アクセス・ドライバ"), body), 0, 0);
  g->addWidget(cmbDriverType, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("デフォルト・ディレクトリ"), body), 1, 0);
  g->addWidget(cmbDefDir, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("REJECT LIMIT"), body), 2, 0);
  auto* lim = new QHBoxLayout;
  lim->addWidget(chkUnlimited);
  lim->addWidget(txtLimit);
  g->addLayout(lim, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("アクセス・パラメータ"), body), 3, 0);
  g->addWidget(chkUsedCLOB, 3, 1);
  g->addWidget(txtParam, 4, 0, 1, 2);
  v->addWidget(body, 1);
  QPushButton* btnOk = nullptr;
  StorageWinButtons(&dlg, v, &btnOk);
  // OK accepts here with no further check, unlike in the blockchain dialog.
  QObject::connect(btnOk, &QPushButton::clicked, &dlg, &QDialog::accept);

  const GTEXPTInf& in = rec.tEXPTInf;
  // eventPass stays true while the widgets are being filled and is cleared only at the end of
  // setup, so the setChecked calls here do not trigger the checks below.
  bool eventPass = true;
  chkHybridUsed->setChecked(in.bUsed);
  chkHybridUsed->Save();
  // qMax turns a value that is not in the list into index 0, which is the empty driver or the
  // first directory.
  cmbDriverType->setCurrentIndex(qMax(0, cmbDriverType->findText(in.sDriverType)));
  cmbDefDir->setCurrentIndex(qMax(0, cmbDefDir->findText(in.sDefDir)));
  chkUnlimited->setChecked(in.bUnlimited);
  txtLimit->setText(in.sLimit);
  chkUsedCLOB->setChecked(in.bUsedCLOB);
  txtParam->setPlainText(in.sParam);
  // The limit field is enabled only when the section is on and UNLIMITED is off.
  auto enable = [&](bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmbDriverType, cmbDefDir, chkUnlimited, chkUsedCLOB, txtParam})
      w->setEnabled(on);
    txtLimit->setEnabled(on && !chkUnlimited->isChecked());
  };
  QObject::connect(chkUnlimited, &QCheckBox::toggled, &dlg, [&] { enable(chkHybridUsed->isChecked()); });
  enable(in.bUsed);
  const bool newTable = owner ? owner->IsNew() : true;
  // Turning the box on is refused when CanUseHybrid rejects the frame's current storage-type
  // caption. Turning it off asks for confirmation when any partition row is marked external, and
  // No restores the check. Both paths set eventPass around setChecked so this handler does not run
  // again.
  QObject::connect(chkHybridUsed, &QCheckBox::toggled, &dlg, [&](bool on) {
    if (eventPass) return;
    if (on && !CanUseHybrid(newTable, frame ? frame->cmbStorageType()->currentText() : QString())) {
      eventPass = true;
      chkHybridUsed->setChecked(false);
      eventPass = false;
      AppMessageBox(QStringLiteral("ハイブリッド・パーティションが使用できない格納方法が選択されている為、チェックの変更はできません。"),
                    ui::MB_ICONWARNING);
      return;
    }
    if (!on && frame) {
      bool hasExternal = false;
      TkxStringGrid* grid = frame->grdPartition();
      // Grid row 0 is the header; a partition counts as external when this column reads 使用.
      for (int r = 1; r < grid->RowCount(); ++r) hasExternal = hasExternal || grid->Cells(spcExternal, r) == u"使用";
      if (hasExternal && AppMessageBox(QStringLiteral("領域情報タブの外部パーティションの設定はクリアされます。\r\n"
                                                      "チェックを変更しますか？"),
                                       ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES) {
        eventPass = true;
        chkHybridUsed->setChecked(true);
        eventPass = false;
        return;
      }
    }
    enable(on);
  });
  eventPass = false;

  StorageLoadDialogSize(&dlg, QStringLiteral("HYBRIDPARTITION"));
  StorageWinSizeGuard guard{&dlg, QStringLiteral("HYBRIDPARTITION")};
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;

  // in and out both refer to rec.tEXPTInf, so the earlier used state has to come from the checkbox
  // snapshot taken at load and not from the record, which is overwritten below.
  const bool wasUsed = chkHybridUsed->SaveValue == Qt::Checked;
  // bChanged is set on every OK, even when nothing was edited.
  rec.bChanged = true;
  GTEXPTInf& out = rec.tEXPTInf;
  out.bUsed = chkHybridUsed->isChecked();
  QStringList lines;
  if (out.bUsed) {
    out.sDefDir = cmbDefDir->currentText();
    out.bUnlimited = chkUnlimited->isChecked();
    // With UNLIMITED on, the previous limit text is kept.
    if (!out.bUnlimited) out.sLimit = txtLimit->text();
    out.sDriverType = cmbDriverType->currentText();
    out.bUsedCLOB = chkUsedCLOB->isChecked();
    out.sParam = txtParam->toPlainText();
    // Locations and the project-column text are reset on every OK that leaves hybrid on.
    out.wLocationInf.clear();
    out.sPJCol.clear();
    // A full create block is built for a new table, for a driver that differs from
    // sDriverTypeSave, or when the used state was switched; otherwise ALTER lines are built.
    // bCreate records which of the two was chosen.
    if (newTable || out.sDriverType != out.sDriverTypeSave || out.bUsed != wasUsed) {
      lines = HybridAttributesCreate(out, owner && owner->UseLowerName());
      rec.bCreate = true;
    } else {
      lines = HybridAttributesAlter(out, in, schema, objName, owner && owner->UseLowerName());
      rec.bCreate = false;
    }
  } else {
    // Switching hybrid off marks the record for create. Every setting is cleared, and sql comes
    // back empty because lines was never filled.
    if (out.bUsed != wasUsed) rec.bCreate = true;
    out.sDefDir.clear();
    out.sLimit.clear();
    out.sDriverType.clear();
    out.sParam.clear();
    out.wLocationInf.clear();
    out.sPJCol.clear();
    out.bUnlimited = false;
    out.bUsedCLOB = false;
  }
  sql = lines;
  return true;
}

// ---- blockchain ----

bool TfrmBlockChain::ShowWindow(TkxForm* owner, TfraStorage* frame, const QString& schema, const QString& objName,
                                BCTInf& rec, QStringList& sql) {
  QDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("frmBlockChain"));
  dlg.setWindowTitle(QStringLiteral("ブロックチェーン・テーブルの設定"));
  dlg.resize(439, 191);
  auto* v = new QVBoxLayout(&dlg);
  auto* chkUsed = new TkxCheckBox(QStringLiteral("ブロックチェーン・テーブルを使用する"), &dlg);
  chkUsed->setObjectName(QStringLiteral("chkBlockChainUsed"));
  v->addWidget(chkUsed);
  auto* grp = new QWidget(&dlg);
  grp->setObjectName(QStringLiteral("gboxBlockChain"));
  auto* g = new QGridLayout(grp);
  auto* txtDrop = new TkxNumEdit(grp);
  txtDrop->setObjectName(QStringLiteral("txtBlockChainDrop"));
  // Each day count is limited to nine characters.
  txtDrop->setMaxLength(9);
  auto* txtDelete = new TkxNumEdit(grp);
  txtDelete->setObjectName(QStringLiteral("txtBlockChainDelete"));
  txtDelete->setMaxLength(9);
  auto* chkLocked = new TkxCheckBox(QStringLiteral("LOCKED"), grp);
  chkLocked->setObjectName(QStringLiteral("chkLocked"));
  auto* cmbHashUse = new TkxComboBox(grp);
  cmbHashUse->setObjectName(QStringLiteral("cmbHashUse"));
  cmbHashUse->addItem(QStringLiteral("SHA2_512"));
  auto* cmbHashVer = new TkxComboBox(grp);
  cmbHashVer->setObjectName(QStringLiteral("cmbHashVer"));
  cmbHashVer->addItem(QStringLiteral("v1"));
  g->addWidget(new QLabel(QStringLiteral("テーブル削除 ： NO DROP"), grp), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("UNTIL"), grp), 0, 1);
  g->addWidget(txtDrop, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("DAYS IDLE"), grp), 0, 3);
  g->addWidget(new QLabel(QStringLiteral("行削除 ： NO DELETE"), grp), 1, 0);
  g->addWidget(new QLabel(QStringLiteral("UNTIL"), grp), 1, 1);
  g->addWidget(txtDelete, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("DAYS AFTER INSERT"), grp), 1, 3);
  g->addWidget(chkLocked, 1, 4);
  g->addWidget(new QLabel(QStringLiteral("HASHING USING"), grp), 2, 0);
  g->addWidget(cmbHashUse, 2, 2);
  g->addWidget(new QLabel(QStringLiteral("VERSION"), grp), 2, 3);
  g->addWidget(cmbHashVer, 2, 4);
  v->addWidget(grp, 1);
  QPushButton* btnOk = nullptr;
  StorageWinButtons(&dlg, v, &btnOk);

  // This plays the same role as eventPass in the hybrid dialog: it is true until setup ends.
  bool bctEdit = true;
  chkUsed->setChecked(rec.bUsed);
  chkUsed->Save();
  txtDrop->setText(rec.sTableInactive);
  txtDelete->setText(rec.sRowRetent);
  chkLocked->setChecked(rec.bLocked);
  // A record that is not in use shows blank day fields and LOCKED off, whatever values it stores.
  if (!rec.bUsed) {
    txtDrop->clear();
    txtDelete->clear();
    chkLocked->setChecked(false);
  }
  auto setInputEnabled = [&](bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtDrop, txtDelete, chkLocked, cmbHashUse, cmbHashVer})
      w->setEnabled(on);
  };
  setInputEnabled(rec.bUsed);
  const bool newTable = owner ? owner->IsNew() : true;
  QObject::connect(chkUsed, &QCheckBox::toggled, &dlg, [&](bool on) {
    if (bctEdit) return;
    // A refused check also disables the inputs again, since the revert is not passed on to the
    // handler.
    if (on && !CanUseBlockChain(newTable, frame ? frame->cmbStorageType()->currentText() : QString())) {
      bctEdit = true;
      chkUsed->setChecked(false);
      bctEdit = false;
      AppMessageBox(QStringLiteral("ブロックチェーン・テーブルが使用できない格納方法が選択されている為、チェックの変更はできません。"),
                    ui::MB_ICONWARNING);
      setInputEnabled(false);
      return;
    }
    setInputEnabled(on);
  });
  // An empty NO DROP day count with the table in use asks for confirmation, and No keeps the
  // dialog open.
  QObject::connect(btnOk, &QPushButton::clicked, &dlg, [&] {
    if (txtDrop->text().trimmed().isEmpty() && chkUsed->isChecked() &&
        AppMessageBox(QStringLiteral("テーブルのDROPに対する制約がnullです.\r\n作成後テーブルのDROPができなくなります."),
                      ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES)
      return;
    dlg.accept();
  });
  bctEdit = false;

  StorageLoadDialogSize(&dlg, QStringLiteral("BLOCKCHAINTABLE"));
  StorageWinSizeGuard guard{&dlg, QStringLiteral("BLOCKCHAINTABLE")};
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;

  // The pre-edit record is copied so that the ALTER builder can compare the old values with the
  // new ones.
  const BCTInf before = rec;
  const bool wasUsed = chkUsed->SaveValue == Qt::Checked;
  rec.bChanged = true;
  rec.bUsed = chkUsed->isChecked();
  const bool lower = owner && owner->UseLowerName();
  if (rec.bUsed) {
    rec.sTableInactive = txtDrop->text();
    rec.sRowRetent = txtDelete->text();
    rec.bLocked = chkLocked->isChecked();
    rec.sHashAlg = cmbHashUse->currentText();
    rec.sVersion = cmbHashVer->currentText();
    // Create lines are built for a new table or for a switch of the used state; otherwise ALTER
    // lines are built against the copy.
    if (newTable || rec.bUsed != wasUsed) {
      sql = BlockChainCreateLines(rec, lower);
      rec.bCreate = true;
    } else {
      sql = BlockChainAlterLines(rec, before, schema, objName, lower);
      rec.bCreate = false;
    }
  } else {
    // When the record stays unused, sql is not written.
    if (rec.bUsed != wasUsed) {
      sql = BlockChainCreateLines(rec, lower);
      rec.bCreate = true;
    }
    // The day texts keep their old values, while LOCKED resets and the hash settings take the
    // combos' single items.
    rec.bLocked = false;
    rec.sHashAlg = cmbHashUse->currentText();
    rec.sVersion = cmbHashVer->currentText();
  }
  return true;
}

// ---- column picker ----

bool StorageChooseColumns(TkxForm* host, const QString& owner, const QString& table, QStringList& names) {
  QStringList columns;
  // Without an owner form no columns are loaded, and the list shows only the names passed in.
  if (TfrmObject* obj = host ? host->OwnerForm() : nullptr) {
    db::Query& q = obj->OpenSQL(
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                       "ORDER BY COLUMN_ID"),
        QStringList{owner, table});
    while (!q.eof()) {
      columns << q.field(0).asString();
      q.next();
    }
    q.close();
  }
  QDialog dlg(host);
  dlg.setObjectName(QStringLiteral("frmFieldList"));
  dlg.setWindowTitle(QStringLiteral("項目一覧"));
  auto* v = new QVBoxLayout(&dlg);
  auto* lst = new QListWidget(&dlg);
  lst->setObjectName(QStringLiteral("lstField"));
  // Items can be reordered by dragging, and the returned names follow the list's final order.
  lst->setDragDropMode(QAbstractItemView::InternalMove);
  QStringList order;
  // A quoted name has its outer quotes removed and doubled quotes halved, so "a""b" becomes a"b
  // and can match dictionary names. The current choice comes first in its own order, followed by
  // the table's other columns in column order, with duplicates dropped.
  for (const QString& n : names) {
    const QString bare = n.startsWith(QChar('"')) ? n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                                  : n;
    if (!order.contains(bare)) order << bare;
  }
  for (const QString& c : columns)
    if (!order.contains(c)) order << c;
  for (const QString& c : order) {
    auto* it = new QListWidgetItem(c, lst);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    // A column is checked when names holds it either bare or in QuoteName's form.
    it->setCheckState(names.contains(c) || names.contains(QuoteName(c)) ? Qt::Checked : Qt::Unchecked);
  }
  v->addWidget(lst, 1);
  StorageWinButtons(&dlg, v);
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  QStringList chosen;
  for (int i = 0; i < lst->count(); ++i)
    if (lst->item(i)->checkState() == Qt::Checked) chosen << lst->item(i)->text();
  // An empty selection is treated like Cancel and leaves names unchanged. The chosen names come
  // back bare, without quotes.
  if (chosen.isEmpty()) return false;
  names = chosen;
  return true;
}

}  // namespace kx
