#include "platform/db/sim/packages/blockrun.h"
#include "platform/db/dberror.h"
#include "platform/db/sqllex.h"
#include <QDateTime>

namespace kx::db::sim::pkg {

namespace {

using lex::Tok;

struct W {
  Tok kind;
  QString text;   // as written
  QString up;     // identifiers upper case, quoted names without quotes
  int pos;
};

struct CallText {
  QString package, procedure;
  struct A { QString name; std::vector<W> expr; int from = 0, to = 0; };
  std::vector<A> args;
  int line = 1;
};

bool isOp(const W& w, const char* op) { return w.kind == Tok::Op && w.text == QLatin1String(op); }
bool isWord(const W& w, const char* s) { return w.kind == Tok::Ident && w.up == QLatin1String(s); }

// Reads the block into its calls; false when it holds anything else.
bool readBlock(const QString& sql, std::vector<CallText>& calls) {
  std::vector<W> w;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
    const QString text = t.text(sql);
    QString up = text;
    if (t.kind == Tok::Ident) up = text.toUpper();
    else if (t.kind == Tok::QIdent) up = text.mid(1, text.size() - 2);
    w.push_back({t.kind, text, up, t.pos});
  }
  size_t i = 0;
  if (i < w.size() && isWord(w[i], "DECLARE")) ++i;   // an empty declaration part
  if (i >= w.size() || !isWord(w[i], "BEGIN")) return false;
  ++i;
  for (;;) {
    if (i >= w.size()) return false;
    if (isWord(w[i], "END")) {
      ++i;
      if (i < w.size() && isOp(w[i], ";")) ++i;
      while (i < w.size() && isOp(w[i], "/")) ++i;
      return i == w.size() && !calls.empty();
    }
    if (isWord(w[i], "NULL") && i + 1 < w.size() && isOp(w[i + 1], ";")) { i += 2; continue; }
    // [SYS.]PACKAGE.PROCEDURE
    std::vector<QString> parts;
    if (w[i].kind != Tok::Ident && w[i].kind != Tok::QIdent) return false;
    CallText c;
    c.line = int(sql.left(w[i].pos).count(u'\n')) + 1;
    parts.push_back(w[i++].up);
    while (i + 1 < w.size() && isOp(w[i], ".") && (w[i + 1].kind == Tok::Ident || w[i + 1].kind == Tok::QIdent)) {
      parts.push_back(w[i + 1].up);
      i += 2;
    }
    if (parts.size() == 3 && parts[0] == QLatin1String("SYS")) parts.erase(parts.begin());
    if (parts.size() != 2 || !isPackage(parts[0])) return false;
    c.package = parts[0];
    c.procedure = parts[1];
    if (i < w.size() && isOp(w[i], "(")) {
      ++i;
      int depth = 0;
      CallText::A a;
      bool closed = false;
      for (; i < w.size(); ++i) {
        if (isOp(w[i], "(")) ++depth;
        if (isOp(w[i], ")")) {
          if (depth == 0) { closed = true; ++i; break; }
          --depth;
        }
        if (depth == 0 && isOp(w[i], ",")) {
          if (a.expr.empty()) return false;
          c.args.push_back(std::move(a));
          a = {};
          continue;
        }
        if (depth == 0 && a.expr.empty() && a.name.isEmpty() && (w[i].kind == Tok::Ident || w[i].kind == Tok::QIdent) &&
            i + 1 < w.size() && isOp(w[i + 1], "=>")) {
          a.name = w[i].up;
          ++i;
          continue;
        }
        a.expr.push_back(w[i]);
      }
      if (!closed) return false;
      if (!a.expr.empty()) c.args.push_back(std::move(a));
      else if (!c.args.empty() || !a.name.isEmpty()) return false;
    }
    if (i >= w.size() || !isOp(w[i], ";")) return false;
    ++i;
    calls.push_back(std::move(c));
  }
}

QString unquote(const QString& lit) { return lit.mid(1, lit.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")); }

}  // namespace

Value valueOfBind(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Value::null();
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Double:
      return Value::of(Value::Number, v.toString());
    case QMetaType::Bool: return Value::boolean(v.toBool());
    case QMetaType::QDateTime: {
      const QDateTime d = v.toDateTime();
      return Value::of(Value::Timestamp, simStoredText(QDateTime(d.date(), d.time(), Qt::UTC)));
    }
    default: {
      const QString t = v.toString();
      return t.isEmpty() ? Value::null() : Value::of(Value::Text, t);   // '' is NULL
    }
  }
}

void runAsUser(Server::Impl& d, const QString& user, const QString& block) {
  Server::Impl::Ctx ctx;
  ctx.user = ctx.schema = user;
  ctx.userId = d.userIds.count(user) ? d.userIds[user] : 0;
  Session s{&d, ctx, d.db, [](bool) {}, [](qint64) { return true; }, [] {}};
  BlockHooks hooks;
  hooks.bind = [](const QString&) -> QVariant* { return nullptr; };
  hooks.evaluate = [](const QString& expr) -> Value {
    raise(3001, QStringLiteral("unimplemented feature: the expression %1 outside a session is not supported by the stand-in server").arg(expr));
  };
  if (!runBuiltinBlock(s, block, hooks)) raise(3001, QStringLiteral("unimplemented feature: a PL/SQL block is not supported by the stand-in server"));
}

bool runBuiltinBlock(Session& s, const QString& sql, const BlockHooks& hooks) {
  std::vector<CallText> calls;
  if (!readBlock(sql, calls)) return false;
  for (CallText& c : calls) {
    std::vector<CallArg> args;
    for (const CallText::A& a : c.args) {
      CallArg arg;
      arg.name = a.name;
      const std::vector<W>& e = a.expr;
      if (e.size() == 1 && e[0].kind == Tok::String && e[0].text.startsWith(u'\'')) {
        const QString t = unquote(e[0].text);
        arg.value = t.isEmpty() ? Value::null() : Value::of(Value::Text, t);
      } else if (e.size() == 1 && e[0].kind == Tok::Number) {
        arg.value = Value::of(Value::Number, e[0].text);
      } else if (e.size() == 1 && isWord(e[0], "NULL")) {
        arg.value = Value::null();
      } else if (e.size() == 1 && (isWord(e[0], "TRUE") || isWord(e[0], "FALSE"))) {
        arg.value = Value::boolean(e[0].up == QLatin1String("TRUE"));
      } else if (e.size() == 1 && e[0].kind == Tok::Bind) {
        QString name = e[0].text.mid(1);
        name = name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
        QVariant* v = hooks.bind(name);
        arg.value = v ? valueOfBind(*v) : Value::null();
        arg.bind = name;
      } else if (e.size() == 3 && e[0].kind == Tok::Ident && isOp(e[1], ".") && e[2].kind == Tok::Ident &&
                 constant(e[0].up, e[2].up, arg.value)) {
        // a constant of a package
      } else {
        const int from = e.front().pos;
        const int to = e.back().pos + e.back().text.size();
        arg.value = hooks.evaluate(sql.mid(from, to - from));
      }
      args.push_back(std::move(arg));
    }
    try {
      call(s, c.package, c.procedure, args);
    } catch (const EOCINativeException& ex) {
      // the error as the client sees it, with the block's line
      throw EOCINativeException(ex.code(), ex.message() + QStringLiteral("\nORA-06512: at line %1").arg(c.line), -1, sql);
    }
    for (const CallArg& a : args) {
      if (a.bind.isEmpty() || !a.out) continue;
      if (QVariant* v = hooks.bind(a.bind)) *v = a.value.isNull() ? QVariant() : QVariant(a.value.text);
    }
  }
  return true;
}

}  // namespace kx::db::sim::pkg
