#pragma once
// The word reader of the instance statements (pluggable databases, rollback
// segments): names upper-cased unless quoted, strings unquoted, numbers and
// operators as written; a closing ";" is dropped. Each statement family adds
// its own errors on top.
#include "platform/db/sqllex.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kx::db::sim::instance {

struct Word {
  QString t;
  lex::Tok k;
};

struct Words {
  std::vector<Word> w;
  size_t i = 0;
  const QString& sql;

  explicit Words(const QString& s) : sql(s) {
    for (const auto& tok : lex::tokenize(s)) {
      if (tok.kind == lex::Tok::Space || tok.kind == lex::Tok::Comment || tok.kind == lex::Tok::End) continue;
      QString t = tok.text(s);
      if (tok.kind == lex::Tok::Ident) t = t.toUpper();
      else if (tok.kind == lex::Tok::QIdent) t = t.mid(1, t.size() - 2);
      else if (tok.kind == lex::Tok::String) t = t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
      w.push_back({t, tok.kind});
    }
    if (!w.empty() && w.back().k == lex::Tok::Op && w.back().t == QLatin1String(";")) w.pop_back();
  }

  bool end() const { return i >= w.size(); }
  bool is(const char* kw, size_t at) const { return at < w.size() && w[at].k == lex::Tok::Ident && w[at].t == QLatin1String(kw); }
  bool at(const char* kw) const { return is(kw, i); }
  bool eat(const char* kw) {
    if (!at(kw)) return false;
    ++i;
    return true;
  }
  bool eatOp(const char* op) {
    if (end() || w[i].k != lex::Tok::Op || w[i].t != QLatin1String(op)) return false;
    ++i;
    return true;
  }
  bool isName() const { return !end() && (w[i].k == lex::Tok::Ident || w[i].k == lex::Tok::QIdent); }
  bool isNumber() const { return !end() && w[i].k == lex::Tok::Number; }
  bool isString() const { return !end() && w[i].k == lex::Tok::String; }

  // An integer with an optional unit among `units` (written on it, "10M", or
  // as the next word, "10 M") as bytes; nothing when the word is no such size.
  std::optional<qint64> size(const char* units) {
    if (!isNumber()) return std::nullopt;
    QString t = w[i++].t.toUpper();
    const QString known = QLatin1String(units);
    QChar unit;
    if (!t.isEmpty() && t.back().isLetter()) {
      unit = t.back();
      t.chop(1);
    } else if (!end() && w[i].k == lex::Tok::Ident && w[i].t.size() == 1 && known.contains(w[i].t)) {
      unit = w[i++].t[0];
    }
    if (!unit.isNull() && !known.contains(unit)) return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return unit.isNull() ? n : n << (10 * (1 + QStringLiteral("KMGTPE").indexOf(unit)));
  }

  // The next few words, to name what a refusal could not read.
  QString rest(int count = 3) const {
    QStringList out;
    for (size_t j = i; j < w.size() && out.size() < count; ++j) out << w[j].t;
    return out.join(u' ');
  }
};

}  // namespace kx::db::sim::instance
