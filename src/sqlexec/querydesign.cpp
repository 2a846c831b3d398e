/*
 * Holds the model behind the SQL builder: tables shown as boxes with their columns and key flags,
 * joins that link a column of one box to a column of another by box index, and grid rows whose
 * cells carry item, alias or value, display, sort direction and position, grouping and condition.
 * Boxes get their columns through the FLoader callback, so it must be set before AddTable can load
 * them. DesignToSQLLines writes SELECT, CREATE VIEW, INSERT, UPDATE or DELETE text from this
 * state, using (+) marks for outer joins, and renumbers the grid's sort positions as it goes.
 * SQLToDesign goes the other way: it parses a statement, makes a box per table and splits WHERE
 * and HAVING tokens into joins and condition rows, recovering ANSI LEFT and RIGHT joins from the
 * text. The grid keeps a blank spare row at its end, which CellEdited, AppendRow and RemoveTable
 * maintain.
 */
#include "sqlexec/querydesign.h"

#include <QList>
#include <algorithm>

#include "common/kxutils.h"
#include "sqltext/core/names.h"
#include "sqltext/core/sqlcomments.h"
#include "sqltext/sqltext.h"

namespace kx::sqlexec {

// The grid's direction cells hold these exact texts, and both directions of translation compare
// against them.
const char* const DesignSortAscending = "昇順";
const char* const DesignSortDescending = "降順";
// Passed to ParseSQLStatement as the message for a statement the builder cannot show.
const char* const DesignParseErrorMessage = "この SQL は、SQLビルダ上に表示する事は出来ません。";

namespace {

// A cell that holds only blanks counts as empty.
bool qdIsNull(const QString& s) { return s.trimmed().isEmpty(); }

// CREATE VIEW is designed like a SELECT, so aliases, display, sort and grouping all apply to it.
bool qdIsSelectKind(TkxSQLType t) { return t == sqltSelect || t == sqltCreateView; }

const QString& qdGroupBy() {
  static const QString s = QStringLiteral("GROUP BY");
  return s;
}
const QString& qdHaving() {
  static const QString s = QStringLiteral("HAVING");
  return s;
}

// Any other nonblank grouping value is a function name that wraps the item; for example, SUM with
// item a.X writes SUM(a.X).
bool qdIsAggregate(const QString& g) {
  return !qdIsNull(g) && g != qdGroupBy() && g != qdHaving();
}

// Operators a join may carry; qdConditionOps adds the ones only a condition row can hold.
const QStringList& qdCompareOps() {
  static const QStringList ops = {"=", ">", ">=", "<", "<=", "!=", "<>"};
  return ops;
}

const QStringList& qdConditionOps() {
  static const QStringList ops = {"=", ">", ">=", "<", "<=", "!=", "<>", "IS", "IN", "LIKE",
                                  "BETWEEN"};
  return ops;
}

// Words of a text at parenthesis depth 0, outside literals and quoted
// names; a quoted name stays part of its word.
QStringList qdTopLevelWords(const QString& text) {
  QStringList words;
  QString cur;
  int depth = 0;
  auto flush = [&] {
    if (!cur.isEmpty()) words << cur;
    cur.clear();
  };
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A quote at depth 0 stays glued to the current word; a quote with no closing partner runs to
    // the end of the text.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int end = text.indexOf(c, i + 1);
      const int stop = end < 0 ? text.size() - 1 : end;
      if (depth == 0) cur += text.mid(i, stop - i + 1);
      i = stop;
      continue;
    }
    if (c == QLatin1Char('(')) {
      // An opening parenthesis at depth 0 ends the word, so a LEFT JOIN b x ON (a.id = x.id) gives
      // a, LEFT, JOIN, b, x and ON, and COUNT(x) gives COUNT alone.
      if (depth == 0) flush();
      ++depth;
      continue;
    }
    if (c == QLatin1Char(')')) {
      // A stray closing parenthesis is ignored instead of taking depth below zero.
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0) continue;
    if (c.isSpace() || c == QLatin1Char(',')) {
      flush();
      continue;
    }
    cur += c;
  }
  flush();
  return words;
}

