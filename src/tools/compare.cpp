/*
 * Supports the schema comparison without widgets. It names the object kinds and result texts and
 * builds the SQL that lists one place's objects. It pairs two such object lists by key and removes
 * a schema's name where that name qualifies another name in generated DDL. It also writes result
 * rows as clipboard text or as a workbook. The caller turns the query's rows into CompEntry lists
 * before pairing them; StripSchema uses compLiteralEnd and compIdentChar to skip literals and to
 * tell identifiers apart. No state is shared between calls except the static kind list.
 */
#include "tools/compare.h"

#include <QHash>

#include "common/kxutils.h"
#include "common/objtypes.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::tools {

QString AllSchemasText() { return QStringLiteral("(全て)"); }
QString ResultEqual() { return QStringLiteral("内容一致"); }
QString ResultDifferent() { return QStringLiteral("内容不一致"); }
QString ResultOnly1() { return QStringLiteral("比較先１にのみ存在"); }
QString ResultOnly2() { return QStringLiteral("比較先２にのみ存在"); }

const QList<CompKind>& CompKinds() {
  // Built once, on the first call. The order is the button order, and it is also the order of the
  // UNION ALL parts in BuildObjectQuery.
  static const QList<CompKind> kinds{
      {"btnTable", "テーブル", 45},
      {"btnIndex", "インデックス", 46},
      {"btnView", "ビュー", 47},
      {"btnJavaS", "JAVAソース", 48},
      {"btnJavaC", "JAVAクラス", 49},
      {"btnJavaR", "JAVAリソース", 50},
      {"btnProc", "プロシージャ", 51},
      {"btnFunc", "ファンクション", 52},
      {"btnPackage", "パッケージ", 53},
      {"btnPackBody", "パッケージボディ", 54},
      {"btnType", "タイプ", 55},
      {"btnTypeBody", "タイプボディ", 56},
      {"btnTrigger", "トリガー", 57},
      {"btnSeq", "シーケンス", 58},
      {"btnCluster", "クラスタ", 59},
      {"btnSynonym", "シノニム", 60},
      {"btnMView", "マテリアライズドビュー", 61},
      {"btnMViewLog", "マテリアライズドビューログ", 62},
      {"btnRefresh", "リフレッシュグループ", 63},
      {"btnDBLink", "データベースリンク", 64},
      {"btnLibrary", "ライブラリ", 65},
  };
  return kinds;
}

