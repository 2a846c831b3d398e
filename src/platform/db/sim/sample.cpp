// The sample database behind "<SAMPLE>": SCOTT's and HR's classic tables
// with constraints, indexes, comments and rows, and one object of each kind
// the object list shows.
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/packages/blockrun.h"
#include <QDateTime>
#include <QUuid>

namespace kx::db::sim {

std::vector<UserDef> Server::sampleUsers() {
  // The sample's logons; tests and the logon dialog's "<SAMPLE>" use these.
  std::vector<UserDef> u(3);
  u[0].name = QStringLiteral("SCOTT");
  u[0].password = QStringLiteral("TIGER");
  u[1].name = QStringLiteral("HR");
  u[1].password = QStringLiteral("HR");
  u[2].name = QStringLiteral("SYSTEM");
  u[2].password = QStringLiteral("MANAGER");
  u[2].dba = true;
  u[2].sysdba = true;
  u[2].defaultTablespace = QStringLiteral("SYSTEM");
  return u;
}

static QDateTime dt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

std::shared_ptr<Server> makeSample() { return makeSampleServer(); }

std::shared_ptr<Server> makeSampleServer(const ServerSettings& settings) {
  auto s = std::make_shared<Server>(settings);
  if (s->reopened()) return s;   // the store of an earlier run, with the user's work
  for (const UserDef& u : Server::sampleUsers()) s->addUser(u);

  TableDef dept;
  dept.owner = QStringLiteral("SCOTT");
  dept.name = QStringLiteral("DEPT");
  dept.comment = QStringLiteral("部門");
  dept.columns = {{QStringLiteral("DEPTNO"), QStringLiteral("NUMBER(2)"), false, {}, QStringLiteral("部門番号")},
                  {QStringLiteral("DNAME"), QStringLiteral("VARCHAR2(14)"), true, {}, QStringLiteral("部門名")},
                  {QStringLiteral("LOC"), QStringLiteral("VARCHAR2(13)"), true, {}, QStringLiteral("所在地")}};
  dept.pkName = QStringLiteral("PK_DEPT");
  dept.primaryKey = {QStringLiteral("DEPTNO")};
  dept.rows = {{10, QStringLiteral("ACCOUNTING"), QStringLiteral("NEW YORK")},
               {20, QStringLiteral("RESEARCH"), QStringLiteral("DALLAS")},
               {30, QStringLiteral("SALES"), QStringLiteral("CHICAGO")},
               {40, QStringLiteral("OPERATIONS"), QStringLiteral("BOSTON")}};
  s->addTable(dept);

  TableDef emp;
  emp.owner = QStringLiteral("SCOTT");
  emp.name = QStringLiteral("EMP");
  emp.comment = QStringLiteral("社員");
  emp.columns = {{QStringLiteral("EMPNO"), QStringLiteral("NUMBER(4)"), false, {}, QStringLiteral("社員番号")},
                 {QStringLiteral("ENAME"), QStringLiteral("VARCHAR2(10)"), true, {}, QStringLiteral("社員名")},
                 {QStringLiteral("JOB"), QStringLiteral("VARCHAR2(9)"), true, {}, {}},
                 {QStringLiteral("MGR"), QStringLiteral("NUMBER(4)"), true, {}, {}},
                 {QStringLiteral("HIREDATE"), QStringLiteral("DATE"), true, {}, {}},
                 {QStringLiteral("SAL"), QStringLiteral("NUMBER(7,2)"), true, {}, {}},
                 {QStringLiteral("COMM"), QStringLiteral("NUMBER(7,2)"), true, {}, {}},
                 {QStringLiteral("DEPTNO"), QStringLiteral("NUMBER(2)"), true, {}, {}}};
  emp.pkName = QStringLiteral("PK_EMP");
  emp.primaryKey = {QStringLiteral("EMPNO")};
  emp.foreignKeys = {{QStringLiteral("FK_DEPTNO"), {QStringLiteral("DEPTNO")}, QStringLiteral("SCOTT"), QStringLiteral("DEPT"), QStringLiteral("PK_DEPT")}};
  emp.indexes = {{QStringLiteral("EMP_ENAME_IX"), {QStringLiteral("ENAME")}, false}};
  const QVariant N;
  emp.rows = {{7369, "SMITH", "CLERK", 7902, dt(1980, 12, 17), 800, N, 20},
              {7499, "ALLEN", "SALESMAN", 7698, dt(1981, 2, 20), 1600, 300, 30},
              {7521, "WARD", "SALESMAN", 7698, dt(1981, 2, 22), 1250, 500, 30},
              {7566, "JONES", "MANAGER", 7839, dt(1981, 4, 2), 2975, N, 20},
              {7654, "MARTIN", "SALESMAN", 7698, dt(1981, 9, 28), 1250, 1400, 30},
              {7698, "BLAKE", "MANAGER", 7839, dt(1981, 5, 1), 2850, N, 30},
              {7782, "CLARK", "MANAGER", 7839, dt(1981, 6, 9), 2450, N, 10},
              {7788, "SCOTT", "ANALYST", 7566, dt(1987, 4, 19), 3000, N, 20},
              {7839, "KING", "PRESIDENT", N, dt(1981, 11, 17), 5000, N, 10},
              {7844, "TURNER", "SALESMAN", 7698, dt(1981, 9, 8), 1500, 0, 30},
              {7876, "ADAMS", "CLERK", 7788, dt(1987, 5, 23), 1100, N, 20},
              {7900, "JAMES", "CLERK", 7698, dt(1981, 12, 3), 950, N, 30},
              {7902, "FORD", "ANALYST", 7566, dt(1981, 12, 3), 3000, N, 20},
              {7934, "MILLER", "CLERK", 7782, dt(1982, 1, 23), 1300, N, 10}};
  s->addTable(emp);

  TableDef bonus;
  bonus.owner = QStringLiteral("SCOTT");
  bonus.name = QStringLiteral("BONUS");
  bonus.columns = {{QStringLiteral("ENAME"), QStringLiteral("VARCHAR2(10)")}, {QStringLiteral("JOB"), QStringLiteral("VARCHAR2(9)")},
                   {QStringLiteral("SAL"), QStringLiteral("NUMBER")}, {QStringLiteral("COMM"), QStringLiteral("NUMBER")}};
  s->addTable(bonus);

  TableDef salgrade;
  salgrade.owner = QStringLiteral("SCOTT");
  salgrade.name = QStringLiteral("SALGRADE");
  salgrade.columns = {{QStringLiteral("GRADE"), QStringLiteral("NUMBER")}, {QStringLiteral("LOSAL"), QStringLiteral("NUMBER")},
                      {QStringLiteral("HISAL"), QStringLiteral("NUMBER")}};
  salgrade.rows = {{1, 700, 1200}, {2, 1201, 1400}, {3, 1401, 2000}, {4, 2001, 3000}, {5, 3001, 9999}};
  s->addTable(salgrade);

  TableDef notes;
  notes.owner = QStringLiteral("SCOTT");
  notes.name = QStringLiteral("DOCS");
  notes.comment = QStringLiteral("LOB を持つ表");
  notes.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER(9)"), false},
                   {QStringLiteral("TITLE"), QStringLiteral("NVARCHAR2(50)")},
                   {QStringLiteral("BODY"), QStringLiteral("CLOB")},
                   {QStringLiteral("IMAGE"), QStringLiteral("BLOB")},
                   {QStringLiteral("TAG"), QStringLiteral("RAW(16)")},
                   {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(20 CHAR)")}};
  notes.pkName = QStringLiteral("PK_DOCS");
  notes.primaryKey = {QStringLiteral("ID")};
  notes.checks = {{QStringLiteral("CK_DOCS_ID"), QStringLiteral("ID > 0")}};
  s->addTable(notes);

  s->addView(QStringLiteral("SCOTT"), QStringLiteral("EMP_DEPT_V"),
             QStringLiteral("SELECT E.EMPNO, E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO"), QStringLiteral("社員と部門"));
  s->addSequence(QStringLiteral("SCOTT"), QStringLiteral("EMP_SEQ"), 1, QStringLiteral("9999"), 1, 8000);
  s->addSynonym(QStringLiteral("SCOTT"), QStringLiteral("EMPLOYEE"), QStringLiteral("SCOTT"), QStringLiteral("EMP"));
  s->addSynonym(QStringLiteral("PUBLIC"), QStringLiteral("DEPARTMENTS_ALL"), QStringLiteral("SCOTT"), QStringLiteral("DEPT"));
  s->addSource(QStringLiteral("SCOTT"), QStringLiteral("RAISE_SAL"), QStringLiteral("PROCEDURE"),
               QStringLiteral("PROCEDURE RAISE_SAL(P_EMPNO IN NUMBER, P_PCT IN NUMBER) IS\nBEGIN\n  UPDATE EMP SET SAL = SAL * (1 + P_PCT / 100) WHERE EMPNO = P_EMPNO;\nEND;"));
  s->addSource(QStringLiteral("SCOTT"), QStringLiteral("GET_DNAME"), QStringLiteral("FUNCTION"),
               QStringLiteral("FUNCTION GET_DNAME(P_DEPTNO IN NUMBER) RETURN VARCHAR2 IS\n  V DEPT.DNAME%TYPE;\nBEGIN\n  SELECT DNAME INTO V FROM DEPT WHERE DEPTNO = P_DEPTNO;\n  RETURN V;\nEND;"));
  s->addSource(QStringLiteral("SCOTT"), QStringLiteral("EMP_PKG"), QStringLiteral("PACKAGE"),
               QStringLiteral("PACKAGE EMP_PKG IS\n  FUNCTION HEADCOUNT(P_DEPTNO NUMBER) RETURN NUMBER;\nEND EMP_PKG;"));
  s->addSource(QStringLiteral("SCOTT"), QStringLiteral("EMP_PKG"), QStringLiteral("PACKAGE BODY"),
               QStringLiteral("PACKAGE BODY EMP_PKG IS\n  FUNCTION HEADCOUNT(P_DEPTNO NUMBER) RETURN NUMBER IS\n    N NUMBER;\n  BEGIN\n    SELECT COUNT(*) INTO N FROM EMP WHERE DEPTNO = P_DEPTNO;\n    RETURN N;\n  END;\nEND EMP_PKG;"));
  s->addSource(QStringLiteral("SCOTT"), QStringLiteral("ADDRESS_T"), QStringLiteral("TYPE"),
               QStringLiteral("TYPE ADDRESS_T AS OBJECT (STREET VARCHAR2(40), CITY VARCHAR2(20));"));
  s->insertRow(QStringLiteral("DBA_TYPES"), {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")}, {QStringLiteral("TYPE_NAME"), QStringLiteral("ADDRESS_T")},
                                             {QStringLiteral("TYPE_OID"), QStringLiteral("00")}, {QStringLiteral("TYPECODE"), QStringLiteral("OBJECT")},
                                             {QStringLiteral("ATTRIBUTES"), 2}, {QStringLiteral("METHODS"), 0}, {QStringLiteral("PREDEFINED"), QStringLiteral("NO")},
                                             {QStringLiteral("INCOMPLETE"), QStringLiteral("NO")}, {QStringLiteral("FINAL"), QStringLiteral("YES")},
                                             {QStringLiteral("INSTANTIABLE"), QStringLiteral("YES")}});
  s->addSource(QStringLiteral("SCOTT"), QStringLiteral("BROKEN_PROC"), QStringLiteral("PROCEDURE"),
               QStringLiteral("PROCEDURE BROKEN_PROC IS\nBEGIN\n  NULL\nEND;"), false);
  s->addTrigger(QStringLiteral("SCOTT"), QStringLiteral("EMP_BIU"), QStringLiteral("EMP"), QStringLiteral("BEFORE EACH ROW"),
                QStringLiteral("INSERT OR UPDATE"), QStringLiteral("BEGIN\n  :NEW.ENAME := UPPER(:NEW.ENAME);\nEND;"));
  s->addDbLink(QStringLiteral("SCOTT"), QStringLiteral("REMOTE.EXAMPLE.COM"), QStringLiteral("SCOTT"), QStringLiteral("remote"));
  s->addDirectory(QStringLiteral("DATA_PUMP_DIR"), QStringLiteral("/u01/app/oracle/admin/orcl/dpdump/"));

  TableDef regions;
  regions.owner = QStringLiteral("HR");
  regions.name = QStringLiteral("REGIONS");
  regions.columns = {{QStringLiteral("REGION_ID"), QStringLiteral("NUMBER"), false}, {QStringLiteral("REGION_NAME"), QStringLiteral("VARCHAR2(25)")}};
  regions.pkName = QStringLiteral("REG_ID_PK");
  regions.primaryKey = {QStringLiteral("REGION_ID")};
  regions.rows = {{1, "Europe"}, {2, "Americas"}, {3, "Asia"}, {4, "Middle East and Africa"}};
  s->addTable(regions);

  TableDef countries;
  countries.owner = QStringLiteral("HR");
  countries.name = QStringLiteral("COUNTRIES");
  countries.comment = QStringLiteral("country table");
  countries.columns = {{QStringLiteral("COUNTRY_ID"), QStringLiteral("CHAR(2)"), false},
                       {QStringLiteral("COUNTRY_NAME"), QStringLiteral("VARCHAR2(40)")},
                       {QStringLiteral("REGION_ID"), QStringLiteral("NUMBER")}};
  countries.pkName = QStringLiteral("COUNTRY_C_ID_PK");
  countries.primaryKey = {QStringLiteral("COUNTRY_ID")};
  countries.foreignKeys = {{QStringLiteral("COUNTR_REG_FK"), {QStringLiteral("REGION_ID")}, QStringLiteral("HR"), QStringLiteral("REGIONS"), QStringLiteral("REG_ID_PK")}};
  countries.rows = {{"JP", "Japan", 3}, {"US", "United States of America", 2}, {"UK", "United Kingdom", 1}};
  s->addTable(countries);
  s->addSequence(QStringLiteral("HR"), QStringLiteral("LOCATIONS_SEQ"), 1, QStringLiteral("9900"), 100, 3300);
  // HR shares its tables with SCOTT, and SCOTT reads the DBA_ and V$ views
  // through SELECT_CATALOG_ROLE: the sample's everyday logon sees other
  // users' objects and the instance, as a developer account usually does
  const bool v12 = s->settings().versionNumber() >= 12010000;
  for (const char* t : {"REGIONS", "COUNTRIES"}) {
    QVariantMap g{{"GRANTEE", "SCOTT"}, {"OWNER", "HR"}, {"TABLE_NAME", t}, {"GRANTOR", "HR"}, {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}};
    if (v12) g.insert(QStringLiteral("TYPE"), QStringLiteral("TABLE"));
    s->insertRow(QStringLiteral("DBA_TAB_PRIVS"), g);
  }
  // and exports through the Data Pump directory
  for (const char* p : {"READ", "WRITE"}) {
    QVariantMap g{{"GRANTEE", "SCOTT"}, {"OWNER", "SYS"}, {"TABLE_NAME", "DATA_PUMP_DIR"}, {"GRANTOR", "SYS"}, {"PRIVILEGE", p}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}};
    if (v12) g.insert(QStringLiteral("TYPE"), QStringLiteral("DIRECTORY"));
    s->insertRow(QStringLiteral("DBA_TAB_PRIVS"), g);
  }
  s->grantRole(QStringLiteral("SCOTT"), QStringLiteral("SELECT_CATALOG_ROLE"));
  // scheduler jobs, chains (the rules engine's three) and credentials of his own
  QStringList schedulerPrivs = {QStringLiteral("CREATE JOB"), QStringLiteral("CREATE RULE"), QStringLiteral("CREATE RULE SET"),
                                QStringLiteral("CREATE EVALUATION CONTEXT")};
  if (v12) schedulerPrivs << QStringLiteral("CREATE CREDENTIAL");
  for (const QString& p : schedulerPrivs) {
    QVariantMap g{{"GRANTEE", "SCOTT"}, {"PRIVILEGE", p}, {"ADMIN_OPTION", "NO"}};
    if (v12) g.insert(QStringLiteral("COMMON"), QStringLiteral("NO"));
    s->insertRow(QStringLiteral("DBA_SYS_PRIVS"), g);
  }
  // one of each scheduler object of his own, so that no tab of the scheduler opens empty;
  // the job stays disabled (the stand-in runs none) and the credential's password is random
  if (s->settings().versionNumber() >= 10010000) {
    QString calls = QStringLiteral(
        "BEGIN\n"
        "DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'RAISE_SAL_PROG', program_type => 'STORED_PROCEDURE', program_action => 'SCOTT.RAISE_SAL',"
        " number_of_arguments => 2, comments => 'Raises one salary');\n"
        "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RAISE_SAL_PROG', argument_position => 1, argument_name => 'P_EMPNO',"
        " argument_type => 'NUMBER', default_value => '7369');\n"
        "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RAISE_SAL_PROG', argument_position => 2, argument_name => 'P_PCT',"
        " argument_type => 'NUMBER', default_value => '10');\n"
        "DBMS_SCHEDULER.ENABLE(name => 'RAISE_SAL_PROG');\n"
        "DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => 'NIGHTLY', repeat_interval => 'FREQ=DAILY;BYHOUR=2;BYMINUTE=0;BYSECOND=0',"
        " comments => 'Every night at two');\n"
        "DBMS_SCHEDULER.CREATE_JOB(job_name => 'RAISE_SAL_JOB', program_name => 'RAISE_SAL_PROG', schedule_name => 'NIGHTLY', enabled => FALSE,"
        " auto_drop => FALSE, comments => 'Nightly raise');\n");
    if (s->settings().versionNumber() >= 11010000)
      calls += QStringLiteral("%1.CREATE_CREDENTIAL(credential_name => 'SCOTT_OS', username => 'scott', password => '%2');\n")
                   .arg(v12 ? QStringLiteral("DBMS_CREDENTIAL") : QStringLiteral("DBMS_SCHEDULER"), QUuid::createUuid().toString(QUuid::Id128));
    pkg::runAsUser(*s->impl(), QStringLiteral("SCOTT"), calls + QStringLiteral("END;"));
  }
  // only now is the store whole: a kill before here has it made again next time
  s->markStoreComplete();
  return s;
}

}  // namespace kx::db::sim
