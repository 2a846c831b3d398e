/*
 * Turns an execution error message into an editor selection. For the invalid-identifier error it
 * takes the name between the message's first two colons and selects its first whole-word
 * occurrence in the executed lines. For the missing-table error it re-parses those lines, looks
 * each table name up in the dictionary through the caller's query, and selects the first name that
 * does not resolve. For any other error it selects the executed lines, unless the user already has
 * a selection. Positions follow the editor interface, where each line break counts as two
 * characters.
 */
#include "sqltext/errorlocator.h"

#include "platform/db/query.h"
#include "sqltext/core/names.h"
#include "sqltext/core/sqlparser.h"
#include "sqltext/dictquery.h"
#include "sqltext/sqleditor.h"

namespace kx {

namespace {

// Characters that may border a whole word. Letters, digits, `_`, `$` and `#` are not in the list,
// so `EMP` inside `EMP_ID` is not a match.
bool isDelimiter(QChar c) {
  static const QString delims = QStringLiteral(" ()%;.,+-<>{}[]\"'\r\n\t");
  return delims.contains(c);
}

int lineOffset(const QStringList& lines, int line) {
  int off = 0;
  for (int i = 0; i < line && i < lines.size(); ++i) off += int(lines.at(i).size()) + 2;
  return off;
}

}  // namespace

// Owner for unqualified names: `"Scott"` goes through UnquoteName, while `scott` becomes `SCOTT`.
QString LoginOwner(const QString& User) {
  return User.startsWith(QLatin1Char('"')) ? UnquoteName(User) : User.toUpper();
}

bool SelectWholeWord(ISqlEditor& Memo, const QStringList& Lines, int FirstLine, int LastLine,
                     const QString& Name) {
  if (Name.isEmpty()) return false;
  // The range is clamped to the lines that exist, and a negative first line starts at 0; an empty
  // range returns false.
  const int last = std::min(LastLine, int(Lines.size()) - 1);
  for (int l = std::max(0, FirstLine); l <= last; ++l) {
    // Only the line is upper-cased, so Name must already be upper-case to match.
    const QString up = Lines.at(l).toUpper();
    qsizetype p = up.indexOf(Name);
    while (p >= 0) {
      const qsizetype end = p + Name.size();
      const bool before = p == 0 || isDelimiter(up.at(p - 1));
      const bool after = end >= up.size() || isDelimiter(up.at(end));
      if (before && after) {
        Memo.SetSelStart(lineOffset(Lines, l) + int(p));
        Memo.SetSelLength(int(Name.size()));
        return true;
      }
      // Searching resumes one past the last hit. For `AB` in `XAB AB`, the hit at 1 fails
      // (preceded by `X`) and the hit at 4 is selected.
      p = up.indexOf(Name, p + 1);
    }
  }
  return false;
}

void LocateSQLError(ISqlEditor& Memo, db::Query& Query, const QString& DefaultOwner, int FirstLine,
                    int LastLine, const QString& ErrorText) {
  const QStringList lines = Memo.Lines();
  auto selectRange = [&] { Memo.MultiLineSelect(FirstLine, LastLine); };

  if (ErrorText.contains(QLatin1String("ORA-00904"))) {
    QString name;
    // For `ORA-00904: "EMPNO": invalid identifier`, the text between the colons is ` "EMPNO"`. The
    // quotes are removed and the result trimmed to `EMPNO`. With no colon the name stays empty and
    // the range is selected.
    const qsizetype a = ErrorText.indexOf(QLatin1Char(':'));
    if (a >= 0) {
      const qsizetype b = ErrorText.indexOf(QLatin1Char(':'), a + 1);
      name = b >= 0 ? ErrorText.mid(a + 1, b - a - 1) : ErrorText.mid(a + 1);
    }
    name.remove(QLatin1Char('"'));
    name = name.trimmed();
    if (!SelectWholeWord(Memo, lines, FirstLine, LastLine, name)) selectRange();
    return;
  }

  if (ErrorText.contains(QLatin1String("ORA-00942"))) {
    TkxParseList items, tables, order;
    QStringList where, group, having;
    QString view, text;
    const int last = std::min(LastLine, int(lines.size()) - 1);
    // The lines are rejoined with CR LF so the parser sees the executed text.
    for (int l = std::max(0, FirstLine); l <= last; ++l) text += lines.at(l) + QLatin1String("\r\n");
    if (!text.isEmpty()) {
      try {
        ParseSQLStatement(text, items, tables, order, where, group, having, QString(), view);
      } catch (const ESQLParseError&) {
        // After a parse error the range is selected, and the loop below still runs on whatever
        // table list was filled.
        selectRange();
      }
    }
    // Views and synonyms name tables too, and an unqualified name may be a
    // public synonym; only a name none of these resolve is reported.
    static const QString kQualified = QStringLiteral(
        "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :TABLE_NAME "
        "AND OBJECT_TYPE IN ('TABLE', 'VIEW', 'SYNONYM', 'MATERIALIZED VIEW')");
    static const QString kUnqualified = QStringLiteral(
        "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER IN (:OWNER, 'PUBLIC') AND OBJECT_NAME = :TABLE_NAME "
        "AND OBJECT_TYPE IN ('TABLE', 'VIEW', 'SYNONYM', 'MATERIALIZED VIEW')");
    // Tables are tried in statement order, and the first unresolved name found in the text is
    // selected. If none qualifies, nothing more is selected.
    for (int i = 0; i < tables.Count(); ++i) {
      const QString written = tables.GetObjectName(i);
      if (written.startsWith(QLatin1Char('('))) continue;  // an inline view
      const qsizetype dot = written.indexOf(QLatin1Char('.'));
      bool found;
      // Both halves of `owner.table` are normalised, and only that owner is searched.
      if (dot >= 0) {
        found = sqltext::OpenDictionary(Query, kQualified,
                                        {{"OWNER", NormalizeParsedName(written.left(dot))},
                                         {"TABLE_NAME", NormalizeParsedName(written.mid(dot + 1))}});
      } else {
        // An unqualified name may belong to the login owner or to PUBLIC.
        found = sqltext::OpenDictionary(
            Query, kUnqualified,
            {{"OWNER", LoginOwner(DefaultOwner)}, {"TABLE_NAME", NormalizeParsedName(written)}});
      }
      // The name is searched as written, owner prefix included: `hr.emps` is looked for as
      // `HR.EMPS`.
      if (!found && SelectWholeWord(Memo, lines, FirstLine, LastLine, written.toUpper())) return;
    }
    return;
  }

  if (Memo.SelText().isEmpty()) selectRange();
}

}  // namespace kx
