#include "editors/objects/triggerddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {

QString TriggerQuerySQL() {
  return QStringLiteral(
      "SELECT OWNER,TRIGGER_NAME,TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,TABLE_NAME,REFERENCING_NAMES,"
      "WHEN_CLAUSE,STATUS,DESCRIPTION,TRIGGER_BODY ,ACTION_TYPE FROM ALL_TRIGGERS WHERE OWNER = :OWNER AND "
      "TRIGGER_NAME = :NAME");
}

QString TriggerColumnsQuerySQL() {
  return QStringLiteral(
      "SELECT TRIGGER_OWNER,TRIGGER_NAME,TABLE_OWNER,TABLE_NAME,COLUMN_NAME,COLUMN_LIST,COLUMN_USAGE FROM "
      "ALL_TRIGGER_COLS WHERE TRIGGER_OWNER = :OWNER AND TRIGGER_NAME = :NAME AND COLUMN_LIST = 'YES'");
}

QString TriggerErrorsQuerySQL() {
  return QStringLiteral(
      "SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = :NAME "
      "AND TYPE = 'TRIGGER' ORDER BY LINE, POSITION");
}

QString TriggerExistsSQL() {
  return QStringLiteral("SELECT TRIGGER_NAME FROM ALL_TRIGGERS WHERE OWNER = :OWNER AND TRIGGER_NAME = :NAME");
}

QString TriggerReferencingName(const QString& referencing, const QString& which) {
  const QString text = referencing + QLatin1Char(' ');
  const QString key = which + QStringLiteral(" AS ");
  const int at = int(text.indexOf(key));
  if (at < 0) return QString();
  const int from = at + int(key.size());
  const int end = int(text.indexOf(QLatin1Char(' '), from));
  return text.mid(from, end - from);
}

void TriggerFromRow(const TriggerRow& row, TriggerDefinition& d) {
  if (row.triggerType.contains(QLatin1String("BEFORE")))
    d.timing = TriggerTiming::Before;
  else if (row.triggerType.contains(QLatin1String("AFTER")))
    d.timing = TriggerTiming::After;
  else if (row.triggerType.contains(QLatin1String("INSTEAD")))
    d.timing = TriggerTiming::InsteadOf;
  else
    d.timing = TriggerTiming::None;
  d.onInsert = row.event.contains(QLatin1String("INSERT"));
  d.onDelete = row.event.contains(QLatin1String("DELETE"));
  d.onUpdate = row.event.contains(QLatin1String("UPDATE"));
  d.oldName = TriggerReferencingName(row.referencing, QStringLiteral("OLD"));
  d.newName = TriggerReferencingName(row.referencing, QStringLiteral("NEW"));
  d.forEachRow = row.triggerType.contains(QLatin1String("EACH ROW"));
  if (d.forEachRow) d.when = row.when;
  if (row.actionType != QLatin1String("CALL")) {
    QString b = row.body;
    b.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    d.body = b.split(QLatin1Char('\n'));
  } else {
    const int lf = int(row.body.indexOf(QLatin1String("\n;")));
    if (lf > 0 && row.body[lf - 1] != QLatin1Char('\r'))
      d.body = QStringList{QStringLiteral("CALL ") + row.body.left(lf)};
  }
}

QString TriggerUpdateColumnsText(const QStringList& columns) {
  QStringList q;
  for (const QString& c : columns) q << QuoteName(c);
  return q.join(QLatin1Char(','));
}

QStringList TriggerCreateScript(const TriggerDefinition& d, int* headerCount) {
  QStringList s;
  s << (d.isNew ? QStringLiteral("CREATE TRIGGER ") : QStringLiteral("CREATE OR REPLACE TRIGGER ")) +
           d.qualifiedName;
  QString line;
  switch (d.timing) {
    case TriggerTiming::Before: line = QStringLiteral("BEFORE "); break;
    case TriggerTiming::After: line = QStringLiteral("AFTER "); break;
    case TriggerTiming::InsteadOf: line = QStringLiteral("INSTEAD OF "); break;
    case TriggerTiming::None: break;
  }
  if (d.onInsert) line += QStringLiteral("INSERT ");
  if (d.onDelete) {
    if (d.onInsert) line += QStringLiteral("OR ");
    line += QStringLiteral("DELETE ");
  }
  if (d.onUpdate) {
    if (d.onInsert || d.onDelete) line += QStringLiteral("OR ");
    line += QStringLiteral("UPDATE ");
    if (!d.updateColumns.trimmed().isEmpty()) line += QStringLiteral("OF ") + d.updateColumns;
  }
  s << line;
  s << QStringLiteral("ON ") + d.qualifiedTable;
  // REFERENCING belongs to row triggers only: the server refuses it on a
  // statement trigger.
  if (d.forEachRow) {
    s << QStringLiteral("REFERENCING") +
             (d.oldName.trimmed().isEmpty() ? QStringLiteral(" OLD AS OLD") : QStringLiteral(" OLD AS ") + d.oldName) +
             (d.newName.trimmed().isEmpty() ? QStringLiteral(" NEW AS NEW") : QStringLiteral(" NEW AS ") + d.newName);
    QString row = QStringLiteral("FOR EACH ROW ");
    if (!d.when.trimmed().isEmpty()) row += QStringLiteral("WHEN (") + d.when + QStringLiteral(")");
    s << row;
  }
  if (headerCount) *headerCount = int(s.size());
  s << d.body;
  if (d.body.isEmpty() || d.body.last().trimmed() != QLatin1String("/")) s << QStringLiteral("/");
  return s;
}

QString TriggerUpperOutsideLiterals(const QString& text) {
  QString r = text;
  QChar quote;
  for (QChar& c : r) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      continue;
    }
    c = c.toUpper();
  }
  return r;
}

QString TriggerErrorItem(int line, int position, const QString& text) {
  return QString::number(line) + QLatin1Char(',') + QString::number(position) + QLatin1Char(':') + text;
}

void TriggerParseErrorItem(const QString& item, int* line, int* position) {
  const int comma = int(item.indexOf(QLatin1Char(',')));
  const int colon = int(item.indexOf(QLatin1Char(':')));
  bool ok = false;
  *line = comma < 0 ? 0 : item.left(comma).trimmed().toInt(&ok);
  if (!ok) *line = 0;
  *position = comma < 0 || colon < comma ? 0 : item.mid(comma + 1, colon - comma - 1).trimmed().toInt(&ok);
  if (!ok) *position = 0;
}

void TriggerErrorCaret(const QStringList& lines, int line, int position, int headerCount, int* row, int* col) {
  *row = qMax(0, line + headerCount - 1);
  *col = qMax(0, position - 1);
  if (lines.isEmpty()) {
    *row = 0;
    *col = 0;
    return;
  }
  if (*row > int(lines.size()) - 1) {
    *row = int(lines.size()) - 1;
    *col = 0;
  } else if (int(lines[*row].size()) < *col) {
    *col = int(lines[*row].size());
  }
}

}  // namespace kx::objeditors
