#pragma once
// The schema comparison's widget-free part: the object-list query of a
// place, the pairing of two places' objects, the normalisation of generated
// DDL and the text of the clipboard output.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::tools {

// The schema text meaning every schema of a connection.
QString AllSchemasText();  // "(全て)"

// The 21 object kinds the comparison offers, in button order.
struct CompKind {
  const char* button;  // btnTable, ...
  const char* hint;    // "テーブル", ...
  int code;            // object type code
};
const QList<CompKind>& CompKinds();

// The object-list query of a place, as lines: the kinds whose codes are
// given (every kind when none is), one SELECT per kind joined by
// "UNION ALL", ending "ORDER BY 1, 2, 3". Columns: type, name, owner.
QStringList BuildObjectQuery(const QList<int>& codes, const QString& schema, bool dbaMode);

// One object of a place (RecSelInf).
struct CompEntry {
  QString owner, name, type;
};

// How two lists pair up, in the order the comparison adds its rows:
// matched pairs (list 1 from last to first), then entries only in list 1
// (last to first), then entries only in list 2 (last to first). Without
// byOwner two entries pair by type and name; with it, by owner too.
// Comparisons are exact. Linear in the size of both lists.
struct CompPairing {
  QList<QPair<int, int>> pairs;
  QList<int> only1, only2;
};
CompPairing PairObjects(const QList<CompEntry>& list1, const QList<CompEntry>& list2, bool byOwner);

// Generated DDL without the schema's name where it qualifies another name:
// the whole identifier (unquoted in any case, or quoted exactly) followed by
// "." outside string literals and comments. "THRESHOLD" stays whole.
QString StripSchema(const QString& schema, const QString& ddl);

// The result texts.
QString ResultEqual();      // "内容一致"
QString ResultDifferent();  // "内容不一致"
QString ResultOnly1();      // "比較先１にのみ存在"
QString ResultOnly2();      // "比較先２にのみ存在"

// One row of the result list.
struct CompRow {
  int image = 0;
  QString name, schema, type, result;
};
// The cell text of a value: every CR LF pair becomes one blank.
QString OneLine(const QString& value);
// The clipboard text of the rows: name, schema, type, result per line,
// separated by "," or a tab; CR LF after each line; no header, no quoting.
QString ClipboardText(const QList<CompRow>& rows, bool comma);
// The Excel output: a header row, then one row per list row, all text cells.
// Throws xlsx::EXlsxError when the workbook cannot be written.
void WriteCompWorkbook(const QString& path, const QList<CompRow>& rows);

}  // namespace kx::tools
