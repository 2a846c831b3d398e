/*
 * Keeps the SQL window's bind variables in a map keyed by name. Prepare adds empty entries for
 * names not yet known. Bind copies each stored value and type onto the statement's parameters as
 * input/output, and ReadBack writes the parameters' values back after the run, so OUT results
 * replace what the user typed.
 */
#include "sqlexec/bindvars.h"

#include <algorithm>

#include "platform/db/query.h"

namespace kx::sqlexec {

QStringList BindStore::TypeItems() {
  return {QString(), QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("NCHAR"),
          QStringLiteral("NVARCHAR2")};
}

int BindStore::BindSize(const QString& value) {
  // An OUT value may be as long as a VARCHAR2 column (4000) and more.
  const int minimum = 4001;
  // For example, a 10-character value binds with size max(11, 4001) = 4001, and a 5000-character
  // value binds with 5001.
  return std::max(int(value.size()) + 1, minimum);
}

bool BindStore::Prepare(const QStringList& names) {
  bool added = false;
  for (const QString& n : names) {
    // Existing entries are left alone, so values typed earlier survive later runs.
    if (values_.count(n)) continue;
    values_[n] = BindValue{};
    added = true;
  }
  return added;
}

BindValue BindStore::Value(const QString& name) const {
  auto it = values_.find(name);
  // An unknown name yields an empty value and an empty type.
  return it == values_.end() ? BindValue{} : it->second;
}

// operator[] creates a missing entry, so SetValue and SetType on a new name add it without
// Prepare.
void BindStore::SetValue(const QString& name, const QString& value) { values_[name].value = value; }
void BindStore::SetType(const QString& name, const QString& type) { values_[name].type = type; }

void BindStore::Bind(db::Params& params) const {
  for (int i = 0; i < params.count(); ++i) {
    db::Param& p = params[i];
    const BindValue v = Value(p.name());
    p.setParamType(db::ParamType::ptInputOutput);
    // Only CHAR and VARCHAR2 bind as ftString; an empty type, NCHAR, NVARCHAR2 and any other text
    // bind as wide strings.
    const bool ansi = v.type == QLatin1String("CHAR") || v.type == QLatin1String("VARCHAR2");
    if (ansi) {
      p.setDataType(db::FieldType::ftString);
      p.setAsString(v.value);
    } else {
      p.setDataType(db::FieldType::ftWideString);
      p.setAsWideString(v.value);
    }
    p.setSize(BindSize(v.value));
  }
}

void BindStore::ReadBack(const db::Params& params) {
  // Every parameter is written back by name, which also adds entries for names the store did not
  // know.
  for (int i = 0; i < params.count(); ++i) values_[params[i].name()].value = params[i].asString();
}

QStringList ParamNames(const db::Params& params) {
  QStringList out;
  for (int i = 0; i < params.count(); ++i) out << params[i].name();
  return out;
}

}  // namespace kx::sqlexec
