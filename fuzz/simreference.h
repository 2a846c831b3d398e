#pragma once
// A reference for the stand-in's queries: a small table of NUMBER and
// VARCHAR2 columns, queries of it whose WHERE is made of comparisons,
// AND, OR, NOT and IS [NOT] NULL (drawn from a stream of bytes), and a
// plain evaluator of Oracle's rules over the same rows: numbers compare by
// value, text that meets a number is converted to one, VARCHAR2 compares
// without padding, '' is NULL, and a comparison with NULL is unknown.
// The fuzz target and the suite compare the server's answer with it.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kx::simref {

struct Row {
  int id;
  std::optional<qint64> n1, n2;   // NUMBER values in hundredths
  std::optional<QString> v1, v2;  // V1 holds numbers as text, V2 words
};

inline const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {1, 100, 250, QStringLiteral("1"), QStringLiteral("a")},
      {2, 200, 200, QStringLiteral("02"), QStringLiteral("b ")},
      {3, std::nullopt, 9999, QStringLiteral("10"), QStringLiteral("abc")},
      {4, -100, std::nullopt, std::nullopt, QStringLiteral("B")},
      {5, 1000, 0, QStringLiteral("7.5"), std::nullopt},
      {6, 0, 750, QStringLiteral("100"), QStringLiteral("b")},
      {7, 200, -150, QStringLiteral("2"), QStringLiteral("zz")},
      {8, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  return r;
}

inline QString numberText(qint64 hundredths) {
  const bool neg = hundredths < 0;
  const qint64 a = neg ? -hundredths : hundredths;
  QString s = QString::number(a / 100);
  if (a % 100) {
    s += u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    while (s.endsWith(u'0')) s.chop(1);
  }
  return neg ? u'-' + s : s;
}

inline QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

// The table and its rows as statements the server runs.
inline QStringList setupStatements() {
  QStringList out{QStringLiteral("CREATE TABLE FZ (ID NUMBER(4), N1 NUMBER(6), N2 NUMBER(6,2), V1 VARCHAR2(10), V2 VARCHAR2(10))")};
  for (const Row& r : rows()) {
    auto num = [](const std::optional<qint64>& v) { return v ? numberText(*v) : QStringLiteral("NULL"); };
    auto txt = [](const std::optional<QString>& v) { return v ? quoted(*v) : QStringLiteral("NULL"); };
    out << QStringLiteral("INSERT INTO FZ VALUES (%1, %2, %3, %4, %5)").arg(r.id).arg(num(r.n1), num(r.n2), txt(r.v1), txt(r.v2));
  }
  return out;
}

// Numbers as text in hundredths; V1's values and the literals are all numbers.
inline std::optional<qint64> toNumber(const QString& s) {
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (!ok) return std::nullopt;
  return qint64(d * 100 + (d < 0 ? -0.5 : 0.5));
}

enum class Tri { False, True, Unknown };

// A value of a row or a literal, with its type family.
struct Operand {
  QString sql;
  bool number = false;
  std::function<std::optional<qint64>(const Row&)> num;    // number
  std::function<std::optional<QString>(const Row&)> text;  // text
};