// Only an OR at depth 0 counts: x = 1 OR y = 2 gives true, while (x = 1 OR y = 2) gives false.
bool qdHasTopLevelOr(const QString& expr) {
  for (const QString& w : qdTopLevelWords(expr))
    if (w.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A condition that is combined with others by AND keeps its meaning only
// when an OR inside it is enclosed.
QString qdGuardOr(const QString& expr, bool combined) {
  // Example: with combined set, x = 1 OR y = 2 becomes (x = 1 OR y = 2), so the surrounding ANDs
  // cannot bind to its halves.
  if (combined && qdHasTopLevelOr(expr)) return QLatin1Char('(') + expr + QLatin1Char(')');
  return expr;
}

QString qdCrLfToBlank(const QString& s) {
  QString r = s;
  r.replace(QLatin1String("\r\n"), QLatin1String(" "));
  return r.trimmed();
}

// Splits at the first dot: a.ID gives qualifier a and column ID after trimming and unquoting. With
// no dot the qualifier is empty, which lets FindTable search every box.
void qdSplitRef(const QString& s, QString& qualifier, QString& column) {
  const int dot = s.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    qualifier.clear();
    column = UnquoteName(TrimWhite(s));
    return;
  }
  qualifier = UnquoteName(TrimWhite(s.left(dot)));
  column = UnquoteName(TrimWhite(s.mid(dot + 1)));
}

// Any operator not listed, = included, maps to ctEQ; both != and <> map to ctNE.
TkxSQLBuildConnectType qdConnectTypeOf(const QString& op) {
  if (op == QLatin1String(">")) return ctGT;
  if (op == QLatin1String(">=")) return ctGE;
  if (op == QLatin1String("<")) return ctLT;
  if (op == QLatin1String("<=")) return ctLE;
  if (op == QLatin1String("!=") || op == QLatin1String("<>")) return ctNE;
  return ctEQ;
}

// A table brought in by LEFT or RIGHT JOIN: the name or alias it is known by.
struct QdAnsiOuter {
  QString Ref;
  bool Left = true;  // LEFT JOIN: this table's rows may be missing
};

// Words that end a table reference; the word after a joined table is taken as its alias only when
// it is none of these.
bool qdIsJoinStopWord(const QString& w) {
  static const QStringList stops = {"ON",    "LEFT",  "RIGHT", "INNER", "OUTER", "FULL",
                                    "JOIN",  "WHERE", "GROUP", "ORDER", "CROSS", "NATURAL",
                                    "USING", "HAVING"};
  return stops.contains(w.toUpper());
}

// Example: FROM a LEFT OUTER JOIN b bb ON ... yields Ref bb with Left true; b AS bb also yields
// bb, and b ON yields b. FULL and INNER joins are not recorded.
std::vector<QdAnsiOuter> qdFindAnsiOuterJoins(const QString& text) {
  std::vector<QdAnsiOuter> out;
  const QStringList w = qdTopLevelWords(text);
  for (int i = 0; i < w.size(); ++i) {
    const QString u = w[i].toUpper();
    if (u != QLatin1String("LEFT") && u != QLatin1String("RIGHT")) continue;
    int j = i + 1;
    if (j < w.size() && w[j].compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0) ++j;
    if (j >= w.size() || w[j].compare(QLatin1String("JOIN"), Qt::CaseInsensitive) != 0) continue;
    ++j;
    // A JOIN that is the last word has no table after it, so the search ends there.
    if (j >= w.size()) break;
    QString ref = w[j];
    if (j + 1 < w.size() && !qdIsJoinStopWord(w[j + 1])) {
      ref = w[j + 1];
      if (ref.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0 && j + 2 < w.size())
        ref = w[j + 2];
    }
    out.push_back({ref, u == QLatin1String("LEFT")});
  }
  return out;
}

// Position of the first top-level WHERE keyword, or -1.
int qdTopLevelWherePos(const QString& text) {
  int depth = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int end = text.indexOf(c, i + 1);
      // An unclosed quote ends the search with -1, so no WHERE is reported.
      if (end < 0) return -1;
      i = end;
      continue;
    }
    if (c == QLatin1Char('(')) ++depth;
    else if (c == QLatin1Char(')')) --depth;
    else if (depth == 0 && (c == QLatin1Char('W') || c == QLatin1Char('w')) &&
             text.mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) {
      // Checking both neighbours keeps names such as WHERE_COL or t.where from counting as the
      // keyword.
      const bool startOk = i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_') ||
                                        text[i - 1] == QLatin1Char('.'));
      const bool endOk = i + 5 >= text.size() || !(text[i + 5].isLetterOrNumber() || text[i + 5] == QLatin1Char('_'));
      if (startOk && endOk) return i;
    }
  }
  return -1;
}

// How many of the condition tokens belong to ANSI ON clauses: the parser
// puts them in front of the WHERE clause's tokens without a separator.
int qdOnTokenCount(const QString& sql) {
  // Without the word JOIN there can be no ON clause; the test ignores case and also matches JOIN
  // inside longer names.
  if (!sql.contains(QLatin1String("JOIN"), Qt::CaseInsensitive)) return 0;
  const int where = qdTopLevelWherePos(sql);
  if (where < 0) return 0;
  TkxParseList items, tables, order;
  QStringList tokens, groups, having;
  QString view;
  try {
    // Parsing only the text before WHERE leaves just the ON tokens in tokens, and their count says
    // how many leading tokens of the full parse to set aside. A parse error gives 0, so every
    // token is then treated as WHERE.
    ParseSQLStatement(sql.left(where), items, tables, order, tokens, groups, having, QString(), view);
  } catch (const ESQLParseError&) {
    return 0;
  }
  return int(tokens.size());
}

}  // namespace

// A row counts as used when its item or its alias or value cell is nonblank; display, sort or
// condition cells alone do not make it used.
bool DesignRow::InUse() const { return !qdIsNull(Cells[dcItem]) || !qdIsNull(Cells[dcAlias]); }

// The empty first entry means no grouping; GROUP BY and HAVING send rows to those clauses, and the
// rest are aggregate names that SQLToDesign also peels off items written as NAME(...).
const QStringList& DesignGroupTypes() {
  static const QStringList list = {"",     "GROUP BY", "HAVING",     "AVG",         "COUNT",
                                   "MAX",  "MEDIAN",   "MIN",        "STDDEV",      "STDDEV_POP",
                                   "STDDEV_SAMP", "SUM", "VAR_POP",  "VAR_SAMP",    "VARIANCE"};
  return list;
}

const QStringList& DesignSortTypes() {
  static const QStringList list = {QString(), QString::fromUtf8(DesignSortAscending),
                                   QString::fromUtf8(DesignSortDescending)};
  return list;
}

// ops is indexed by the numeric value of Type.
QString ConnectOperator(TkxSQLBuildConnectType Type) {
  static const char* const ops[] = {"=", ">", ">=", "<", "<=", "!="};
  return QString::fromLatin1(ops[Type]);
}

QString ConnectLabel(TkxSQLBuildConnectType Type, TkxSQLBuildJoinType Join, bool ToIsLeft) {
  QString op = ConnectOperator(Type);
  // With the To table on the left the operands swap sides, so each inequality turns around: ctGT
  // shows <, ctLE shows >=, while = and != stay as they are.
  if (ToIsLeft) {
    switch (Type) {
      case ctGT: op = QStringLiteral("<"); break;
      case ctGE: op = QStringLiteral("<="); break;
      case ctLT: op = QStringLiteral(">"); break;
      case ctLE: op = QStringLiteral(">="); break;
      default: break;
    }
  }
  const QString mark = QStringLiteral("(+)");
  if (Join == jtInner) return QLatin1Char(' ') + op + QLatin1Char(' ');
  // Example: jtLeftOuter with ToIsLeft false gives " =(+)", the mark on the To side where
  // DesignToSQLLines writes it; with ToIsLeft true the same join gives "(+)= ".
  const bool markRight = (Join == jtLeftOuter) != ToIsLeft;
  return markRight ? QString(QLatin1Char(' ') + op + mark) : QString(mark + op + QLatin1Char(' '));
}

