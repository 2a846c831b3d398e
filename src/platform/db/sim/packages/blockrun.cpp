#include "platform/db/sim/packages/blockrun.h"
#include "platform/db/dberror.h"
#include "platform/db/sqllex.h"
#include <QDateTime>
#include <QRegularExpression>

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
  // a guard: the call runs only when the job's column holds a value
  QString guardColumn, guardOwner, guardJob;
};

bool isOp(const W& w, const char* op) { return w.kind == Tok::Op && w.text == QLatin1String(op); }
bool isWord(const W& w, const char* s) { return w.kind == Tok::Ident && w.up == QLatin1String(s); }

class BlockReader {
 public:
  BlockReader(const QString& sql) : sql_(sql) {
    for (const auto& t : lex::tokenize(sql)) {
      if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
      const QString text = t.text(sql);
      QString up = text;
      if (t.kind == Tok::Ident) up = text.toUpper();
      else if (t.kind == Tok::QIdent) up = text.mid(1, text.size() - 2);
      w_.push_back({t.kind, text, up, t.pos});
    }
  }

  // Reads the block into its calls; false when it holds anything else.
  bool read(std::vector<CallText>& calls) {
    if (i_ < w_.size() && isWord(w_[i_], "DECLARE")) ++i_;   // an empty declaration part
    if (!word("BEGIN")) return false;
    for (;;) {
      if (i_ >= w_.size()) return false;
      if (word("END")) {
        op(";");
        while (op("/")) {}
        return i_ == w_.size() && !calls.empty();
      }
      if (isWord(w_[i_], "NULL") && i_ + 1 < w_.size() && isOp(w_[i_ + 1], ";")) { i_ += 2; continue; }
      CallText c;
      if (isWord(w_[i_], "DECLARE")) {
        if (!guard(c)) return false;
      } else if (!call(c)) {
        return false;
      }
      calls.push_back(std::move(c));
    }
  }

 private:
  bool word(const char* s) {
    if (i_ < w_.size() && isWord(w_[i_], s)) { ++i_; return true; }
    return false;
  }
  bool op(const char* s) {
    if (i_ < w_.size() && isOp(w_[i_], s)) { ++i_; return true; }
    return false;
  }
  bool ident(QString& out) {
    if (i_ >= w_.size() || (w_[i_].kind != Tok::Ident && w_[i_].kind != Tok::QIdent)) return false;
    out = w_[i_++].up;
    return true;
  }
  bool literal(QString& out) {
    if (i_ >= w_.size() || w_[i_].kind != Tok::String || !w_[i_].text.startsWith(u'\'')) return false;
    const QString t = w_[i_++].text;
    out = t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
  }
  // [SYS.]ALL_SCHEDULER_JOBS
  bool jobsView() {
    if (word("SYS") && !op(".")) return false;
    return word("ALL_SCHEDULER_JOBS");
  }

  // [SYS.]PACKAGE.PROCEDURE[(args)];
  bool call(CallText& c) {
    c.line = int(sql_.left(w_[i_].pos).count(u'\n')) + 1;
    std::vector<QString> parts;
    QString part;
    if (!ident(part)) return false;
    parts.push_back(part);
    while (i_ + 1 < w_.size() && isOp(w_[i_], ".") && (w_[i_ + 1].kind == Tok::Ident || w_[i_ + 1].kind == Tok::QIdent)) {
      parts.push_back(w_[i_ + 1].up);
      i_ += 2;
    }
    if (parts.size() == 3 && parts[0] == QLatin1String("SYS")) parts.erase(parts.begin());
    if (parts.size() != 2 || !isPackage(parts[0])) return false;
    c.package = parts[0];
    c.procedure = parts[1];
    if (op("(")) {
      int depth = 0;
      CallText::A a;
      bool closed = false;
      for (; i_ < w_.size(); ++i_) {
        if (isOp(w_[i_], "(")) ++depth;
        if (isOp(w_[i_], ")")) {
          if (depth == 0) { closed = true; ++i_; break; }
          --depth;
        }
        if (depth == 0 && isOp(w_[i_], ",")) {
          if (a.expr.empty()) return false;
          c.args.push_back(std::move(a));
          a = {};
          continue;
        }
        if (depth == 0 && a.expr.empty() && a.name.isEmpty() && (w_[i_].kind == Tok::Ident || w_[i_].kind == Tok::QIdent) &&
            i_ + 1 < w_.size() && isOp(w_[i_ + 1], "=>")) {
          a.name = w_[i_].up;
          ++i_;
          continue;
        }
        a.expr.push_back(w_[i_]);
      }
      if (!closed) return false;
      if (!a.expr.empty()) c.args.push_back(std::move(a));
      else if (!c.args.empty() || !a.name.isEmpty()) return false;
    }
    return op(";");
  }

