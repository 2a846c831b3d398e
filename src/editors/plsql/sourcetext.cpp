/*
 * Turns a stored program's source rows into the one CREATE OR REPLACE statement the editor holds,
 * builds the starting text of new programs, rewrites schema and name inside a new program's text,
 * and formats and locates compile errors. SourceStatement strips each row's line feed and removes
 * the blank run left where the owner stood. It then either prepends the Java header or rewrites
 * the header line through NormaliseHeader, which uses the whole-word search and srcAfterBody to
 * find the name after the keyword and BODY. The functions work on the strings and lists they are
 * given and keep no state between calls.
 */
#include "editors/plsql/sourcetext.h"

#include "common/kxutils.h"
#include "common/objtypes.h"

namespace kx::plsql {
namespace {

// Letters, digits, underscore, dollar and hash count as identifier characters for every whole-word
// test below.
bool srcIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The first occurrence of `term` at or after `from` that stands as a whole
// word: no identifier character right after it, and none right before it
// unless the term opens with a double quote.
int srcFindWord(const QString& text, const QString& term, int from) {
  // An empty term would match at every position, so it is reported as not found.
  if (term.isEmpty()) return -1;
  const bool quoted = term.startsWith(QLatin1Char('"'));
  // Each hit is checked in turn; a rejected hit resumes the search one character later, so
  // overlapping occurrences are still tried.
  for (int at = int(text.indexOf(term, from)); at >= 0; at = int(text.indexOf(term, at + 1))) {
    const int end = at + int(term.size());
    // The left-hand check is skipped for a quoted term, whose opening quote already separates it
    // from what precedes.
    if (!quoted && at > 0 && srcIdentChar(text[at - 1])) continue;
    if (end < text.size() && srcIdentChar(text[end])) continue;
    return at;
  }
  return -1;
}

// Only a space or a tab counts; other white space such as a line feed does not, and -1 means the
// string has neither.
int srcFirstBlank(const QString& s) {
  for (int i = 0; i < s.size(); ++i)
    if (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')) return i;
  return -1;
}

// The leading identifier characters after trimming, e.g. "  PACKAGE BODY X" gives "PACKAGE"; empty
// when the text opens with any other character.
QString srcFirstWord(const QString& upper) {
  const QString t = upper.trimmed();
  int e = 0;
  while (e < t.size() && srcIdentChar(t[e])) ++e;
  return t.left(e);
}

// Replaces the first occurrence of `term` (ignoring case) in the line.
bool srcReplaceFirst(QString& line, const QString& term, const QString& by) {
  // The search ignores case, so an upper-cased term still matches the line as written, and only
  // its first occurrence is replaced.
  const int at = int(line.indexOf(term, 0, Qt::CaseInsensitive));
  if (at < 0) return false;
  line.replace(at, term.size(), by);
  return true;
}

// Where the name may start on a header line whose first blank is at p: for
// "PACKAGE BODY" and "TYPE BODY" after the keyword BODY, which is never the
// name (even of a program itself called BODY).
int srcAfterBody(const QString& upper, int p, int objType, bool* skipped) {
  *skipped = false;
  // Only body types whose header opens with PACKAGE or TYPE skip anything; in every other case the
  // name search starts at the first blank.
  if (objType != otPackageBody && objType != otTypeBody) return p;
  const QString first = srcFirstWord(upper);
  if (first != QLatin1String("PACKAGE") && first != QLatin1String("TYPE")) return p;
  int k = p;
  while (k < upper.size() && (upper[k] == QLatin1Char(' ') || upper[k] == QLatin1Char('\t'))) ++k;
  // BODY must stand as a whole word exactly where the blanks end: "PACKAGE BODY P1" with p=7 gives
  // k=8 and returns 12, just after BODY.
  if (srcFindWord(upper, QStringLiteral("BODY"), k) != k) return p;
  *skipped = true;
  return k + 4;
}

}  // namespace

bool IsSourceType(int objType) {
  // Every code from otProcedure to otTypeBody inclusive counts, plus Java source outside that
  // range.
  return objType == otJavaSource || (objType >= otProcedure && objType <= otTypeBody);
}

bool IsBodyType(int objType) { return objType == otPackageBody || objType == otTypeBody; }

bool NormaliseHeader(QStringList& lines, int objType, const QString& name, const QString& qualifier) {
  // All matching is done on upper-cased text; an empty name can never be found and fails at once.
  const QString upName = name.toUpper();
  if (upName.isEmpty()) return false;
  for (int i = 0; i < lines.size(); ++i) {
    const QString upper = lines[i].toUpper();
    // The header is taken to be the first line holding the name as a whole word or right after a
    // double quote; lines before it are passed over.
    if (srcFindWord(upper, upName, 0) < 0 && !upper.contains(QLatin1Char('"') + upName)) continue;
    const int p = srcFirstBlank(lines[i]);
    // A line that holds the name but no blank has no keyword to keep, so false is returned with
    // the lines untouched.
    if (p < 0) return false;
    // A quoted name is searched together with its opening quote, so that quote survives in the
    // rebuilt line.
    const QString term =
        upper.contains(QLatin1Char('"') + upName) ? QStringLiteral("\"") + upName : upName;
    bool skippedBody = false;
    const int from = srcAfterBody(upper, p, objType, &skippedBody);
    const int q = srcFindWord(upper, term, from);
    if (q < 0) {
      if (skippedBody) continue;  // the keyword line alone; the name follows
      return false;
    }
    // The keyword and one blank are kept and the text from the name onward follows, dropping what
    // stood between: "PACKAGE BODY  APP.P1 IS" with qualifier "X." gives p=7, q=18 and then
    // "PACKAGE BODY X.P1 IS".
    QString line = lines[i].left(p + 1) + lines[i].mid(q);
    line.insert(p + 1, (IsBodyType(objType) ? QStringLiteral("BODY ") : QString()) + qualifier);
    lines[i] = line;
    return true;
  }
  return false;
}

QStringList SourceStatement(const QStringList& rows, const SourceLoad& load) {
  QStringList lines;
  lines.reserve(rows.size() + 2);
  // Each row loses at most one trailing line feed.
  for (const QString& row : rows) lines << (row.endsWith(QLatin1Char('\n')) ? row.left(row.size() - 1) : row);
  if (!lines.isEmpty() && !load.schema.trimmed().isEmpty()) {
    // The server leaves blanks where the schema qualifier stood before the
    // name; blanks anywhere else (a literal on a one-line program) stay.
    const int n = int(QuoteName(load.schema).size()) + 1;
    const QString upper = lines[0].toUpper(), upName = load.name.toUpper();
    const int blank = srcFirstBlank(upper);
    bool skipped = false;
    // A line without a blank is searched for the name from its start.
    const int from = blank < 0 ? 0 : srcAfterBody(upper, blank, load.objType, &skipped);
    // The name is tried in its quoted form first, then bare.
    int at = srcFindWord(upper, QStringLiteral("\"") + upName, from);
    if (at < 0) at = srcFindWord(upper, upName, from);
    // Only blanks before the name are touched, and only the first run of n of them; when the name
    // is not found, or stands at position 0, the line stays as it is.
    if (at > 0) {
      const int run = int(lines[0].left(at).indexOf(QString(n, QLatin1Char(' '))));
      if (run >= 0) lines[0].remove(run, n);
    }
  }
  // Java source text carries no header of its own, so a whole header line is placed before it
  // instead of a prefix on the first line.
  if (load.objType == otJavaSource) {
    lines.prepend(QStringLiteral("CREATE OR REPLACE JAVA SOURCE NAMED ") + load.qualifier + QuoteName(load.name) +
                  QStringLiteral(" AS"));
  } else {
    if (load.normaliseHeader) NormaliseHeader(lines, load.objType, load.name, load.qualifier);
    // An empty source still gets one line to carry the CREATE OR REPLACE prefix.
    if (lines.isEmpty()) lines << QString();
    lines[0].prepend(QStringLiteral("CREATE OR REPLACE "));
  }
  // The final "/" line is appended for every type, Java source included.
  lines << QStringLiteral("/");
  return lines;
}

// s and n arrive already quoted; the END line is used only by the procedure, function, package and
// package body skeletons, and an unknown code gives an empty list.
QStringList SourceSkeleton(int objType, const QString& s, const QString& n) {
  const QString sn = s + QStringLiteral(".") + n;
  const QString end = QStringLiteral("END ") + n + QStringLiteral(";");
  switch (objType) {
    case otProcedure:
      return {QStringLiteral("CREATE PROCEDURE ") + sn + QStringLiteral(" /* (引数, 引数...) */"), QStringLiteral("IS"),
              QStringLiteral("BEGIN"), QStringLiteral("  NULL;"), end};
    case otFunction:
      return {QStringLiteral("CREATE FUNCTION ") + sn + QStringLiteral(" /* (引数, 引数...) */"),
              QStringLiteral("RETURN -- 戻り値のデータ型"), QStringLiteral("IS"), QStringLiteral("BEGIN"),
              QStringLiteral("  NULL;"), end};
    case otPackage:
      return {QStringLiteral("CREATE PACKAGE ") + sn,
              QStringLiteral("IS"),
              QStringLiteral("  -- グローバル変数宣言"),
              QStringLiteral("  /* 変数名 データ型; */"),
              QStringLiteral("  -- プロシージャ、関数宣言"),
              QStringLiteral("  /* PROCEDURE 名前(引数...); */"),
              QStringLiteral("  /* FUNCTION  名前(引数...) RETURN データ型; */"),
              end};
    case otPackageBody:
      return {QStringLiteral("CREATE PACKAGE BODY ") + sn, QStringLiteral("IS"), end};
    case otType:
      return {QStringLiteral("CREATE TYPE ") + sn,
              QStringLiteral("-- オブジェクト型の場合"),
              QStringLiteral("AS OBJECT ("),
              QStringLiteral("  属性名 データ型,"),
              QStringLiteral("  MEMBER PROCEDURE 名前(引数...),"),
              QStringLiteral("  MEMBER FUNCTION 名前(引数...) RETURN データ型"),
              QStringLiteral(")"),
              QStringLiteral("-- テーブル型の場合"),
              QStringLiteral("AS TABLE OF データ型"),
              QStringLiteral("-- 配列型の場合"),
              QStringLiteral("AS VARRAY( 最大要素数 ) OF データ型")};
    case otTypeBody:
      return {QStringLiteral("CREATE TYPE BODY ") + sn + QStringLiteral(" AS"), QStringLiteral("END;")};
    case otJavaSource:
      return {QStringLiteral("CREATE JAVA SOURCE NAMED ") + sn, QStringLiteral("-- 外部ファイル読み込みの場合"),
              QStringLiteral("USING BFILE(ディレクトリ名, 'ファイル名');"), QStringLiteral("-- 直接記述の場合"),
              QStringLiteral("AS"), QStringLiteral("public class クラス名 {};")};
    default:
      return {};
  }
}

// The line is chosen by a case-sensitive containment test, the replacement within it then ignores
// case; only one line is ever changed.
bool RenameSchemaInText(QStringList& lines, const QString& oldQuoted, const QString& newQuoted) {
  const QString term = oldQuoted + QStringLiteral(".");
  for (QString& line : lines)
    if (line.contains(term)) return srcReplaceFirst(line, term, newQuoted + QStringLiteral("."));
  return false;
}

bool RenameNameInText(QStringList& lines, int objType, const QString& oldQuoted, const QString& newQuoted) {
  bool changed = false;
  // The old name is matched together with its leading dot, so the schema part before it is not
  // touched.
  const QString term = QStringLiteral(".") + oldQuoted;
  for (QString& line : lines)
    if (line.contains(term)) {
      changed = srcReplaceFirst(line, term, QStringLiteral(".") + newQuoted);
      break;
    }
  if (oldQuoted.isEmpty()) return changed;  // an empty name stands nowhere after END
  // Types, type bodies and Java sources carry no name after END in their skeletons, so only the
  // header is renamed for them.
  if (objType != otProcedure && objType != otFunction && objType != otPackage && objType != otPackageBody)
    return changed;
  int endLine = -1;
  // The last line mentioning END in any case marks where the closing name is looked for, e.g. the
  // final "END name;" line of a procedure skeleton.
  for (int i = int(lines.size()) - 1; i >= 0 && endLine < 0; --i)
    if (lines[i].toUpper().contains(QLatin1String("END"))) endLine = i;
  if (endLine < 0) return changed;
  // Scanning from the end back to that line, the last line holding the old name gets its first
  // occurrence replaced; the result is true if either replacement happened.
  for (int i = int(lines.size()) - 1; i >= endLine; --i)
    if (lines[i].contains(oldQuoted)) return srcReplaceFirst(lines[i], oldQuoted, newQuoted) || changed;
  return changed;
}

bool IsListedError(const QString& text) { return text != QLatin1String("PL/SQL: Statement ignored"); }

QString ErrorEntry(const CompileError& e) {
  return QString::number(e.line) + QLatin1Char(',') + QString::number(e.position) + QLatin1Char(':') + e.text;
}

TextPoint ErrorTarget(const QString& entry, const QStringList& lines) {
  const int comma = int(entry.indexOf(QLatin1Char(',')));
  const int colon = int(entry.indexOf(QLatin1Char(':')));
  // Text that does not parse as a number reads as 0, which becomes row or column 0 after the minus
  // one.
  auto number = [](const QString& s) -> int {
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
  };
  TextPoint t;
  // The numbers are 1-based; without a comma the whole entry is tried as the line number, and the
  // column stays 0.
  t.row = std::max(0, number(comma < 0 ? entry : entry.left(comma)) - 1);
  if (comma >= 0 && colon > comma) t.col = std::max(0, number(entry.mid(comma + 1, colon - comma - 1)) - 1);
  const int last = std::max(0, int(lines.size()) - 1);
  // A row past the text moves to the start of the last line, and a column past its line stops at
  // that line's end: "9,40:..." on a three-line text gives row 2, column 0.
  if (t.row > last) {
    t.row = last;
    t.col = 0;
  } else if (t.row < lines.size() && t.col > lines[t.row].size()) {
    t.col = int(lines[t.row].size());
  }
  return t;
}

QString SourceDropStatement(int objType, const QString& schema, const QString& name, bool force) {
  // FORCE is appended only for a type, whatever force says for other codes.
  return QStringLiteral("DROP ") + GetObjectTypeName(objType) + QLatin1Char(' ') + QuoteName(schema) +
         QLatin1Char('.') + QuoteName(name) + (force && objType == otType ? QStringLiteral(" FORCE") : QString());
}

}  // namespace kx::plsql
