#pragma once
// Binds a client gives as intervals. The store keeps an interval as the text
// Oracle shows for it, so a bind's client type is what tells an interval
// from character text that reads like one.
#include "platform/db/driver.h"
#include <QHash>
#include <QSet>
#include <QString>

namespace kx::db::sim {

// Each interval bind's name as the statement writes it (upper case unless
// quoted) with its kind: 1 YEAR TO MONTH, 2 DAY TO SECOND, 0 when its text
// is no interval the store reads.
QHash<QString, int> intervalBindKinds(const std::vector<drv::BindValue>& binds);
// The binds given as dates (a date value, or NULL bound as a date), named as above.
QSet<QString> dateBindNames(const std::vector<drv::BindValue>& binds);

}  // namespace kx::db::sim
