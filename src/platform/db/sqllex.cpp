#include "platform/db/sqllex.h"
#include "platform/db/connection.h"
#include <algorithm>

namespace kx::db::lex {

namespace {
bool isIdStart(QChar c) { return c.isLetter() || c == u'_' ; }
bool isIdChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
}

namespace {
std::vector<Token> tokenizeText(const QString& s);
}

// The stand-in reads each statement's text several times over (its kind,
// its command type, the parser, the privilege check): the last few short
// texts of the thread keep their tokens.
std::vector<Token> tokenize(const QString& s) {
  constexpr qsizetype kLongest = 8192;
  constexpr int kKept = 4;
  struct Kept {
    QString text;
    std::vector<Token> tokens;
  };
  thread_local Kept kept[kKept];
  thread_local int next = 0;
  if (s.size() > kLongest) return tokenizeText(s);
  for (const Kept& k : kept)
    if (k.text.size() == s.size() && !k.text.isNull() && k.text == s) return k.tokens;
  std::vector<Token> out = tokenizeText(s);
  kept[next] = Kept{s, out};
  next = (next + 1) % kKept;
  return out;
}

namespace {
std::vector<Token> tokenizeText(const QString& s) {
  std::vector<Token> out;
  const int n = int(s.size());
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    Token t;
    t.pos = i;
    if (c.isSpace()) {
      int j = i + 1;
      while (j < n && s[j].isSpace()) ++j;
      t.kind = Tok::Space; t.len = j - i;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      int j = i + 2;
      while (j < n && s[j] != u'\n') ++j;
      t.kind = Tok::Comment; t.len = j - i;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      int j = s.indexOf(QLatin1String("*/"), i + 2);
      j = j < 0 ? n : j + 2;
      t.kind = Tok::Comment; t.len = j - i;
    } else if ((c == u'q' || c == u'Q') && i + 2 < n && s[i + 1] == u'\'') {
      // q'[...]' quoting
      QChar open = s[i + 2], close = open;
      if (open == u'[') close = u']';
      else if (open == u'(') close = u')';
      else if (open == u'{') close = u'}';
      else if (open == u'<') close = u'>';
      int j = i + 3;
      while (j < n && !(s[j] == close && j + 1 < n && s[j + 1] == u'\'')) ++j;
      j = j < n ? j + 2 : n;
      t.kind = Tok::String; t.len = j - i;
    } else if (c == u'\'' || ((c == u'n' || c == u'N') && i + 1 < n && s[i + 1] == u'\'')) {
      int j = (c == u'\'') ? i + 1 : i + 2;
      while (j < n) {
        if (s[j] == u'\'') {
          if (j + 1 < n && s[j + 1] == u'\'') { j += 2; continue; }
          ++j; break;
        }
        ++j;
      }
      t.kind = Tok::String; t.len = j - i;
    } else if (c == u'"') {
      int j = s.indexOf(u'"', i + 1);
      j = j < 0 ? n : j + 1;
      t.kind = Tok::QIdent; t.len = j - i;
    } else if (c == u':' && i + 1 < n && (isIdChar(s[i + 1]) || s[i + 1] == u'"') && !(i > 0 && s[i - 1] == u':')) {
      int j = i + 1;
      if (s[j] == u'"') {
        int k = s.indexOf(u'"', j + 1);
        j = k < 0 ? n : k + 1;
      } else {
        while (j < n && isIdChar(s[j])) ++j;
      }
      t.kind = Tok::Bind; t.len = j - i;
    } else if (isIdStart(c)) {
      int j = i + 1;
      while (j < n && isIdChar(s[j])) ++j;
      t.kind = Tok::Ident; t.len = j - i;
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      int j = i;
      while (j < n && s[j].isDigit()) ++j;
      if (j < n && s[j] == u'.' && !(j + 1 < n && s[j + 1] == u'.')) {
        ++j;
        while (j < n && s[j].isDigit()) ++j;
      }
      if (j < n && (s[j] == u'e' || s[j] == u'E') && j + 1 < n &&
          (s[j + 1].isDigit() || ((s[j + 1] == u'+' || s[j + 1] == u'-') && j + 2 < n && s[j + 2].isDigit()))) {
        j += 2;
        while (j < n && s[j].isDigit()) ++j;
      }
      t.kind = Tok::Number; t.len = j - i;
    } else {
      static const char* two[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**", ".."};
      t.kind = Tok::Op; t.len = 1;
      for (const char* op : two) {
        if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) { t.len = 2; break; }
      }
    }
    out.push_back(t);
    i = t.pos + t.len;
  }
  return out;
}
}  // namespace