  // DECLARE v SYS.ALL_SCHEDULER_JOBS.col%TYPE; BEGIN SELECT col INTO v FROM SYS.ALL_SCHEDULER_JOBS
  // WHERE OWNER = '...' AND JOB_NAME = '...'; IF v IS NOT NULL THEN call; END IF; END;
  bool guard(CallText& c) {
    QString var, col, col2, var2, var3, owner, job;
    if (!word("DECLARE") || !ident(var) || !jobsView() || !op(".") || !ident(col) || !op("%") || !word("TYPE") || !op(";")) return false;
    if (!word("BEGIN") || !word("SELECT") || !ident(col2) || !word("INTO") || !ident(var2) || !word("FROM") || !jobsView()) return false;
    if (!word("WHERE") || !word("OWNER") || !op("=") || !literal(owner) || !word("AND") || !word("JOB_NAME") || !op("=") || !literal(job) || !op(";"))
      return false;
    if (!word("IF") || !ident(var3) || !word("IS") || !word("NOT") || !word("NULL") || !word("THEN")) return false;
    if (col != col2 || var != var2 || var != var3) return false;
    static const QStringList columns = {QStringLiteral("JOB_TYPE"), QStringLiteral("JOB_ACTION"), QStringLiteral("PROGRAM_NAME"),
                                        QStringLiteral("SCHEDULE_NAME"), QStringLiteral("REPEAT_INTERVAL"), QStringLiteral("START_DATE"),
                                        QStringLiteral("END_DATE"), QStringLiteral("CREDENTIAL_NAME"), QStringLiteral("DESTINATION")};
    if (!columns.contains(col)) return false;
    if (i_ >= w_.size() || !call(c)) return false;
    if (!word("END") || !word("IF") || !op(";") || !word("END") || !op(";")) return false;
    c.guardColumn = col;
    c.guardOwner = owner;
    c.guardJob = job;
    return true;
  }

  const QString& sql_;
  std::vector<W> w_;
  size_t i_ = 0;
};

bool readBlock(const QString& sql, std::vector<CallText>& calls) { return BlockReader(sql).read(calls); }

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
    if (!c.guardColumn.isEmpty()) {
      // SELECT ... INTO: no row is ORA-01403; a NULL skips the call
      auto lit = [](const QString& t) -> QString { return u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\''; };
      const QString where = QStringLiteral(" FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = %1 AND JOB_NAME = %2)").arg(lit(c.guardOwner), lit(c.guardJob));
      if (hooks.evaluate(QStringLiteral("(SELECT COUNT(*)") + where).text == QLatin1String("0"))
        throw EOCINativeException(1403, QStringLiteral("ORA-01403: no data found\nORA-06512: at line %1").arg(c.line), -1, sql);
      if (hooks.evaluate(QStringLiteral("(SELECT %1").arg(c.guardColumn) + where).isNull()) continue;
    }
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
      } else if (e.size() == 5 && isWord(e[0], "INTERVAL") && e[1].kind == Tok::String && isWord(e[2], "DAY") && isWord(e[3], "TO") &&
                 isWord(e[4], "SECOND")) {
        // 'D HH:MI:SS' as a DAY(3) TO SECOND(0) value shows: +DDD HH:MI:SS
        static const QRegularExpression ds(QStringLiteral("^\\s*(\\d{1,3})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
        const auto m = ds.match(unquote(e[1].text));
        if (!m.hasMatch() || m.captured(2).toInt() > 23 || m.captured(3).toInt() > 59 || m.captured(4).toInt() > 59)
          raise(3001, QStringLiteral("unimplemented feature: the interval literal %1 is not supported by the stand-in server").arg(e[1].text));
        arg.value = Value::of(Value::Interval, QStringLiteral("+%1 %2:%3:%4")
                                                   .arg(m.captured(1).toInt(), 3, 10, QLatin1Char('0'))
                                                   .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
                                                   .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'))
                                                   .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0')));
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
      // the compiler's errors (PLS- as ORA-06550) name no line of a running block
      if (ex.code() == 6550) throw;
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