QStringList BuildObjectQuery(const QList<int>& codes, const QString& schema, bool dbaMode) {
  QStringList sql;
  // The all-schemas text drops every owner filter, so the query spans each schema that the
  // dictionary views show.
  const bool all = schema == AllSchemasText();
  const QString quoted = QuoteLiteral(schema);
  for (const CompKind& k : CompKinds()) {
    // An empty code list keeps every kind; otherwise any code not listed is skipped. The first
    // kind kept gets no UNION ALL before it.
    if (!codes.isEmpty() && !codes.contains(k.code)) continue;
    if (!sql.isEmpty()) sql << QStringLiteral("UNION ALL");
    switch (k.code) {
      // Codes 61 to 64 are read from their own dictionary views. Each returns the same three
      // columns (type text, name, owner) as the ALL_OBJECTS branch, so the UNION ALL lines up.
      case 61:
        sql << QStringLiteral("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS ");
        if (!all) sql << QStringLiteral("WHERE OWNER = ") + quoted;
        break;
      case 62:
        // In DBA mode the DBA_ view is read; otherwise the USER_ view is read.
        sql << (dbaMode ? QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS ")
                        : QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS "));
        if (!all) sql << QStringLiteral("WHERE LOG_OWNER = ") + quoted;
        break;
      case 63:
        sql << QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH ");
        if (!all) sql << QStringLiteral("WHERE ROWNER = ") + quoted;
        break;
      case 64:
        sql << (dbaMode ? QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS ")
                        : QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS "));
        if (!all) sql << QStringLiteral("WHERE OWNER = ") + quoted;
        break;
      default:
        // Every other kind filters ALL_OBJECTS by the type name that GetObjectTypeName gives for
        // its code, quoted as a literal.
        sql << QStringLiteral("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = ") +
                   QuoteLiteral(GetObjectTypeName(k.code));
        if (!all) sql << QStringLiteral(" AND OWNER = ") + quoted;
    }
  }
  // Sorts by type, then name, then owner.
  sql << QStringLiteral("ORDER BY 1, 2, 3");
  return sql;
}

CompPairing PairObjects(const QList<CompEntry>& list1, const QList<CompEntry>& list2, bool byOwner) {
  // The parts are joined with a NUL character, so type AB with name C cannot collide with type A
  // and name BC. Without byOwner the owner part is empty, so objects of different schemas can
  // pair.
  auto key = [byOwner](const CompEntry& e) -> QString {
    return (byOwner ? e.owner : QString()) + QChar(0) + e.type + QChar(0) + e.name;
  };
  // The last entry of list 2 with each key (a place lists an object once).
  QHash<QString, int> index2;
  index2.reserve(list2.size());
  // insert overwrites an existing key, so for a repeated key the highest index wins.
  for (int j = 0; j < list2.size(); ++j) index2.insert(key(list2[j]), j);
  QList<bool> used2(list2.size(), false);
  CompPairing p;
  QList<bool> used1(list1.size(), false);
  // List 1 is walked backwards, which gives the pair order the header documents. If list 1 repeats
  // a key, only its last entry pairs; the earlier ones land in only1 because used2 is already set.
  // Example: list1 keys [K, K] and list2 [K] give pairs {(1,0)} and only1 {0}.
  for (int i = list1.size() - 1; i >= 0; --i) {
    const auto it = index2.constFind(key(list1[i]));
    if (it == index2.constEnd() || used2[*it]) continue;
    used2[*it] = true;
    used1[i] = true;
    p.pairs.append({i, *it});
  }
  for (int i = list1.size() - 1; i >= 0; --i)
    if (!used1[i]) p.only1.append(i);
  for (int j = list2.size() - 1; j >= 0; --j)
    if (!used2[j]) p.only2.append(j);
  return p;
}

namespace {

// Characters that can continue an unquoted identifier. isLetterOrNumber also accepts non-ASCII
// letters and digits.
bool compIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The end of the literal starting at i (an opening quote, or the q of q'..').
qsizetype compLiteralEnd(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  // A q-quote: the character after q' is the delimiter, and a bracket delimiter closes on its
  // counterpart. The literal ends only where the closing delimiter is followed by a quote.
  // Example: q'[it's]' ends after ]' even though a quote appears inside.
  if ((s[i] == QLatin1Char('q') || s[i] == QLatin1Char('Q')) && i + 2 < n && s[i + 1] == QLatin1Char('\'')) {
    QChar open = s[i + 2], close = open;
    if (open == QLatin1Char('[')) close = QLatin1Char(']');
    else if (open == QLatin1Char('(')) close = QLatin1Char(')');
    else if (open == QLatin1Char('{')) close = QLatin1Char('}');
    else if (open == QLatin1Char('<')) close = QLatin1Char('>');
    for (qsizetype k = i + 3; k + 1 < n; ++k)
      if (s[k] == close && s[k + 1] == QLatin1Char('\'')) return k + 2;
    // An unterminated literal runs to the end of the text.
    return n;
  }
  for (qsizetype k = i + 1; k < n; ++k) {
    if (s[k] != QLatin1Char('\'')) continue;
    // A doubled quote is an escaped quote inside the literal, so scanning continues past both
    // quote characters.
    if (k + 1 < n && s[k + 1] == QLatin1Char('\'')) {
      ++k;
      continue;
    }
    return k + 1;
  }
  return n;
}

}  // namespace

QString StripSchema(const QString& schema, const QString& ddl) {
  // An empty schema returns the DDL unchanged.
  if (schema.isEmpty()) return ddl;
  QString out;
  out.reserve(ddl.size());
  const qsizetype n = ddl.size();
  qsizetype i = 0;
  // Reads the last character already written to out, not the source text. Whitespace counts here,
  // so in A . B the B is not seen as dotted.
  auto prevSignificant = [&out]() -> QChar { return out.isEmpty() ? QChar() : out.back(); };
  while (i < n) {
    const QChar c = ddl[i];
    // Comments and literals are copied as they are.
    if (c == QLatin1Char('-') && i + 1 < n && ddl[i + 1] == QLatin1Char('-')) {
      // A line comment runs up to, but not including, the newline; the newline is then copied by
      // the plain-character branch.
      qsizetype e = ddl.indexOf(QLatin1Char('\n'), i);
      if (e < 0) e = n;
      out += QStringView(ddl).mid(i, e - i);
      i = e;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && ddl[i + 1] == QLatin1Char('*')) {
      // An unclosed block comment runs to the end of the text.
      qsizetype e = ddl.indexOf(QLatin1String("*/"), i + 2);
      e = e < 0 ? n : e + 2;
      out += QStringView(ddl).mid(i, e - i);
      i = e;
      continue;
    }
    // q' or N' starts a literal only when the letter does not end a longer identifier. For
    // example, the Q in SEQ' does not start a q-quote.
    const bool qQuote = (c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 1 < n && ddl[i + 1] == QLatin1Char('\'') &&
                        (i == 0 || !compIdentChar(ddl[i - 1]));
    const bool nQuote = (c == QLatin1Char('n') || c == QLatin1Char('N')) && i + 1 < n && ddl[i + 1] == QLatin1Char('\'') &&
                        (i == 0 || !compIdentChar(ddl[i - 1]));
    if (c == QLatin1Char('\'') || qQuote || nQuote) {
      const qsizetype start = i;
      // For N'..' the scan starts at the quote, while start keeps the N in the copied text.
      if (nQuote) ++i;
      const qsizetype e = compLiteralEnd(ddl, i);
      out += QStringView(ddl).mid(start, e - start);
      i = e;
      continue;
    }
    // A quoted identifier, or an unquoted one.
    qsizetype e = i;
    QString ident;
    bool quoted = false;
    // A quoted name is compared exactly, without its quotes. An unclosed quote runs to the end of
    // the text.
    if (c == QLatin1Char('"')) {
      e = ddl.indexOf(QLatin1Char('"'), i + 1);
      e = e < 0 ? n : e + 1;
      ident = ddl.mid(i + 1, e - i - 2);
      quoted = true;
    } else if (compIdentChar(c)) {
      while (e < n && compIdentChar(ddl[e])) ++e;
      ident = ddl.mid(i, e - i);
    } else {
      out += c;
      ++i;
      continue;
    }
    // An unquoted name matches when its upper-case form equals schema, so unquoted names match
    // only an upper-case schema. A name that starts with a digit never matches, so a number such
    // as 1.5 stays intact.
    const bool matches = quoted ? ident == schema : (!ident.front().isDigit() && ident.toUpper() == schema);
    // Only the first part of a dotted name is a schema qualifier.
    const bool first = prevSignificant() != QLatin1Char('.');
    // Example with schema SCOTT: FROM scott.T and FROM "SCOTT".T both become FROM T. A.SCOTT.B
    // keeps SCOTT because a dot precedes it, and THRESHOLD stays because the whole identifier is
    // compared.
    if (matches && first && e < n && ddl[e] == QLatin1Char('.')) {
      i = e + 1;  // the qualifier and its dot go
      continue;
    }
    out += QStringView(ddl).mid(i, e - i);
    i = e;
  }
  return out;
}

QString OneLine(const QString& value) {
  QString v = value;
  // Only CR LF pairs are replaced; a lone CR or LF stays.
  v.replace(QLatin1String("\r\n"), QLatin1String(" "));
  return v;
}

QString ClipboardText(const QList<CompRow>& rows, bool comma) {
  const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
  QString text;
  // Every row ends with CR LF, the last row included.
  for (const CompRow& r : rows)
    text += OneLine(r.name) + sep + OneLine(r.schema) + sep + OneLine(r.type) + sep + OneLine(r.result) +
            QStringLiteral("\r\n");
  return text;
}

void WriteCompWorkbook(const QString& path, const QList<CompRow>& rows) {
  auto sheet = xlsx::CreateWorkbook(path, QString(), true);
  const QStringList head{QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"), QStringLiteral("タイプ"),
                         QStringLiteral("比較結果")};
  // Row 0 holds the header, and list rows start at row 1. The columns are in the same order as in
  // ClipboardText.
  for (int c = 0; c < head.size(); ++c) sheet->WriteText(0, c, head[c]);
  int r = 1;
  for (const CompRow& row : rows) {
    const QString cells[] = {row.name, row.schema, row.type, row.result};
    for (int c = 0; c < 4; ++c) sheet->WriteText(r, c, OneLine(cells[c]));
    ++r;
  }
  // Nothing is caught here, so a failed save reaches the caller.
  sheet->Save();
}

}  // namespace kx::tools