QStringList bindNames(const QString& sql) {
  QStringList names;
  for (const Token& t : tokenize(sql)) {
    if (t.kind != Tok::Bind) continue;
    QString name = sql.mid(t.pos + 1, t.len - 1);
    if (name.startsWith(u'"')) name = name.mid(1, name.size() - 2);
    else name = name.toUpper();
    bool seen = false;
    for (const QString& x : names) if (x.compare(name, Qt::CaseInsensitive) == 0) { seen = true; break; }
    if (!seen) names << name;
  }
  return names;
}

QString expandMacros(const QString& sql, const QStringList& names, const QStringList& values) {
  if (names.isEmpty()) return sql;
  QString out;
  out.reserve(sql.size());
  const auto toks = tokenize(sql);
  for (size_t k = 0; k < toks.size(); ++k) {
    const Token& t = toks[k];
    if (t.kind == Tok::Op && (sql[t.pos] == u'&' || sql[t.pos] == u'!') && k + 1 < toks.size() &&
        toks[k + 1].kind == Tok::Ident && toks[k + 1].pos == t.pos + 1) {
      const QString name = toks[k + 1].text(sql);
      const int idx = [&] {
        for (int m = 0; m < names.size(); ++m) if (names[m].compare(name, Qt::CaseInsensitive) == 0) return m;
        return -1;
      }();
      if (idx >= 0) {
        out += values.value(idx);
        ++k;
        continue;
      }
    }
    out += t.text(sql);
  }
  return out;
}

QString expandEscapes(const QString& sql) {
  if (!sql.contains(u'{')) return sql;
  QString out;
  const auto toks = tokenize(sql);
  for (size_t k = 0; k < toks.size(); ++k) {
    const Token& t = toks[k];
    if (t.kind == Tok::Op && sql[t.pos] == u'{') {
      // find the matching close brace at the same level
      size_t e = k + 1;
      int depth = 1;
      for (; e < toks.size(); ++e) {
        if (toks[e].kind != Tok::Op) continue;
        if (sql[toks[e].pos] == u'{') ++depth;
        else if (sql[toks[e].pos] == u'}' && --depth == 0) break;
      }
      size_t f = k + 1;
      while (f < e && toks[f].kind == Tok::Space) ++f;
      if (e < toks.size() && f < e && toks[f].kind == Tok::Ident) {
        const QString kw = toks[f].text(sql).toLower();
        QString inner;
        for (size_t m = f + 1; m < e; ++m) inner += toks[m].text(sql);
        inner = expandEscapes(inner).trimmed();
        QString rep;
        if (kw == QLatin1String("fn")) rep = inner;
        else if (kw == QLatin1String("d")) rep = QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD')").arg(inner);
        else if (kw == QLatin1String("t")) rep = QStringLiteral("TO_DATE(%1, 'HH24:MI:SS')").arg(inner);
        else if (kw == QLatin1String("ts")) rep = QStringLiteral("TO_TIMESTAMP(%1, 'YYYY-MM-DD HH24:MI:SS.FF')").arg(inner);
        if (!rep.isNull()) {
          out += rep;
          k = e;
          continue;
        }
      }
    }
    out += t.text(sql);
  }
  return out;
}

QString firstKeyword(const QString& sql) {
  // read in place: blanks, comments and "(" before a word, as tokenize reads
  // them (called for every statement a block runs; the text may be long)
  const int n = int(sql.size());
  int i = 0;
  for (;;) {
    while (i < n && sql[i].isSpace()) ++i;
    if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
      continue;
    }
    if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
      const int e = int(sql.indexOf(QLatin1String("*/"), i + 2));
      if (e < 0) return {};
      i = e + 2;
      continue;
    }
    if (i < n && sql[i] == u'(') {
      ++i;
      continue;
    }
    break;
  }
  if (i >= n) return {};
  const QChar c = sql[i];
  const bool quoted = (c == u'q' || c == u'Q' || c == u'n' || c == u'N') && i + 1 < n && sql[i + 1] == u'\'';
  if (isIdStart(c) && !quoted) {
    int j = i + 1;
    while (j < n && isIdChar(sql[j])) ++j;
    return sql.mid(i, j - i).toUpper();
  }
  for (const Token& t : tokenize(sql)) {
    if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
    if (t.kind == Tok::Ident) return t.text(sql).toUpper();
    if (t.kind == Tok::Op && sql[t.pos] == u'(') continue;   // "(SELECT ...)"
    return t.text(sql);
  }
  return {};
}

}  // namespace kx::db::lex

