#pragma once
// What the parser lends the readers of statements written in files of
// their own (MERGE, multitable INSERT): its tokens and its readers of the
// clauses those statements are built from. A clause can be read again from
// where it starts, so each statement built from it gets its own tree.
#include "platform/db/sim/sql/ast.h"
#include <cstddef>

namespace kx::db::sim::sql {

class ClauseReader {
 public:
  virtual ~ClauseReader() = default;
  virtual size_t at() const = 0;             // the token being read
  virtual void moveTo(size_t token) = 0;
  virtual int pos() const = 0;               // its offset in the text
  virtual bool isWord(const char* w, size_t k = 0) const = 0;   // an identifier, k tokens on
  virtual bool isSign(const char* o, size_t k = 0) const = 0;   // an operator, k tokens on
  virtual bool atEnd() const = 0;
  virtual QString wordText(size_t k = 0) const = 0;             // an identifier's text (upper case unless quoted)
  virtual void skip() = 0;
  virtual void expectWord(const char* w, int code, const char* text) = 0;
  virtual void expectSign(const char* o) = 0;
  virtual QString columnName() = 0;          // a column of a list: [t.]col
  virtual ExprPtr expression() = 0;
  virtual ExprPtr whereCondition() = 0;
  virtual QueryPtr subquery() = 0;
  virtual TableRefPtr dmlTable() = 0;        // [schema.]table [alias]
  virtual TableRefPtr fromItem() = 0;        // a table, view or (subquery), with its alias
};

// Read by parsemerge.cpp; the first token is MERGE, or the INSERT of INSERT ALL/FIRST.
void parseMerge(ClauseReader& p, Statement& s);
void parseMultiInsert(ClauseReader& p, Statement& s);

}  // namespace kx::db::sim::sql
