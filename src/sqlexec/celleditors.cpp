// The cell editors of the result-grid frame: the long-text dialog for text,
// the date-time picker for dates and the LOB dialog for binary, long and LOB
// values.
#include <QDateTimeEdit>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolButton>

#include "common/kxoption.h"
#include "common/kxutils.h"
#include "platform/db/connection.h"
#include "controls/kxdbgrid.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "sqlexec/lobdlg.h"
#include "sqlexec/longtextdlg.h"
#include "sqlexec/resultedit.h"
#include "sqlexec/resultframe.h"

namespace kx {

using db::FieldType;

namespace {

// Writes one value of the current record through the grid's edit bracket.
void cellEditorsPost(TkxDBGrid* g, db::Query& q, int record, int field, const std::function<void(db::Field&)>& set) {
  // record is the grid's zero-based row while setRecNo is one-based, hence the +1. On failure the
  // edit is cancelled before rethrowing, so the query is not left in edit state.
  g->WithAutoCommit([&] {
    q.setRecNo(record + 1);
    q.edit();
    try {
      set(q.field(field));
      q.post();
    } catch (...) {
      q.cancel();
      throw;
    }
  });
  // The model is reloaded after the post and the same cell is reselected, so the cursor stays
  // where the user was.
  g->DataModel()->Reload();
  g->SetCurrent(record, field);
}

}  // namespace

void TfraData::grdData1EditButtonClick() {
  if (!qryData->active()) return;
  const int field = SelectedField();
  // With no selected field the click does nothing.
  if (field < 0) return;
  editCell(field);
}

bool TfraData::editCell(int field) {
  if (!qryData->active() || field < 0 || field >= qryData->fieldCount()) return false;
  TkxDBGrid* g = VisibleGrid();
  const int record = g->CurrentRecord();
  if (record < 0) return false;
  qryData->setRecNo(record + 1);
  db::Field& f = qryData->field(field);
  // The three editors are tried in order and the first that accepts the field type wins; a number
  // or any other type returns false.
  return EditTextCell(f, field) || EditDateCell(f, field) || EditLobCell(f, field);
}

bool TfraData::EditTextCell(db::Field& f, int field) {
  const FieldType t = f.dataType();
  if (t != FieldType::ftString && t != FieldType::ftWideString && t != FieldType::ftFixedChar &&
      t != FieldType::ftFixedWideChar)
    return false;
  TkxDBGrid* g = VisibleGrid();
  const int record = g->CurrentRecord();
  tolLeft->setFocus();  // the cell editor hands its text over
  qryData->setRecNo(record + 1);
  bool readOnly = true;
  // The text stays read-only for a materialized-view host or when the update button is off;
  // otherwise the query, its modify state and the field decide.
  if (HostKind() != TResultHostKind::hkMView && btnUpdate->isChecked())
    readOnly = qryData->options().readOnly || !qryData->canModify() || qryData->field(field).readOnly();
  QString text = qryData->field(field).isNull() ? QString() : qryData->field(field).asString();
  const QString before = text;
  const QString column = qryData->field(field).fieldName();
  // The JSON shaping button is offered only for table hosts at HostDBVer() >= 210000 whose column
  // type is JSON; Clear resets the flag on every exit from this method.
  ShowJsonShapingButton = HostKind() == TResultHostKind::hkTable && host_->HostDBVer() >= 210000 &&
                          host_->ColumnDataType(column).trimmed().toUpper() == QLatin1String("JSON");
  struct Clear {
    ~Clear() { ShowJsonShapingButton = false; }
  } clear;
  const int r = TfrmMemo::ShowWindow(text, readOnly);
  // A write happens only when the dialog returns 1, the text changed and editing is allowed; empty
  // text is stored as NULL.
  if (r == 1 && text != before && !readOnly)
    cellEditorsPost(g, *qryData, record, field, [&](db::Field& x) {
      if (text.isEmpty()) x.setNull();
      else x.setAsString(text);
    });
  g->setFocus();
  return true;
}

bool TfraData::EditDateCell(db::Field& f, int field) {
  const FieldType t = f.dataType();
  if (t != FieldType::ftDate && t != FieldType::ftDateTime && t != FieldType::ftOraTimeStamp) return false;
  // A date cell that cannot be edited returns false here, and EditLobCell rejects it as well, so
  // editCell reports it unhandled.
  if (HostKind() == TResultHostKind::hkMView || !btnUpdate->isChecked() || qryData->options().readOnly ||
      !qryData->canModify() || f.readOnly())
    return false;
  TkxDBGrid* g = VisibleGrid();
  const int record = g->CurrentRecord();
  const QRect cell = g->visualRect(g->IndexOf(record, field));
  const QPoint topLeft = g->viewport()->mapTo(this, cell.topLeft());
  // The picker is mapped from viewport to frame coordinates and placed over the cell, one pixel
  // lower and slightly larger.
  dtpInputDate->setGeometry(topLeft.x(), topLeft.y() + 1, cell.width() + 1, cell.height() + 2);
  const QString edit = f.isNull() ? QString() : f.asString().trimmed();
  const QString dateFormat = kxOption.DateFormat;
  // The time part is shown when the current text is longer than the date format; a 10-character
  // format with a 19-character value gets " HH:mm:ss" appended.
  dtpInputDate->setDisplayFormat(edit.size() > dateFormat.size() ? dateFormat + QStringLiteral(" HH:mm:ss") : dateFormat);
  // A null cell starts the picker at today's midnight.
  const QDateTime value = f.isNull() ? QDateTime(QDate::currentDate(), QTime(0, 0)) : f.asDateTime();
  // Earlier connections are dropped so that a picker reused for another cell does not post to the
  // previous record too.
  dtpInputDate->disconnect(this);
  dtpInputDate->setDateTime(value);
  dateField_ = field;
  dtpInputDate->show();
  dtpInputDate->raise();
  dtpInputDate->setFocus();
  connect(dtpInputDate, &QDateTimeEdit::editingFinished, this, [this, g, record] {
    // The hidden check stops a second editingFinished after close-up. The field is copied before
    // dtpInputDateCloseUp resets dateField_ to -1.
    if (!dtpInputDate->isVisible()) return;
    const QDateTime chosen = dtpInputDate->dateTime();
    const int field = dateField_;
    dtpInputDateCloseUp();
    ui::guarded([&] {
      if (qryData->active() && field >= 0)
        cellEditorsPost(g, *qryData, record, field, [&](db::Field& x) { x.setValue(chosen); });
    });
  });
  return true;
}

void TfraData::dtpInputDateCloseUp() {
  dtpInputDate->hide();
  dateField_ = -1;
  VisibleGrid()->setFocus();
}

QString TfraData::lobColumnDataType(const QString& column) {
  const TResultHostKind k = HostKind();
  // Hosts other than table and view assume CLOB, and so does a lookup that throws or finds no row.
  if (k != TResultHostKind::hkTable && k != TResultHostKind::hkView) return QStringLiteral("CLOB");
  try {
    db::Query q(qryData->connection());
    q.setExpansion(false);
    q.options().paramCreate = true;
    const int dot = FTableName.indexOf(u'.');
    // A qualified name is split at its first dot; an unqualified one is looked up by table name
    // only, across all owners.
    if (dot >= 0) {
      q.setSQL(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME "
                              "AND COLUMN_NAME = :COLUMN_NAME"));
      q.paramByName(QStringLiteral("OWNER")).setAsWideString(FTableName.left(dot));
      q.paramByName(QStringLiteral("TABLE_NAME")).setAsWideString(FTableName.mid(dot + 1));
    } else {
      q.setSQL(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE TABLE_NAME = :TABLE_NAME AND COLUMN_NAME = :COLUMN_NAME"));
      q.paramByName(QStringLiteral("TABLE_NAME")).setAsWideString(FTableName);
    }
    q.paramByName(QStringLiteral("COLUMN_NAME")).setAsWideString(column);
    q.open();
    if (!q.eof()) return q.field(0).asString().toUpper();
  } catch (const std::exception&) {
  }
  return QStringLiteral("CLOB");
}

bool TfraData::EditLobCell(db::Field& f, int field) {
  const FieldType t = f.dataType();
  if (t != FieldType::ftVarBytes && t != FieldType::ftBlob && t != FieldType::ftMemo && t != FieldType::ftOraBlob &&
      t != FieldType::ftOraClob && t != FieldType::ftWideMemo)
    return false;
  TkxDBGrid* g = VisibleGrid();
  const int record = g->CurrentRecord();
  const QString type = lobColumnDataType(f.fieldName());
  const TResultHostKind k = HostKind();
  bool readOnly = true;
  // SQL, view and materialized-view hosts always edit read-only, and so does a BFILE column.
  if (k != TResultHostKind::hkSQL && k != TResultHostKind::hkView && k != TResultHostKind::hkMView && btnUpdate->isChecked())
    readOnly = qryData->options().readOnly || !qryData->canModify() || type == QLatin1String("BFILE");
  QByteArray stream;
  const bool isLong = type == QLatin1String("LONG");
  // A cancelled dialog or a read-only edit still returns true, so no other editor is tried for
  // this cell.
  if (!TfrmLob::ShowWindow(f, stream, readOnly, host_->HostDBVer(), isLong) || readOnly) return true;
  const bool character = t == FieldType::ftOraClob || t == FieldType::ftMemo || t == FieldType::ftWideMemo;
  const int ver = host_->HostDBVer();
  // A CLOB in a table host whose HostDBVer() lies between 90000 and 99999 bypasses the post and is
  // written by writeClobDirect.
  if (ver >= 90000 && ver <= 99999 && type == QLatin1String("CLOB") && k == TResultHostKind::hkTable) {
    writeClobDirect(field, QStringDecoder(QStringConverter::Utf16LE).decode(stream));
    return true;
  }
  // A LONG column below version 100000 decodes the stream as UTF-16 big-endian; every other
  // character value uses little-endian.
  const bool oldLong = isLong && host_->HostDBVer() < 100000;
  cellEditorsPost(g, *qryData, record, field, [&](db::Field& x) {
    if (character) {
      const QString s = oldLong ? QStringDecoder(QStringConverter::Utf16BE).decode(stream)
                                : QStringDecoder(QStringConverter::Utf16LE).decode(stream);
      // Empty character data and an empty binary stream are both stored as NULL.
      if (s.isEmpty()) x.setNull();
      else x.setAsString(s);
    } else if (stream.isEmpty()) {
      x.setNull();
    } else {
      x.setValue(stream);
    }
  });
  return true;
}

// A CLOB of a version 9 server goes to the table directly: emptied, then
// appended in pieces, all under one savepoint, so a failure leaves the value
// as it was. It is committed when nothing else was pending on the session.
void TfraData::writeClobDirect(int field, const QString& text) {
  const int dot = FTableName.indexOf(u'.');
  const QString target = dot < 0 ? QuoteName(FTableName)
                                 : QuoteName(FTableName.left(dot)) + u'.' + QuoteName(FTableName.mid(dot + 1));
  const QString column = QuoteName(qryData->field(field).fieldName());
  // The row id is taken from the last field of the result.
  const QString rowId = qryData->field(qryData->fieldCount() - 1).asString();
  db::Connection* conn = qryData->connection();
  ResultEditUnderSavepoint(conn, true, [&] {
    db::Query q(conn);
    q.setExpansion(false);
    q.options().paramCreate = true;
    q.setSQL(QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") + column +
             QStringLiteral(" = EMPTY_CLOB() WHERE ROWID = :c"));
    q.paramByName(QStringLiteral("c")).setAsWideString(rowId);
    q.execute();
    q.setSQL(QStringLiteral("DECLARE  LEN INTEGER := :a;  BUFFER CLOB := :b;  CLOB_COL CLOB;BEGIN  SELECT ") + column +
             QStringLiteral(" INTO CLOB_COL FROM ") + target +
             QStringLiteral("  WHERE ROWID = :c FOR UPDATE NOWAIT;  DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;"));
    // 10,240 bytes of UTF-16 text per piece; a piece never splits a pair
    for (qsizetype at = 0; at < text.size();) {
      // Pieces are 5120 QChars: 12000 characters go as 5120, 5120 and 1760. When a non-final piece
      // would end on a high surrogate, it shrinks to 5119 and the pair moves to the next piece.
      qsizetype n = std::min<qsizetype>(5120, text.size() - at);
      if (n < text.size() - at && text.at(at + n - 1).isHighSurrogate()) --n;
      const QString piece = text.mid(at, n);
      // LEN is given in QChars, the length of the piece just cut.
      q.paramByName(QStringLiteral("a")).setAsInteger(int(piece.size()));
      q.paramByName(QStringLiteral("b")).setAsClob(piece);
      q.paramByName(QStringLiteral("c")).setAsWideString(rowId);
      q.execute();
      at += n;
    }
  });
  // The result is reread after the savepoint block, so the grid shows the value as stored.
  host_->RereadResult();
}

}  // namespace kx
