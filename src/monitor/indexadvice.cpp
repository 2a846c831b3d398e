/*
 * Turns a statement's tokens and tables into index proposals and builds the text around them.
 * ConditionItems splits the tokens into items numbered by OR group. ProposeIndexes hands each item
 * to the first table of the statement that claims it, rotates each group's columns into candidate
 * column lists, names the proposals and marks those an existing index already covers. The
 * remaining functions build the create and drop statements, the plan-table and dictionary queries
 * and the cost test's report, with identifiers passed through QuoteName.
 */
#include "monitor/indexadvice.h"

#include "common/kxutils.h"
#include "sqltext/core/sqlparser.h"

namespace kx::monitor {

// Reads one quoted identifier. It starts after the opening quote, turns each doubled quote into
// one and stops at the first lone quote, dropping anything after it: `"A""B"x` gives `A"B`. A name
// with no closing quote keeps the rest of the string.
QString ExtractDQuote(const QString& s) {
  if (!s.startsWith(u'"')) return s;
  QString out;
  for (qsizetype i = 1; i < s.size(); ++i) {
    if (s.at(i) == u'"') {
      if (i + 1 < s.size() && s.at(i + 1) == u'"') {
        out += u'"';
        ++i;
        continue;
      }
      break;
    }
    out += s.at(i);
  }
  return out;
}

QString EraseStr(const QString& s) {
  QString t = s;
  if (t.endsWith(u';')) t.chop(1);
  if (t.startsWith(u'"')) return ExtractDQuote(t);
  return t.toUpper();
}

// Works as a small state machine. Inside quotes only a doubled quote (kept as one) or the closing
// quote is special; outside them the delimiter, blanks and control characters end an item. Items
// are trimmed and empty ones dropped before quoting. A quote inside an unquoted run continues the
// same item, so `ab"c d"` is the one item `abc d`.
QString QuoteNameList(const QString& s, QChar delimiter, const QString& separator) {
  QStringList items;
  QString cur;
  bool quoted = false, any = false;
  const auto flush = [&] {
    if (any) items << cur.trimmed();
    cur.clear();
    any = false;
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < s.size() && s.at(i + 1) == u'"') {
          cur += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
      continue;
    }
    if (c == u'"') {
      quoted = true;
      any = true;
    } else if (c == delimiter || c.unicode() <= 0x20) {
      flush();
    } else {
      cur += c;
      any = true;
    }
  }
  flush();
  QStringList quotedItems;
  for (const QString& item : items)
    if (!item.isEmpty()) quotedItems << QuoteName(item);
  return quotedItems.join(separator);
}

// Every token becomes an item, operators and literals included. An OR token raises the count
// before it is numbered, so it and the tokens after it fall into the next group: A.X, =, 1, OR, Y
// give X in group 0, OR and Y in group 1, and orCount 1. Only the first dot splits the qualifier
// from the column.
std::vector<TkxNewIndexList> ConditionItems(const QStringList& tokens, int& orCount) {
  std::vector<TkxNewIndexList> items;
  orCount = 0;
  for (const QString& t : tokens) {
    TkxNewIndexList item;
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0) {
      item.FTableName = EraseStr(t.left(dot));
      item.FColumnName = EraseStr(t.mid(dot + 1));
    } else {
      item.FColumnName = EraseStr(t);
    }
    if (t.compare(QStringLiteral("OR"), Qt::CaseInsensitive) == 0) ++orCount;
    item.FIndexNo = orCount;
    items.push_back(item);
  }
  return items;
}

QString TProposal::state() const { return created ? QStringLiteral("作成済") : QStringLiteral("未作成"); }

// k is the name count, and n is at least 1 and at most k, so a limit of 0 counts as 1. Names A, B,
// C with limit 2 give "A, B", "B, C" and "C, A". An empty list gives no entries.
QStringList RotatedColumns(const QStringList& names, int limit) {
  QStringList out;
  const int k = int(names.size());
  const int n = std::min(std::max(limit, 1), k);
  for (int s = 0; s < k; ++s) {
    QStringList cols;
    for (int j = 0; j < n; ++j) cols << names.at((s + j) % k);
    out << cols.join(QStringLiteral(", "));
  }
  return out;
}