// For INSERT and UPDATE the alias cell is the value, so it stays editable there; conditions mean
// nothing to INSERT.
bool DesignColumnEditable(TkxSQLType Type, int Column) {
  switch (Column) {
    case dcItem: return true;
    case dcAlias: return Type != sqltDelete && Type != sqltNone;
    case dcDisplay: return false;
    case dcDirection:
    case dcPosition:
    case dcGrouping: return qdIsSelectKind(Type);
    case dcCondition: return Type != sqltInsert && Type != sqltNone;
    default: return false;
  }
}

bool DesignColumnGrey(TkxSQLType Type, int Column) {
  // The display column is never editable, yet it is greyed only for kinds other than SELECT and
  // CREATE VIEW.
  if (Column == dcDisplay) return !qdIsSelectKind(Type);
  return !DesignColumnEditable(Type, Column);
}

QString DesignAliasHeader(TkxSQLType Type) {
  // For INSERT and UPDATE the alias cell holds the value written into the column, hence the other
  // header.
  return qdIsSelectKind(Type) ? QStringLiteral("別名") : QStringLiteral("値");
}

DesignRect PlaceDesignBox(const std::vector<DesignRect>& Others, DesignRect Box, int Width) {
  auto overlaps = [](const DesignRect& a, const DesignRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
  };
  // Each overlap moves the box 150 to the right and restarts the check against all others; past
  // Width it wraps to Left 16, 176 lower. With Width 300, a box at Left 16 overlapping twice goes
  // to 166, then 316, which wraps to Left 16 and Top + 176.
  for (;;) {
    bool moved = false;
    for (const DesignRect& o : Others) {
      if (!overlaps(o, Box)) continue;
      Box.Left += 150;
      if (Box.Left > Width) {
        Box.Left = 16;
        Box.Top += 176;
      }
      moved = true;
      break;
    }
    if (!moved) return Box;
  }
}

// A new design starts with only the blank spare row.
QueryDesign::QueryDesign() { ClearGrid(); }

void QueryDesign::CellEdited(int Row, int Column) {
  if (Row < 0 || Row >= int(Rows.size())) return;
  DesignRow& r = Rows[Row];
  // Clearing either the direction or the position clears the other, so sort entries stay paired.
  if (Column == dcDirection && qdIsNull(r[dcDirection])) r[dcPosition].clear();
  if (Column == dcPosition && qdIsNull(r[dcPosition])) r[dcDirection].clear();
  // Filling the spare row turns it into a real row and appends a new spare; for select kinds the
  // row is also shown, unless the edited cell was the display cell itself.
  if (Row == int(Rows.size()) - 1 && r.InUse()) {
    if (Column != dcDisplay && qdIsSelectKind(FSQLType)) r[dcDisplay] = QStringLiteral("1");
    Rows.emplace_back();
  }
}

// Clears boxes and joins only; grid rows are left to ClearGrid.
void QueryDesign::Clear() {
  Joins.clear();
  Tables.clear();
}

void QueryDesign::ClearGrid() {
  Rows.clear();
  Rows.emplace_back();
}

void QueryDesign::SetSQLType(TkxSQLType Type, bool KeepDesign) {
  // Setting the same kind again changes nothing, even when KeepDesign is false.
  if (Type == FSQLType) return;
  FSQLType = Type;
  if (!KeepDesign) {
    Clear();
    ClearGrid();
    ViewName.clear();
  }
}

// Candidates run a, b, ..., z, then aa, ab, ..., az, then aaa; each is compared with every box's
// Alias() until one is free.
QString QueryDesign::NewAlias() const {
  QString cand = QStringLiteral("a");
  for (;;) {
    bool used = false;
    for (const DesignTable& t : Tables)
      if (t.Alias() == cand) used = true;
    if (!used) return cand;
    const QChar last = cand.back();
    if (last == QLatin1Char('z')) {
      cand.back() = QLatin1Char('a');
      cand += QLatin1Char('a');
    } else {
      cand.back() = QChar(last.unicode() + 1);
    }
  }
}

int QueryDesign::AddTable(const QString& TableName) {
  // Only select kinds get a generated alias; the other kinds address the table without one.
  return AddTable(TableName, qdIsSelectKind(FSQLType) ? NewAlias() : QString());
}

int QueryDesign::AddTable(const QString& TableName, const QString& Alias) {
  Tables.emplace_back();
  const int index = int(Tables.size()) - 1;
  Tables[index].AliasText = Alias;
  // Without a loader the box stays empty, with no columns and no keys.
  if (!FLoader) return index;
  const QString name = TrimWhite(TableName);
  const bool star = qdIsSelectKind(FSQLType);
  // An inline view is loaded by passing the loader an empty schema and the text between the
  // parentheses; no key flags are recorded for it.
  if (name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')'))) {
    Tables[index].TableName = name;
    if (star) Tables[index].Items << QStringLiteral("*");
    try {
      const DesignColumns cols = FLoader(QString(), name.mid(1, name.size() - 2));
      Tables[index].Items << cols.Columns;
    } catch (...) {
      // An inline view that does not run keeps the box with what it has.
    }
    return index;
  }
  const int dot = name.indexOf(QLatin1Char('.'));
  DesignTable& t = Tables[index];
  // A name without a dot belongs to the login user FUserName; s.t splits at the first dot into
  // schema s and table t.
  t.TableSchema = dot < 0 ? FUserName : name.left(dot);
  t.TableName = dot < 0 ? name : name.mid(dot + 1);
  // The "*" item gets a false key flag so that Keys stays index-aligned with Items.
  if (star) {
    t.Items << QStringLiteral("*");
    t.Keys.push_back(false);
  }
  // An exception from the loader here reaches the caller with the empty box already in Tables.
  const DesignColumns cols = FLoader(t.TableSchema, t.TableName);
  for (int i = 0; i < cols.Columns.size(); ++i) {
    Tables[index].Items << cols.Columns[i];
    // Columns beyond the end of the loader's key list count as non-key.
    Tables[index].Keys.push_back(i < int(cols.Keys.size()) && cols.Keys[i]);
  }
  return index;
}

