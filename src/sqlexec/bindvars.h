#pragma once
// Bind variables of the SQL window, kept per name for the life of the
// window: a statement runs when every one of its names already has an entry
// (whatever its value); a new name stops the run so that the user can type
// its value.
#include <QString>
#include <QStringList>
#include <map>

namespace kx::db { class Params; }

namespace kx::sqlexec {

struct BindValue {
  QString value;
  QString type;   // "", "CHAR", "VARCHAR2", "NCHAR", "NVARCHAR2"
};

class BindStore {
 public:
  // The types the grid's pick list offers, the first empty.
  static QStringList TypeItems();
  // The size a value is bound with: room for long OUT values.
  static int BindSize(const QString& value);

  // Adds an empty entry for each name not yet known. True when one was
  // added (the run must stop for the user's input).
  bool Prepare(const QStringList& names);
  bool Contains(const QString& name) const { return values_.count(name) > 0; }
  BindValue Value(const QString& name) const;
  void SetValue(const QString& name, const QString& value);
  void SetType(const QString& name, const QString& type);

  // Binds the stored values to the parameters (as IN/OUT, by name).
  void Bind(db::Params& params) const;
  // Reads the values back after a statement ran (OUT values).
  void ReadBack(const db::Params& params);

 private:
  std::map<QString, BindValue> values_;
};

// The names of a parameter list, in order.
QStringList ParamNames(const db::Params& params);

}  // namespace kx::sqlexec