namespace {

// A name is taken when any existing index or any proposal made so far in this pass has it; the
// comparison is case-sensitive.
bool nameTaken(const QString& name, const QList<TAdvisedTable>& existing, const QList<TProposalTable>& proposed) {
  for (const TAdvisedTable& t : existing)
    for (const TAdvisedIndex& i : t.indexes)
      if (i.name == name) return true;
  for (const TProposalTable& t : proposed)
    for (const TProposal& p : t.proposals)
      if (p.name == name) return true;
  return false;
}

}  // namespace

// Tables are visited in the statement's order, and an item once claimed is skipped by later
// tables, so the first table that claims a column gets it.
QList<TProposalTable> ProposeIndexes(const TkxParseList& tables, std::vector<TkxNewIndexList>& items, int orCount,
                                     const QString& userName, int limit, const QList<TAdvisedTable>& existing,
                                     const TAdviserLookup& lookup) {
  QList<TProposalTable> out;
  for (int t = 0; t < tables.Count(); ++t) {
    const QString objectName = tables.GetObjectName(t);
    const qsizetype dot = objectName.indexOf(u'.');
    // An unqualified object is owned by the user. Both parts go through EraseStr, so unquoted
    // names are upper-cased before the dictionary lookup.
    const QString owner = dot < 0 ? EraseStr(userName) : EraseStr(objectName.left(dot));
    const QString table = dot < 0 ? EraseStr(objectName) : EraseStr(objectName.mid(dot + 1));
    const QString alias = EraseStr(tables.GetAlias(t));
    // An object the lookup does not confirm as a table gets no node and claims no items.
    if (!lookup.isTable(owner, table)) continue;
    const QString nodeText = dot < 0 ? table : owner + u'.' + table;
    for (int g = 0; g <= orCount; ++g) {
      QStringList names;
      for (TkxNewIndexList& item : items) {
        if (item.FIndexNo != g || item.FFind) continue;
        bool claimed;
        // A qualified item belongs to this table when its qualifier is the alias, or the table
        // name when there is no alias. An unqualified item belongs to the first table whose
        // dictionary has that column.
        if (!item.FTableName.isEmpty())
          claimed = item.FTableName == (alias.isEmpty() ? table : alias);
        else
          claimed = lookup.hasColumn(owner, table, item.FColumnName);
        if (!claimed) continue;
        item.FFind = true;
        // The item counts as claimed even when its column is blank or already listed. Only the
        // column list skips it, comparing case-insensitively.
        if (!item.FColumnName.trimmed().isEmpty() && !names.contains(item.FColumnName, Qt::CaseInsensitive))
          names << item.FColumnName;
      }
      if (names.isEmpty()) continue;
      for (const QString& columns : RotatedColumns(names, limit)) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < out.size(); ++i)
          if (out.at(i).text == nodeText) at = i;
        if (at < 0) {
          out << TProposalTable{nodeText, {}};
          at = out.size() - 1;
        }
        // Starts at IDX_ plus the table and, while that name is taken, tries IDX_<table>2, 3 and
        // so on. For example, EMP with IDX_EMP already in use becomes IDX_EMP2.
        QString name = QStringLiteral("IDX_") + table;
        for (int counter = 1; nameTaken(name, existing, out);)
          name = QStringLiteral("IDX_") + table + QString::number(++counter);
        TProposal p{name, QStringLiteral("NONUNIQUE INDEX"), columns, false};
        // The first table of that name in the existing list decides.
        const QString wanted = QString(objectName).remove(u'"').toUpper();
        // Column texts match only when they are equal character for character, so "A, B" does not
        // match an index listed as "B, A". A match takes that index's name and type.
        for (const TAdvisedTable& e : existing) {
          if (e.text.toUpper() != wanted) continue;
          for (const TAdvisedIndex& i : e.indexes)
            if (i.columns == columns) {
              p.name = i.name;
              p.type = i.type;
              p.created = true;
              break;
            }
          break;
        }
        out[at].proposals << p;
      }
    }
  }
  return out;
}

