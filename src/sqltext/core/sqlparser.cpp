#include "sqltext/core/sqlparser.h"

#include "sqltext/core/sqllex.h"

namespace kx {

// ---- TkxParseList ---------------------------------------------------------

EParseListIndexError::EParseListIndexError(int index)
    : std::out_of_range("list index out of bounds"),
      message_(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index)),
      index_(index) {}

void TkxParseList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount) throw EParseListIndexError(Index);
}

void TkxParseList::SetCapacity(int Value) {
  if (Value < FCount) throw EParseListIndexError(Value);
  if (Value == FCapacity) return;
  FList.resize(size_t(Value));
  FList.shrink_to_fit();
  FCapacity = Value;
}

void TkxParseList::Grow() {
  int delta = 4;
  if (FCapacity > 64)
    delta = FCapacity / 4;
  else if (FCapacity > 8)
    delta = 16;
  SetCapacity(FCapacity + delta);
}

int TkxParseList::Add(const QString& AObjectName, const QString& AAlias) {
  const int index = FCount;
  Insert(index, AObjectName, AAlias);
  return index;
}

void TkxParseList::Insert(int Index, const QString& AObjectName, const QString& AAlias) {
  if (Index < 0 || Index > FCount) throw EParseListIndexError(Index);
  if (FCount == FCapacity) Grow();
  for (int i = FCount; i > Index; --i) FList[size_t(i)] = std::move(FList[size_t(i - 1)]);
  FList[size_t(Index)] = TkxParseItem{AObjectName, AAlias};
  ++FCount;
}

void TkxParseList::Delete(int Index) {
  CheckIndex(Index);
  for (int i = Index; i + 1 < FCount; ++i) FList[size_t(i)] = std::move(FList[size_t(i + 1)]);
  --FCount;
  FList[size_t(FCount)] = TkxParseItem{};
}

void TkxParseList::Clear() {
  FList.clear();
  FList.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
}

int TkxParseList::IndexOf(const QString& AObjectName, const QString& AAlias) const {
  for (int i = 0; i < FCount; ++i) {
    const TkxParseItem& it = FList[size_t(i)];
    if (it.FObjectName == AObjectName && it.FAlias == AAlias) return i;
  }
  return -1;
}

const QString& TkxParseList::GetObjectName(int Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)].FObjectName;
}

const QString& TkxParseList::GetAlias(int Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)].FAlias;
}

void TkxParseList::SetObjectName(int Index, const QString& Value) {
  CheckIndex(Index);
  FList[size_t(Index)].FObjectName = Value;
}

void TkxParseList::SetAlias(int Index, const QString& Value) {
  CheckIndex(Index);
  FList[size_t(Index)].FAlias = Value;
}

// ---- ParseSQLStatement ----------------------------------------------------

namespace {

enum class Clause { None, Select, Set, InsertCols, Values, Tables, Condition, GroupBy, Having, OrderBy };
enum class Quote { None, Single, Double };

inline bool isBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

inline bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '#' || u == '$';
}

inline bool isOperatorChar(QChar c) {
  const char16_t u = c.unicode();
  return u == '!' || u == '<' || u == '=' || u == '>';
}

QString trimWhite(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b).toString();
}

// Positions are 1-based, as the scan is described; every access is bounded.
class Parser {
 public:
  Parser(QStringView sql, TkxParseList& items, TkxParseList& tables, TkxParseList& orderBy,
         QStringList& where, QStringList& groupBy, QStringList& having, const QString& msg,
         QString& viewName)
      : s_(sql), len_(int(sql.size())), items_(items), tables_(tables), orderBy_(orderBy),
        where_(where), groupBy_(groupBy), having_(having), msg_(msg), lenient_(msg.isEmpty()),
        viewName_(viewName) {}

  TkxSQLType run();
  // Set when the scan stopped at a nested statement keyword; the rest of
  // the text, from that keyword, is parsed again into the same lists.
  bool recursed() const { return recurse_; }
  int stopPos() const { return stopPos_; }

