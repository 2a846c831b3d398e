/*
 * Builds the SQL text for the script name table and keeps its per-database entries in the option
 * list. A registration is held as quoted schema.name text. SplitNameTableEntry reverses that for
 * the editor boxes. NameTableOf and SetNameTableOf read and replace the DATABASE=entry items, and
 * IsValidNameTableText checks typed text.
 */
#include "tools/nametablesql.h"

#include <QRegularExpression>

#include "common/kxutils.h"

namespace kx::tools {

// The four columns match, in order, the columns that NameTableSelectSQL reads.
QString NameTableCreateSQL(const QString& schema, const QString& name) {
  return QStringLiteral("CREATE TABLE ") + NameTableEntryText(schema, name) +
         QStringLiteral("(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),  OBJECT_TYPE VARCHAR2(255),"
                        "  SCRIPT_NAME VARCHAR2(255))");
}

// Returns the block as separate lines. Each object row becomes one insert, whose script name is
// the object name followed by .SQL.
QStringList NameTableFillBlock(const QString& schema, const QString& name, bool all) {
  return {QStringLiteral("DECLARE"),
          all ? QStringLiteral("  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE "
                               "INSTR(OBJECT_TYPE, 'PARTITION') = 0;")
              : QStringLiteral("  CURSOR CDATA IS SELECT USER OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE "
                               "INSTR(OBJECT_TYPE, 'PARTITION') = 0;"),
          QStringLiteral("BEGIN"),
          QStringLiteral("  FOR RDATA IN CDATA LOOP"),
          QStringLiteral("    BEGIN"),
          QStringLiteral("      INSERT INTO ") + NameTableEntryText(schema, name),
          QStringLiteral("        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, RDATA.OBJECT_NAME || '.SQL');"),
          QStringLiteral("    END;"),
          QStringLiteral("  END LOOP;"),
          QStringLiteral("END;")};
}

// The name goes in exactly as given, so callers pass it already quoted.
QString NameTableSelectSQL(const QString& qualifiedName) {
  return QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM ") + qualifiedName;
}

QString NameTableEntryText(const QString& schema, const QString& name) {
  return QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

namespace {
// Removes one pair of outer double quotes and turns doubled quotes inside into single ones; for
// example "\"A\"\"B\"" gives A"B. Text not wrapped in quotes, or shorter than two characters,
// comes back unchanged.
QString ntUnquote(const QString& part) {
  QString p = part;
  if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"'))) {
    p = p.mid(1, p.size() - 2);
    p.replace(QLatin1String("\"\""), QLatin1String("\""));
  }
  return p;
}
}  // namespace

// Dots inside quotes are skipped, so "\"A.B\".T" splits into schema A.B and name T. Text without
// such a dot gives an empty schema.
QPair<QString, QString> SplitNameTableEntry(const QString& entry) {
  bool quoted = false;
  for (int i = 0; i < entry.size(); ++i) {
    if (entry[i] == QLatin1Char('"')) quoted = !quoted;
    else if (entry[i] == QLatin1Char('.') && !quoted) return {ntUnquote(entry.left(i)), ntUnquote(entry.mid(i + 1))};
  }
  return {QString(), ntUnquote(entry)};
}

// The text is trimmed first. Plain parts start with a letter followed by letters, digits, _, $ or
// #, and quoted parts are any non-empty text without quotes. So "S.T" and "\"x y\"" match, while
// "1T" and "A.B.C" do not.
bool IsValidNameTableText(const QString& text) {
  static const QRegularExpression ok(
      QStringLiteral("^(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*)(\\.(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*))?$"));
  return ok.match(text.trimmed()).hasMatch();
}

// Returns the first item whose text before the first '=' equals the database exactly, with its
// value trimmed. Items that have no '=', or start with one, are never matched.
QString NameTableOf(const QStringList& entries, const QString& database) {
  for (const QString& pair : entries) {
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq > 0 && pair.left(eq) == database) return pair.mid(eq + 1).trimmed();
  }
  return QString();
}

// Walks backwards so that removeAt does not skip the item after each one removed, which drops
// every duplicate for the database. The trimmed value is then added at the end.
void SetNameTableOf(QStringList& entries, const QString& database, const QString& value) {
  for (int i = entries.size() - 1; i >= 0; --i) {
    const int eq = entries[i].indexOf(QLatin1Char('='));
    if (eq > 0 && entries[i].left(eq) == database) entries.removeAt(i);
  }
  if (!value.trimmed().isEmpty()) entries << database + QLatin1Char('=') + value.trimmed();
}

}  // namespace kx::tools
