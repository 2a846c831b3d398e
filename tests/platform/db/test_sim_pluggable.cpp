// Pluggable databases on a container-mode stand-in: what the root's views
// show of the containers and their files, and the life of a PDB through
// CREATE, ALTER and DROP PLUGGABLE DATABASE. Expected values follow Oracle
// Database Reference (V$PDBS: the seed and every PDB, SNAPSHOT_PARENT_CON_ID
// and BLOCK_SIZE from 12.1.0.2, SNAPSHOT_PARENT_CON_ID 0 unless a snapshot
// clone; V$CONTAINERS: TOTAL_SIZE 0 while a PDB is closed; CON_ID 1 for the
// root's rows, n for a container's; V$DATAFILE_HEADER: one row per data file
// with FORMAT 10; DB_CREATE_FILE_DEST: the folder must already exist), SQL
// Language Reference (CREATE PLUGGABLE DATABASE: new PDB mounted, status NEW,
// opened read write first, CREATE PLUGGABLE DATABASE privilege; ALTER and DROP
// PLUGGABLE DATABASE: AS SYSDBA or AS SYSOPER in the root, KEEP DATAFILES only
// after an unplug, a PDB dropped only while mounted or unplugged; 12.1 clones
// a source open read only) and Error Messages (ORA-01031, 02097 with 01261,
// 65012, 65016, 65017, 65025, 65040, 65081, 65085, 65118, 65148, 65165, 65179,
// 65343).
#include "simfixture.h"
#include <QRegularExpression>

using namespace kx::db;