 private:
  QChar ch(int p) const { return (p >= 1 && p <= len_) ? s_[p - 1] : QChar(); }
  QStringView copy(int a, int b) const {
    if (a < 1) a = 1;
    if (b > len_) b = len_;
    if (b < a) return {};
    return s_.mid(a - 1, b - a + 1);
  }
  [[noreturn]] void raise() const { throw ESQLParseError(msg_); }

  static void addStr(QStringList& l, QStringView v) {
    QString t = trimWhite(v);
    if (!t.isEmpty()) l.append(t);
  }
  static void addItem(TkxParseList& l, QStringView objPart, QStringView aliasPart, bool splitAtSpace) {
    QString obj = trimWhite(objPart);
    QString alias = trimWhite(aliasPart);
    if (splitAtSpace && alias.isEmpty()) {
      const qsizetype sp = obj.indexOf(QLatin1Char(' '));
      if (sp >= 0) {
        alias = trimWhite(QStringView(obj).mid(sp + 1));
        obj = trimWhite(QStringView(obj).left(sp));
      }
    }
    if (obj.isEmpty() && alias.isEmpty()) return;
    if (obj.isEmpty()) {
      l.Add(alias, QString());
      return;
    }
    l.Add(obj, alias);
  }

  bool inCondition() const { return clause_ == Clause::Condition || clause_ == Clause::Having; }
  // A "(" in the table list that opens joined tables, not a subquery.
  bool opensJoinGroup(int p) const {
    int q = p;
    while (q <= len_ && (isBlank(ch(q)) || ch(q) == QLatin1Char('('))) ++q;
    int e = q;
    while (e <= len_ && isWordChar(ch(e))) ++e;
    const QStringView w = copy(q, e - 1);
    if (w.isEmpty()) return false;
    if (w.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
        w.compare(QLatin1String("WITH"), Qt::CaseInsensitive) == 0)
      return false;
    // Groups hold a join; a parenthesised table alone is left as it was.
    int depth = 0;
    for (int k = p; k <= len_; ++k) {
      const QChar c = ch(k);
      if (c == QLatin1Char('(')) ++depth;
      else if (c == QLatin1Char(')') && --depth == 0) return false;
      else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) return false;
      else if ((c == QLatin1Char('J') || c == QLatin1Char('j')) && (k == 1 || !isWordChar(ch(k - 1))) &&
               copy(k, k + 3).compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0 && !isWordChar(ch(k + 4)))
        return true;
    }
    return false;
  }
  QStringList& tokenList() { return clause_ == Clause::Having ? having_ : where_; }
  void addPending(int p) {
    if (inCondition()) addStr(tokenList(), copy(tokenStart_, p - 1));
  }
  void adjust(int p) {
    if (tokenStart_ == itemStart_) tokenStart_ = p;
  }
  void reset(int q) { itemStart_ = tokenStart_ = eqPos_ = q; }
  void closeAsTable(int p) {
    addItem(tables_, copy(itemStart_, tokenStart_ - 1), copy(tokenStart_, p - 1), true);
  }
  void closeItem(int p);
  // A "/" with nothing but blanks beside it on its line.
  bool slashAloneOnLine(int p) const {
    int a = p - 1;
    while (a >= 1 && (ch(a) == QLatin1Char(' ') || ch(a) == QLatin1Char('\t'))) --a;
    if (a >= 1 && ch(a) != QLatin1Char('\n') && ch(a) != QLatin1Char('\r')) return false;
    int b = p + 1;
    while (b <= len_ && (ch(b) == QLatin1Char(' ') || ch(b) == QLatin1Char('\t'))) ++b;
    return b > len_ || ch(b) == QLatin1Char('\r') || ch(b) == QLatin1Char('\n');
  }
  // Returns false when the scan ends at this blank.
  bool keywordStep();

  const QStringView s_;
  const int len_;
  TkxParseList& items_;
  TkxParseList& tables_;
  TkxParseList& orderBy_;
  QStringList& where_;
  QStringList& groupBy_;
  QStringList& having_;
  const QString& msg_;
  const bool lenient_;
  QString& viewName_;

  TkxSQLType kind_ = sqltNone;
  Clause clause_ = Clause::None;
  Quote quote_ = Quote::None;
  int depth_ = 0;
  int pos_ = 1;
  int itemStart_ = 1, tokenStart_ = 1, eqPos_ = 1;
  bool outerSide_ = false, inner_ = false, outer_ = false, join_ = false;
  bool onCondition_ = false;  // the condition is a join's ON, more joins may follow
  bool usingPending_ = false; // USING's column list comes next
  int groupDepth_ = 0;        // open parentheses that only group joins
  int onConditions_ = 0;      // ON conditions read so far
  QStringList values_;
  int stopPos_ = 0;        // where a "/" line or a nested statement ended the scan
  bool recurse_ = false;   // the scan stopped at a nested statement keyword
};

