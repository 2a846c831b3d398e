/*
 * Builds the SQL text, list columns, cell texts and input checks behind the container window and
 * the pluggable database dialog, with no widgets involved. The queries grow with dbVerEx at the
 * 12010002 and 12020001 thresholds, and the list columns and info rows grow at the same
 * thresholds, so callers can pair query columns with captions by position. Statement builders
 * quote object names through QuoteName and file paths through QuoteLiteral. CheckPdbInput and
 * PdbCreateSource read the same PdbCreateInput, and the builder does not repeat the checks, so it
 * relies on them having passed.
 */
#include "admin/containerlists.h"

#include <QLocale>
#include <cmath>

#include "admin/storagelists.h"
#include "common/kxutils.h"

namespace kx::admin {

// "READ WRITE" and "READ ONLY" share the open image; any other text, including an empty one or
// "MOUNTED", falls through to the mounted image.
int PdbStateImage(const QString& openMode) {
  const QString m = openMode.toUpper();
  if (m == QLatin1String("READ WRITE") || m == QLatin1String("READ ONLY")) return psOpen;
  if (m == QLatin1String("MIGRATE")) return psMigrate;
  return psMounted;
}

QString PdbTreeQuery() { return QStringLiteral("SELECT NAME, OPEN_MODE FROM V$PDBS ORDER BY CON_ID"); }

// Below 12010002 a NULL column aliased LOGGING keeps LOGGING at the same position, so the columns
// up to it are read the same way at every level.
QString PdbListQuery(int dbVerEx) {
  QString s = QStringLiteral(
      "SELECT VP.CON_ID , VP.DBID , VP.CON_UID , VP.GUID , VP.NAME , VP.OPEN_MODE , VP.RESTRICTED , VP.OPEN_TIME , "
      "VP.CREATE_SCN , VP.TOTAL_SIZE");
  s += dbVerEx >= 12010002 ? QStringLiteral(" , DP.LOGGING") : QStringLiteral(" , NULL LOGGING");
  if (dbVerEx >= 12010002) s += QStringLiteral(" , VP.BLOCK_SIZE , VP.RECOVERY_STATUS , VP.SNAPSHOT_PARENT_CON_ID");
  if (dbVerEx >= 12020001)
    s += QStringLiteral(" , DP.FORCE_LOGGING , DP.FORCE_NOLOGGING , DP.APPLICATION_ROOT , DP.APPLICATION_PDB , "
                        "DP.APPLICATION_SEED , DP.IS_PROXY_PDB");
  // Joining on both DBID and CON_UID pairs each V$PDBS row with its own DBA_PDBS row.
  s += QStringLiteral(" FROM V$PDBS VP , DBA_PDBS DP WHERE VP.DBID = DP.DBID AND VP.CON_UID = DP.CON_UID ORDER BY VP.CON_ID");
  return s;
}

// The sixth column, total size, is the only right-aligned one; from 12020001 six more captions
// follow, one for each of the six DBA_PDBS columns the list query adds at that level.
QList<PdbColumn> PdbListColumns(int dbVerEx) {
  QList<PdbColumn> c = {{QStringLiteral("ｺﾝﾃﾅID"), 60},          {QStringLiteral("PDB名"), 200},
                        {QStringLiteral("Openﾓｰﾄﾞ"), 90},        {QStringLiteral("RESTRICTED権限"), 120},
                        {QStringLiteral("開始日時"), 160},       {QStringLiteral("合計ｻｲｽﾞ"), 140, true},
                        {QStringLiteral("ﾛｸﾞ出力"), 140}};
  if (dbVerEx >= 12020001)
    c << PdbColumn{QStringLiteral("強制ﾛｸﾞ出力"), 140} << PdbColumn{QStringLiteral("強制ﾛｸﾞ出力なし"), 140}
      << PdbColumn{QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝﾙｰﾄ"), 140} << PdbColumn{QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝPDB"), 140}
      << PdbColumn{QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝSEED"), 140} << PdbColumn{QStringLiteral("ﾌﾟﾛｷｼPDB"), 140};
  return c;
}

// Reads exactly one PDB, matched by exact name through the :DB_NAME bind.
QString PdbInfoQuery(int dbVerEx) {
  QString s = QStringLiteral(
      "SELECT CON_ID , DBID , CON_UID , GUID , NAME , OPEN_MODE , RESTRICTED , OPEN_TIME , CREATE_SCN , TOTAL_SIZE");
  if (dbVerEx >= 12010002) s += QStringLiteral(" , BLOCK_SIZE , RECOVERY_STATUS , SNAPSHOT_PARENT_CON_ID");
  return s + QStringLiteral(" FROM V$PDBS WHERE 0 = 0 AND NAME = :DB_NAME");
}

// Row n names query column n of PdbInfoQuery, with rows 11 to 13 added at the same threshold as
// their three columns; the leading blank in " 1" to " 9" makes the number texts sort as text in
// numeric order.
QList<QPair<QString, QString>> PdbInfoRows(int dbVerEx) {
  QList<QPair<QString, QString>> r = {
      {QStringLiteral(" 1"), QStringLiteral("コンテナID")},       {QStringLiteral(" 2"), QStringLiteral("PDB識別子")},
      {QStringLiteral(" 3"), QStringLiteral("PDB関連識別子")},    {QStringLiteral(" 4"), QStringLiteral("PDBグローバル識別子")},
      {QStringLiteral(" 5"), QStringLiteral("PDB名")},            {QStringLiteral(" 6"), QStringLiteral("Openモード")},
      {QStringLiteral(" 7"), QStringLiteral("RESTRICTED権限")},   {QStringLiteral(" 8"), QStringLiteral("開始日時")},
      {QStringLiteral(" 9"), QStringLiteral("システム変更番号")}, {QStringLiteral("10"), QStringLiteral("合計サイズ")}};
  if (dbVerEx >= 12010002)
    r << qMakePair(QStringLiteral("11"), QStringLiteral("ブロック・サイズ"))
      << qMakePair(QStringLiteral("12"), QStringLiteral("リカバリー状態"))
      << qMakePair(QStringLiteral("13"), QStringLiteral("スナップショット・クローン"));
  return r;
}

QString PdbTotalSize(const QString& totalSize, bool notOpen) {
  // Divides by 2^30, so "1610612736" gives 1.50 and then "1.50 GB"; text that does not parse reads
  // as 0.
  const double gb = totalSize.trimmed().toDouble() / 1073741824.0;
  const QString text = QString::number(gb, 'f', 2);
  // Only the exact text "0.00" counts, so a size that rounds down to it is also shown as dashes
  // when the PDB is not open, while an open PDB shows "0.00 GB".
  if (text == QLatin1String("0.00") && notOpen) return QStringLiteral("-------");
  return text + QStringLiteral(" GB");
}

QString PdbGuidText(const QByteArray& raw) { return QString::fromLatin1(raw.toHex().toUpper()); }

QString PdbDataFileQuery(bool onePdb) {
  // In Oracle, NVL with '' leaves a NULL name NULL, so files whose container has no V$PDBS row,
  // which the left join gives a NULL name, pass neither filter.
  const QString w1 = onePdb ? QStringLiteral(" NVL( PDB1.NAME , '' ) = :DB_NAME") : QStringLiteral(" NVL( PDB1.NAME , '' ) IS NOT NULL");
  const QString w2 = onePdb ? QStringLiteral(" NVL( PDB2.NAME , '' ) = :DB_NAME") : QStringLiteral(" NVL( PDB2.NAME , '' ) IS NOT NULL");
  // Data files come from V$DATAFILE_HEADER joined to V$DATAFILE; temp files come from V$TEMPFILE
  // with their tablespace name from V$TABLESPACE. Both halves give the same aliases in the same
  // order so the UNION ALL lines up, and ORDER BY 3, 1 sorts by container id, then by file number.
  return QStringLiteral(
             "SELECT VDH.FILE# \"F_FILE_NO\" , VDH.NAME \"F_FILE_NAME\" , PDB1.CON_ID , PDB1.NAME \"F_PDB_NAME\" , "
             "VDH.TABLESPACE_NAME \"F_TBS_NAME\" , VDF.STATUS , VDF.ENABLED , VDF.BYTES \"F_FILE_SIZE\" , "
             "VDH.CREATION_TIME FROM V$DATAFILE_HEADER VDH INNER JOIN V$DATAFILE VDF ON VDH.CON_ID = VDF.CON_ID AND "
             "VDH.FILE# = VDF.FILE# LEFT JOIN V$PDBS PDB1 ON VDH.CON_ID = PDB1.CON_ID WHERE") +
         w1 +
         QStringLiteral(
             " UNION ALL SELECT VTF.FILE# \"F_FILE_NO\" , VTF.NAME \"F_FILE_NAME\" , PDB2.CON_ID , PDB2.NAME "
             "\"F_PDB_NAME\" , VTS.NAME \"F_TBS_NAME\" , VTF.STATUS , VTF.ENABLED , VTF.BYTES \"F_FILE_SIZE\" , "
             "VTF.CREATION_TIME FROM V$TEMPFILE VTF LEFT JOIN V$PDBS PDB2 ON VTF.CON_ID  = PDB2.CON_ID INNER JOIN "
             "V$TABLESPACE VTS ON VTF.CON_ID  = VTS.CON_ID AND VTF.TS#  = VTS.TS# WHERE") +
         w2 + QStringLiteral(" ORDER BY 3 , 1");
}

QString PdbFileSize(const QString& bytes, const QString& unit) {
  const double value = bytes.trimmed().toDouble() / SizeUnitDivisor(unit);
  // Whole bytes for "B", two decimals for every other unit.
  const int decimals = unit == QLatin1String("B") ? 0 : 2;
  QString digits = QString::number(std::fabs(value), 'f', decimals);
  const qsizetype dot = digits.indexOf(QLatin1Char('.'));
  // Commas go in from the right of the integer part: "1234567.00" has its dot at index 7, so
  // commas are inserted at index 4, then at index 1, giving "1,234,567.00".
  for (qsizetype i = (dot < 0 ? digits.size() : dot) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  // The sign is put back only after the digits are grouped, which keeps a comma from landing next
  // to "-".
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString PdbOpenSQL(const QString& name, const QString& openMode, bool restricted, bool force) {
  // The open mode is inserted as given, so ("P1", "READ ONLY", true, true) yields OPEN READ ONLY
  // RESTRICTED followed by FORCE.
  QString s = QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteName(name) + QStringLiteral(" OPEN ") + openMode +
              QLatin1Char(' ') + (restricted ? QStringLiteral("RESTRICTED") : QString());
  if (force) s += QStringLiteral(" FORCE");
  return s;
}

QString PdbCloseSQL(const QString& name, bool immediate) {
  return QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteName(name) + QStringLiteral(" CLOSE") +
         (immediate ? QStringLiteral(" IMMEDIATE") : QString());
}

QString PdbDropSQL(const QString& name, bool includingDatafiles) {
  // One of the two datafile clauses is always written, so the statement never falls back to the
  // database's default behaviour.
  return QStringLiteral("DROP PLUGGABLE DATABASE ") + QuoteName(name) +
         (includingDatafiles ? QStringLiteral(" INCLUDING DATAFILES") : QStringLiteral(" KEEP DATAFILES"));
}

QString PdbUnplugSQL(const QString& name, const QString& xmlFile) {
  return QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteName(name) + QStringLiteral(" UNPLUG INTO ") +
         QuoteLiteral(xmlFile);
}

QString PdbModeQuery() { return QStringLiteral("SELECT OPEN_MODE , RESTRICTED FROM V$PDBS WHERE 0 = 0 AND NAME = :DB_NAME"); }

namespace {

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

// Checks run in a fixed order and the first failure is returned; the checks of the chosen mode
// come before the shared location, size and file-conversion checks.
PdbInputCheck CheckPdbInput(const PdbCreateInput& in) {
  if (blank(in.name)) return {QStringLiteral("名前を入力して下さい。"), QStringLiteral("txtName")};
  switch (in.mode) {
    case ppNomal:
      if (blank(in.adminUser)) return {QStringLiteral("管理者ユーザー名を入力して下さい。"), QStringLiteral("txtUser")};
      if (blank(in.password1)) return {QStringLiteral("パスワードを入力して下さい。"), QStringLiteral("txtPassword1")};
      if (blank(in.password2)) return {QStringLiteral("パスワードを入力して下さい。"), QStringLiteral("txtPassword2")};
      // The passwords are compared untrimmed and exactly, so a difference in blanks alone fails.
      if (in.password1 != in.password2) return {QStringLiteral("パスワードが一致しません。"), QStringLiteral("txtPassword2")};
      break;
    case ppClone:
      if (blank(in.sourcePdb)) return {QStringLiteral("ソースPDBを入力して下さい。"), QStringLiteral("cmbSourcePdb")};
      break;
    case ppPlugin:
      if (blank(in.xmlFile)) return {QStringLiteral("XMLファイルを入力して下さい。"), QStringLiteral("txtXmlFile")};
      if (in.convertPaths) {
        // pathRows ends with the grid's empty row, so fewer than two rows means no data row at
        // all. The loop skips that last row and fails any row with exactly one side filled; rows
        // with both sides empty pass.
        bool bad = in.pathRows.size() < 2;
        for (int i = 0; i + 1 < in.pathRows.size(); ++i)
          if (in.pathRows[i].first.isEmpty() != in.pathRows[i].second.isEmpty()) bad = true;
        if (bad) return {QStringLiteral("DBFファイルの定義パス変換を入力して下さい。"), QStringLiteral("grdDefChangePath")};
      }
      break;
    case ppProxy:
      if (blank(in.proxyLink)) return {QStringLiteral("DBリンクを選択してください。"), QStringLiteral("cmbDbLinkProxy")};
      if (blank(in.refDbName)) return {QStringLiteral("参照先DB名を選択してください。"), QStringLiteral("txtRefDbName")};
      break;
  }
  // A location of blanks names no folder either.
  if (blank(in.createDir)) return {QStringLiteral("PDB作成場所を入力して下さい。"), QStringLiteral("txtCreateDir")};
  // toLongLong gives 0 for text that is not a whole number, so "abc" or "1.5" fails the same way 0
  // does.
  if (in.limitTotal && in.totalSize.trimmed().toLongLong() <= 0)
    return {QStringLiteral("合計サイズを入力して下さい。"), QStringLiteral("txtSizeLimitTotal")};
  if (in.limitTemp && in.tempSize.trimmed().toLongLong() <= 0)
    return {QStringLiteral("一時表領域サイズを入力して下さい。"), QStringLiteral("txtSizeLimitTemp")};
  if (in.convertFiles) {
    // The first file row needs both sides filled. A later row fails only when its source is filled
    // and its target is empty; a target without a source passes and is dropped by PdbCreateSource.
    bool bad = in.fileRows.isEmpty() || in.fileRows[0].first.isEmpty() || in.fileRows[0].second.isEmpty();
    for (int i = 1; i < in.fileRows.size(); ++i)
      if (!in.fileRows[i].first.isEmpty() && in.fileRows[i].second.isEmpty()) bad = true;
    if (bad) return {QStringLiteral("ファイル名変換を入力して下さい。"), QStringLiteral("grdFiles")};
  }
  return {};
}

QString PdbSizeUnitLetter(const QString& unit) {
  static const QStringList units{QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"),
                                 QStringLiteral("TB"), QStringLiteral("PB"), QStringLiteral("EB")};
  // "B" and any unlisted text give an empty letter, so MAXSIZE then carries the bare number.
  return units.contains(unit) ? unit.left(1) : QString();
}

QStringList PdbCreateSource(const PdbCreateInput& in, int indent) {
  const QString i1(indent, QLatin1Char(' '));
  const QString i2 = i1 + i1;
  // Each pair becomes two lines, the first quoted value with a trailing comma and then the second;
  // a lone "," line separates pairs, so two rows give 'a', 'b' , 'c', 'd'.
  auto pairs = [&](const QList<QPair<QString, QString>>& rows) {
    QStringList out;
    for (const auto& p : rows) {
      if (!out.isEmpty()) out << i2 + QLatin1Char(',');
      out << i2 + QuoteLiteral(p.first) + QLatin1Char(',') << i2 + QuoteLiteral(p.second);
    }
    return out;
  };
  QStringList s;
  const QString create = QStringLiteral("CREATE PLUGGABLE DATABASE ") + QuoteName(in.name);
  switch (in.mode) {
    case ppNomal:
      s << create << i1 + QStringLiteral("ADMIN USER ") + QuoteName(in.adminUser)
        << i1 + QStringLiteral("IDENTIFIED BY ") + QuoteName(in.password1);
      if (!blank(in.defaultTablespace)) s << i1 + QStringLiteral("DEFAULT TABLESPACE ") + QuoteName(in.defaultTablespace);
      break;
    case ppClone:
      s << create << i1 + QStringLiteral("FROM ") + QuoteName(in.sourcePdb) +
                         (in.dbLink.isEmpty() ? QString() : QLatin1Char('@') + in.dbLink);
      break;
    case ppPlugin: {
      s << create << i1 + QStringLiteral("USING ") + QuoteLiteral(in.xmlFile);
      if (in.convertPaths) {
        QList<QPair<QString, QString>> rows;
        for (int i = 0; i + 1 < in.pathRows.size(); ++i)
          if (!in.pathRows[i].first.isEmpty() && !in.pathRows[i].second.isEmpty()) rows << in.pathRows[i];
        // Only rows with both sides filled are written, so the grid's trailing empty row never
        // reaches the statement.
        s << i1 + QStringLiteral("SOURCE_FILE_NAME_CONVERT=(") << pairs(rows) << i1 + QLatin1Char(')');
      }
      break;
    }
    case ppProxy: {
      QString from = i1 + QStringLiteral("FROM ") + QuoteName(in.refDbName);
      if (!blank(in.proxyLink)) from += QLatin1Char('@') + QuoteName(in.proxyLink.trimmed());
      if (!in.port.isEmpty()) from += QStringLiteral(" PORT=") + in.port;
      s << create + QStringLiteral(" AS PROXY") << from;
      break;
    }
  }
  // The STORAGE clause appears when either limit is set, and the unset side becomes UNLIMITED: a
  // 10 GB total limit alone gives MAXSIZE 10G and MAX_SHARED_TEMP_SIZE UNLIMITED.
  if (in.limitTotal || in.limitTemp) {
    s << i1 + QStringLiteral("STORAGE (")
      << i2 + QStringLiteral("MAXSIZE ") +
             (in.limitTotal ? in.totalSize.trimmed() + PdbSizeUnitLetter(in.totalUnit) : QStringLiteral("UNLIMITED"))
      << i2 + QStringLiteral("MAX_SHARED_TEMP_SIZE ") +
             (in.limitTemp ? in.tempSize.trimmed() + PdbSizeUnitLetter(in.tempUnit) : QStringLiteral("UNLIMITED"))
      << i1 + QLatin1Char(')');
  }
  // Plug-in mode never writes FILE_NAME_CONVERT, even with convertFiles set; its path pairs went
  // into SOURCE_FILE_NAME_CONVERT above.
  if (in.convertFiles && in.mode != ppPlugin) {
    QList<QPair<QString, QString>> rows;
    for (const auto& p : in.fileRows)
      if (!p.first.isEmpty()) rows << p;
    s << i1 + QStringLiteral("FILE_NAME_CONVERT=(") << pairs(rows) << i1 + QLatin1Char(')');
  }
  return s;
}

QString PdbCloneFileName(const QString& path) {
  // Takes whichever separator comes last, so both '/' and '\\' paths work; with neither, slash is
  // -1.
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // "/u01/a.dbf" becomes "/u01/a_CLONE.dbf"; "/u01.d/file", where the dot lies in the folder, and
  // "/x/.profile", where the dot is at slash + 1, both get "_CLONE" appended at the end.
  if (dot <= slash + 1) return path + QStringLiteral("_CLONE");
  return path.left(dot) + QStringLiteral("_CLONE") + path.mid(dot);
}

QString PdbFilesQuery() {
  // The same :PDB_NAME bind filters both halves, and ORDER BY 1 sorts the combined list by file
  // name.
  return QStringLiteral(
      " SELECT VDF.NAME FILE_NAME FROM V$DATAFILE VDF LEFT JOIN V$PDBS PDB1 ON VDF.CON_ID = PDB1.CON_ID WHERE "
      "NVL(PDB1.NAME, '') = :PDB_NAME UNION ALL SELECT VTF.NAME FILE_NAME FROM V$TEMPFILE VTF LEFT JOIN V$PDBS PDB2 ON "
      "VTF.CON_ID = PDB2.CON_ID WHERE NVL(PDB2.NAME, '') = :PDB_NAME ORDER BY 1");
}

}  // namespace kx::admin
