#include "sqlexec/resultframesql.h"

#include <QRegularExpression>

#include "common/kxutils.h"

namespace kx {
namespace {

bool resultSqlIsRemarkOrBlank(const QString& line) {
  const QString t = TrimWhite(line);
  if (t.isEmpty()) return true;
  int end = 0;
  while (end < t.size() && t[end] != u' ' && t[end] != u'\t' && t[end] != u'\r' && t[end] != u'\n') ++end;
  const QString word = t.left(end).toUpper();
  return word == QLatin1String("REM") || word == QLatin1String("REMARK");
}

bool resultSqlIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

}  // namespace

QStringList PrepareStatementLines(const QString& sql) {
  QStringList lines = QString(sql).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
  while (!lines.isEmpty() && resultSqlIsRemarkOrBlank(lines.first())) lines.removeFirst();
  while (!lines.isEmpty() && resultSqlIsRemarkOrBlank(lines.last())) lines.removeLast();

  QStringList pieces;
  bool inBlock = false, inSingle = false, inDouble = false;
  for (QString line : lines) {
    if (inBlock) {
      const int e = line.indexOf(QLatin1String("*/"));
      if (e < 0) continue;
      inBlock = false;
      line = line.mid(e + 2);
    }
    const bool hasDash = line.contains(QLatin1String("--"));
    if (hasDash) line = TrimWhite(line);
    QString piece;
    bool ended = false;
    for (int i = 0; i < line.size(); ++i) {
      const QChar c = line[i];
      const QChar n = i + 1 < line.size() ? line[i + 1] : QChar();
      if (inSingle) {
        piece += c;
        if (c == u'\'') inSingle = false;
        continue;
      }
      if (inDouble) {
        piece += c;
        if (c == u'"') inDouble = false;
        continue;
      }
      if (c == u'\'') { inSingle = true; piece += c; continue; }
      if (c == u'"') { inDouble = true; piece += c; continue; }
      if (c == u'/' && n == u'*') {
        const int e = line.indexOf(QLatin1String("*/"), i + 2);
        pieces << piece;
        piece.clear();
        if (e < 0) {
          inBlock = true;
          break;
        }
        i = e + 1;
        continue;
      }
      if (c == u'-' && n == u'-') break;
      if (c == u';' && hasDash) {
        ended = true;
        break;
      }
      piece += c;
    }
    if (!inBlock) pieces << piece;
    if (ended) break;
  }
  return pieces;
}

int FindTopLevelOrderBy(const QString& text) {
  int depth = 0;
  bool inSingle = false, inDouble = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inSingle) { if (c == u'\'') inSingle = false; continue; }
    if (inDouble) { if (c == u'"') inDouble = false; continue; }
    if (c == u'\'') { inSingle = true; continue; }
    if (c == u'"') { inDouble = true; continue; }
    if (c == u'(') { ++depth; continue; }
    if (c == u')') { --depth; continue; }
    if (depth != 0 || (c != u'O' && c != u'o')) continue;
    if (i > 0 && resultSqlIdentChar(text[i - 1])) continue;
    if (text.mid(i, 5).toUpper() != QLatin1String("ORDER")) continue;
    if (i + 5 < text.size() && resultSqlIdentChar(text[i + 5])) continue;
    QString rest = text.mid(i + 5);
    int k = 0;
    while (k < rest.size() && rest[k].unicode() <= 0x20) ++k;
    rest = ConvertToHalfWidth(rest.mid(k)).trimmed().toUpper();
    if (rest.startsWith(QLatin1String("BY")) && rest.size() > 2 && rest[2] == u' ') return i;
  }
  return -1;
}

QString BuildSortedStatement(const QStringList& lines, const QString& sort, bool desc) {
  if (sort.isEmpty()) return lines.join(QLatin1String("\r\n"));
  QString text;
  const QString joined = lines.join(u' ');
  const int order = FindTopLevelOrderBy(joined);
  text = order >= 0 ? joined.left(order) : lines.join(QLatin1String("\r\n"));
  // Only a trailing ";" goes; one inside the text is the text's own.
  int end = text.size();
  while (end > 0 && text[end - 1].unicode() <= 0x20) --end;
  if (end > 0 && text[end - 1] == u';') text.truncate(end - 1);
  text += QLatin1String("\r\n ORDER BY ") + sort;
  if (desc) text += QLatin1String(" DESC");
  return text;
}

QString ApplyRowLimit(const QString& statement, const QString& limit) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  const QString l = limit.trimmed();
  if (!digits.match(l).hasMatch()) return statement;
  QString body = statement;
  int end = body.size();
  while (end > 0 && body[end - 1].unicode() <= 0x20) --end;
  if (end > 0 && body[end - 1] == u';') body.truncate(end - 1);
  return QLatin1String("SELECT * FROM (") + body + QLatin1String("\r\n) WHERE ROWNUM <= ") + l;
}

QString ColumnFigureSQL(TColumnFigure figure, const QString& sql, const QString& fieldName) {
  static const char* const fn[] = {"SELECT COUNT(", "SELECT SUM(", "SELECT AVG(", "SELECT MAX(", "SELECT MIN("};
  QString body = PrepareStatementLines(sql).join(QLatin1String("\r\n")).trimmed();
  if (body.endsWith(u';')) body.chop(1);
  return QLatin1String(fn[int(figure)]) + QuoteName(fieldName) + QLatin1String(") FROM (") + body + u')';
}

QString ColumnFigureMessage(TColumnFigure figure, const QString& fieldName, const QString& value) {
  static const char16_t* const msg[] = {u"列の件数 = ", u"列の合計 = ", u"列の平均 = ", u"列の最大 = ", u"列の最小 = "};
  return u'"' + fieldName + u'"' + QString::fromUtf16(msg[int(figure)]) + value;
}

}  // namespace kx
