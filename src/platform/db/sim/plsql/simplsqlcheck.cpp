// The syntax check of stored PL/SQL: a recursive descent over the block
// structure (declarations, statements, IF/LOOP/CASE/BEGIN nesting, END
// names), with statements and expressions read up to their ";". The first
// error stops it, as PLS-00103 with its line and column.
#include "platform/db/sim/plsql/simplsql.h"
#include "platform/db/sqllex.h"
#include <QList>
#include <QSet>
#include <algorithm>

namespace kx::db::sim::plsql {

namespace {

using lex::Tok;

struct PlTok {
  Tok kind = Tok::End;
  QString up;       // identifiers upper case; others as written
  QString raw;
  int pos = 0;
  int line = 1, col = 1;
};

struct PlStop {};   // the first error has been recorded

const char* const kStmtStarters =
    "( begin case declare end exception exit for goto if loop mod\n   null pragma raise return select update while with\n"
    "   <an identifier> <a double-quoted delimited-identifier>\n   <a bind variable> << continue close current delete fetch lock\n"
    "   insert open rollback savepoint set sql execute commit forall\n   merge pipe purge";
const char* const kDeclStarters =
    "begin function pragma procedure subtype type <an identifier>\n   <a double-quoted delimited-identifier> current cursor delete\n   exists prior";
const char* const kAfterName = ":= . ( @ % ;";

class PlParser {
 public:
  PlParser(const QString& src, Unit& u) : src_(src), u_(u) {
    QList<int> starts{0};
    for (int i = 0; i < src.size(); ++i) if (src[i] == u'\n') starts << i + 1;
    for (const auto& t : lex::tokenize(src)) {
      if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
      PlTok p;
      p.kind = t.kind;
      p.raw = t.text(src);
      p.up = t.kind == Tok::Ident ? p.raw.toUpper() : p.raw;
      p.pos = t.pos;
      int l = int(std::upper_bound(starts.begin(), starts.end(), t.pos) - starts.begin());
      p.line = l;
      p.col = t.pos - starts[l - 1] + 1;
      toks_.push_back(p);
    }
    // where the text ends, for an error at the end of the file
    int last = int(src.size());
    while (last > 0 && src[last - 1].isSpace()) --last;
    int l = int(std::upper_bound(starts.begin(), starts.end(), std::max(0, last - 1)) - starts.begin());
    eofLine_ = l;
    eofCol_ = last - starts[l - 1] + 1;
  }

  void run() {
    try {
      unit();
    } catch (const PlStop&) {
    }
  }

 private:
  // ---- tokens
  const PlTok& cur() const { static const PlTok end; return i_ < toks_.size() ? toks_[i_] : end; }
  const PlTok& at(size_t k) const { static const PlTok end; return k < toks_.size() ? toks_[k] : end; }
  bool eof() const { return i_ >= toks_.size(); }
  bool is(const char* w) const { return !eof() && cur().kind == Tok::Ident && cur().up == QLatin1String(w); }
  bool isAt(size_t k, const char* w) const { return k < toks_.size() && toks_[k].kind == Tok::Ident && toks_[k].up == QLatin1String(w); }
  bool isOp(const char* o) const { return !eof() && cur().kind == Tok::Op && cur().raw == QLatin1String(o); }
  bool isName() const { return !eof() && (cur().kind == Tok::QIdent || (cur().kind == Tok::Ident && !reserved().contains(cur().up))); }