void QueryDesign::RemoveTable(int Index) {
  if (Index < 0 || Index >= int(Tables.size())) return;
  // The prefix is taken before the erase, because rows refer to the box by its alias.
  const QString prefix = Tables[Index].Alias() + QLatin1Char('.');
  for (int j = int(Joins.size()) - 1; j >= 0; --j)
    if (Joins[j].From == Index || Joins[j].To == Index) Joins.erase(Joins.begin() + j);
  for (DesignJoin& j : Joins) {
    // Joins hold box indices, so every index above the removed box shifts down by one to follow
    // the erase.
    if (j.From > Index) --j.From;
    if (j.To > Index) --j.To;
  }
  Tables.erase(Tables.begin() + Index);
  for (int r = int(Rows.size()) - 1; r >= 0; --r)
    if (Rows[r][dcItem].trimmed().startsWith(prefix)) Rows.erase(Rows.begin() + r);
  // Restores a blank spare row when the removal took it, or when the last remaining row is in use.
  if (Rows.empty() || Rows.back().InUse()) Rows.emplace_back();
}

void QueryDesign::RenameAlias(int Index, const QString& NewAliasText) {
  if (Index < 0 || Index >= int(Tables.size())) return;
  const QString prev = Tables[Index].Alias();
  Tables[Index].AliasText = NewAliasText;
  const QString now = Tables[Index].Alias();
  // An unchanged alias, or a box that had none, leaves the grid alone; otherwise a bare "."
  // pattern would touch every qualified name.
  if (now == prev || prev.isEmpty()) return;
  for (DesignRow& r : Rows) {
    // Replaces the old alias and its dot in the item and condition cells, ignoring case; renaming
    // a to x turns a.ID = b.ID into x.ID = b.ID.
    for (int c : {int(dcItem), int(dcCondition)})
      r[c].replace(prev + QLatin1Char('.'), now + QLatin1Char('.'), Qt::CaseInsensitive);
  }
}

int QueryDesign::AddJoin(int From, const QString& FromColumn, int To, const QString& ToColumn) {
  // Returns -1 for a box joined to itself, an index out of range, or an empty or "*" column;
  // otherwise returns the new join's index.
  if (From == To || From < 0 || To < 0 || From >= int(Tables.size()) || To >= int(Tables.size()))
    return -1;
  if (FromColumn.isEmpty() || ToColumn.isEmpty() || FromColumn == QLatin1String("*") ||
      ToColumn == QLatin1String("*"))
    return -1;
  DesignJoin j;
  j.From = From;
  j.To = To;
  j.FromColumn = FromColumn;
  j.ToColumn = ToColumn;
  Joins.push_back(j);
  return int(Joins.size()) - 1;
}

