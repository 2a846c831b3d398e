#include "sqltext/dictquery.h"

#include "common/oraclient.h"
#include "platform/db/query.h"

namespace kx::sqltext {

void BindText(db::Param& p, const QString& value) {
  if (OCIVersion < 900000000)
    p.setAsString(value);
  else
    p.setAsWideString(value);
}

bool OpenDictionary(db::Query& q, const QString& sql,
                    std::initializer_list<std::pair<const char*, QString>> binds) {
  q.close();
  q.options().paramCreate = true;
  q.setSQL(sql);
  for (const auto& b : binds) BindText(q.paramByName(QString::fromLatin1(b.first)), b.second);
  q.open();
  return !q.eof();
}

}  // namespace kx::sqltext
