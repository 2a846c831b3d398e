#include "platform/db/dbtypes.h"
#include "platform/db/dberror.h"
#include <atomic>

namespace kx::db {

QString fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::ftUnknown: return QStringLiteral("ftUnknown");
    case FieldType::ftString: return QStringLiteral("ftString");
    case FieldType::ftWideString: return QStringLiteral("ftWideString");
    case FieldType::ftFixedChar: return QStringLiteral("ftFixedChar");
    case FieldType::ftFixedWideChar: return QStringLiteral("ftFixedWideChar");
    case FieldType::ftSmallint: return QStringLiteral("ftSmallint");
    case FieldType::ftInteger: return QStringLiteral("ftInteger");
    case FieldType::ftLargeint: return QStringLiteral("ftLargeint");
    case FieldType::ftFloat: return QStringLiteral("ftFloat");
    case FieldType::ftFMTBcd: return QStringLiteral("ftFMTBcd");
    case FieldType::ftBCD: return QStringLiteral("ftBCD");
    case FieldType::ftDate: return QStringLiteral("ftDate");
    case FieldType::ftTime: return QStringLiteral("ftTime");
    case FieldType::ftDateTime: return QStringLiteral("ftDateTime");
    case FieldType::ftOraTimeStamp: return QStringLiteral("ftOraTimeStamp");
    case FieldType::ftOraInterval: return QStringLiteral("ftOraInterval");
    case FieldType::ftOraClob: return QStringLiteral("ftOraClob");
    case FieldType::ftOraBlob: return QStringLiteral("ftOraBlob");
    case FieldType::ftMemo: return QStringLiteral("ftMemo");
    case FieldType::ftWideMemo: return QStringLiteral("ftWideMemo");
    case FieldType::ftBlob: return QStringLiteral("ftBlob");
    case FieldType::ftBytes: return QStringLiteral("ftBytes");
    case FieldType::ftVarBytes: return QStringLiteral("ftVarBytes");
    case FieldType::ftBoolean: return QStringLiteral("ftBoolean");
    case FieldType::ftCursor: return QStringLiteral("ftCursor");
    case FieldType::ftADT: return QStringLiteral("ftADT");
  }
  return QStringLiteral("ftUnknown");
}

bool isCharType(FieldType t) {
  switch (t) {
    case FieldType::ftString: case FieldType::ftWideString: case FieldType::ftFixedChar:
    case FieldType::ftFixedWideChar: return true;
    default: return false;
  }
}

bool isLobType(FieldType t) {
  switch (t) {
    case FieldType::ftOraClob: case FieldType::ftOraBlob: case FieldType::ftMemo:
    case FieldType::ftWideMemo: case FieldType::ftBlob: return true;
    default: return false;
  }
}

QString statementKindName(StatementKind k) {
  switch (k) {
    case StatementKind::skSelect: return QStringLiteral("SELECT");
    case StatementKind::skDML: return QStringLiteral("DML");
    case StatementKind::skDDL: return QStringLiteral("DDL");
    case StatementKind::skPLSQL: return QStringLiteral("PL/SQL");
    case StatementKind::skOther: return QStringLiteral("OTHER");
    default: return QStringLiteral("UNKNOWN");
  }
}

AuthMode authModeFromText(const QString& s) {
  const QString t = s.trimmed();
  if (t.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0) return AuthMode::Normal;
  if (t.compare(QLatin1String("SysDBA"), Qt::CaseInsensitive) == 0) return AuthMode::SysDBA;
  if (t.compare(QLatin1String("SysOper"), Qt::CaseInsensitive) == 0) return AuthMode::SysOper;
  return AuthMode::Default;
}

QString authModeText(AuthMode m) {
  switch (m) {
    case AuthMode::Normal: return QStringLiteral("Normal");
    case AuthMode::SysDBA: return QStringLiteral("SysDBA");
    case AuthMode::SysOper: return QStringLiteral("SysOper");
    default: return QStringLiteral("Default");
  }
}

namespace {
std::atomic<bool> g_charSize{false};
}
void setReportCharColumnSize(bool on) { g_charSize.store(on); }
bool reportCharColumnSize() { return g_charSize.load(); }

QString EOCINativeException::format(int code, const QString& text) {
  return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

bool EOCINativeException::isConnectionLost(int code) noexcept {
  switch (code) {
    case 28: case 1012: case 1041: case 2396: case 3113: case 3114: case 3135: case 12537: case 12570:
      return true;
    default:
      return false;
  }
}

QString digitDateText(int year, int month, int day, int hour, int minute, int second, char16_t sep, bool withTime) {
  char16_t buf[19];
  auto put = [&buf](int at, int value, int width) {
    for (int k = width - 1; k >= 0; --k, value /= 10) buf[at + k] = char16_t(u'0' + value % 10);
  };
  put(0, year, 4);
  buf[4] = sep;
  put(5, month, 2);
  buf[7] = sep;
  put(8, day, 2);
  if (!withTime) return QString(reinterpret_cast<const QChar*>(buf), 10);
  buf[10] = u' ';
  put(11, hour, 2);
  buf[13] = u':';
  put(14, minute, 2);
  buf[16] = u':';
  put(17, second, 2);
  return QString(reinterpret_cast<const QChar*>(buf), 19);
}

}  // namespace kx::db