int QueryDesign::FindTable(const QString& Alias, const QString& Column) const {
  // Searching from the last box means a later box wins when several hold the column; an empty
  // Alias matches every box.
  for (int i = int(Tables.size()) - 1; i >= 0; --i) {
    const DesignTable& t = Tables[i];
    if (!Alias.isEmpty() && t.Alias().compare(Alias, Qt::CaseInsensitive) != 0) continue;
    if (t.Items.contains(Column, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

QString QueryDesign::GetSchema(int Index) const {
  const DesignTable& t = Tables[Index];
  // The schema is written only when it differs from the login user, quoted and followed by its
  // dot.
  if (t.TableSchema.trimmed().isEmpty() || t.TableSchema == FUserName) return {};
  return QuoteName(t.TableSchema) + QLatin1Char('.');
}

QString QueryDesign::GetRefName(int Index) const {
  const DesignTable& t = Tables[Index];
  // Select kinds always qualify columns with the alias; other kinds do so only when the box has
  // explicit alias text, so an UPDATE without an alias writes bare column names.
  if (qdIsSelectKind(FSQLType) || !t.AliasText.isEmpty()) return t.Alias() + QLatin1Char('.');
  return {};
}

QString QueryDesign::TableReference(int Index) const {
  const DesignTable& t = Tables[Index];
  const bool inlineView =
      t.TableName.startsWith(QLatin1Char('(')) && t.TableName.endsWith(QLatin1Char(')'));
  QString ref = GetSchema(Index) + (inlineView ? t.TableName : QuoteName(t.TableName));
  // The alias is appended only when it differs from the table name.
  if (!t.Alias().isEmpty() && t.Alias() != t.TableName) ref += QLatin1Char(' ') + t.Alias();
  return ref;
}

QString QueryDesign::ColumnReference(int Index, const QString& Column) const {
  return GetRefName(Index) + QuoteName(Column);
}

DesignRow& QueryDesign::AppendRow() {
  // Adds a row in front of the blank spare and returns it: [A, spare] becomes [A, new, spare]. The
  // reference is valid only until Rows changes again.
  if (Rows.empty()) Rows.emplace_back();
  Rows.emplace_back();
  return Rows[Rows.size() - 2];
}

void QueryDesign::AddColumnsToGrid(int Table, const QList<int>& Items) {
  if (Table < 0 || Table >= int(Tables.size())) return;
  for (int item : Items) {
    if (item < 0 || item >= Tables[Table].Items.size()) continue;
    const QString& name = Tables[Table].Items[item];
    DesignRow& r = AppendRow();
    // The returned row is the former spare, reset here before its item and display cells are
    // filled; "*" is never quoted.
    r = DesignRow();
    r[dcItem] = GetRefName(Table) + (name == QLatin1String("*") ? name : QuoteName(name));
    r[dcDisplay] = qdIsSelectKind(FSQLType) ? QStringLiteral("1") : QString();
  }
}

// Every item of every box, written the way the grid writes it.
QStringList QueryDesign::PickColumns() const {
  QStringList out;
  for (int i = 0; i < int(Tables.size()); ++i)
    for (const QString& item : Tables[i].Items)
      out << GetRefName(i) + (item == QLatin1String("*") ? item : QuoteName(item));
  return out;
}

int QueryDesign::FindRowByItem(const QString& Text) const {
  for (int r = 0; r < int(Rows.size()); ++r)
    if (Rows[r][dcItem].compare(Text, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

// The alias cell is searched first, then the item cell, both ignoring case.
int QueryDesign::FindRowByText(const QString& Text) const {
  for (int r = 0; r < int(Rows.size()); ++r)
    if (Rows[r][dcAlias].compare(Text, Qt::CaseInsensitive) == 0) return r;
  return FindRowByItem(Text);
}

QStringList QueryDesign::DesignToSQLLines() {
  QStringList lines;
  const bool sel = qdIsSelectKind(FSQLType);
  const bool haveTable = !Tables.empty();
  // Drops the trailing separator, a comma or " AND ", from the last line written.
  auto chopLast = [&lines](int n) {
    if (!lines.isEmpty()) lines.last().chop(n);
  };

  if (FSQLType == sqltCreateView)
    lines << QStringLiteral("CREATE VIEW ") + ViewName + QStringLiteral(" AS ");

  if (sel) {
    // SELECT is written up front only when there is a box; without one, it is added before the
    // first shown row, but only when no line precedes it.
    if (haveTable) lines << QStringLiteral("SELECT");
    bool any = false;
    for (const DesignRow& r : Rows) {
      if (!r.InUse() || !r.Displayed()) continue;
      if (lines.isEmpty()) lines << QStringLiteral("SELECT");
      // Example: grouping SUM, item a.X and alias TOTAL give the line "  SUM(a.X) TOTAL,".
      QString expr = qdIsAggregate(r[dcGrouping])
                         ? QString(r[dcGrouping] + QLatin1Char('(') + r[dcItem] + QLatin1Char(')'))
                         : r[dcItem];
      if (!qdIsNull(r[dcAlias])) expr += QLatin1Char(' ') + r[dcAlias];
      lines << QStringLiteral("  ") + expr + QLatin1Char(',');
      any = true;
    }
    if (any) chopLast(1);
    if (haveTable) {
      lines << QStringLiteral("FROM");
      for (int i = 0; i < int(Tables.size()); ++i)
        lines << QStringLiteral("  ") + TableReference(i) + QLatin1Char(',');
      chopLast(1);
    }
  } else if (FSQLType == sqltInsert) {
    // Only the first box is named after INSERT INTO, UPDATE or DELETE FROM.
    if (haveTable) lines << QStringLiteral("INSERT INTO ") + TableReference(0);
    QStringList cols, vals;
    for (const DesignRow& r : Rows) {
      // Rows with a value form the column list and the VALUES list in grid order; the column list
      // is left out when every item is blank.
      if (qdIsNull(r[dcAlias])) continue;
      cols << r[dcItem];
      vals << r[dcAlias];
    }
    if (!cols.join(QString()).trimmed().isEmpty())
      lines << QStringLiteral("  (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!vals.isEmpty())
      lines << QStringLiteral("  VALUES(") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
  } else if (FSQLType == sqltUpdate) {
    if (haveTable) lines << QStringLiteral("UPDATE ") + TableReference(0) + QStringLiteral(" SET");
    bool any = false;
    for (const DesignRow& r : Rows) {
      // UPDATE writes item = value only for rows with both cells filled.
      if (qdIsNull(r[dcItem]) || qdIsNull(r[dcAlias])) continue;
      lines << QStringLiteral("  ") + r[dcItem] + QStringLiteral(" = ") + r[dcAlias] +
                   QLatin1Char(',');
      any = true;
    }
    if (any) chopLast(1);
  } else if (FSQLType == sqltDelete) {
    if (haveTable) lines << QStringLiteral("DELETE FROM ") + TableReference(0);
  }

  if (FSQLType != sqltInsert && FSQLType != sqltNone) {
    QStringList conds;
    for (const DesignRow& r : Rows) {
      // Conditions of rows grouped GROUP BY or HAVING are kept for HAVING.
      if (qdIsNull(r[dcCondition]) || r[dcGrouping] == qdGroupBy() || r[dcGrouping] == qdHaving())
        continue;
      conds << QString(r[dcItem] + QLatin1Char(' ') + r[dcCondition]).trimmed();
    }
    // Joins and conditions are counted together, so a lone OR condition stays bare but is enclosed
    // once a join or a second condition joins it.
    const bool combined = int(Joins.size() + conds.size()) > 1;
    bool any = false;
    if (!Joins.empty()) {
      lines << QStringLiteral("WHERE");
      for (const DesignJoin& j : Joins) {
        // jtRightOuter puts (+) after the From column and jtLeftOuter after the To column; a left
        // join from a to b on ID reads a.ID = b.ID(+).
        lines << QStringLiteral("  ") + ColumnReference(j.From, j.FromColumn) +
                     (j.JoinType == jtRightOuter ? QStringLiteral("(+)") : QString()) +
                     QLatin1Char(' ') + ConnectOperator(j.ConnectType) + QLatin1Char(' ') +
                     ColumnReference(j.To, j.ToColumn) +
                     (j.JoinType == jtLeftOuter ? QStringLiteral("(+)") : QString()) +
                     QStringLiteral(" AND ");
        any = true;
      }
    }
    // A WHERE line is opened by the first condition only when no join has opened it already.
    for (const QString& c : conds) {
      if (!any) lines << QStringLiteral("WHERE");
      lines << QStringLiteral("  ") + qdGuardOr(c, combined) + QStringLiteral(" AND ");
      any = true;
    }
    // Also when only joins were written: no dangling AND.
    if (any) chopLast(5);
  }

  if (sel) {
    QStringList groups;
    for (const DesignRow& r : Rows)
      if (!qdIsNull(r[dcItem]) && r[dcGrouping] == qdGroupBy()) groups << r[dcItem];
    if (!groups.isEmpty()) lines << QStringLiteral("GROUP BY ") + groups.join(QLatin1Char(','));
  }

  if (FSQLType != sqltInsert && FSQLType != sqltNone) {
    QStringList having;
    for (const DesignRow& r : Rows) {
      if (qdIsNull(r[dcCondition])) continue;
      // Rows grouped GROUP BY or HAVING that carry a condition land in HAVING.
      if (r[dcGrouping] != qdGroupBy() && r[dcGrouping] != qdHaving()) continue;
      having << QString(r[dcItem] + QLatin1Char(' ') + r[dcCondition]).trimmed();
    }
    if (!having.isEmpty()) {
      lines << QStringLiteral("HAVING");
      // Here only the number of HAVING conditions decides whether an OR is enclosed.
      for (const QString& h : having)
        lines << QStringLiteral("  ") + qdGuardOr(h, having.size() > 1) + QStringLiteral(" AND ");
      chopLast(5);
    }
  }

  if (sel) {
    struct Key {
      QString Text;
      int Row;
    };
    std::vector<Key> keys;
    for (int i = 0; i < int(Rows.size()); ++i) {
      DesignRow& r = Rows[i];
      if (!r.InUse()) continue;
      if (qdIsNull(r[dcDirection]) && qdIsNull(r[dcPosition])) continue;
      QString digits;
      for (QChar c : r[dcPosition].trimmed())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
      // Only the digits of the position cell count; a row with neither digits nor a direction is
      // left out of ORDER BY.
      if (!digits.isEmpty() || !qdIsNull(r[dcDirection])) {
        bool ok = false;
        int n = digits.toInt(&ok);
        // A direction without usable digits sorts last, as 99999.
        if (!ok) n = 99999;
        // Padding to five digits lets the text comparison follow numeric order, and the stable
        // sort keeps grid order for equal positions. Positions 2, blank with a direction, and 1
        // give keys 00002, 99999 and 00001, so the rows sort third, first, second.
        keys.push_back({QString::asprintf("%.5d", n), i});
      }
      // The position of every row with a sort entry is cleared here; it is rewritten below only
      // for rows that made it into ORDER BY.
      r[dcPosition].clear();
    }
    if (!keys.empty()) {
      std::stable_sort(keys.begin(), keys.end(),
                       [](const Key& a, const Key& b) { return a.Text < b.Text; });
      QStringList exprs;
      int number = 0;
      const QString desc = QString::fromUtf8(DesignSortDescending);
      for (const Key& k : keys) {
        DesignRow& r = Rows[k.Row];
        // The alias is used when present, otherwise the item.
        QString e = qdIsNull(r[dcAlias]) ? r[dcItem] : r[dcAlias];
        if (r[dcDirection] == desc) e += QStringLiteral(" DESC");
        // The grid is updated in place: blank directions become ascending, and positions are
        // renumbered 1, 2, 3 in the final order.
        if (qdIsNull(r[dcDirection])) r[dcDirection] = QString::fromUtf8(DesignSortAscending);
        r[dcPosition] = QString::number(++number);
        exprs << e;
      }
      lines << QStringLiteral("ORDER BY ") + exprs.join(QLatin1Char(','));
    }
  }
  return lines;
}

// The lines are joined with CR LF and handed to FormatSQL for layout.
QString QueryDesign::DesignToSQL() { return FormatSQL(DesignToSQLLines().join(QStringLiteral("\r\n"))); }

void QueryDesign::SQLToDesign(const QString& Text) {
  Clear();
  ClearGrid();
  // The text is split into lines with their CRs dropped so RemoveSQLComments sees plain lines; it
  // is rejoined with CR LF for parsing.
  QStringList lines = Text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  RemoveSQLComments(lines, true);
  TkxParseList items, tables, order;
  QStringList where, groups, having;
  std::vector<QdAnsiOuter> outers;
  int onCount = 0;
  // For an empty text the design stays cleared and FSQLType keeps its previous value.
  if (!lines.isEmpty()) {
    QString sql = lines.join(QStringLiteral("\r\n"));
    // Ideographic spaces (U+3000) become ordinary blanks before parsing.
    sql.replace(QChar(0x3000), QLatin1Char(' '));
    ViewName.clear();
    try {
      FSQLType = ParseSQLStatement(sql, items, tables, order, where, groups, having,
                                   QString::fromUtf8(DesignParseErrorMessage), ViewName);
    } catch (const ESQLParseError& e) {
      // A parse failure empties the design again and is rethrown as EDesignParseError with the
      // parser's message.
      Clear();
      ClearGrid();
      throw EDesignParseError(e.message());
    }
    outers = qdFindAnsiOuterJoins(sql);
    onCount = qdOnTokenCount(sql);
  }
  const bool sel = qdIsSelectKind(FSQLType);

  // Boxes as written, aliases included (none made up).
  std::vector<int> ansiOuterOf;  // box index -> 0 none, 1 rows may be missing, 2 rows kept
  for (int i = 0; i < tables.Count(); ++i) {
    // Quoted table names are stored unquoted, in the parse list as well, so later comparisons see
    // the bare name.
    QString name = tables.GetObjectName(i);
    if (name.startsWith(QLatin1Char('"'))) {
      name = UnquoteName(name);
      tables.SetObjectName(i, name);
    }
    const int box = AddTable(name, tables.GetAlias(i));
    int mark = 0;
    // A box is marked 1 when a LEFT JOIN brings it in and 2 for a RIGHT JOIN. The match uses its
    // alias, or its name when it has none, quoted or unquoted; a later join naming it wins.
    for (const QdAnsiOuter& o : outers) {
      const QString ref = UnquoteName(o.Ref);
      const QString written = tables.GetAlias(i).isEmpty() ? tables.GetObjectName(i)
                                                           : tables.GetAlias(i);
      if (ref.compare(UnquoteName(written), Qt::CaseInsensitive) == 0 ||
          o.Ref.compare(written, Qt::CaseInsensitive) == 0)
        mark = o.Left ? 1 : 2;
    }
    // Boxes are numbered from 0 after Clear, so resizing to box + 1 keeps ansiOuterOf indexed by
    // box.
    ansiOuterOf.resize(box + 1, 0);
    ansiOuterOf[box] = mark;
  }

  // One row per select item, plus the spare row at the end.
  Rows.assign(size_t(items.Count()) + 1, DesignRow());
  for (int i = 0; i < items.Count(); ++i) {
    DesignRow& r = Rows[i];
    r[dcItem] = items.GetObjectName(i);
    r[dcAlias] = items.GetAlias(i);
    r[dcDisplay] = sel ? QStringLiteral("1") : QString();
    const QString upper = r[dcItem].toUpper();
    for (const QString& g : DesignGroupTypes()) {
      // An item written as NAME(...) for a name in DesignGroupTypes is split, so SUM(a.X) gives
      // item a.X and grouping SUM.
      if (upper.startsWith(g + QLatin1Char('(')) && r[dcItem].endsWith(QLatin1Char(')'))) {
        r[dcItem] = r[dcItem].mid(g.size() + 1, r[dcItem].size() - g.size() - 2).trimmed();
        r[dcGrouping] = g;
        break;
      }
    }
  }

  for (const QString& g : groups) {
    // A GROUP BY expression already in the grid marks that row; otherwise it gets a row of its
    // own.
    const int found = FindRowByItem(g);
    if (found >= 0) {
      Rows[found][dcGrouping] = qdGroupBy();
    } else {
      DesignRow& r = AppendRow();
      r[dcItem] = g;
      r[dcGrouping] = qdGroupBy();
    }
  }

  auto isAnd = [](const QString& t) { return t.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0; };
  auto isBetween = [](const QString& t) {
    return t.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0;
  };
  // An AND right after BETWEEN belongs to it and is not counted: a = 1 AND b = 2 OR c = 3 mixes
  // both, while a BETWEEN 1 AND 2 OR b = 3 does not.
  auto hasTopLevelAndOr = [&](const QStringList& tokens) {
    bool hasOr = false, hasAnd = false, between = false;
    for (const QString& t : tokens) {
      if (isBetween(t)) between = true;
      else if (isAnd(t)) {
        if (between) between = false;
        else hasAnd = true;
      } else if (t.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0) hasOr = true;
    }
    return hasOr && hasAnd;
  };

  // ON conditions first, each clause ended by its own AND.
  QStringList onTokens;
  // The first onCount tokens are the ON clauses; the guard stops a count larger than the token
  // list from cutting anything.
  if (onCount > 0 && onCount <= where.size()) {
    onTokens = where.mid(0, onCount);
    where = where.mid(onCount);
  }
  // WHERE: a clause that mixes AND and OR without parentheses cannot be cut
  // at its ANDs; it stays one enclosed condition.
  if (hasTopLevelAndOr(where)) {
    DesignRow& r = AppendRow();
    // Example: a = 1 AND b = 2 OR c = 3 becomes one condition row, (a = 1 AND b = 2 OR c = 3),
    // with a blank item.
    r[dcCondition] = QLatin1Char('(') + qdCrLfToBlank(where.join(QLatin1Char(' '))) + QLatin1Char(')');
    where.clear();
  }
  {
    QString left, op, right;
    bool leftOuter = false, rightOuter = false, between = false;
    auto finish = [&] {
      // Nothing was collected between two ANDs, so nothing is added.
      if (left.isEmpty() && op.isEmpty() && right.isEmpty()) return;
      QString lq, lc, rq, rc;
      qdSplitRef(left, lq, lc);
      qdSplitRef(right, rq, rc);
      const int from = FindTable(lq, lc);
      const int to = FindTable(rq, rc);
      // A clause becomes a join only when both sides name a column of some box and the operator is
      // a plain comparison; anything else becomes a condition row.
      if (from >= 0 && to >= 0 && qdCompareOps().contains(op)) {
        DesignJoin j;
        j.From = from;
        j.To = to;
        j.FromColumn = lc;
        j.ToColumn = rc;
        j.ConnectType = qdConnectTypeOf(op);
        // (+) after the left side gives jtRightOuter and after the right side gives jtLeftOuter,
        // the same placement DesignToSQLLines writes back.
        j.JoinType = rightOuter ? jtRightOuter : leftOuter ? jtLeftOuter : jtInner;
        if (j.JoinType == jtInner && from != to) {
          // The ON condition of an ANSI outer join arrives without its kind.
          const int mf = from < int(ansiOuterOf.size()) ? ansiOuterOf[from] : 0;
          const int mt = to < int(ansiOuterOf.size()) ? ansiOuterOf[to] : 0;
          // Example: in a LEFT JOIN b ON a.ID = b.ID, box b carries mark 1 and is the To side, so
          // the join becomes jtLeftOuter and is written back as a.ID = b.ID(+).
          if (mt == 1 || mf == 2) j.JoinType = jtLeftOuter;
          else if (mf == 1 || mt == 2) j.JoinType = jtRightOuter;
        }
        Joins.push_back(j);
        return;
      }
      // When the middle token is not a known condition operator (case ignored), the three parts
      // are glued back into left and handled as one expression.
      if (!qdConditionOps().contains(op.toUpper())) {
        left = left + QLatin1Char(' ') + op + QLatin1Char(' ') + right;
        op.clear();
        right.clear();
      }
      const int found = FindRowByText(left);
      // A grid row already holding this expression takes the condition when its condition cell is
      // free; otherwise a new row is appended.
      if (found >= 0 && qdIsNull(Rows[found][dcCondition])) {
        Rows[found][dcCondition] = qdCrLfToBlank(op + QLatin1Char(' ') + right);
        return;
      }
      DesignRow& r = AppendRow();
      // With all three parts, the left side becomes the item and the rest the condition; otherwise
      // the whole text goes into the condition cell.
      if (!left.isEmpty() && !op.isEmpty() && !right.isEmpty()) {
        r[dcItem] = qdCrLfToBlank(left);
        r[dcCondition] = qdCrLfToBlank(op + QLatin1Char(' ') + right);
      } else {
        r[dcCondition] = qdCrLfToBlank(left + QLatin1Char(' ') + op + QLatin1Char(' ') + right);
      }
    };
    QStringList tokens = onTokens;
    // The AND added between ON and WHERE tokens ends the last ON clause, and the trailing AND
    // makes the loop finish the last WHERE clause.
    if (!tokens.isEmpty()) tokens << QStringLiteral("AND");
    tokens << where;
    if (!where.isEmpty()) tokens << QStringLiteral("AND");
    for (const QString& t : tokens) {
      if (isBetween(t)) between = true;
      // An AND after BETWEEN stays inside the clause, as in x BETWEEN 1 AND 2; any other AND ends
      // the clause.
      if (isAnd(t) && !between) {
        finish();
        left.clear(); op.clear(); right.clear();
        leftOuter = rightOuter = between = false;
        continue;
      }
      if (isAnd(t)) between = false;
      // The left side keeps growing while it ends with a dot, so a token ending in a dot is joined
      // with the next one.
      if (left.isEmpty() || left.endsWith(QLatin1Char('.'))) {
        left += t;
      } else if (op.isEmpty()) {
        // (+) right after the left side sets rightOuter; any other token here becomes the
        // operator.
        if (t == QLatin1String("(+)")) rightOuter = true;
        else op = t;
      } else if (!right.isEmpty()) {
        // Example: the tokens a.ID, =, b.ID, (+) and AND give a jtLeftOuter join; further tokens
        // extend the right side with blanks.
        if (t == QLatin1String("(+)")) leftOuter = true;
        else right += QLatin1Char(' ') + t;
      } else {
        right = t;
      }
    }
  }

  // HAVING is cut the same way as WHERE but never yields joins.
  if (hasTopLevelAndOr(having)) {
    DesignRow& r = AppendRow();
    r[dcGrouping] = qdHaving();
    r[dcCondition] = QLatin1Char('(') + qdCrLfToBlank(having.join(QLatin1Char(' '))) + QLatin1Char(')');
    having.clear();
  }
  {
    QString left, op, right;
    bool between = false;
    auto finish = [&] {
      if (left.isEmpty() && op.isEmpty() && right.isEmpty()) return;
      if (!qdConditionOps().contains(op.toUpper())) {
        left = left + QLatin1Char(' ') + op + QLatin1Char(' ') + right;
        op.clear();
        right.clear();
      }
      const int found = FindRowByText(left);
      // An existing row takes the condition only when it is ungrouped or grouped GROUP BY; an
      // ungrouped row becomes HAVING, while a GROUP BY row keeps its grouping, which
      // DesignToSQLLines also sends to HAVING.
      if (found >= 0 && qdIsNull(Rows[found][dcCondition]) &&
          (qdIsNull(Rows[found][dcGrouping]) || Rows[found][dcGrouping] == qdGroupBy())) {
        if (qdIsNull(Rows[found][dcGrouping])) Rows[found][dcGrouping] = qdHaving();
        Rows[found][dcCondition] = qdCrLfToBlank(op + QLatin1Char(' ') + right);
        return;
      }
      DesignRow& r = AppendRow();
      r[dcGrouping] = qdHaving();
      if (!left.isEmpty() && !op.isEmpty() && !right.isEmpty()) {
        r[dcItem] = qdCrLfToBlank(left);
        r[dcCondition] = qdCrLfToBlank(op + QLatin1Char(' ') + right);
      } else {
        r[dcCondition] = qdCrLfToBlank(left + QLatin1Char(' ') + op + QLatin1Char(' ') + right);
      }
    };
    QStringList tokens = having;
    if (!tokens.isEmpty()) tokens << QStringLiteral("AND");
    for (const QString& t : tokens) {
      if (isBetween(t)) between = true;
      if (isAnd(t) && !between) {
        finish();
        left.clear(); op.clear(); right.clear();
        between = false;
        continue;
      }
      if (isAnd(t)) between = false;
      // Here tokens are taken one by one: the first is the left side, the second the operator and
      // the rest the right side.
      if (left.isEmpty()) left = t;
      else if (op.isEmpty()) op = t;
      else if (!right.isEmpty()) right += QLatin1Char(' ') + t;
      else right = t;
    }
  }

  for (int i = 0; i < order.Count(); ++i) {
    // Anything but DESC, including no direction, counts as ascending.
    const QString dir = order.GetAlias(i).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                            ? QString::fromUtf8(DesignSortDescending)
                            : QString::fromUtf8(DesignSortAscending);
    // Positions follow ORDER BY order; an expression not yet in the grid gets a new row.
    const int found = FindRowByText(order.GetObjectName(i));
    if (found >= 0) {
      Rows[found][dcDirection] = dir;
      Rows[found][dcPosition] = QString::number(i + 1);
    } else {
      DesignRow& r = AppendRow();
      r[dcItem] = order.GetObjectName(i);
      r[dcDirection] = dir;
      r[dcPosition] = QString::number(i + 1);
    }
  }
  // Ensures the grid ends with a blank spare row, whatever the steps above wrote into the last
  // row.
  Rows.back() = DesignRow();
}

}  // namespace kx::sqlexec