class Bytes {
 public:
  Bytes(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  int next(int mod) { return mod <= 1 ? 0 : int(i_ < n_ ? p_[i_++] : 0) % mod; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t i_ = 0;
};

struct Condition {
  QString sql;
  std::function<Tri(const Row&)> eval;
};

inline Operand column(int which) {
  Operand o;
  switch (which) {
    case 0: o.sql = QStringLiteral("N1"); o.number = true; o.num = [](const Row& r) { return r.n1; }; break;
    case 1: o.sql = QStringLiteral("N2"); o.number = true; o.num = [](const Row& r) { return r.n2; }; break;
    case 2: o.sql = QStringLiteral("V1"); o.text = [](const Row& r) { return r.v1; }; break;
    default: o.sql = QStringLiteral("V2"); o.text = [](const Row& r) { return r.v2; }; break;
  }
  return o;
}

inline Operand numberLiteral(int which) {
  static const qint64 values[] = {-100, 0, 100, 200, 250, 1000, 9999, 10000};
  const qint64 v = values[which % 8];
  Operand o;
  o.sql = numberText(v);
  o.number = true;
  o.num = [v](const Row&) { return std::optional<qint64>(v); };
  return o;
}

inline Operand textLiteral(const QString& s) {
  Operand o;
  o.sql = quoted(s);
  // a text of no characters is NULL
  o.text = [s](const Row&) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
  return o;
}

inline Tri compare(const Operand& a, const QString& op, const Operand& b, const Row& r) {
  int c = 0;
  if (a.number || b.number) {
    // text meeting a number is converted to a number
    auto val = [&r](const Operand& o) -> std::optional<qint64> {
      if (o.number) return o.num(r);
      const auto t = o.text(r);
      if (!t) return std::nullopt;
      return toNumber(*t);
    };
    const auto x = val(a), y = val(b);
    if (!x || !y) return Tri::Unknown;
    c = *x < *y ? -1 : *x > *y ? 1 : 0;
  } else {
    // VARCHAR2 on one side: non-padded comparison, character by character
    const auto x = a.text(r), y = b.text(r);
    if (!x || !y) return Tri::Unknown;
    const int k = x->compare(*y);
    c = k < 0 ? -1 : k > 0 ? 1 : 0;
  }
  bool t = false;
  if (op == QLatin1String("=")) t = c == 0;
  else if (op == QLatin1String("<>")) t = c != 0;
  else if (op == QLatin1String("<")) t = c < 0;
  else if (op == QLatin1String(">")) t = c > 0;
  else if (op == QLatin1String("<=")) t = c <= 0;
  else t = c >= 0;
  return t ? Tri::True : Tri::False;
}

inline Condition condition(Bytes& in, int depth) {
  static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
  const int kind = depth >= 3 ? in.next(2) * 4 : in.next(5);
  if (kind == 1 || kind == 2) {
    auto a = std::make_shared<Condition>(condition(in, depth + 1));
    auto b = std::make_shared<Condition>(condition(in, depth + 1));
    const bool isAnd = kind == 1;
    Condition c;
    c.sql = u'(' + a->sql + (isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + b->sql + u')';
    c.eval = [a, b, isAnd](const Row& r) {
      const Tri x = a->eval(r), y = b->eval(r);
      if (isAnd) {
        if (x == Tri::False || y == Tri::False) return Tri::False;
        return x == Tri::True && y == Tri::True ? Tri::True : Tri::Unknown;
      }
      if (x == Tri::True || y == Tri::True) return Tri::True;
      return x == Tri::False && y == Tri::False ? Tri::False : Tri::Unknown;
    };
    return c;
  }
  if (kind == 3) {
    auto a = std::make_shared<Condition>(condition(in, depth + 1));
    Condition c;
    c.sql = QStringLiteral("NOT ") + a->sql;
    c.eval = [a](const Row& r) {
      const Tri x = a->eval(r);
      return x == Tri::Unknown ? x : x == Tri::True ? Tri::False : Tri::True;
    };
    return c;
  }
  if (kind == 4) {
    const Operand o = column(in.next(4));
    const bool neg = in.next(2) == 1;
    Condition c;
    c.sql = u'(' + o.sql + (neg ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
    c.eval = [o, neg](const Row& r) {
      const bool isNull = o.number ? !o.num(r) : !o.text(r);
      return isNull != neg ? Tri::True : Tri::False;
    };
    return c;
  }
  // a comparison: a column against a literal or another column
  const int left = in.next(4);
  const Operand a = column(left);
  Operand b;
  static const char* const numbersAsText[] = {"2", "02", "2.50", "-1", "100"};
  static const char* const words[] = {"a", "b", "b ", "abc", "B", "", "zz", "10", "7.5"};
  switch (in.next(3)) {
    case 0: b = column(left < 2 ? in.next(2) : 2 + in.next(2)); break;   // same family
    case 1: b = left == 3 ? textLiteral(QString::fromLatin1(words[in.next(9)])) : numberLiteral(in.next(8)); break;
    default:
      b = left < 2 ? textLiteral(QString::fromLatin1(numbersAsText[in.next(5)])) : textLiteral(QString::fromLatin1(words[in.next(9)]));
      break;
  }
  const QString op = QString::fromLatin1(ops[in.next(6)]);
  const bool swap = in.next(2) == 1;
  Condition c;
  c.sql = u'(' + (swap ? b.sql : a.sql) + u' ' + op + u' ' + (swap ? a.sql : b.sql) + u')';
  c.eval = [a, b, op, swap](const Row& r) { return swap ? compare(b, op, a, r) : compare(a, op, b, r); };
  return c;
}

struct Case {
  QString sql;
  QStringList ids;   // the rows the reference finds, in ID order
};

inline Case makeCase(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const Condition c = condition(in, 0);
  Case out;
  out.sql = QStringLiteral("SELECT ID FROM FZ WHERE ") + c.sql + QStringLiteral(" ORDER BY ID");
  for (const Row& r : rows())
    if (c.eval(r) == Tri::True) out.ids << QString::number(r.id);
  return out;
}

// The same drawn condition deep in nested subqueries: a chain of
// uncorrelated IN subqueries, or of EXISTS subqueries each correlated with
// the block above it by ID, the condition in the innermost block (its bare
// column names that block's own). Either way the rows are the condition's.
inline Case makeNestedCase(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int levels = 1 + in.next(60);
  const bool correlated = in.next(2) == 1;
  const Condition c = condition(in, 0);
  Case out;
  if (!correlated) {
    QString s = QStringLiteral("SELECT ID FROM FZ WHERE ") + c.sql;
    for (int k = 1; k < levels; ++k) s = QStringLiteral("SELECT ID FROM FZ WHERE ID IN (%1)").arg(s);
    out.sql = QStringLiteral("SELECT ID FROM FZ WHERE ID IN (%1) ORDER BY ID").arg(s);
  } else {
    auto above = [](int k) { return k == 1 ? QStringLiteral("FZ") : QStringLiteral("X%1").arg(k - 1); };
    QString s = QStringLiteral("SELECT 1 FROM FZ X%1 WHERE X%1.ID = %2.ID AND %3").arg(levels).arg(above(levels), c.sql);
    for (int k = levels - 1; k >= 1; --k) s = QStringLiteral("SELECT 1 FROM FZ X%1 WHERE X%1.ID = %2.ID AND EXISTS (%3)").arg(k).arg(above(k), s);
    out.sql = QStringLiteral("SELECT ID FROM FZ WHERE EXISTS (%1) ORDER BY ID").arg(s);
  }
  for (const Row& r : rows())
    if (c.eval(r) == Tri::True) out.ids << QString::number(r.id);
  return out;
}

// Grouped queries of the same rows: GROUP BY N1 or V2 under a drawn WHERE,
// COUNT(*), COUNT(N2) and SUM(N2), perhaps a HAVING. NULL keys form one
// group, SUM of no value is NULL, COUNT of a column counts its values, and
// ORDER BY 1 gives the keys ascending with the NULL group last.
struct GroupCase {
  QString sql;
  QStringList rows;   // "key|count|values|sum", NULL as nothing
};

inline GroupCase makeGroupCase(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const bool numberKey = in.next(2) == 0;
  const Operand key = column(numberKey ? 0 : 3);
  const Condition c = condition(in, 1);
  const int having = in.next(3);
  struct Group {
    bool null = false;
    qint64 num = 0;
    QString text;
    int count = 0, values = 0;
    std::optional<qint64> sum;
  };
  std::vector<Group> groups;
  for (const Row& r : rows()) {
    if (c.eval(r) != Tri::True) continue;
    Group k;
    if (numberKey) {
      const auto v = key.num(r);
      k.null = !v;
      k.num = v.value_or(0);
    } else {
      const auto v = key.text(r);
      k.null = !v;
      k.text = v.value_or(QString());
    }
    Group* g = nullptr;
    for (Group& x : groups)
      if (x.null == k.null && x.num == k.num && x.text == k.text) g = &x;
    if (!g) {
      groups.push_back(k);
      g = &groups.back();
    }
    ++g->count;
    if (r.n2) {
      ++g->values;
      g->sum = g->sum.value_or(0) + *r.n2;
    }
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.null != b.null) return b.null;
    return a.num != b.num ? a.num < b.num : a.text < b.text;
  });
  GroupCase out;
  out.sql = QStringLiteral("SELECT %1, COUNT(*), COUNT(N2), SUM(N2) FROM FZ WHERE %2 GROUP BY %1").arg(key.sql, c.sql);
  if (having == 1) out.sql += QStringLiteral(" HAVING COUNT(*) > 1");
  if (having == 2) out.sql += QStringLiteral(" HAVING SUM(N2) IS NOT NULL");
  out.sql += QStringLiteral(" ORDER BY 1");
  for (const Group& g : groups) {
    if (having == 1 && g.count <= 1) continue;
    if (having == 2 && !g.sum) continue;
    const QString k = g.null ? QString() : numberKey ? numberText(g.num) : g.text;
    out.rows << QStringLiteral("%1|%2|%3|%4").arg(k).arg(g.count).arg(g.values).arg(g.sum ? numberText(*g.sum) : QString());
  }
  return out;
}

// Analytic functions and ROWNUM over the same rows: each kept row's
// partition (by N1 or V2; NULL keys are one partition, text compared
// without padding) counted and summed, its place in the partition by ID
// descending, and the first k rows of a view ordered by ID descending.
struct WindowCase {
  QString sql;
  QStringList rows;   // "id|count|sum|number", in ID order
  QString topSql;
  QStringList top;    // the IDs ROWNUM keeps, in the view's order
};

inline WindowCase makeWindowCase(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const bool numberKey = in.next(2) == 0;
  const Operand key = column(numberKey ? 0 : 3);
  const Condition c = condition(in, 1);
  const int k = in.next(6);
  std::vector<const Row*> kept;
  for (const Row& r : rows())
    if (c.eval(r) == Tri::True) kept.push_back(&r);
  auto same = [&](const Row& a, const Row& b) { return numberKey ? key.num(a) == key.num(b) : key.text(a) == key.text(b); };
  WindowCase out;
  out.sql = QStringLiteral("SELECT ID, COUNT(*) OVER (PARTITION BY %1), SUM(N2) OVER (PARTITION BY %1), ROW_NUMBER() OVER (PARTITION BY %1 ORDER BY ID DESC) "
                           "FROM FZ WHERE %2 ORDER BY ID").arg(key.sql, c.sql);
  for (const Row* r : kept) {
    int count = 0, number = 1;
    std::optional<qint64> sum;
    for (const Row* x : kept) {
      if (!same(*r, *x)) continue;
      ++count;
      if (x->n2) sum = sum.value_or(0) + *x->n2;
      if (x->id > r->id) ++number;
    }
    out.rows << QStringLiteral("%1|%2|%3|%4").arg(r->id).arg(count).arg(sum ? numberText(*sum) : QString()).arg(number);
  }
  out.topSql = QStringLiteral("SELECT ID FROM (SELECT ID FROM FZ WHERE %1 ORDER BY ID DESC) WHERE ROWNUM <= %2").arg(c.sql).arg(k);
  for (auto it = kept.rbegin(); it != kept.rend() && out.top.size() < k; ++it) out.top << QString::number((*it)->id);
  return out;
}

}  // namespace kx::simref
