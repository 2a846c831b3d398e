#pragma once
// A dictionary of the sample's EMP, DEPT and DUAL for tests that call the
// stand-in's front-end directly (no server): whether it generates a form
// itself or leaves it to the older translation.
#include "platform/db/sim/sql/frontend.h"

namespace kx::db::test {

inline sim::sql::Catalog sampleCatalog() {
  using namespace kx::db::sim::sql;
  Catalog cat;
  cat.schema = QStringLiteral("SCOTT");
  cat.findTable = [](const QString&, const QString& name, TableRef& out) {
    out.owner = QStringLiteral("SCOTT");
    out.table = name;
    auto col = [&](const char* n, const char* t) { out.columns.push_back({QString::fromLatin1(n), parseTypeText(QString::fromLatin1(t)), {}}); };
    if (name == QLatin1String("EMP")) {
      col("EMPNO", "NUMBER(4)"); col("ENAME", "VARCHAR2(10)"); col("JOB", "VARCHAR2(9)"); col("MGR", "NUMBER(4)");
      col("SAL", "NUMBER(7,2)"); col("COMM", "NUMBER(7,2)"); col("DEPTNO", "NUMBER(2)");
      return true;
    }
    if (name == QLatin1String("DEPT")) {
      col("DEPTNO", "NUMBER(2)"); col("DNAME", "VARCHAR2(14)"); col("LOC", "VARCHAR2(13)");
      return true;
    }
    if (name == QLatin1String("DUAL")) {
      out.owner = QStringLiteral("SYS");
      out.dictionary = true;
      col("DUMMY", "VARCHAR2(1)");
      return true;
    }
    return false;
  };
  return cat;
}

// Empty when the front-end generates the statement itself; else why not.
inline std::string notGenerated(const QString& sql) {
  using namespace kx::db::sim::sql;
  try {
    const FrontResult r = runFrontEnd(sql, sampleCatalog());
    return r.generated ? std::string() : "sent elsewhere: " + r.why.toStdString();
  } catch (const SqlError& e) {
    return "ORA-" + std::to_string(e.code) + ": " + e.text.toStdString();
  } catch (const NotHandled& n) {
    return "refused: " + n.what.toStdString();
  }
}

}  // namespace kx::db::test
