#include "platform/db/sim/intervalbinds.h"
#include "platform/db/sim/sql/interval.h"

namespace kx::db::sim {

QHash<QString, int> intervalBindKinds(const std::vector<drv::BindValue>& binds) {
  QHash<QString, int> out;
  for (const auto& b : binds) {
    if (b.type != FieldType::ftOraInterval) continue;
    const QString v = (b.array.empty() ? b.value : b.array.front()).toString();
    sql::IntervalValue iv;
    const int kind = !sql::intervalFromText(v, iv) ? 0 : iv.yearMonth ? 1 : 2;
    out.insert(b.name.startsWith(u'"') ? b.name.mid(1, b.name.size() - 2) : b.name.toUpper(), kind);
  }
  return out;
}

QSet<QString> dateBindNames(const std::vector<drv::BindValue>& binds) {
  QSet<QString> out;
  for (const auto& b : binds) {
    const QVariant& v = b.array.empty() ? b.value : b.array.front();
    const bool date = v.typeId() == QMetaType::QDateTime || ((!v.isValid() || v.isNull()) && (b.type == FieldType::ftDateTime || b.type == FieldType::ftDate));
    if (date) out.insert(b.name.startsWith(u'"') ? b.name.mid(1, b.name.size() - 2) : b.name.toUpper());
  }
  return out;
}

}  // namespace kx::db::sim