  static const QSet<QString>& reserved() {
    static const QSet<QString> r = {
        QStringLiteral("BEGIN"), QStringLiteral("END"), QStringLiteral("DECLARE"), QStringLiteral("EXCEPTION"), QStringLiteral("IF"),
        QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("ELSIF"), QStringLiteral("LOOP"), QStringLiteral("WHILE"),
        QStringLiteral("FOR"), QStringLiteral("IS"), QStringLiteral("AS"), QStringLiteral("WHEN"), QStringLiteral("CASE"),
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("NOT"), QStringLiteral("IN"), QStringLiteral("NULL"), QStringLiteral("RETURN"), QStringLiteral("PROCEDURE"),
        QStringLiteral("FUNCTION"), QStringLiteral("CURSOR"), QStringLiteral("TYPE"), QStringLiteral("SUBTYPE"), QStringLiteral("PRAGMA"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("CREATE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"), QStringLiteral("GOTO"), QStringLiteral("EXIT"), QStringLiteral("RAISE"), QStringLiteral("OF"),
        QStringLiteral("ON"), QStringLiteral("BY"), QStringLiteral("WITH"), QStringLiteral("ORDER"), QStringLiteral("GROUP")};
    return r;
  }

  // ---- errors
  [[noreturn]] void errorAt(const PlTok* t, const QString& text, int number) {
    Error e;
    if (t) { e.line = t->line; e.position = t->col; }
    else { e.line = eofLine_; e.position = eofCol_; }
    e.number = number;
    e.text = text;
    u_.errors.push_back(e);
    throw PlStop{};
  }
  [[noreturn]] void expected(const char* list, const char* substitute = nullptr) {
    const PlTok* t = eof() ? nullptr : &cur();
    QString sym = t ? (t->kind == Tok::Ident ? t->up : t->raw) : QStringLiteral("end-of-file");
    if (t && t->kind == Tok::String) sym = QStringLiteral("%1").arg(t->raw);
    QString text = QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the following:\n\n   %2\n")
                       .arg(sym, QString::fromUtf8(list));
    if (substitute && t) text += QStringLiteral("The symbol \"%1\" was substituted for \"%2\" to continue.\n").arg(QString::fromUtf8(substitute), sym);
    errorAt(t, text, 103);
  }
  void want(const char* w, const char* list = nullptr) {
    if (!is(w)) expected(list ? list : w);
    ++i_;
  }
  void wantOp(const char* o, const char* list = nullptr, const char* substitute = nullptr) {
    if (!isOp(o)) expected(list ? list : o, substitute);
    ++i_;
  }
  QString name(const char* list) {
    if (!isName()) expected(list);
    const PlTok& t = cur();
    ++i_;
    return t.kind == Tok::QIdent ? t.raw.mid(1, t.raw.size() - 2) : t.up;
  }
  // [schema.]name: owner and name; the token of the name kept for END checks
  void qualifiedName(QString& owner, QString& nm, const PlTok** where = nullptr) {
    const char* list = "<an identifier> <a double-quoted delimited-identifier>";
    if (where) *where = eof() ? nullptr : &cur();
    nm = name(list);
    if (isOp(".")) {
      ++i_;
      owner = nm;
      if (where) *where = eof() ? nullptr : &cur();
      nm = name(list);
    }
  }

  // ---- reading up to a ";" (statements, declarations, expressions)
  // Stops at ";" on depth 0 (consumed); CASE ... END nests; a word that
  // cannot stand inside a statement ends it with an error.
  QString skipTo(const QSet<QString>& ends = {}, bool consumeSemi = true, const char* list = ";") {
    int depth = 0, cases = 0;
    const size_t from = i_;
    for (;;) {
      if (eof()) expected(list);
      const PlTok& t = cur();
      if (t.kind == Tok::Op && t.raw == QLatin1String("(")) ++depth;
      else if (t.kind == Tok::Op && t.raw == QLatin1String(")")) {
        if (depth == 0) expected(list);
        --depth;
      } else if (depth > 0 && t.kind == Tok::Op && t.raw == QLatin1String(";")) {
        expected(") , * & - + / at mod remainder rem <an exponent (**)> and or\n   ||");
      } else if (depth == 0 && t.kind == Tok::Op && t.raw == QLatin1String(";")) {
        if (cases) expected("end");
        const QString text = textOf(from, i_);
        if (consumeSemi) ++i_;
        return text;
      } else if (t.kind == Tok::Ident) {
        if (t.up == QLatin1String("CASE")) ++cases;
        else if (t.up == QLatin1String("END") && cases > 0) --cases;
        else if (depth == 0 && cases == 0 && ends.contains(t.up)) return textOf(from, i_);
        else if (cases == 0 && (t.up == QLatin1String("BEGIN") || t.up == QLatin1String("END") || t.up == QLatin1String("DECLARE") ||
                                t.up == QLatin1String("EXCEPTION") || t.up == QLatin1String("ELSIF")))
          expected(list, depth == 0 && QByteArray(list) == ";" ? ";" : nullptr);
      }
      ++i_;
    }
  }
  QString textOf(size_t a, size_t b) const {
    if (a >= b || a >= toks_.size()) return {};
    const int from = toks_[a].pos;
    const int to = toks_[b - 1].pos + int(toks_[b - 1].raw.size());
    return src_.mid(from, to - from);
  }
  // tokens joined in upper case outside quotes: types as the dictionary shows them
  QString typeText(size_t a, size_t b) const {
    QString out;
    for (size_t k = a; k < b && k < toks_.size(); ++k) {
      const PlTok& t = toks_[k];
      const bool glue = k > a && (t.raw == QLatin1String(".") || t.raw == QLatin1String("%") || t.raw == QLatin1String("(") ||
                                  t.raw == QLatin1String(")") || t.raw == QLatin1String(",") || toks_[k - 1].raw == QLatin1String(".") ||
                                  toks_[k - 1].raw == QLatin1String("%") || toks_[k - 1].raw == QLatin1String("("));
      if (k > a && !glue) out += u' ';
      out += t.kind == Tok::Ident ? t.up : t.raw;
    }
    return out;
  }

  // ---- units
  void unit() {
    if (is("PROCEDURE") || is("FUNCTION")) {
      u_.kind = cur().up;
      ++i_;
      Subprogram sp;
      const PlTok* nameTok = nullptr;
      subprogramHeader(sp, &nameTok, true);
      u_.subprograms.push_back(sp);
      if (is("IS") || is("AS")) ++i_;
      else expected("( ; is with authid as cluster order using external\n   deterministic parallel_enable pipelined aggregate\n   result_cache accessible");
      if (is("LANGUAGE") || is("EXTERNAL")) { skipTo(); endOfUnit(); return; }
      declarations(false);
      block(nameTok);
      endOfUnit();
      return;
    }
    if (is("PACKAGE")) {
      ++i_;
      const bool body = is("BODY");
      if (body) ++i_;
      u_.kind = body ? QStringLiteral("PACKAGE BODY") : QStringLiteral("PACKAGE");
      const PlTok* nameTok = nullptr;
      qualifiedName(u_.owner, u_.name, &nameTok);
      unitModifiers();
      if (is("IS") || is("AS")) ++i_;
      else expected("authid is as accessible default");
      if (body) {
        declarations(false);
        if (is("BEGIN")) block(nameTok);
        else { want("END", "begin end function pragma procedure"); endName(nameTok); }
      } else {
        declarations(true);
        want("END", "end function pragma procedure subtype type\n   <an identifier> <a double-quoted delimited-identifier> current\n   cursor");
        endName(nameTok);
      }
      endOfUnit();
      return;
    }
    if (is("TYPE")) {
      ++i_;
      if (is("BODY")) { ++i_; typeBody(); return; }
      u_.kind = QStringLiteral("TYPE");
      typeSpec();
      return;
    }
    if (is("TRIGGER")) {
      ++i_;
      u_.kind = QStringLiteral("TRIGGER");
      trigger();
      return;
    }
    expected("procedure function package type trigger");
  }

  void unitModifiers() {
    for (;;) {
      if (is("AUTHID")) {
        ++i_;
        if (is("DEFINER") || is("CURRENT_USER")) { u_.authid = cur().up; ++i_; }
        else expected("current_user definer");
      } else if (is("ACCESSIBLE")) {
        ++i_;
        want("BY");
        if (!isOp("(")) expected("(");
        skipParens();
      } else if (is("DEFAULT") && isAt(i_ + 1, "COLLATION")) {
        i_ += 3;
      } else if (is("SHARING")) {
        i_ += 3;
      } else {
        return;
      }
    }
  }

  void endOfUnit() {
    // a unit ends at its END ...; anything after it is not part of it
    if (!eof() && !isOp("/")) expected("end-of-file");
  }

  void endName(const PlTok* nameTok) {
    // END [name] ;
    if (isName()) {
      const QString got = cur().kind == Tok::QIdent ? cur().raw.mid(1, cur().raw.size() - 2) : cur().up;
      const QString want = nameTok ? (nameTok->kind == Tok::QIdent ? nameTok->raw.mid(1, nameTok->raw.size() - 2) : nameTok->up) : QString();
      if (nameTok && got != want)
        errorAt(&cur(), QStringLiteral("PLS-00113: END identifier '%1' must match '%2' at line %3, column %4")
                            .arg(got, want).arg(nameTok->line).arg(nameTok->col), 113);
      ++i_;
    }
    wantOp(";", ";", ";");
  }

  // PROCEDURE|FUNCTION already read: name [(params)] [RETURN type] [modifiers]
  void subprogramHeader(Subprogram& sp, const PlTok** nameTok, bool topLevel) {
    QString owner;
    if (topLevel) {
      qualifiedName(u_.owner, u_.name, nameTok);
      sp.name = u_.name;
    } else {
      if (nameTok) *nameTok = eof() ? nullptr : &cur();
      sp.name = name("<an identifier> <a double-quoted delimited-identifier>");
    }
    if (topLevel) sp.function = u_.kind == QLatin1String("FUNCTION");
    if (isOp("(")) params(sp);
    if (sp.function) {
      want("RETURN", "( return");
      if (is("SELF") && isAt(i_ + 1, "AS") && isAt(i_ + 2, "RESULT")) {
        // a constructor: RETURN SELF AS RESULT
        sp.returnType = QStringLiteral("SELF AS RESULT");
        i_ += 3;
      }
      const size_t a = i_;
      int depth = 0;
      while (!eof() && !is("IS") && !is("AS") && !isOp(";") && !is("DETERMINISTIC") && !is("PIPELINED") && !is("PARALLEL_ENABLE") &&
             !is("RESULT_CACHE") && !is("AUTHID") && !is("AGGREGATE") && !is("ACCESSIBLE") && !(depth == 0 && (isOp(",") || isOp(")")))) {
        if (isOp("(")) ++depth;
        else if (isOp(")")) --depth;
        ++i_;
      }
      if (a == i_ && sp.returnType.isEmpty()) expected("<an identifier> <a double-quoted delimited-identifier>\n   self long double ref char time timestamp interval date\n   binary national character nchar");
      if (a != i_) sp.returnType = typeText(a, i_);
    }
    for (;;) {
      if (is("DETERMINISTIC")) { sp.deterministic = true; ++i_; }
      else if (is("PIPELINED")) { sp.pipelined = true; ++i_; }
      else if (is("PARALLEL_ENABLE")) { sp.parallel = true; ++i_; if (isOp("(")) skipParens(); }
      else if (is("RESULT_CACHE")) { ++i_; if (is("RELIES_ON")) { ++i_; skipParens(); } }
      else if (is("AUTHID")) { ++i_; if (topLevel && (is("DEFINER") || is("CURRENT_USER"))) u_.authid = cur().up; ++i_; }
      else if (is("ACCESSIBLE")) { ++i_; want("BY"); skipParens(); }
      else if (is("AGGREGATE")) { ++i_; want("USING"); QString o, n; qualifiedName(o, n); }
      else break;
    }
  }

  void skipParens() {
    if (!isOp("(")) expected("(");
    int depth = 0;
    for (;;) {
      if (eof()) expected(")");
      if (isOp("(")) ++depth;
      else if (isOp(")") && --depth == 0) { ++i_; return; }
      ++i_;
    }
  }

  void params(Subprogram& sp) {
    wantOp("(");
    for (;;) {
      Param p;
      p.name = name("<an identifier> <a double-quoted delimited-identifier>\n   current delete exists prior");
      if (is("IN")) {
        ++i_;
        if (is("OUT")) { ++i_; p.mode = QStringLiteral("IN/OUT"); }
      } else if (is("OUT")) {
        ++i_;
        p.mode = QStringLiteral("OUT");
      }
      if (is("NOCOPY")) ++i_;
      const size_t a = i_;
      int depth = 0;
      while (!eof()) {
        if (isOp("(")) ++depth;
        else if (isOp(")")) { if (depth == 0) break; --depth; }
        else if (depth == 0 && (isOp(",") || isOp(":=") || is("DEFAULT"))) break;
        else if (depth == 0 && (is("IS") || is("AS") || is("BEGIN") || is("END") || isOp(";"))) expected(", ) default :=");
        ++i_;
      }
      if (a == i_) expected("<an identifier> <a double-quoted delimited-identifier>\n   long double ref char time timestamp interval date binary\n   national character nchar");
      p.type = typeText(a, i_);
      if (isOp(":=") || is("DEFAULT")) {
        ++i_;
        p.defaulted = true;
        int d = 0;
        const size_t b = i_;
        while (!eof()) {
          if (isOp("(")) ++d;
          else if (isOp(")")) { if (d == 0) break; --d; }
          else if (d == 0 && isOp(",")) break;
          else if (d == 0 && (isOp(";") || is("IS") || is("AS") || is("BEGIN"))) expected(", )");
          ++i_;
        }
        if (b == i_) expected("( - + case mod new not null <an identifier>");
      }
      sp.params.push_back(p);
      if (isOp(",")) { ++i_; continue; }
      wantOp(")", ", ) default :=");
      return;
    }
  }

  // declarations up to BEGIN (or END in a package spec/body)
  void declarations(bool spec) {
    for (;;) {
      if (eof()) expected(spec ? "end function pragma procedure subtype type\n   <an identifier> current cursor" : kDeclStarters);
      if (is("BEGIN") || is("END")) return;
      if (is("PROCEDURE") || is("FUNCTION")) {
        Subprogram sp;
        sp.function = is("FUNCTION");
        ++i_;
        const PlTok* nameTok = nullptr;
        subprogramHeader(sp, &nameTok, false);
        if (spec) u_.subprograms.push_back(sp);
        if (isOp(";")) { ++i_; continue; }
        if (is("IS") || is("AS")) {
          if (spec) expected(";");
          ++i_;
          if (is("LANGUAGE") || is("EXTERNAL")) { skipTo(); continue; }
          declarations(false);
          block(nameTok);
          continue;
        }
        expected("( ; is with authid as cluster order using external\n   deterministic parallel_enable pipelined aggregate\n   result_cache accessible");
      }
      if (is("CURSOR") || is("TYPE") || is("SUBTYPE") || is("PRAGMA")) {
        ++i_;
        if (!isName()) expected("<an identifier> <a double-quoted delimited-identifier>");
        skipTo();
        continue;
      }
      if (isName()) {
        ++i_;
        if (is("EXCEPTION")) {   // name EXCEPTION;
          ++i_;
          wantOp(";", ";", ";");
          continue;
        }
        if (isOp(";") || isOp(":=")) expected("constant exception <an identifier>\n   <a double-quoted delimited-identifier> table long double ref\n   char time timestamp interval date binary national\n   character nchar");
        skipTo();
        continue;
      }
      expected(spec ? "end function pragma procedure subtype type\n   <an identifier> <a double-quoted delimited-identifier> current\n   cursor" : kDeclStarters);
    }
  }

  // BEGIN statements [EXCEPTION handlers] END [name] ;
  void block(const PlTok* nameTok) {
    want("BEGIN", kDeclStarters);
    statements();
    if (is("EXCEPTION")) {
      ++i_;
      handlers();
    }
    want("END", kStmtStarters);
    endName(nameTok);
  }

  void handlers() {
    if (!is("WHEN")) expected("pragma when");
    while (is("WHEN")) {
      ++i_;
      for (;;) {
        if (is("OTHERS")) ++i_;
        else { QString o, n; qualifiedName(o, n); }
        if (is("OR")) { ++i_; continue; }
        break;
      }
      want("THEN", ". then or");
      statements();
    }
  }

  bool statementEnd() const {
    return eof() || is("END") || is("EXCEPTION") || is("ELSIF") || is("ELSE") || is("WHEN");
  }

  void statements() {
    int count = 0;
    while (!statementEnd()) {
      statement();
      ++count;
    }
    if (count == 0 && !eof()) expected(kStmtStarters);
  }

  void endLabel() {
    if (isName()) ++i_;
    wantOp(";", ";", ";");
  }

  void statement() {
    // <<label>>
    while (isOp("<") && i_ + 1 < toks_.size() && at(i_ + 1).raw == QLatin1String("<")) {
      i_ += 2;
      name("<an identifier>");
      wantOp(">");
      wantOp(">");
      if (statementEnd()) return;
    }
    if (is("BEGIN")) { block(nullptr); return; }
    if (is("DECLARE")) { ++i_; declarations(false); block(nullptr); return; }
    if (is("IF")) {
      ++i_;
      skipTo({QStringLiteral("THEN")}, false);
      want("THEN");
      statements();
      while (is("ELSIF")) {
        ++i_;
        skipTo({QStringLiteral("THEN")}, false);
        want("THEN");
        statements();
      }
      if (is("ELSE")) { ++i_; statements(); }
      want("END", kStmtStarters);
      want("IF", "if");
      wantOp(";", ";", ";");
      return;
    }
    if (is("LOOP")) { loopBody(); return; }
    if (is("WHILE") || is("FOR")) {
      ++i_;
      skipTo({QStringLiteral("LOOP")}, false);
      loopBody();
      return;
    }
    if (is("CASE")) {
      ++i_;
      if (!is("WHEN")) skipTo({QStringLiteral("WHEN")}, false);
      if (!is("WHEN")) expected("when");
      while (is("WHEN")) {
        ++i_;
        skipTo({QStringLiteral("THEN")}, false);
        want("THEN");
        statements();
      }
      if (is("ELSE")) { ++i_; statements(); }
      want("END", "when else end");
      want("CASE", "case");
      endLabel();
      return;
    }
    if (is("NULL")) { ++i_; wantOp(";", ";", ";"); return; }
    static const QSet<QString> simple = {
        QStringLiteral("RETURN"), QStringLiteral("EXIT"), QStringLiteral("CONTINUE"), QStringLiteral("RAISE"), QStringLiteral("GOTO"),
        QStringLiteral("OPEN"), QStringLiteral("FETCH"), QStringLiteral("CLOSE"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVEPOINT"), QStringLiteral("SET"), QStringLiteral("LOCK"), QStringLiteral("SELECT"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("MERGE"), QStringLiteral("WITH"), QStringLiteral("EXECUTE"),
        QStringLiteral("PIPE"), QStringLiteral("FORALL"), QStringLiteral("PRAGMA")};
    if (!eof() && cur().kind == Tok::Ident && simple.contains(cur().up)) {
      ++i_;
      skipTo();
      return;
    }
    if (!eof() && cur().kind == Tok::Op && cur().raw == QLatin1String("(")) {
      skipTo();   // (SELECT ...) UNION ...
      return;
    }
    if (isName() || (!eof() && cur().kind == Tok::Bind)) {
      // name[.name][(args)][%attr] followed by := or ;
      ++i_;
      for (;;) {
        if (isOp(".") || isOp("%")) {
          ++i_;
          if (eof() || (cur().kind != Tok::Ident && cur().kind != Tok::QIdent)) expected("<an identifier> <a double-quoted delimited-identifier>");
          ++i_;
          continue;
        }
        if (isOp("(")) { skipParens(); continue; }
        if (isOp("@")) { ++i_; name("<an identifier>"); continue; }
        break;
      }
      if (isOp(":=")) {
        ++i_;
        if (isOp(";")) expected("( - + case mod new not null <an identifier>\n   <a double-quoted delimited-identifier> <a bind variable>\n   continue avg count current exists max min prior sql stddev\n   sum variance execute forall merge time timestamp interval\n   date <a string literal with character set specification>\n   <a number> <a single-quoted SQL string> pipe");
        skipTo();
        return;
      }
      wantOp(";", kAfterName, ";");
      return;
    }
    expected(kStmtStarters);
  }

  void loopBody() {
    want("LOOP", "loop");
    statements();
    want("END", kStmtStarters);
    want("LOOP", "loop");
    endLabel();
  }

  // ---- types
  void typeSpec() {
    const PlTok* nameTok = nullptr;
    qualifiedName(u_.owner, u_.name, &nameTok);
    if (is("FORCE")) ++i_;
    if (is("OID")) { ++i_; ++i_; }
    unitModifiers();
    if (is("UNDER")) {
      ++i_;
      qualifiedName(u_.supertypeOwner, u_.supertype);
      u_.typeCode = QStringLiteral("OBJECT");
      if (isOp("(")) members();
    } else {
      if (is("IS") || is("AS")) ++i_;
      else expected("( ; is authid as force oid under accessible");
      if (is("OBJECT")) {
        ++i_;
        u_.typeCode = QStringLiteral("OBJECT");
        members();
      } else if (is("TABLE") || is("VARRAY") || is("VARYING")) {
        u_.typeCode = QStringLiteral("COLLECTION");
        if (is("TABLE")) { u_.collKind = QStringLiteral("TABLE"); ++i_; }
        else {
          u_.collKind = QStringLiteral("VARYING ARRAY");
          if (is("VARYING")) { ++i_; want("ARRAY"); } else ++i_;
          wantOp("(");
          if (eof() || cur().kind != Tok::Number) expected("<an integer>");
          u_.upperBound = cur().raw;
          ++i_;
          wantOp(")");
        }
        want("OF", "of");
        const size_t a = i_;
        while (!eof() && !isOp(";") && !(is("NOT") && isAt(i_ + 1, "NULL"))) ++i_;
        if (a == i_) expected("<an identifier> <a double-quoted delimited-identifier>");
        u_.elemType = typeText(a, i_);
        if (is("NOT")) i_ += 2;
      } else {
        expected("object table varray varying");
      }
    }
    for (;;) {
      if (is("NOT")) {
        ++i_;
        if (is("FINAL")) { u_.final = false; ++i_; }
        else if (is("INSTANTIABLE")) { u_.instantiable = false; ++i_; }
        else if (is("PERSISTABLE")) ++i_;
        else expected("final instantiable persistable");
      } else if (is("FINAL") || is("INSTANTIABLE") || is("PERSISTABLE")) {
        ++i_;
      } else {
        break;
      }
    }
    if (isOp(";")) ++i_;
    endOfUnit();
  }

  // ( attr type, ..., MEMBER FUNCTION f RETURN t, ... )
  void members() {
    wantOp("(");
    for (;;) {
      QStringList prefix;
      while (is("NOT") || is("OVERRIDING") || is("FINAL") || is("INSTANTIABLE")) { prefix << cur().up; ++i_; }
      if (is("MEMBER") || is("STATIC") || is("MAP") || is("ORDER") || is("CONSTRUCTOR")) {
        Subprogram sp;
        sp.methodKind = cur().up;
        ++i_;
        if (sp.methodKind == QLatin1String("MAP") || sp.methodKind == QLatin1String("ORDER")) want("MEMBER");
        if (!(is("FUNCTION") || is("PROCEDURE"))) expected("function procedure");
        sp.function = is("FUNCTION");
        ++i_;
        subprogramHeader(sp, nullptr, false);
        u_.subprograms.push_back(sp);
      } else {
        const QString attr = name("<an identifier> <a double-quoted delimited-identifier>");
        const size_t a = i_;
        int depth = 0;
        while (!eof()) {
          if (isOp("(")) ++depth;
          else if (isOp(")")) { if (depth == 0) break; --depth; }
          else if (depth == 0 && isOp(",")) break;
          else if (isOp(";")) expected(", )");
          ++i_;
        }
        if (a == i_) expected("<an identifier> <a double-quoted delimited-identifier>\n   long double ref char time timestamp interval date binary\n   national character nchar");
        u_.attributes.push_back({attr, typeText(a, i_)});
      }
      if (isOp(",")) { ++i_; continue; }
      wantOp(")", ", )");
      return;
    }
  }

  void typeBody() {
    u_.kind = QStringLiteral("TYPE BODY");
    const PlTok* nameTok = nullptr;
    qualifiedName(u_.owner, u_.name, &nameTok);
    if (is("IS") || is("AS")) ++i_;
    else expected("is as");
    for (;;) {
      if (eof()) expected("end member static map order constructor");
      if (is("END")) break;
      while (is("NOT") || is("OVERRIDING") || is("FINAL") || is("INSTANTIABLE")) ++i_;
      if (is("MAP") || is("ORDER")) { ++i_; want("MEMBER"); }
      else if (is("MEMBER") || is("STATIC") || is("CONSTRUCTOR")) ++i_;
      else expected("end member static map order constructor");
      if (!(is("FUNCTION") || is("PROCEDURE"))) expected("function procedure");
      Subprogram sp;
      sp.function = is("FUNCTION");
      ++i_;
      const PlTok* spName = nullptr;
      subprogramHeader(sp, &spName, false);
      if (is("RETURN")) { ++i_; while (!eof() && !is("IS") && !is("AS")) ++i_; }
      if (is("IS") || is("AS")) ++i_;
      else expected("is as");
      if (is("LANGUAGE") || is("EXTERNAL")) { skipTo(); continue; }
      declarations(false);
      block(spName);
    }
    want("END");
    endName(nameTok);
    endOfUnit();
  }

  // ---- triggers
  void trigger() {
    const size_t descFrom = i_;
    const PlTok* nameTok = nullptr;
    qualifiedName(u_.owner, u_.name, &nameTok);
    if (is("BEFORE") || is("AFTER")) { u_.timing = cur().up; ++i_; }
    else if (is("INSTEAD")) { ++i_; want("OF"); u_.timing = QStringLiteral("INSTEAD OF"); }
    else if (is("FOR")) { ++i_; u_.timing = QStringLiteral("FOR"); }
    else expected("after before instead for");
    for (;;) {
      if (eof() || cur().kind != Tok::Ident || is("ON")) expected("delete insert update");
      const QString ev = cur().up;
      ++i_;
      u_.events << ev;
      if (ev == QLatin1String("UPDATE") && is("OF")) {
        ++i_;
        for (;;) {
          u_.updateColumns << name("<an identifier>");
          if (isOp(",")) { ++i_; continue; }
          break;
        }
      }
      if (is("OR")) { ++i_; continue; }
      break;
    }
    want("ON", "or on of");
    if (is("SCHEMA") || is("DATABASE")) {
      u_.baseKind = cur().up;
      ++i_;
    } else {
      if (is("NESTED")) { ++i_; want("TABLE"); name("<an identifier>"); want("OF"); }
      qualifiedName(u_.tableOwner, u_.tableName);
    }
    for (;;) {
      if (is("REFERENCING")) {
        ++i_;
        bool any = false;
        while (is("NEW") || is("OLD") || is("PARENT")) {
          const QString which = cur().up;
          ++i_;
          if (is("AS")) ++i_;
          const QString alias = name("<an identifier>");
          (which == QLatin1String("NEW") ? u_.refNew : which == QLatin1String("OLD") ? u_.refOld : u_.refParent) = alias;
          any = true;
        }
        if (!any) expected("new old parent");
      } else if (is("FOR")) {
        ++i_;
        want("EACH");
        want("ROW");
        u_.forEachRow = true;
      } else if (is("FOLLOWS") || is("PRECEDES")) {
        ++i_;
        QString o, n;
        qualifiedName(o, n);
        while (isOp(",")) { ++i_; qualifiedName(o, n); }
      } else if (is("ENABLE") || is("DISABLE")) {
        u_.enabled = is("ENABLE");
        ++i_;
      } else if (is("FORWARD") || is("REVERSE")) {
        ++i_;
        want("CROSSEDITION");
      } else {
        break;
      }
    }
    const size_t descTo = i_;
    if (is("WHEN")) {
      ++i_;
      if (!isOp("(")) expected("(");
      const size_t a = i_ + 1;
      skipParens();
      u_.whenClause = textOf(a, i_ - 1);
    }
    const size_t bodyFrom = i_;
    u_.description = textOf(descFrom, descTo) + u'\n';
    if (is("CALL")) {
      // CALL routine: the statement ends with it
      u_.callBody = true;
      ++i_;
      QString o, n;
      qualifiedName(o, n);
      while (isOp(".")) { ++i_; name("<an identifier>"); }
      if (isOp("(")) skipParens();
      if (isOp(";")) ++i_;
    } else if (is("COMPOUND")) {
      ++i_;
      want("TRIGGER");
      compoundBody(nameTok);
    } else if (is("DECLARE")) {
      ++i_;
      declarations(false);
      block(nullptr);
    } else if (is("BEGIN")) {
      block(nullptr);
    } else {
      expected("begin call declare compound follows precedes referencing\n   when for enable disable");
    }
    const int bodyPos = bodyFrom < toks_.size() ? toks_[bodyFrom].pos : int(src_.size());
    u_.body = src_.mid(bodyPos);
    endOfUnit();
  }

  void compoundBody(const PlTok* nameTok) {
    declarationsUntilTiming();
    while (is("BEFORE") || is("AFTER") || is("INSTEAD")) {
      if (is("INSTEAD")) { ++i_; want("OF"); want("EACH"); want("ROW"); }
      else {
        ++i_;
        if (is("STATEMENT")) ++i_;
        else { want("EACH", "each statement"); want("ROW"); }
      }
      want("IS");
      want("BEGIN");
      statements();
      if (is("EXCEPTION")) { ++i_; handlers(); }
      want("END");
      if (is("BEFORE") || is("AFTER") || is("INSTEAD")) {
        ++i_;
        if (is("STATEMENT")) ++i_;
        else if (is("EACH")) { ++i_; want("ROW"); }
        else if (is("OF")) { ++i_; want("EACH"); want("ROW"); }
      }
      wantOp(";", ";", ";");
    }
    want("END", "before after instead end");
    endName(nameTok);
  }
  void declarationsUntilTiming() {
    while (!eof() && !is("BEFORE") && !is("AFTER") && !is("INSTEAD") && !is("END")) {
      if (is("PROCEDURE") || is("FUNCTION") || is("BEGIN")) expected("before after instead end");
      ++i_;
      skipTo();
    }
  }

  const QString& src_;
  Unit& u_;
  std::vector<PlTok> toks_;
  size_t i_ = 0;
  int eofLine_ = 1, eofCol_ = 1;
};

}  // namespace

Unit analyze(const QString& source) {
  Unit u;
  PlParser p(source, u);
  p.run();
  return u;
}

}  // namespace kx::db::sim::plsql
