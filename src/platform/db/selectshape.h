#pragma once
// What the layer can tell from a SELECT's text about where its columns come
// from, to decide whether its result can be edited and posted back.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::db {

struct SelectShape {
  enum Reason { Ok, NotSelect, Join, Aggregate, SetOperation, NoTable };
  Reason reason = NotSelect;
  QString owner;   // as written (may be empty: the session's schema)
  QString table;
  QString alias;
  struct Item {
    enum Kind { Column, Star, RowId, Expression };
    Kind kind = Expression;
    QString column;   // Column: the base column name (unquoted form)
  };
  std::vector<Item> items;
};

SelectShape analyzeSelect(const QString& sql);

}  // namespace kx::db
