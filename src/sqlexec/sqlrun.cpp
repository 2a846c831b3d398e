/*
 * Splits and prepares SQL text for execution and formats the messages around it. SplitStatements
 * cuts lines at "/" lines, and TrimStatementLines drops blank and REM lines at a chunk's ends.
 * ClassifyStatement reads the first tokens to tell queries, PL/SQL units and other statements
 * apart, and StatementToSend uses that class to decide whether a trailing ";" is removed. The
 * remaining helpers build elapsed-time, caption and row-count texts.
 */
#include "sqlexec/sqlrun.h"

#include "common/kxutils.h"
#include "platform/db/sqllex.h"

namespace kx::sqlexec {

namespace {
namespace sqlrun_impl {

// Trims blanks and control characters at both ends.
QString trimControls(const QString& s) {
  // Every code point up to 0x20 counts, so tabs, CR and LF are trimmed along with spaces.
  int b = 0, e = int(s.size());
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

bool startsWithSelect(const QString& line) {
  int i = 0;
  while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'))) ++i;
  return line.mid(i, 6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0;
}

// The first words of a text, upper-cased; comments and blanks skipped; an
// operator token counts as a word of its own ("(").
QStringList leadingWords(const QString& text, int count) {
  QStringList words;
  for (const auto& t : db::lex::tokenize(text)) {
    if (t.kind == db::lex::Tok::Space || t.kind == db::lex::Tok::Comment) continue;
    if (t.kind == db::lex::Tok::End) break;
    words << t.text(text).toUpper();
    if (words.size() >= count) break;
  }
  return words;
}

}  // namespace sqlrun_impl
}  // namespace

bool IsSlashLine(const QString& line) { return sqlrun_impl::trimControls(line) == QLatin1String("/"); }

std::vector<StatementChunk> SplitStatements(const QStringList& lines) {
  std::vector<StatementChunk> out;
  StatementChunk cur;
  for (int i = 0; i < lines.size(); ++i) {
    if (IsSlashLine(lines[i])) {
      cur.endLine = i;
      out.push_back(cur);
      cur = StatementChunk{};
      cur.startLine = i + 1;
    } else {
      cur.lines << lines[i];
    }
  }
  cur.endLine = int(lines.size()) - 1;
  out.push_back(cur);
  return out;
}

QStringList SplitSelectionLines(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t.split(QLatin1Char('\n'));
}

bool IsDroppableLine(const QString& line) {
  const QString t = TrimWhite(line).toUpper();
  if (t.isEmpty()) return true;
  auto isSep = [](QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(' '); };
  // "REMARKS x" is kept, because 'S' follows REMARK and 'A' follows REM, and neither is a
  // separator.
  if (t.startsWith(QLatin1String("REMARK")) && (t.size() == 6 || isSep(t.at(6)))) return true;
  if (t.startsWith(QLatin1String("REM")) && (t.size() == 3 || isSep(t.at(3)))) return true;
  return false;
}

void TrimStatementLines(QStringList& lines) {
  bool select = false;
  while (!lines.isEmpty() && IsDroppableLine(lines.first())) lines.removeFirst();
  // Tabs are replaced in every line when either the first or the last remaining line starts with
  // select.
  if (!lines.isEmpty() && sqlrun_impl::startsWithSelect(lines.first())) select = true;
  while (!lines.isEmpty() && IsDroppableLine(lines.last())) lines.removeLast();
  if (!lines.isEmpty() && sqlrun_impl::startsWithSelect(lines.last())) select = true;
  if (select)
    for (QString& l : lines) l.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

SqlClass ClassifyStatement(const QString& text) {
  const QStringList w = sqlrun_impl::leadingWords(text, 8);
  if (w.isEmpty()) return SqlClass::Empty;
  const QString& first = w.first();
  if (first == QLatin1String("SELECT") || first == QLatin1String("WITH") || first == QLatin1String("("))
    return SqlClass::Query;
  if (first == QLatin1String("BEGIN") || first == QLatin1String("DECLARE") || first == QLatin1String("<<"))
    return SqlClass::PlsqlUnit;
  if (first == QLatin1String("CREATE")) {
    static const QStringList skip = {QStringLiteral("OR"),          QStringLiteral("REPLACE"),
                                     QStringLiteral("EDITIONABLE"), QStringLiteral("NONEDITIONABLE"),
                                     QStringLiteral("AND"),         QStringLiteral("RESOLVE"),
                                     QStringLiteral("COMPILE"),     QStringLiteral("NOFORCE")};
    static const QStringList units = {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
                                      QStringLiteral("PACKAGE"),   QStringLiteral("TRIGGER"),
                                      QStringLiteral("TYPE"),      QStringLiteral("LIBRARY"),
                                      QStringLiteral("JAVA")};
    // Modifier words are skipped and the first other word decides. "CREATE OR REPLACE EDITIONABLE
    // PACKAGE BODY" reaches PACKAGE and is a PL/SQL unit, while "CREATE TABLE" is plain. Only
    // eight words are read, so if all the words after CREATE are modifiers, the result is also
    // plain.
    for (int i = 1; i < w.size(); ++i) {
      if (skip.contains(w[i])) continue;
      return units.contains(w[i]) ? SqlClass::PlsqlUnit : SqlClass::Plain;
    }
  }
  return SqlClass::Plain;
}

QString StatementToSend(const QString& text) {
  QString t = text.trimmed();
  const SqlClass c = ClassifyStatement(t);
  // Only plain statements and queries lose a trailing ";"; PL/SQL units keep it as part of their
  // text.
  if ((c == SqlClass::Plain || c == SqlClass::Query) && t.endsWith(QLatin1Char(';'))) t.chop(1);
  return t;
}

bool CreatesBindParams(const QString& text) { return db::lex::firstKeyword(text) != QLatin1String("CREATE"); }

QString FormatElapsed(qint64 ms) {
  if (ms < 0) ms = 0;
  // 3723004 ms gives h 1, m 2, s 3 and z 4, formatted as "01:02:03.004". Hours are not wrapped and
  // may take more than two digits.
  const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(h, 2, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(s, 2, 10, QLatin1Char('0'))
      .arg(z, 3, 10, QLatin1Char('0'));
}

QString ElapsedMessage(qint64 ms) { return QStringLiteral("処理時間(HH:MM:SS.Ms)：") + FormatElapsed(ms); }

QString ResultPageCaption(int index) {
  // Index 0 gives the bare caption and index 1 the caption with "2", so numbering starts at the
  // second page.
  return index <= 0 ? QStringLiteral("結果") : QStringLiteral("結果") + QString::number(index + 1);
}

QString ExecutedMessage(qint64 rowsAffected) {
  return QStringLiteral(" SQLを実行しました。\r\n(対象：") + QString::number(rowsAffected) + QStringLiteral(" レコード )");
}

}  // namespace kx::sqlexec
