#pragma once
// The generator's grouped blocks of two levels: ROLLUP, CUBE and GROUPING
// SETS as one grouping of the block's rows per grouping set (UNION ALL),
// the keys a set leaves out NULL, GROUPING, GROUPING_ID and GROUP_ID as each
// set's constants; nested aggregates as aggregates of those grouped rows.
// The select list, ORDER BY, DISTINCT and analytic functions then read the
// grouped rows as one table.
#include "platform/db/sim/sql/ast.h"
#include <QHash>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kx::db::sim::sql::gendetail {

class GroupLevels {
 public:
  // Whether the block is written in two levels: grouping sets, a nested
  // aggregate or a grouping function.
  static bool needed(const Block& b);
  // `id` names the grouped rows apart from another block's
  GroupLevels(const Block& b, int id);

  // What each expression of the select list and ORDER BY standing for a
  // grouped value reads from the grouped rows.
  const QHash<const Expr*, QString>& outer() const { return outer_; }

  struct Writer {
    std::function<QString(const Expr&)> value, cond;
    QHash<const Expr*, QString>* fixed;   // the generator's fixed values: outer() is put there once the rows are written
  };
  // The grouped rows as a FROM item: `from` the block's FROM items as
  // written (rows ROWNUM has numbered and chosen already, when it names it),
  // `where` its conditions; NotHandled for what this cannot take
  // (`numbered`: conditions on ROWNUM still to apply).
  QString rows(const Writer& w, const QStringList& from, const std::vector<const Expr*>& where, bool numbered) const;

 private:
  const Block& b_;
  QString alias_;                            // the grouped rows' name in the outer level
  std::vector<const Expr*> keys_;            // the distinct grouping expressions
  QHash<QString, int> keyIndex_;             // ... by their canonical text
  std::vector<std::vector<bool>> in_;        // each grouping set: which keys it groups by
  std::vector<int> groupId_;                 // each grouping set: how many equal sets come before it
  std::vector<const Expr*> aggs_;            // the aggregates the grouped rows carry
  QHash<QString, int> aggIndex_;
  std::vector<const Expr*> fns_;             // GROUPING, GROUPING_ID, GROUP_ID of the select list and ORDER BY
  std::vector<std::pair<const Expr*, int>> havingKeys_;   // HAVING's grouping expressions (outside aggregates)
  std::vector<const Expr*> havingFns_;
  QHash<const Expr*, QString> outer_;
  std::vector<const TableRef*> leaves_;
  bool nested_ = false;

  void mapOuter(const Expr& e, bool insideOuter);
  void mapHaving(const Expr& e);
  void mapSubquery(const Query& q);
  int keyOf(const Expr& e) const;
  QString column(const char* prefix, size_t k) const;
  QString constant(const Expr& fn, size_t set) const;
};

// The two-level blocks of a statement being written.
struct GroupLevelsCache {
  std::map<const Block*, std::unique_ptr<GroupLevels>> levels;
  // The block's levels, their outer() put into `fixed`; null for a block of one level.
  GroupLevels* of(const Block& b, QHash<const Expr*, QString>& fixed);
};

}  // namespace kx::db::sim::sql::gendetail
