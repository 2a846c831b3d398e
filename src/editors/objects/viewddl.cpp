#include "editors/objects/viewddl.h"

#include <algorithm>

#include "common/kxutils.h"

namespace kx::objeditors {
namespace {

QString viewddlDoubleQuoted(const QString& s) {
  return QStringLiteral("\"") + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
         QStringLiteral("\"");
}

bool viewddlRemLine(const QString& line) {
  const QString t = TrimWhite(line);
  if (t.isEmpty()) return true;
  const QString u = t.toUpper();
  return u == QLatin1String("REM") || u == QLatin1String("REMARK") || u.startsWith(QLatin1String("REM ")) ||
         u.startsWith(QLatin1String("REMARK "));
}

// Trims the text; removes one trailing character c.
QString viewddlRemoveTrailing(const QString& s, QChar c) {
  QString t = s.trimmed();
  if (t.endsWith(c)) t.chop(1);
  return t.trimmed();
}

}  // namespace

QString ViewColumnsQuerySQL(int dbVer) {
  QString s = QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ");
  s += dbVer >= 80000 ? QStringLiteral("A.DATA_TYPE_OWNER, ") : QStringLiteral("' ' DATA_TYPE_OWNER, ");
  s += QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ");
  s += QStringLiteral("DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ");
  s += dbVer >= 90000 ? QStringLiteral("A.CHAR_LENGTH, ") : QStringLiteral("A.DATA_LENGTH, ");
  s += dbVer >= 90000 ? QStringLiteral("A.CHAR_USED, ") : QStringLiteral("'B' CHAR_USED, ");
  s += dbVer >= 110000 ? QStringLiteral("A.VIRTUAL_COLUMN ") : QStringLiteral("'NO' VIRTUAL_COLUMN ");
  s += QStringLiteral("FROM ");
  s += dbVer >= 110000 ? QStringLiteral("ALL_TAB_COLS A, ") : QStringLiteral("ALL_TAB_COLUMNS A, ");
  s += QStringLiteral("ALL_COL_COMMENTS B ");
  s += QStringLiteral(
      "WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME "
      "AND A.COLUMN_NAME = B.COLUMN_NAME ");
  if (dbVer >= 110000) s += QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' ");
  s += QStringLiteral("ORDER BY A.COLUMN_ID");
  return s;
}

QString ViewCommentQuerySQL() {
  return QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
}

QString ViewTextQuerySQL(int dbVer, const QString& schema, const QString& name) {
  if (dbVer >= 120100)
    return QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = ") + QuoteLiteral(schema) +
           QStringLiteral(" AND VIEW_NAME = ") + QuoteLiteral(name);
  return QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME");
}

QString ViewTriggersQuerySQL() {
  return QStringLiteral("SELECT OWNER, TRIGGER_NAME FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME");
}

QStringList ViewColumnListLines(const QStringList& quotedNames) {
  QStringList out;
  if (quotedNames.isEmpty()) return out;
  QString buf = QStringLiteral("    (");
  for (int i = 0; i < quotedNames.size(); ++i) {
    buf += quotedNames[i] + QLatin1Char(',');
    if (buf.size() > 70 && i != quotedNames.size() - 1) {
      out << buf;
      buf = QStringLiteral("    ");
    }
  }
  buf[buf.size() - 1] = QLatin1Char(')');
  out << buf;
  return out;
}

QStringList ViewCreateScript(const ViewScriptInput& in) {
  QStringList s;
  const QString head = QStringLiteral("CREATE OR REPLACE ") + (in.force ? QStringLiteral("FORCE ") : QString()) +
                       QStringLiteral("VIEW ") + in.qualifiedName;
  if (!in.columnList || in.columns.isEmpty()) {
    s << head + QStringLiteral(" AS");
  } else {
    s << head;
    QStringList quoted;
    for (const QString& c : in.columns) quoted << QuoteName(c);
    s << ViewColumnListLines(quoted);
    s << QStringLiteral("AS");
  }
  QString text = in.text;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s << text.split(QLatin1Char('\n'));
  s << QStringLiteral("/");
  if (!in.comment.trimmed().isEmpty())
    s << QStringLiteral("COMMENT ON TABLE ") + in.qualifiedName + QStringLiteral(" IS ") + QuoteLiteral(in.comment)
      << QStringLiteral("/");
  for (const ViewColumnComment& c : in.columnComments)
    if (!c.column.trimmed().isEmpty() && !c.comment.trimmed().isEmpty())
      s << QStringLiteral("COMMENT ON COLUMN ") + in.qualifiedName + QLatin1Char('.') + QuoteName(c.column) +
               QStringLiteral(" IS ") + QuoteLiteral(c.comment)
        << QStringLiteral("/");
  return s;
}

QStringList ViewCommentScript(const ViewScriptInput& in) {
  QStringList s;
  if (in.commentChanged)
    s << QStringLiteral("COMMENT ON TABLE ") + in.qualifiedName + QStringLiteral(" IS ") + QuoteLiteral(in.comment)
      << QStringLiteral("/");
  for (const ViewColumnComment& c : in.columnComments)
    if (!c.column.trimmed().isEmpty() && c.changed)
      s << QStringLiteral("COMMENT ON COLUMN ") + in.qualifiedName + QLatin1Char('.') + QuoteName(c.column) +
               QStringLiteral(" IS ") + QuoteLiteral(c.comment)
        << QStringLiteral("/");
  return s;
}

QStringList ViewTemplate(const QString& qualifiedName) {
  return QStringList{QStringLiteral("CREATE VIEW ") + qualifiedName + QStringLiteral(" AS"), QStringLiteral("SELECT")};
}

bool ViewRenameInTemplate(QStringList& lines, const QString& from, const QString& to) {
  for (QString& l : lines) {
    if (!l.contains(from)) continue;
    const int at = int(l.indexOf(from, 0, Qt::CaseInsensitive));
    l.replace(at, from.size(), to);
    return true;
  }
  return false;
}

QStringList ViewCompileScript(const QStringList& script, const QStringList& triggerScripts) {
  QStringList lines = script;
  while (!lines.isEmpty() && viewddlRemLine(lines.first())) lines.removeFirst();
  while (!lines.isEmpty() && viewddlRemLine(lines.last())) lines.removeLast();
  if (!lines.isEmpty()) {
    const QString first = lines.first().trimmed();
    const QString last = lines.last().trimmed();
    if (first.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
        last.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
      for (QString& l : lines) l.replace(QLatin1Char('\t'), QLatin1Char(' '));
  }
  QString text = lines.join(QLatin1Char('\n'));
  text = viewddlRemoveTrailing(text, QLatin1Char('/'));
  text = viewddlRemoveTrailing(text, QLatin1Char(';'));
  QStringList out = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  if (!TrimWhite(triggerScripts.join(QLatin1Char('\n'))).isEmpty()) {
    if (!out.isEmpty()) out << QStringLiteral("/");
    QStringList triggers = triggerScripts;
    // Blank lines after the last "/" would run as an empty statement.
    while (!triggers.isEmpty() && TrimWhite(triggers.last()).isEmpty()) triggers.removeLast();
    out << triggers;
  }
  return out;
}

std::vector<ViewWhereRow> ViewCarryConditions(const std::vector<ViewWhereRow>& old, const QStringList& columns,
                                              const QStringList& types) {
  std::vector<ViewWhereRow> out;
  for (int i = 0; i < columns.size(); ++i) {
    ViewWhereRow r;
    r.column = columns[i];
    r.dataType = types.value(i);
    for (const ViewWhereRow& o : old)
      if (o.column == r.column) {
        r.eq = o.eq;
        r.ne = o.ne;
        r.lower = o.lower;
        r.upper = o.upper;
        r.like = o.like;
        r.sort = o.sort;
        break;
      }
    out.push_back(r);
  }
  return out;
}

void ViewAutoQuote(std::vector<ViewWhereRow>& rows) {
  static const QStringList kChar{QStringLiteral("CHAR"), QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR2"),
                                 QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW")};
  for (ViewWhereRow& r : rows) {
    const bool chr = kChar.contains(r.dataType);
    const bool date = r.dataType.contains(QLatin1String("DATE")) || r.dataType.contains(QLatin1String("TIMESTAMP"));
    if (!chr && !date) continue;
    for (QString* c : {&r.eq, &r.lower, &r.upper, &r.ne, &r.like}) {
      if (c->isEmpty() || c->startsWith(QLatin1Char('\''))) continue;
      if (date) {
        const QString u = c->toUpper();
        if (u.contains(QLatin1String("TO_DATE")) || u.contains(QLatin1String("TO_TIMESTAMP"))) continue;
      }
      *c = QuoteLiteral(*c);
    }
  }
}

QString ViewDataSQL(const QString& schema, const QString& name, const QStringList& showFields,
                    std::vector<ViewWhereRow>& rows, const QString& freeCondition) {
  QStringList fields;
  for (const QString& f : showFields) fields << viewddlDoubleQuoted(f);
  QString s = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
              viewddlDoubleQuoted(schema) + QLatin1Char('.') + viewddlDoubleQuoted(name);
  bool where = false;
  for (const ViewWhereRow& r : rows) {
    if (r.eq.isEmpty() && r.ne.isEmpty() && r.lower.isEmpty() && r.upper.isEmpty() && r.like.isEmpty()) continue;
    if (!where) s += QStringLiteral(" WHERE ");
    where = true;
    const QString n = QuoteName(r.column);
    if (!r.eq.isEmpty()) s += n + QStringLiteral(" = ") + r.eq + QStringLiteral(" AND ");
    if (!r.ne.isEmpty()) s += n + QStringLiteral(" <> ") + r.ne + QStringLiteral(" AND ");
    if (!r.like.isEmpty()) s += n + QStringLiteral(" LIKE ") + r.like + QStringLiteral(" AND ");
    if (!r.lower.isEmpty() && !r.upper.isEmpty()) {
      s += n + QStringLiteral(" BETWEEN ") + r.lower + QStringLiteral(" AND ") + r.upper + QStringLiteral(" AND ");
    } else {
      if (!r.lower.isEmpty()) s += n + QStringLiteral(" >= ") + r.lower + QStringLiteral(" AND ");
      if (!r.upper.isEmpty()) s += n + QStringLiteral(" <= ") + r.upper + QStringLiteral(" AND ");
    }
  }
  {
    QString t = s;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    if (t.endsWith(QLatin1String("AND"), Qt::CaseInsensitive)) s.chop(4);
  }
  if (!freeCondition.isEmpty()) s += (where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + freeCondition;

  struct SortEntry {
    QString key;
    int row;
    bool desc;
  };
  std::vector<SortEntry> entries;
  for (int i = 0; i < int(rows.size()); ++i) {
    QString cell = rows[size_t(i)].sort.trimmed();
    if (cell.isEmpty()) continue;
    const bool desc = cell.toUpper().contains(QLatin1String("DESC"));
    QString digits;
    for (QChar c : cell)
      if (c >= u'0' && c <= u'9') digits += c;
    rows[size_t(i)].sort.clear();
    if (digits.isEmpty() && !desc) continue;
    bool ok = false;
    const int n = digits.toInt(&ok);
    entries.push_back({QStringLiteral("%1").arg(ok ? n : 0, 5, 10, QLatin1Char('0')), i, desc});
  }
  if (!entries.empty()) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
    s += QStringLiteral(" ORDER BY ");
    int k = 0;
    for (const SortEntry& e : entries) {
      if (k > 0) s += QLatin1Char(',');
      ++k;
      s += QuoteName(rows[size_t(e.row)].column) + (e.desc ? QStringLiteral(" DESC") : QString());
      rows[size_t(e.row)].sort = QString::number(k) + (e.desc ? QStringLiteral(" DESC") : QString());
    }
  }
  return s;
}

bool ViewRowLimitValid(const QString& text) {
  if (text.isEmpty()) return true;
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  return ok && n >= 1;
}

}  // namespace kx::objeditors
