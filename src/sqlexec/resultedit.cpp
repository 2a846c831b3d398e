// Editing, navigation, record copy and paste, sorting by the column menu and
// the column figures of the result-grid frame.
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <QClipboard>

#include "common/kxdialogs.h"
#include "controls/recordclip.h"
#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/resultedit.h"
#include "sqlexec/resultframe.h"
#include "sqlexec/resultframesql.h"

namespace kx {

void ResultEditUnderSavepoint(db::Connection* conn, bool commit, const std::function<void()>& fn) {
  const bool prevAuto = conn->autoCommit();
  const bool pending = conn->inTransaction();
  struct Restore {
    db::Connection* c;
    bool on;
    ~Restore() {
      try {
        c->setAutoCommit(on);
      } catch (...) {
      }
    }
  } restore{conn, prevAuto};
  conn->setAutoCommit(false);
  static const QString kSavepoint = QStringLiteral("KX_RESULT_EDIT");
  conn->savepoint(kSavepoint);
  try {
    fn();
  } catch (...) {
    try {
      conn->rollbackToSavepoint(kSavepoint);
    } catch (...) {
    }
    throw;
  }
  if ((commit || prevAuto) && !pending) conn->commit();
}

QDateTime DateEditorValue(const db::Field& f, const QString& text) {
  const db::FieldType t = f.dataType();
  if (t != db::FieldType::ftDate && t != db::FieldType::ftDateTime && t != db::FieldType::ftOraTimeStamp) return {};
  const QString s = text.trimmed();
  const QString forms[] = {kxOption.DateFormat + QStringLiteral(" HH:mm:ss"), kxOption.DateFormat};
  for (const QString& form : forms) {
    if (form.trimmed().isEmpty()) continue;
    if (form == kxOption.DateFormat) {
      const QDate d = QDate::fromString(s, form);
      if (d.isValid()) return QDateTime(d, QTime(0, 0), Qt::UTC);
      continue;
    }
    const QDateTime dt = QDateTime::fromString(s, form);
    if (dt.isValid()) return QDateTime(dt.date(), dt.time(), Qt::UTC);
  }
  return {};
}

void TfraData::btnUpdateClick() {
  if (qryData->active()) {
    CloseData();
    prepareKeepingParams();
    Open();
  } else {
    applyEditMode();
  }
  if (btnUpdate->isChecked() && qryData->active() && !qryData->canModify()) {
    AppMessageBox(QStringLiteral("この結果セットには書き込み出来ません。"), ui::MB_OK | ui::MB_ICONWARNING);
    btnUpdate->setChecked(false);
    applyEditMode();
    qryDataAfterOpenClose();
  }
}

void TfraData::btnInsClick() {
  if (!qryData->active() || !qryData->canModify() || qryData->options().readOnly) return;
  VisibleGrid()->clearSelection();
  // The new record's values are asked for in one form; it is stored on OK.
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("frmInsertRecord"));
  dlg.setWindowTitle(QStringLiteral("レコードの挿入"));
  auto* form = new QFormLayout(&dlg);
  QList<QPair<int, QLineEdit*>> edits;
  for (int i = 0; i < qryData->fieldCount(); ++i) {
    db::Field& f = qryData->field(i);
    if (f.readOnly() || grdData1->isColumnHidden(i)) continue;
    const db::FieldType t = f.dataType();
    if (t == db::FieldType::ftOraBlob || t == db::FieldType::ftBlob || t == db::FieldType::ftBytes) continue;
    auto* e = new QLineEdit(&dlg);
    e->setObjectName(f.fieldName());
    form->addRow(f.fieldName(), e);
    edits << qMakePair(i, e);
  }
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  form->addRow(box);
  connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // A value the server refuses leaves the form open with what was typed.
  for (;;) {
    if (ui::execDialog(dlg) != QDialog::Accepted) return;
    try {
      ResultEditUnderSavepoint(qryData->connection(), kxOption.UpdateToCommit, [&] {
        qryData->append();
        try {
          for (const auto& e : edits) {
            const QString text = e.second->text();
            db::Field& f = qryData->field(e.first);
            if (text.isEmpty()) f.setNull();
            else if (const QDateTime d = DateEditorValue(f, text); d.isValid()) f.setValue(d);
            else f.setAsString(text);
          }
          qryData->post();
        } catch (...) {
          qryData->cancel();
          throw;
        }
      });
      break;
    } catch (const db::EDbError& e) {
      AppMessageBox(e.message(), ui::MB_OK | ui::MB_ICONERROR);
    }
  }
  const int rec = qryData->recNo();
  grdData1->DataModel()->Reload();
  if (rec > 0) VisibleGrid()->SetCurrent(rec - 1, 0);
}