namespace kx::db {

namespace {

struct MaskEdit {
  int pos, len;
  QString text;
};

const QString kMaskText = QStringLiteral("********");

// The body of a string literal token and the quotes around it: 'x''y' gives
// x'y between "'" and "'"; q'[x]' gives x between "q'[" and "]'".
bool splitLiteral(const QString& tok, QString* open, QString* body, QString* close) {
  int i = 0;
  if (i < tok.size() && (tok[i] == u'n' || tok[i] == u'N')) ++i;
  if (i < tok.size() && (tok[i] == u'q' || tok[i] == u'Q')) {
    if (tok.size() - i < 5 || !tok.endsWith(u'\'')) return false;
    *open = tok.left(i + 3);
    *close = tok.right(2);
    *body = tok.mid(i + 3, tok.size() - i - 5);
    return true;
  }
  if (tok.size() - i < 2 || tok[i] != u'\'' || !tok.endsWith(u'\'')) return false;
  *open = tok.left(i + 1);
  *close = QStringLiteral("'");
  *body = tok.mid(i + 1, tok.size() - i - 2);
  body->replace(QStringLiteral("''"), QStringLiteral("'"));
  return true;
}

QString maskText(const QString& sql, int depth);

// A literal that holds statement text (run by EXECUTE IMMEDIATE, built with
// "||", or itself starting with a statement that can carry a password) gets
// its passwords masked inside; other literals are data and stay.
bool maskInLiteral(const QString& tok, bool dynamic, int depth, QString* out) {
  QString open, body, close;
  if (depth > 8 || !splitLiteral(tok, &open, &body, &close)) return false;
  if (!dynamic) {
    const QString first = lex::firstKeyword(body);
    dynamic = first == QLatin1String("CREATE") || first == QLatin1String("ALTER") ||
              first == QLatin1String("CONNECT") || first == QLatin1String("CONN");
  }
  if (!dynamic) return false;
  QString masked = maskText(body, depth + 1);
  if (masked == body) return false;
  if (close == QLatin1String("'")) masked.replace(QStringLiteral("'"), QStringLiteral("''"));
  *out = open + masked + close;
  return true;
}

QString maskText(const QString& sql, int depth) {
  using namespace lex;
  const auto toks = tokenize(sql);
  std::vector<const Token*> sig;  // significant tokens
  for (const Token& t : toks)
    if (t.kind != Tok::Space && t.kind != Tok::Comment) sig.push_back(&t);
  std::vector<MaskEdit> masks;
  auto word = [&](size_t i, const char* w) {
    return i < sig.size() && sig[i]->kind == Tok::Ident &&
           sig[i]->text(sql).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  };
  auto op = [&](size_t i, const char* o) {
    return i < sig.size() && sig[i]->kind == Tok::Op && sig[i]->text(sql) == QLatin1String(o);
  };
  // A password operand runs over every token written without a blank in
  // between (1abc, ab-cd), up to a statement or list end. Returns the index
  // of its last token.
  auto operand = [&](size_t j) {
    int end = sig[j]->pos + sig[j]->len;
    size_t last = j;
    for (size_t m = j + 1; m < sig.size() && sig[m]->pos == end; ++m) {
      if (op(m, ";") || op(m, ",") || op(m, ")") || op(m, "||")) break;
      if (sig[m]->kind == Tok::String) break;
      end = sig[m]->pos + sig[m]->len;
      last = m;
    }
    masks.push_back({sig[j]->pos, end - sig[j]->pos, kMaskText});
    return last;
  };
  for (size_t i = 0; i < sig.size(); ++i) {
    if (word(i, "IDENTIFIED") && word(i + 1, "BY")) {
      size_t j = i + 2;
      if (word(j, "VALUES")) ++j;
      if (j >= sig.size()) continue;
      const size_t last = operand(j);
      if (word(last + 1, "REPLACE") && last + 2 < sig.size()) operand(last + 2);
    }
  }
  // A call's argument: its tokens up to the list's next comma or its end.
  auto argument = [&](size_t j) {
    int depth = 0;
    size_t last = j;
    for (size_t m = j; m < sig.size(); ++m) {
      if (op(m, "(")) ++depth;
      if (op(m, ")") && depth-- == 0) break;
      if ((op(m, ",") || op(m, ";")) && depth == 0) break;
      last = m;
    }
    if (last < j || j >= sig.size()) return;
    masks.push_back({sig[j]->pos, sig[last]->pos + sig[last]->len - sig[j]->pos, kMaskText});
  };
  auto isPasswordLiteral = [&](size_t k) {
    return k < sig.size() && sig[k]->kind == Tok::String && sig[k]->text(sql).compare(QLatin1String("'PASSWORD'"), Qt::CaseInsensitive) == 0;
  };
  for (size_t i = 0; i < sig.size(); ++i) {
    // password => value, in any call (the scheduler's credentials)
    if (word(i, "PASSWORD") && op(i + 1, "=>")) argument(i + 2);
    // SET_ATTRIBUTE / UPDATE_CREDENTIAL of 'PASSWORD': the value after it
    if (isPasswordLiteral(i) && i > 0 && (op(i - 1, "=>") || op(i - 1, ","))) {
      size_t j = i + 1;
      if (!op(j, ",")) continue;
      ++j;
      if (j + 1 < sig.size() && sig[j]->kind == Tok::Ident && op(j + 1, "=>")) j += 2;
      argument(j);
    }
    // CREATE_CREDENTIAL(name, user, password, ...) in positional notation
    if (word(i, "CREATE_CREDENTIAL") && op(i + 1, "(")) {
      size_t j = i + 2;
      int depth = 0, arg = 0;
      for (; j < sig.size(); ++j) {
        if (op(j, "(")) ++depth;
        if (op(j, ")") && depth-- == 0) break;
        if (depth == 0 && op(j, ",")) { ++arg; continue; }
        if (depth == 0 && op(j + 1, "=>")) break;   // named from here on
        if (arg == 2 && depth == 0 && (op(j - 1, ","))) { argument(j); break; }
      }
    }
  }
  // CONN[ECT] user/password[@db]: a SQL*Plus command at the start of any line.
  for (size_t i = 0; i < sig.size(); ++i) {
    if (!word(i, "CONNECT") && !word(i, "CONN")) continue;
    const int lineStart = int(sql.lastIndexOf(u'\n', sig[i]->pos - 1)) + 1;
    if (!sql.mid(lineStart, sig[i]->pos - lineStart).trimmed().isEmpty()) continue;
    const int lineEnd = [&] {
      const int e = int(sql.indexOf(u'\n', sig[i]->pos));
      return e < 0 ? int(sql.size()) : e;
    }();
    for (size_t j = i + 1; j + 1 < sig.size() && sig[j]->pos < lineEnd; ++j) {
      if (!op(j, "/")) continue;
      // "CONNECT / AS SYSDBA" holds no password.
      if (sig[j + 1]->pos != sig[j]->pos + 1 || sig[j + 1]->pos >= lineEnd) break;
      const int start = sig[j + 1]->pos;
      int end = lineEnd;
      for (size_t m = j + 1; m < sig.size() && sig[m]->pos < lineEnd; ++m) {
        if (op(m, "@") || (sig[m]->pos > start && sql[sig[m]->pos - 1].isSpace())) {
          end = sig[m]->pos;
          break;
        }
      }
      while (end > start && sql[end - 1].isSpace()) --end;
      masks.push_back({start, end - start, kMaskText});
      break;
    }
  }
  // Statement text inside literals.
  for (size_t k = 0; k < sig.size(); ++k) {
    if (sig[k]->kind != Tok::String) continue;
    const bool dynamic = (k > 0 && op(k - 1, "||")) || op(k + 1, "||") ||
                         (k >= 2 && word(k - 2, "EXECUTE") && word(k - 1, "IMMEDIATE"));
    QString replaced;
    if (maskInLiteral(sig[k]->text(sql), dynamic, depth, &replaced))
      masks.push_back({sig[k]->pos, sig[k]->len, replaced});
  }
  if (masks.empty()) return sql;
  std::sort(masks.begin(), masks.end(), [](const MaskEdit& a, const MaskEdit& b) { return a.pos < b.pos; });
  QString out;
  int at = 0;
  for (const MaskEdit& m : masks) {
    if (m.pos < at) continue;  // inside an edit already made
    out += QStringView(sql).mid(at, m.pos - at);
    out += m.text;
    at = m.pos + m.len;
  }
  out += QStringView(sql).mid(at);
  return out;
}

}  // namespace

namespace {

// Whether maskText could find anything: every form it masks names one of
// these words (within a literal's statement too). Text beyond ASCII takes
// the full scan, whose word comparison folds case.
bool mayHoldPassword(const QString& sql) {
  static const char* const words[] = {"IDENTIFIED", "PASSWORD", "CONN", "CREATE_CREDENTIAL"};
  const char16_t* p = reinterpret_cast<const char16_t*>(sql.constData());
  const qsizetype n = sql.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] >= 0x80) return true;
    const char16_t c = p[i] >= u'a' && p[i] <= u'z' ? char16_t(p[i] - 32) : p[i];
    if (c != u'I' && c != u'P' && c != u'C') continue;
    for (const char* w : words) {
      qsizetype k = 0;
      for (; w[k] && i + k < n; ++k) {
        const char16_t x = p[i + k] >= u'a' && p[i + k] <= u'z' ? char16_t(p[i + k] - 32) : p[i + k];
        if (x != char16_t(w[k])) break;
      }
      if (!w[k]) return true;
    }
  }
  return false;
}

}  // namespace

QString maskPasswords(const QString& sql) { return mayHoldPassword(sql) ? maskText(sql, 0) : sql; }

}  // namespace kx::db