namespace {

class Pluggable : public ::testing::Test {
 protected:
  void start(const QString& version = QStringLiteral("19.0.0.0.0"), sim::DbKind kind = sim::DbKind::Container) {
    sim::ServerSettings s;
    s.version = version;
    if (!version.startsWith(QLatin1String("19"))) s.versionFull = version;
    s.kind = kind;
    s.sysPassword = QStringLiteral("Kx-sys-1");
    server = sim::makeSampleServer(s);
    name = QStringLiteral("PDB_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    sys.params().add(QStringLiteral("User_Name=SYS"));
    sys.params().add(QStringLiteral("Password=Kx-sys-1"));
    sys.params().add(QStringLiteral("Database=") + name);
    sys.params().add(QStringLiteral("AuthMode=SysDBA"));
    sys.open();
    test::logonTo(system, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  }
  void TearDown() override {
    sys.close();
    system.close();
    if (!name.isEmpty()) sim::Server::unregisterDatabase(name);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  // "ok", "ORA-nnnnn", or a query's rows (fields "|", rows ";", NULL "-")
  QString on(Connection& c, const QString& sql) {
    try {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(sql);
      if (sql.startsWith(QLatin1String("SELECT"))) {
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next()) {
          QStringList f;
          for (int i = 0; i < q.fieldCount(); ++i) f << (q.field(i).isNull() ? QStringLiteral("-") : q.field(i).asString());
          rows << f.join(u'|');
        }
        return rows.join(u';');
      }
      q.execute();
      return QStringLiteral("ok");
    } catch (const EOCINativeException& e) {
      return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
    }
  }
  QString as(const QString& sql) { return on(sys, sql); }
  QString message(Connection& c, const QString& sql) { return test::messageOn(c, sql); }

  std::shared_ptr<sim::Server> server;
  QString name;
  Connection sys, system;
};

struct PdbStep {
  const char* sql;
  const char* expected;
};

TEST_F(Pluggable, TheRootSeesTheSeedAndEveryContainersFiles) {
  start();
  const PdbStep steps[] = {
      {"SELECT CON_ID, NAME, OPEN_MODE, RESTRICTED, SNAPSHOT_PARENT_CON_ID, BLOCK_SIZE, RECOVERY_STATUS FROM V$PDBS ORDER BY CON_ID",
       "2|PDB$SEED|READ ONLY|NO|0|8192|ENABLED;3|ORCLPDB1|READ WRITE|NO|0|8192|ENABLED"},
      {"SELECT CON_ID, NAME FROM V$CONTAINERS ORDER BY CON_ID", "1|CDB$ROOT;2|PDB$SEED;3|ORCLPDB1"},
      {"SELECT PDB_ID, PDB_NAME, STATUS FROM CDB_PDBS ORDER BY PDB_ID", "2|PDB$SEED|NORMAL;3|ORCLPDB1|NORMAL"},
      {"SELECT COUNT(*) FROM V$PDBS V, DBA_PDBS D WHERE V.DBID = D.DBID AND V.CON_UID = D.CON_UID", "2"},
      {"SELECT LENGTH(RAWTOHEX(GUID)) FROM V$PDBS WHERE CON_ID = 2", "32"},
      // the files of the root, the seed and the PDB, each with its container
      {"SELECT CON_ID, COUNT(*) FROM V$DATAFILE GROUP BY CON_ID ORDER BY CON_ID", "1|4;2|3;3|4"},
      {"SELECT CON_ID, COUNT(*) FROM V$TEMPFILE GROUP BY CON_ID ORDER BY CON_ID", "1|1;2|1;3|1"},
      {"SELECT CON_ID, NAME FROM V$TABLESPACE WHERE CON_ID = 2 ORDER BY \"TS#\"", "2|SYSTEM;2|SYSAUX;2|UNDOTBS1;2|TEMP"},
      {"SELECT NAME FROM V$DATAFILE WHERE CON_ID = 2 ORDER BY \"FILE#\"",
       "/u01/app/oracle/oradata/ORCL/pdbseed/system01.dbf;/u01/app/oracle/oradata/ORCL/pdbseed/sysaux01.dbf;"
       "/u01/app/oracle/oradata/ORCL/pdbseed/undotbs01.dbf"},
      // the DBA_ views are the root's own; CDB_ views add the other containers'
      {"SELECT COUNT(*) FROM DBA_DATA_FILES", "4"},
      {"SELECT CON_ID, COUNT(*) FROM CDB_DATA_FILES GROUP BY CON_ID ORDER BY CON_ID", "1|4;2|3;3|4"},
      {"SELECT CON_ID, TABLESPACE_NAME FROM CDB_TEMP_FILES ORDER BY CON_ID", "1|TEMP;2|TEMP;3|TEMP"},
      {"SELECT COUNT(*) FROM (SELECT \"FILE#\" FROM V$DATAFILE GROUP BY \"FILE#\" HAVING COUNT(*) > 1)", "0"},
      // a header per data file, its tablespace from its own container
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER", "11"},
      {"SELECT COUNT(*) FROM V$DATAFILE_HEADER H, V$DATAFILE F WHERE H.\"FILE#\" = F.\"FILE#\" AND H.NAME = F.NAME AND H.CON_ID = F.CON_ID", "11"},
      {"SELECT TABLESPACE_NAME, FORMAT, STATUS FROM V$DATAFILE_HEADER WHERE NAME LIKE '%ORCLPDB1/users01.dbf'", "USERS|10|ONLINE"},
  };
  for (const PdbStep& s : steps) EXPECT_EQ(as(QString::fromUtf8(s.sql)), QString::fromUtf8(s.expected)) << s.sql;
  // the root's own tablespace work leaves the other containers' files alone
  EXPECT_EQ(as("ALTER TABLESPACE USERS OFFLINE"), "ok");
  EXPECT_EQ(as("SELECT STATUS FROM V$DATAFILE WHERE NAME LIKE '%ORCLPDB1/users01.dbf'"), "ONLINE");
  EXPECT_EQ(as("CREATE TABLESPACE T2 DATAFILE '/u01/app/oracle/oradata/ORCL/t201.dbf' SIZE 10M"), "ok");
  EXPECT_EQ(as("SELECT COUNT(*) FROM (SELECT \"FILE#\" FROM V$DATAFILE GROUP BY \"FILE#\" HAVING COUNT(*) > 1)"), "0");
  EXPECT_EQ(as("DROP TABLESPACE T2 INCLUDING CONTENTS AND DATAFILES"), "ok");
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$DATAFILE WHERE CON_ID = 3"), "4");
}

TEST_F(Pluggable, ColumnsByVersion) {
  start(QStringLiteral("12.1.0.1.0"));
  EXPECT_EQ(as("SELECT SNAPSHOT_PARENT_CON_ID FROM V$PDBS"), "ORA-00904");
  EXPECT_EQ(as("SELECT BLOCK_SIZE FROM V$PDBS"), "ORA-00904");
  // 12.1 kept one undo for the whole container: the seed has none of its own
  EXPECT_EQ(as("SELECT NAME FROM V$TABLESPACE WHERE CON_ID = 2 ORDER BY \"TS#\""), "SYSTEM;SYSAUX;TEMP");
  EXPECT_EQ(as("SELECT NAME, OPEN_MODE FROM V$PDBS ORDER BY CON_ID"), "PDB$SEED|READ ONLY;ORCLPDB1|READ WRITE");
}

TEST_F(Pluggable, APdbFromTheSeedThroughItsLife) {
  start();
  const QString dest = QStringLiteral("/u01/app/oracle/oradata");
  const PdbStep steps[] = {
      // only an administrative connection changes a PDB's state
      {"ALTER PLUGGABLE DATABASE ORCLPDB1 CLOSE", "ok"},
      {"ALTER PLUGGABLE DATABASE PDB$SEED CLOSE", "ORA-65017"},
      {"DROP PLUGGABLE DATABASE PDB$SEED INCLUDING DATAFILES", "ORA-65017"},
      // no place for the copies of the seed's files
      {"CREATE PLUGGABLE DATABASE PDB2 ADMIN USER PDBADMIN IDENTIFIED BY Pw1", "ORA-65016"},
      {"CREATE PLUGGABLE DATABASE ORCLPDB1 ADMIN USER PDBADMIN IDENTIFIED BY Pw1 CREATE_FILE_DEST = '/u01/app/oracle/oradata'", "ORA-65012"},
      {"CREATE PLUGGABLE DATABASE PDB2 ADMIN USER PDBADMIN IDENTIFIED BY Pw1 CREATE_FILE_DEST = '/u09/none'", "ORA-65165"},
      {"CREATE PLUGGABLE DATABASE PDB2 ADMIN USER PDBADMIN IDENTIFIED BY Pw1 STORAGE (MAXSIZE UNLIMITED MAX_SHARED_TEMP_SIZE 500M) "
       "CREATE_FILE_DEST = '/u01/app/oracle/oradata'",
       "ok"},
      {"SELECT NAME, OPEN_MODE, RESTRICTED, TOTAL_SIZE FROM V$PDBS WHERE NAME = 'PDB2'", "PDB2|MOUNTED|-|0"},
      {"SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'", "NEW"},
      {"SELECT COUNT(*) FROM V$DATAFILE F, V$PDBS P WHERE F.CON_ID = P.CON_ID AND P.NAME = 'PDB2'", "3"},
      // a new PDB opens read write first
      {"ALTER PLUGGABLE DATABASE PDB2 OPEN READ ONLY", "ORA-65085"},
      {"DROP PLUGGABLE DATABASE PDB2 KEEP DATAFILES", "ORA-65179"},
      {"ALTER PLUGGABLE DATABASE PDB2 OPEN", "ok"},
      {"SELECT OPEN_MODE, RESTRICTED FROM V$PDBS WHERE NAME = 'PDB2'", "READ WRITE|NO"},
      {"SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'", "NORMAL"},
      {"SELECT CASE WHEN TOTAL_SIZE = (SELECT SUM(BYTES) FROM V$DATAFILE WHERE CON_ID = P.CON_ID) + "
       "(SELECT SUM(BYTES) FROM V$TEMPFILE WHERE CON_ID = P.CON_ID) THEN 'files' END FROM V$PDBS P WHERE NAME = 'PDB2'",
       "files"},
      // UPGRADE opens it in migrate mode; no FORCE to or from it
      {"ALTER PLUGGABLE DATABASE PDB2 OPEN UPGRADE FORCE", "ORA-65148"},
      {"ALTER PLUGGABLE DATABASE PDB2 CLOSE", "ok"},
      {"ALTER PLUGGABLE DATABASE PDB2 OPEN UPGRADE", "ok"},
      {"SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB2'", "MIGRATE"},
      {"ALTER PLUGGABLE DATABASE PDB2 OPEN READ WRITE FORCE", "ORA-65148"},
      {"ALTER PLUGGABLE DATABASE PDB2 CLOSE", "ok"},
      {"ALTER PLUGGABLE DATABASE PDB2 OPEN READ ONLY RESTRICTED", "ok"},
      {"SELECT OPEN_MODE, RESTRICTED FROM V$PDBS WHERE NAME = 'PDB2'", "READ ONLY|YES"},
      {"ALTER PLUGGABLE DATABASE PDB2 UNPLUG INTO '/tmp/pdb2.xml'", "ORA-65025"},
      {"DROP PLUGGABLE DATABASE PDB2 INCLUDING DATAFILES", "ORA-65025"},
      {"ALTER PLUGGABLE DATABASE PDB2 CLOSE IMMEDIATE", "ok"},
      {"SELECT OPEN_MODE, RESTRICTED, TOTAL_SIZE FROM V$PDBS WHERE NAME = 'PDB2'", "MOUNTED|-|0"},
      {"ALTER PLUGGABLE DATABASE PDB2 UNPLUG INTO '/tmp/pdb2.xml'", "ok"},
      {"SELECT STATUS FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'", "UNPLUGGED"},
      {"ALTER PLUGGABLE DATABASE PDB2 UNPLUG INTO '/tmp/pdb2b.xml'", "ORA-65343"},
      {"DROP PLUGGABLE DATABASE PDB2 KEEP DATAFILES", "ok"},
      {"SELECT COUNT(*) FROM V$PDBS WHERE NAME = 'PDB2'", "0"},
      {"SELECT COUNT(*) FROM DBA_PDBS WHERE PDB_NAME = 'PDB2'", "0"},
      {"SELECT CON_ID, COUNT(*) FROM V$DATAFILE GROUP BY CON_ID ORDER BY CON_ID", "1|4;2|3;3|4"},
  };
  for (const PdbStep& s : steps) EXPECT_EQ(as(QString::fromUtf8(s.sql)), QString::fromUtf8(s.expected)) << s.sql;
  Q_UNUSED(dest);
  // SYSTEM holds CREATE PLUGGABLE DATABASE through DBA, but is not AS SYSDBA
  EXPECT_EQ(on(system, "ALTER PLUGGABLE DATABASE ORCLPDB1 OPEN"), "ORA-01031");
  EXPECT_EQ(on(system, "DROP PLUGGABLE DATABASE ORCLPDB1 INCLUDING DATAFILES"), "ORA-01031");
  EXPECT_EQ(message(sys, "DROP PLUGGABLE DATABASE ORCLPDB1 KEEP DATAFILES"),
            "ORA-65179: cannot keep datafiles for a pluggable database that is not unplugged");
}

TEST_F(Pluggable, FileNamesOfTheCopies) {
  start();
  // Oracle Managed Files: <destination>/<DB_UNIQUE_NAME>/<GUID>/datafile/o1_mf_<tablespace>_<unique>_.dbf
  ASSERT_EQ(as("CREATE PLUGGABLE DATABASE PDB4 ADMIN USER A1 IDENTIFIED BY Pw1 DEFAULT TABLESPACE APPS "
               "CREATE_FILE_DEST = '/u01/app/oracle/oradata/'"),
            "ok");
  const QString guid = as("SELECT RAWTOHEX(GUID) FROM V$PDBS WHERE NAME = 'PDB4'");
  ASSERT_EQ(guid.size(), 32);
  const QStringList files = as("SELECT F.NAME FROM V$DATAFILE F, V$PDBS P WHERE F.CON_ID = P.CON_ID AND P.NAME = 'PDB4' ORDER BY F.\"FILE#\"").split(u';');
  ASSERT_EQ(files.size(), 4);
  const QRegularExpression omf(QStringLiteral("^/u01/app/oracle/oradata/ORCL/%1/datafile/o1_mf_(system|sysaux|undotbs1|apps)_[a-z0-9]{8}_\\.dbf$").arg(guid));
  for (const QString& f : files) EXPECT_TRUE(omf.match(f).hasMatch()) << f.toStdString();
  EXPECT_TRUE(files.last().contains("o1_mf_apps_"));
  const QString temp = as("SELECT T.NAME FROM V$TEMPFILE T, V$PDBS P WHERE T.CON_ID = P.CON_ID AND P.NAME = 'PDB4'");
  EXPECT_TRUE(temp.startsWith("/u01/app/oracle/oradata/ORCL/" + guid + "/datafile/o1_mf_temp_") && temp.endsWith("_.tmp")) << temp.toStdString();

  // FILE_NAME_CONVERT: the first pattern found in a name is replaced
  ASSERT_EQ(as("CREATE PLUGGABLE DATABASE PDB5 ADMIN USER A1 IDENTIFIED BY Pw1 "
               "FILE_NAME_CONVERT = ('pdbseed/system01', 'pdbseed/pdb5_system01', '/pdbseed/', '/pdbseed/pdb5_')"),
            "ok");
  EXPECT_EQ(as("SELECT F.NAME FROM V$DATAFILE F, V$PDBS P WHERE F.CON_ID = P.CON_ID AND P.NAME = 'PDB5' ORDER BY F.\"FILE#\""),
            "/u01/app/oracle/oradata/ORCL/pdbseed/pdb5_system01.dbf;/u01/app/oracle/oradata/ORCL/pdbseed/pdb5_sysaux01.dbf;"
            "/u01/app/oracle/oradata/ORCL/pdbseed/pdb5_undotbs01.dbf");
  // the same names again: the files exist
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB6 ADMIN USER A1 IDENTIFIED BY Pw1 FILE_NAME_CONVERT = ('/pdbseed/', '/pdbseed/pdb5_')"),
            "ORA-03001");
  // a folder the server does not have
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB6 ADMIN USER A1 IDENTIFIED BY Pw1 FILE_NAME_CONVERT = ('/pdbseed/', '/PDB6/')"), "ORA-03001");
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$PDBS WHERE NAME = 'PDB6'"), "0");
}

TEST_F(Pluggable, ClonesOfALocalPdb) {
  start();
  // from 12.2 a PDB with local undo is cloned while open read write
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB7 FROM ORCLPDB1 CREATE_FILE_DEST = '/u01/app/oracle/oradata'"), "ok");
  EXPECT_EQ(as("SELECT T.NAME FROM V$TABLESPACE T, V$PDBS P WHERE T.CON_ID = P.CON_ID AND P.NAME = 'PDB7' ORDER BY T.\"TS#\""),
            "SYSTEM;SYSAUX;UNDOTBS1;TEMP;USERS");
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB8 FROM ORCLPDB1@LNK"), "ORA-03001");
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB8 USING '/tmp/pdb2.xml'"), "ORA-03001");
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$PDBS"), "3");
}

// A CDB_ view queried in the root shows the rows of the root and of every
// open PDB, each with its CON_ID; a mounted PDB shows none.
TEST_F(Pluggable, CdbTablespacesOfTheOpenContainers) {
  start();
  EXPECT_EQ(as("SELECT CON_ID, COUNT(*) FROM CDB_TABLESPACES GROUP BY CON_ID ORDER BY CON_ID"), "1|5;2|4;3|5");
  EXPECT_EQ(as("SELECT TABLESPACE_NAME, CONTENTS, STATUS FROM CDB_TABLESPACES WHERE CON_ID = 2 ORDER BY TABLESPACE_NAME"),
            "SYSAUX|PERMANENT|ONLINE;SYSTEM|PERMANENT|ONLINE;TEMP|TEMPORARY|ONLINE;UNDOTBS1|UNDO|ONLINE");
  EXPECT_EQ(as("ALTER PLUGGABLE DATABASE ORCLPDB1 CLOSE IMMEDIATE"), "ok");
  EXPECT_EQ(as("SELECT DISTINCT CON_ID FROM CDB_TABLESPACES ORDER BY CON_ID"), "1;2");
}

// The logging clauses, run inside the PDB (SQL Language Reference, ALTER
// PLUGGABLE DATABASE: the current container must be the PDB, which must be
// open READ WRITE RESTRICTED; Error Messages ORA-65045, 65154, 65178), read
// back from DBA_PDBS.
TEST_F(Pluggable, LoggingClausesInsideThePdb) {
  start(QStringLiteral("19.0.0.0.0"), sim::DbKind::Pluggable);
  const QString read = QStringLiteral("SELECT LOGGING, FORCE_LOGGING, FORCE_NOLOGGING FROM DBA_PDBS WHERE PDB_NAME = 'ORCLPDB1'");
  EXPECT_EQ(on(system, read), "LOGGING|NO|NO");
  EXPECT_EQ(on(system, "ALTER PLUGGABLE DATABASE NOLOGGING"), "ORA-65045");
  server->execNative(QStringLiteral("UPDATE main.V$PDBS SET RESTRICTED = 'YES'"));
  const PdbStep steps[] = {
      {"ALTER PLUGGABLE DATABASE ORCLPDB1 LOGGING", "ORA-65154"},
      {"ALTER PLUGGABLE DATABASE ORCLPDB1\r\n     NOLOGGING \r\n", "ok"},
      {"SELECT LOGGING, FORCE_LOGGING, FORCE_NOLOGGING FROM DBA_PDBS WHERE PDB_NAME = 'ORCLPDB1'", "NOLOGGING|NO|NO"},
      {"ALTER PLUGGABLE DATABASE DISABLE FORCE LOGGING", "ORA-65178"},
      {"ALTER PLUGGABLE DATABASE ORCLPDB1 ENABLE FORCE NOLOGGING", "ok"},
      {"ALTER PLUGGABLE DATABASE ORCLPDB1 ENABLE FORCE LOGGING", "ORA-65178"},
      {"ALTER PLUGGABLE DATABASE ORCLPDB1 DISABLE FORCE NOLOGGING", "ok"},
      {"ALTER PLUGGABLE DATABASE ORCLPDB1 ENABLE FORCE LOGGING", "ok"},
      {"SELECT LOGGING, FORCE_LOGGING, FORCE_NOLOGGING FROM DBA_PDBS WHERE PDB_NAME = 'ORCLPDB1'", "NOLOGGING|YES|NO"},
  };
  for (const PdbStep& st : steps) {
    SCOPED_TRACE(st.sql);
    EXPECT_EQ(on(system, QString::fromUtf8(st.sql)), QString::fromUtf8(st.expected));
  }
  // RESTRICTED SESSION and ALTER DATABASE: SCOTT holds neither
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  EXPECT_EQ(on(scott, "ALTER PLUGGABLE DATABASE LOGGING"), "ORA-01031");
  scott.close();
}

TEST_F(Pluggable, ClonesIn121NeedAReadOnlySource) {
  start(QStringLiteral("12.1.0.2.0"));
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB7 FROM ORCLPDB1 CREATE_FILE_DEST = '/u01/app/oracle/oradata'"), "ORA-65081");
  EXPECT_EQ(as("ALTER PLUGGABLE DATABASE ORCLPDB1 OPEN READ ONLY FORCE"), "ok");
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB7 FROM ORCLPDB1 CREATE_FILE_DEST = '/u01/app/oracle/oradata'"), "ok");
  EXPECT_EQ(as("SELECT NAME, OPEN_MODE FROM V$PDBS WHERE OPEN_MODE = 'READ ONLY' AND NAME <> 'PDB$SEED'"), "ORCLPDB1|READ ONLY");
}

TEST_F(Pluggable, TheSessionsFileDestination) {
  start();
  const QString read = QStringLiteral("SELECT NAME, VALUE FROM V$PARAMETER WHERE UPPER(NAME) = 'DB_CREATE_FILE_DEST'");
  EXPECT_EQ(as(read), "db_create_file_dest|-");
  EXPECT_EQ(message(sys, "ALTER SESSION SET DB_CREATE_FILE_DEST = '/u02/oradata'"),
            "ORA-02097: parameter cannot be modified because specified value is invalid\n"
            "ORA-01261: Parameter db_create_file_dest destination /u02/oradata cannot be translated");
  EXPECT_EQ(as("ALTER SESSION SET DB_CREATE_FILE_DEST = '/u01/app/oracle/oradata'"), "ok");
  EXPECT_EQ(as(read), "db_create_file_dest|/u01/app/oracle/oradata");
  EXPECT_EQ(on(system, read), "db_create_file_dest|-");   // another session keeps the instance's value
  // the session's destination places the copies
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB9 ADMIN USER A1 IDENTIFIED BY Pw1"), "ok");
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$DATAFILE F, V$PDBS P WHERE F.CON_ID = P.CON_ID AND P.NAME = 'PDB9' "
               "AND F.NAME LIKE '/u01/app/oracle/oradata/ORCL/%/datafile/o1_mf_%'"),
            "3");
  EXPECT_EQ(as("ALTER SESSION SET DB_CREATE_FILE_DEST = ''"), "ok");
  EXPECT_EQ(as(read), "db_create_file_dest|-");
  // the instance's value shows in the sessions that set none
  EXPECT_EQ(on(system, "ALTER SYSTEM SET DB_CREATE_FILE_DEST = '/u01/app/oracle'"), "ok");
  EXPECT_EQ(on(system, "SELECT VALUE, ISMODIFIED FROM V$PARAMETER WHERE NAME = 'db_create_file_dest'"), "/u01/app/oracle|SYSTEM_MOD");
  EXPECT_EQ(as(read), "db_create_file_dest|-");
  EXPECT_EQ(on(system, "ALTER SYSTEM SET DB_CREATE_FILE_DEST = ''"), "ok");
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB10 ADMIN USER A1 IDENTIFIED BY Pw1"), "ORA-65016");
}