void TfraData::btnDelClick() {
  if (!qryData->active() || qryData->isEmpty()) return;
  if (AppMessageBox(QStringLiteral("レコードを削除しますか？"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  TkxDBGrid* g = VisibleGrid();
  QList<int> records = g->SelectedRecords();
  if (records.isEmpty()) {
    const int cur = g->CurrentRecord() >= 0 ? g->CurrentRecord() : qryData->recNo() - 1;
    if (cur < 0) return;
    ResultEditUnderSavepoint(qryData->connection(), kxOption.UpdateToCommit, [&] {
      qryData->setRecNo(cur + 1);
      qryData->deleteRecord();
    });
    grdData1->DataModel()->Reload();
    return;
  }
  {
    ui::WaitCursor wait;
    struct Resume {
      TfraData* f;
      ~Resume() {
        f->grdData1->setUpdatesEnabled(true);
        f->grdData2->setUpdatesEnabled(true);
      }
    } resume{this};
    grdData1->setUpdatesEnabled(false);
    grdData2->setUpdatesEnabled(false);
    try {
      ResultEditUnderSavepoint(qryData->connection(), kxOption.UpdateToCommit, [&] {
        for (int i = int(records.size()) - 1; i >= 0; --i) {
          qryData->setRecNo(records[i] + 1);
          qryData->deleteRecord();
        }
      });
    } catch (...) {
      // the rows on the server are as they were: show them again
      try {
        CloseData();
        Open();
      } catch (...) {
      }
      throw;
    }
  }
  g->clearSelection();
  CloseData();
  Open();
}

void TfraData::btnFirstClick() {
  if (!qryData->active()) return;
  VisibleGrid()->clearSelection();
  qryData->first();
  VisibleGrid()->SetCurrent(0, std::max(0, SelectedField()));
}

void TfraData::btnPrevClick() {
  if (!qryData->active()) return;
  VisibleGrid()->clearSelection();
  const int rec = std::max(1, (VisibleGrid()->CurrentRecord() >= 0 ? VisibleGrid()->CurrentRecord() + 1 : qryData->recNo()) - 1);
  qryData->setRecNo(rec);
  VisibleGrid()->SetCurrent(rec - 1, std::max(0, SelectedField()));
}

void TfraData::btnNextClick() {
  if (!qryData->active()) return;
  VisibleGrid()->clearSelection();
  const int cur = VisibleGrid()->CurrentRecord() >= 0 ? VisibleGrid()->CurrentRecord() + 1 : qryData->recNo();
  qryData->setRecNo(cur + 1);
  if (qryData->recNo() > grdData1->DataModel()->rowCount()) grdData1->DataModel()->fetchMore({});
  VisibleGrid()->SetCurrent(qryData->recNo() - 1, std::max(0, SelectedField()));
}

void TfraData::btnLastClick() {
  if (!qryData->active()) return;
  VisibleGrid()->clearSelection();
  grdData1->DataModel()->FetchAll();
  qryData->last();
  VisibleGrid()->SetCurrent(qryData->recNo() - 1, std::max(0, SelectedField()));
}

void TfraData::mnuCopyClick() {
  if (!qryData->active()) return;
  VisibleGrid()->CopyToClipboard();
}

void TfraData::mnuPasteClick() {
  if (!qryData->active()) return;
  TkxDBGrid* g = VisibleGrid();
  const QString text = QApplication::clipboard()->text();
  if (!g->CanModify()) return;
  if (IsRecordClipText(text)) {
    g->PasteRecords(text);
    return;
  }
  const QModelIndex c = g->currentIndex();
  if (c.isValid()) g->PostCell(c, text);
}

void TfraData::mnuSortClick() { TitleClick(FSelectedField); }

void TfraData::ColumnFigure(TColumnFigure figure) {
  if (!qryData->active() || FSelectedField < 0 || FSelectedField >= qryData->fieldCount()) return;
  const QString name = qryData->field(FSelectedField).fieldName();
  db::Query q(qryData->connection());
  q.setExpansion(false);
  q.options().paramCreate = false;
  QString value;
  bool isNull = false;
  try {
    q.setSQL(ColumnFigureSQL(figure, FSQL, name));
    q.open();
    isNull = q.eof() || q.field(0).isNull();
    if (!isNull) value = q.field(0).asString();
    q.close();
  } catch (const db::EDbError&) {
    AppMessageBox(QStringLiteral("集計情報を求めることができません。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (isNull) {
    AppMessageBox(QStringLiteral("レコードがありません"), ui::MB_OK | ui::MB_ICONWARNING);
    Abort();
  }
  AppMessageBox(ColumnFigureMessage(figure, name, value), ui::MB_OK);
}

}  // namespace kx
