#pragma once
// Types shared by the data-access layer and its drivers. Names follow the
// data-access framework the program was written against (ftString, ptInput,
// ...), so code that reads field types compares against the same words.
#include <QString>

namespace kx::db {

enum class FieldType {
  ftUnknown,
  ftString,         // VARCHAR2, CHAR (database character set)
  ftWideString,     // NVARCHAR2, NCHAR, or any character column bound as wide
  ftFixedChar,
  ftFixedWideChar,
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftFloat,          // BINARY_FLOAT, BINARY_DOUBLE, FLOAT
  ftFMTBcd,         // NUMBER: exact decimal
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,       // DATE
  ftOraTimeStamp,   // TIMESTAMP [WITH [LOCAL] TIME ZONE]
  ftOraInterval,
  ftOraClob,
  ftOraBlob,
  ftMemo,           // LONG
  ftWideMemo,       // LONG mapped to wide, NCLOB read whole
  ftBlob,           // LONG RAW
  ftBytes,
  ftVarBytes,       // RAW
  ftBoolean,
  ftCursor,         // REF CURSOR out binds
  ftADT,            // object types: shown as text
};

// "ftString", "ftOraClob", ... as the framework spells them.
QString fieldTypeName(FieldType t);
bool isCharType(FieldType t);
bool isLobType(FieldType t);   // CLOB, BLOB, LONG, LONG RAW

enum class ParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// What prepare found the statement to be.
enum class StatementKind { skUnknown, skSelect, skDML, skDDL, skPLSQL, skOther };
QString statementKindName(StatementKind k);

enum class AuthMode { Default, Normal, SysDBA, SysOper };
// "Normal", "SysDBA", "SysOper", "Default"; unknown text gives Default.
AuthMode authModeFromText(const QString& s);
QString authModeText(AuthMode m);

// "yyyy<sep>MM<sep>dd hh:mm:ss" (the time left out unless withTime) for a
// year 0..9999, built digit by digit: it runs for every date a list shows.
QString digitDateText(int year, int month, int day, int hour, int minute, int second, char16_t sep, bool withTime);

// While on, character columns of a result being opened report their size in
// characters rather than bytes. The program's UseCharColumnSize flag drives it.
void setReportCharColumnSize(bool on);
bool reportCharColumnSize();

}  // namespace kx::db