void Parser::closeItem(int p) {
  switch (clause_) {
    case Clause::Select:
      addItem(items_, copy(itemStart_, tokenStart_ - 1), copy(tokenStart_, p - 1), false);
      break;
    case Clause::Tables:
      closeAsTable(p);
      break;
    case Clause::OrderBy:
      addItem(orderBy_, copy(itemStart_, tokenStart_ - 1), copy(tokenStart_, p - 1), false);
      break;
    case Clause::Set:
      addItem(items_, copy(itemStart_, eqPos_ - 1), copy(eqPos_ + 1, p - 1), false);
      break;
    case Clause::InsertCols:
      addItem(items_, copy(itemStart_, p - 1), {}, false);
      break;
    case Clause::Values:
      addStr(values_, copy(itemStart_, p - 1));
      break;
    case Clause::GroupBy:
      addStr(groupBy_, copy(itemStart_, p - 1));
      break;
    case Clause::Condition:
    case Clause::Having:
      addStr(tokenList(), copy(tokenStart_, p - 1));
      break;
    case Clause::None:
      break;
  }
}

bool Parser::keywordStep() {
  const int b = pos_;
  if (inCondition()) {
    addPending(b);
    tokenStart_ = b;
  }
  int p = b;
  while (p <= len_ && isBlank(ch(p))) ++p;
  if (p > len_) {
    pos_ = p;
    return false;
  }
  int e = p;
  while (e <= len_ && isWordChar(ch(e))) ++e;
  const QString w = copy(p, e - 1).toString().toUpper();
  auto skip = [&] {
    pos_ = e;
    reset(e + 1);
  };
  auto is = [&](const char* kw) { return w == QLatin1String(kw); };

  const bool joinWord = is("JOIN") || is("INNER") || is("LEFT") || is("RIGHT") || is("FULL") || is("OUTER") ||
                        is("CROSS") || is("NATURAL");
  if (joinWord && clause_ == Clause::Condition && onCondition_) {
    // The ON condition ends where the next join begins.
    clause_ = Clause::Tables;
    onCondition_ = false;
    reset(p);
  }

  if (is("FROM")) {
    adjust(p);
    if (clause_ == Clause::Select) closeItem(p);
    clause_ = Clause::Tables;
    skip();
  } else if ((is("LEFT") || is("RIGHT") || is("FULL") || is("CROSS") || is("NATURAL")) &&
             clause_ == Clause::Tables) {
    closeAsTable(p);
    outerSide_ = true;
    skip();
  } else if (is("INNER") && clause_ == Clause::Tables) {
    if (!outerSide_) closeAsTable(p);
    inner_ = true;
    skip();
  } else if (is("OUTER") && clause_ == Clause::Tables) {
    if (!outerSide_) closeAsTable(p);
    outer_ = true;
    skip();
  } else if (is("JOIN") && clause_ == Clause::Tables) {
    if (!outerSide_ && !inner_ && !outer_) closeAsTable(p);
    outerSide_ = inner_ = outer_ = false;
    join_ = true;
    skip();
  } else if (is("USING") && clause_ == Clause::Tables && join_) {
    closeAsTable(p);
    usingPending_ = true;
    join_ = false;
    skip();
  } else if (is("ON") && clause_ == Clause::Tables && join_) {
    closeAsTable(p);
    clause_ = Clause::Condition;
    // The join conditions hold together as one condition: each further
    // ON is joined to the ones before with AND.
    if (onConditions_++ > 0) where_.append(QStringLiteral("AND"));
    onCondition_ = true;
    outerSide_ = inner_ = outer_ = join_ = false;
    skip();
  } else if (is("WHERE") || is("GROUP") || is("ORDER")) {
    onCondition_ = false;
    adjust(p);
    if (clause_ == Clause::Select) raise();
    closeItem(p);
    clause_ = is("WHERE") ? Clause::Condition : is("GROUP") ? Clause::GroupBy : Clause::OrderBy;
    skip();
  } else if (is("HAVING")) {
    onCondition_ = false;
    adjust(p);
    if (clause_ == Clause::Select || clause_ == Clause::OrderBy) raise();
    closeItem(p);
    clause_ = Clause::Having;
    skip();
  } else if (is("SET") && kind_ == sqltUpdate) {
    adjust(p);
    if (clause_ == Clause::Tables) closeAsTable(p);
    clause_ = Clause::Set;
    skip();
  } else if (is("INTO")) {
    skip();
  } else if (w.isEmpty() && ch(p) == QLatin1Char('(') && kind_ == sqltInsert &&
             clause_ == Clause::Tables) {
    closeAsTable(p);
    clause_ = Clause::InsertCols;
    itemStart_ = eqPos_ = p + 1;
    pos_ = p;
  } else if (is("VALUES") && kind_ == sqltInsert) {
    if (clause_ == Clause::Tables) closeAsTable(p);
    clause_ = Clause::Values;
    skip();
  } else if (is("AS") && kind_ == sqltCreateView) {
    adjust(p);
    if (clause_ == Clause::Tables) viewName_ = copy(tokenStart_, p - 2).toString();
    skip();
  } else if (is("SELECT") && kind_ == sqltCreateView && !viewName_.isEmpty()) {
    clause_ = Clause::Select;
    skip();
  } else if (is("BY")) {
    skip();
  } else if (is("UNION") || is("FOR")) {
    raise();
  } else if (lenient_ && (is("SELECT") || is("INSERT") || is("UPDATE") || is("DELETE"))) {
    stopPos_ = p;
    recurse_ = true;
    pos_ = p;
    return false;
  } else if (!lenient_ && w.isEmpty() && ch(p) == QLatin1Char('/') && slashAloneOnLine(p)) {
    stopPos_ = p;
    pos_ = p;
    return false;
  } else {
    tokenStart_ = p;
    pos_ = p;
  }
  return true;
}

