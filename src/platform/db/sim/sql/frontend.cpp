#include "platform/db/sim/sql/frontend.h"
#include "platform/db/sim/sql/grouping.h"
#include "platform/db/sim/sql/gendml.h"
#include <QThread>
#include <algorithm>
#include <exception>

namespace kx::db::sim::sql {

namespace frontdetail {

// How deeply the text's parentheses nest (outside literals and quoted names).
int parenthesisDepth(const QString& sql) {
  int depth = 0, most = 0;
  QChar quote;
  for (const QChar ch : sql) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      continue;
    }
    if (ch == u'\'' || ch == u'"') quote = ch;
    else if (ch == u'(') most = std::max(most, ++depth);
    else if (ch == u')') --depth;
  }
  return most;
}

// The generator recurses once or more per level of a statement's nesting:
// a statement nested hundreds of levels deep is written on a stack of its own.
Generated generateDeep(const Statement& s) {
  Generated out;
  std::exception_ptr failed;
  QThread* t = QThread::create([&] {
    try {
      out = generateStatement(s);
    } catch (...) {
      failed = std::current_exception();
    }
  });
  t->setStackSize(256u << 20);
  t->start();
  t->wait();
  delete t;
  if (failed) std::rethrow_exception(failed);
  return out;
}

}  // namespace frontdetail

Outcome checkStatement(const QString& sql, const Catalog& cat, QString* why) {
  FrontResult r = runFrontEnd(sql, cat);
  if (why) *why = r.why;
  return r.outcome;
}

FrontResult runFrontEnd(const QString& sql, const Catalog& cat) {
  FrontResult r;
  Statement s;
  Statement view;   // a DML statement's target view: its query, while its table stands in for it
  try {
    s = parseStatement(sql);
    resolveStatement(s, cat);
    if (s.kind != Statement::Select && s.target && s.target->view) gendml::onViewsTable(s, view, cat);
  } catch (const NotHandled& n) {
    // the older translation cannot group by sets or nest aggregates: refused by name instead
    if (n.refuse || usesGroupingExtensions(s)) throw NotHandled{n.what, true};
    r.why = n.what;
    return r;
  }
  r.outcome = Outcome::Checked;
  try {
    r.gen = frontdetail::parenthesisDepth(sql) > 40 ? frontdetail::generateDeep(s) : generateStatement(s);
    if (view.target) gendml::addViewCheck(s, view, cat, r.gen);
    r.generated = true;
  } catch (const NotHandled& n) {
    // the older translation cannot group by sets or nest aggregates: refused by name instead
    if (n.refuse || usesGroupingExtensions(s)) throw NotHandled{n.what, true};
    r.why = n.what;
  }
  return r;
}

}  // namespace kx::db::sim::sql
