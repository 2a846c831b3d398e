#include "common/objtypes.h"

namespace kx {
namespace {
struct Entry {
  int code;
  const char* word;
};
// 3 is a second code of USER: known by GetObjectTypeName only.
constexpr Entry kTypes[] = {
    {otUser, "USER"},
    {otTable, "TABLE"},
    {otIndex, "INDEX"},
    {otView, "VIEW"},
    {otJavaSource, "JAVA SOURCE"},
    {otJavaClass, "JAVA CLASS"},
    {otJavaResource, "JAVA RESOURCE"},
    {otProcedure, "PROCEDURE"},
    {otFunction, "FUNCTION"},
    {otPackage, "PACKAGE"},
    {otPackageBody, "PACKAGE BODY"},
    {otType, "TYPE"},
    {otTypeBody, "TYPE BODY"},
    {otTrigger, "TRIGGER"},
    {otSequence, "SEQUENCE"},
    {otCluster, "CLUSTER"},
    {otSynonym, "SYNONYM"},
    {otMView, "MATERIALIZED VIEW"},
    {otMViewLog, "MATERIALIZED VIEW LOG"},
    {otRefreshGroup, "REFRESH GROUP"},
    {otDBLink, "DATABASE LINK"},
    {otLibrary, "LIBRARY"},
    {otConstraint, "CONSTRAINT"},
    {otProfile, "PROFILE"},
    {otRole, "ROLE"},
    {otTablespace, "TABLESPACE"},
    {otRollbackSegment, "ROLLBACK SEGMENT"},
    {otDirectory, "DIRECTORY"},
    {otTablePartition, "TABLE PARTITION"},
    {otIndexPartition, "INDEX PARTITION"},
    {otTableSubpartition, "TABLE SUBPARTITION"},
    {otColumn, "COLUMN"},
};
}  // namespace

int GetObjectTypeNo(const QString& word) {
  const QString w = word.toUpper();
  for (const Entry& e : kTypes)
    if (w == QLatin1String(e.word)) return e.code;
  return otUnknown;
}

QString GetObjectTypeName(int code) {
  if (code == otUser2) code = otUser;
  for (const Entry& e : kTypes)
    if (e.code == code) return QString::fromLatin1(e.word);
  return QString();
}

}  // namespace kx