TEST_F(Pluggable, InsideAPdb) {
  start(QStringLiteral("19.0.0.0.0"), sim::DbKind::Pluggable);
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB2 ADMIN USER A1 IDENTIFIED BY Pw1 CREATE_FILE_DEST = '/u01/app/oracle/oradata'"), "ORA-65040");
  EXPECT_EQ(as("ALTER PLUGGABLE DATABASE ORCLPDB1 UNPLUG INTO '/tmp/x.xml'"), "ORA-65040");
  EXPECT_EQ(as("ALTER PLUGGABLE DATABASE OTHERPDB CLOSE"), "ORA-65118");
  EXPECT_EQ(as("DROP PLUGGABLE DATABASE OTHERPDB INCLUDING DATAFILES"), "ORA-65040");
}

TEST_F(Pluggable, ADatabaseThatIsNoContainer) {
  start(QStringLiteral("19.0.0.0.0"), sim::DbKind::Ordinary);
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$PDBS"), "0");
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$DATAFILE_HEADER"), as("SELECT COUNT(*) FROM V$DATAFILE"));
  EXPECT_EQ(as("CREATE PLUGGABLE DATABASE PDB2 ADMIN USER A1 IDENTIFIED BY Pw1"), "ORA-03001");
}

TEST_F(Pluggable, BeforeContainers) {
  start(QStringLiteral("11.2.0.4.0"), sim::DbKind::Ordinary);
  EXPECT_EQ(as("ALTER PLUGGABLE DATABASE PDB1 OPEN"), "ORA-00940");
  EXPECT_EQ(as("DROP PLUGGABLE DATABASE PDB1 INCLUDING DATAFILES"), "ORA-00950");
  EXPECT_EQ(as("SELECT COUNT(*) FROM V$DATAFILE_HEADER WHERE FORMAT = 10"), "4");
}

}  // namespace
