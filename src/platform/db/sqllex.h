#pragma once
// A small lexer for Oracle SQL and PL/SQL text: enough to find bind markers,
// macros and escapes outside strings and comments, to mask passwords and to
// feed the stand-in's dialect translation.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::db::lex {

enum class Tok { Space, Comment, Ident, QIdent, String, Number, Bind, Op, End };

struct Token {
  Tok kind = Tok::End;
  int pos = 0;
  int len = 0;
  QString text(const QString& src) const { return src.mid(pos, len); }
};

std::vector<Token> tokenize(const QString& sql);

// Distinct bind names (":NAME" without the colon, upper-cased unless quoted)
// in order of first appearance.
QStringList bindNames(const QString& sql);

// "&NAME" and "!NAME" replaced by the macro values that are defined; other
// text unchanged.
QString expandMacros(const QString& sql, const QStringList& names, const QStringList& values);

// "{fn F(...)}" -> "F(...)", "{d 'x'}" -> TO_DATE('x','YYYY-MM-DD'),
// "{t 'x'}" and "{ts 'x'}" likewise; escapes it does not know stay.
QString expandEscapes(const QString& sql);

// The first keyword of the statement (comments and blanks skipped), upper case.
QString firstKeyword(const QString& sql);

}  // namespace kx::db::lex