// The table text is split at dots and the column list at commas and blanks, and each part is
// passed through QuoteName.
QStringList CreateIndexScript(const QString& name, const QString& tableText, const QString& columns) {
  return {QStringLiteral("CREATE INDEX ") + QuoteName(name),
          QStringLiteral("ON ") + QuoteNameList(tableText, u'.', QStringLiteral(".")) + u'(' +
              QuoteNameList(columns, u',', QStringLiteral(",")) + u')',
          QStringLiteral("/")};
}

QString TestCreateIndexSQL(const QString& name, const QString& tableText, const QString& columns) {
  return QStringLiteral("CREATE INDEX ") + QuoteName(name) + QStringLiteral(" ON ") +
         QuoteNameList(tableText, u'.', QStringLiteral(".")) + u'(' + QuoteNameList(columns, u',', QStringLiteral(",")) +
         u')';
}

QString TestDropIndexSQL(const QString& name) {
  return QStringLiteral("DROP INDEX ") + QuoteName(name);
}

// Bytes are counted in UTF-8, so under the 30-byte limit ten three-byte characters already fill
// the name.
bool IsProposalName(const QString& name, int dbVer) {
  if (name.trimmed().isEmpty()) return false;
  for (const QChar c : name)
    if (c == u'"' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  const int limit = dbVer >= 120200 ? 128 : 30;
  return name.toUtf8().size() <= limit;
}

QString CostDifference(qint64 before, qint64 after) {
  const qint64 d = before - after;
  if (d > 0) return QStringLiteral("-") + QString::number(d);
  if (d < 0) return QStringLiteral("+") + QString::number(-d);
  return QStringLiteral(" ±0");
}

QString CostReport(const QString& before, const QString& after, const QString& difference) {
  return QStringLiteral("              【テスト結果】              \r\n\r\n[インデックス作成前]　　") + before +
         QStringLiteral("\r\n[インデックス作成後]　　") + after +
         QStringLiteral("\r\n-------------------------\r\n[　 　 　結果      　] 　") + difference +
         QStringLiteral("\r\n\r\n※単位：コスト　(実行計画より算出します。\r\nコストが少ないほど処理時間は早くなります。)");
}

// Walks the plan tree of that statement id from its root ID 0 through CONNECT BY and keeps the
// rows whose operation is INDEX. The id goes in as a quoted literal.
QString UsedIndexSQL(const QString& planTable, const QString& statementId) {
  const QString q = QuoteLiteral(statementId);
  return QStringLiteral("SELECT OBJECT_OWNER, OBJECT_NAME FROM ") + planTable +
         QStringLiteral(" WHERE OPERATION = 'INDEX' START WITH ID = 0 AND STATEMENT_ID = ") + q +
         QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + q +
         QStringLiteral("ORDER BY ID, PARENT_ID, POSITION");
}

QString MaxCostSQL(const QString& planTable, const QString& statementId) {
  const QString q = QuoteLiteral(statementId);
  return QStringLiteral("SELECT MAX(COST) FROM ") + planTable + QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") +
         q + QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + q;
}

// Columns the server version lacks are filled with ' ', so the result always has five columns in
// one order. INDEX_TYPE is read from 80000 and VISIBILITY from 110000. Binds :OWNER and
// :TABLENAME.
QString TableIndexesSQL(int dbVer) {
  return QStringLiteral("SELECT I.OWNER, I.INDEX_NAME, I.UNIQUENESS, ") +
         (dbVer >= 80000 ? QStringLiteral("I.INDEX_TYPE ") : QStringLiteral("' ' INDEX_TYPE ")) + QStringLiteral(", ") +
         (dbVer >= 110000 ? QStringLiteral("I.VISIBILITY ") : QStringLiteral("' ' VISIBILITY ")) +
         QStringLiteral("FROM ALL_TABLES T, ALL_INDEXES I WHERE T.OWNER = :OWNER AND T.TABLE_NAME = :TABLENAME "
                        "AND I.TABLE_OWNER = T.OWNER AND I.TABLE_NAME = T.TABLE_NAME ORDER BY I.INDEX_NAME");
}

}  // namespace kx::monitor