TkxSQLType Parser::run() {
  viewName_.clear();
  // The statement keyword is a whole word; CREATE VIEW may carry OR
  // REPLACE and the FORCE and edition options between its two words.
  int start = 0;
  auto wordAt = [&](int p) {
    int e = p;
    while (e <= len_ && isWordChar(ch(e))) ++e;
    return e;
  };
  for (int p = 1; p <= len_ && kind_ == sqltNone; ++p) {
    if (!isWordChar(ch(p)) || (p > 1 && isWordChar(ch(p - 1)))) continue;
    const int e = wordAt(p);
    const QStringView w = copy(p, e - 1);
    auto is = [](QStringView v, const char* k) { return v.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (is(w, "SELECT")) {
      kind_ = sqltSelect;
      clause_ = Clause::Select;
    } else if (is(w, "INSERT")) {
      kind_ = sqltInsert;
    } else if (is(w, "UPDATE")) {
      kind_ = sqltUpdate;
    } else if (is(w, "DELETE")) {
      kind_ = sqltDelete;
    } else if (is(w, "CREATE")) {
      int q = e;
      for (;;) {
        int b = q;
        while (b <= len_ && isBlank(ch(b))) ++b;
        if (b == q) break;
        const int we = wordAt(b);
        const QStringView n = copy(b, we - 1);
        if (is(n, "VIEW")) {
          kind_ = sqltCreateView;
          q = we;
          break;
        }
        if (!(is(n, "OR") || is(n, "REPLACE") || is(n, "FORCE") || is(n, "NO") || is(n, "NOFORCE") ||
              is(n, "EDITIONABLE") || is(n, "NONEDITIONABLE") || is(n, "EDITIONING")))
          break;
        q = we;
      }
      if (kind_ == sqltNone) continue;
      clause_ = Clause::Tables;
      start = q;
      break;
    } else {
      continue;
    }
    if (kind_ != sqltSelect) clause_ = Clause::Tables;
    start = e;
  }
  if (kind_ == sqltNone) return sqltNone;
  pos_ = start;
  reset(start);

  while (pos_ <= len_) {
    const QChar c = ch(pos_);
    const char16_t u = c.unicode();
    if (u == '\'' && quote_ == Quote::None) {
      qsizetype prefix = 0;
      if (IsQQuoteStart(s_, pos_ - 1, &prefix)) {
        // An alternative-quoting literal is one token; its prefix letter
        // already stands in the pending text.
        const qsizetype end = FindQQuoteEnd(s_, pos_ - 1);
        if (end < 0) {
          quote_ = Quote::Single;
          pos_ = len_ + 1;
          break;
        }
        if (depth_ == 0) {
          addPending(int(prefix) + 1);
          if (inCondition()) addStr(tokenList(), copy(int(prefix) + 1, int(end) + 1));
          tokenStart_ = int(end) + 2;
        }
        pos_ = int(end) + 2;
        continue;
      }
    }
    if (u == ';' && quote_ == Quote::None && depth_ == 0) {
      // The statement ends here; in lenient mode the scan goes on to the
      // next one.
      if (!lenient_) {
        stopPos_ = pos_;
        break;
      }
      if (inCondition()) {
        addPending(pos_);
      } else if (clause_ != Clause::InsertCols && clause_ != Clause::Values &&
                 !trimWhite(copy(itemStart_, pos_ - 1)).isEmpty()) {
        adjust(pos_);
        closeItem(pos_);
      }
      reset(pos_ + 1);
      ++pos_;
      continue;
    }
    if (u == '\'' || u == '"') {
      const Quote mine = u == '\'' ? Quote::Single : Quote::Double;
      const Quote other = u == '\'' ? Quote::Double : Quote::Single;
      if (quote_ == other) {
        ++pos_;
        continue;
      }
      if (mine == Quote::Double && kind_ == sqltCreateView && viewName_.isEmpty()) {
        ++pos_;
        continue;
      }
      if (depth_ == 0) {
        if (quote_ == Quote::None) {
          addPending(pos_);
          tokenStart_ = pos_;
        } else {
          if (inCondition()) addStr(tokenList(), copy(tokenStart_, pos_));
          tokenStart_ = pos_ + 1;
        }
      }
      quote_ = quote_ == Quote::None ? mine : Quote::None;
      ++pos_;
      continue;
    }
    if (quote_ != Quote::None) {
      ++pos_;
      continue;
    }
    if (u == '(' && depth_ == 0 && clause_ == Clause::Tables && kind_ != sqltInsert && !usingPending_ &&
        opensJoinGroup(pos_)) {
      // Parentheses around joins only group them: the tables inside are
      // tables of this statement.
      ++groupDepth_;
      reset(pos_ + 1);
      ++pos_;
      continue;
    }
    if (u == ')' && depth_ == 0 && groupDepth_ > 0) {
      if (inCondition()) {
        addPending(pos_);
      } else if (clause_ == Clause::Tables) {
        adjust(pos_);
        closeAsTable(pos_);
      }
      --groupDepth_;
      // A group is a table of the join around it: its ON or USING follows.
      clause_ = Clause::Tables;
      onCondition_ = false;
      join_ = true;
      reset(pos_ + 1);
      ++pos_;
      continue;
    }
    if (u == '(') {
      if (depth_ == 0) {
        if (kind_ == sqltInsert && clause_ == Clause::Tables) {
          adjust(pos_);
          closeAsTable(pos_);
          clause_ = Clause::InsertCols;
          itemStart_ = eqPos_ = pos_ + 1;
        } else if (clause_ == Clause::Values) {
          values_.clear();
          itemStart_ = eqPos_ = pos_ + 1;
        } else if (inCondition()) {
          addPending(pos_);
        }
        tokenStart_ = pos_;
      }
      ++depth_;
      ++pos_;
      continue;
    }
    if (u == ')') {
      if (--depth_ < 0) raise();
      if (depth_ == 0) {
        if (inCondition()) {
          addStr(tokenList(), copy(tokenStart_, pos_));
        } else if (clause_ == Clause::InsertCols) {
          addItem(items_, copy(itemStart_, pos_ - 1), {}, false);
          clause_ = Clause::Values;
          itemStart_ = pos_ + 1;
        }
        if (clause_ == Clause::Values) {
          addStr(values_, copy(itemStart_, pos_ - 1));
          itemStart_ = pos_ + 1;
        }
        tokenStart_ = pos_ + 1;
        if (usingPending_ && clause_ == Clause::Tables) {
          // USING's columns name no table.
          usingPending_ = false;
          reset(pos_ + 1);
        }
      }
      ++pos_;
      continue;
    }
    if (u == ',' && !(usingPending_ && depth_ > 0) && (depth_ == 0 || lenient_ ||
                     (depth_ == 1 && (clause_ == Clause::InsertCols || clause_ == Clause::Values)))) {
      if (inCondition()) raise();
      adjust(pos_);
      closeItem(pos_);
      reset(pos_ + 1);
      ++pos_;
      continue;
    }
    if (isOperatorChar(c) && (depth_ == 0 || lenient_)) {
      if (clause_ == Clause::Condition) {
        addPending(pos_);
        int e = pos_;
        while (e <= len_ && isOperatorChar(ch(e))) ++e;
        addStr(where_, copy(pos_, e - 1));
        tokenStart_ = e;
        pos_ = e;
        continue;
      }
      if (u == '=' && eqPos_ == itemStart_) eqPos_ = pos_;
      ++pos_;
      continue;
    }
    if (isBlank(c) && (depth_ == 0 || lenient_)) {
      if (!keywordStep()) break;
      continue;
    }
    ++pos_;
  }

  const int endPos = stopPos_ > 0 ? stopPos_ : len_ + 1;
  if (!trimWhite(copy(itemStart_, endPos - 1)).isEmpty()) {
    if (inCondition()) {
      addPending(endPos);
    } else if (clause_ != Clause::InsertCols && clause_ != Clause::Values) {
      adjust(endPos);
      closeItem(endPos);
    }
  }
  if (quote_ != Quote::None) raise();
  if (depth_ > 0 && !lenient_) raise();
  if (kind_ == sqltInsert) {
    if (items_.Count() == 0) {
      for (const QString& v : std::as_const(values_)) items_.Add(QString(), v);
    } else {
      if (values_.size() != items_.Count()) raise();
      for (int i = 0; i < items_.Count(); ++i) items_.SetAlias(i, values_.at(i));
    }
  }
  return kind_;
}

}  // namespace

TkxSQLType ParseSQLStatement(const QString& SQL, TkxParseList& Items, TkxParseList& Tables,
                             TkxParseList& OrderBy, QStringList& Where, QStringList& GroupBy,
                             QStringList& Having, const QString& ErrorMessage, QString& ViewName) {
  // The nested statements are parsed in a loop rather than by recursion, so
  // a long chain of them cannot exhaust the stack.
  QStringView text(SQL);
  TkxSQLType first = sqltNone;
  bool outer = true;
  for (;;) {
    Parser p(text, Items, Tables, OrderBy, Where, GroupBy, Having, ErrorMessage, ViewName);
    const TkxSQLType k = p.run();
    if (outer) first = k;
    outer = false;
    if (!p.recursed()) break;
    ViewName.clear();
    text = text.mid(p.stopPos() - 1);
  }
  return first;
}

}  // namespace kx
