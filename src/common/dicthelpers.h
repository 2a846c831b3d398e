#pragma once
// Small routines the editors share when they read the data dictionary or show
// sizes. The query routines replace the caller's query text, open it and
// close it again.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QComboBox;
class QLineEdit;

namespace kx {
namespace db {
class Query;
}

struct TGetStrByte {
  QString sValue;
  int iByte = 0;
};

inline constexpr qint64 KB = 1024;
inline constexpr qint64 MB = KB * 1024;
inline constexpr qint64 GB = MB * 1024;
inline constexpr qint64 TB = GB * 1024;

// The size part of a column's data type as DDL writes it, without
// parentheses. Null dictionary values are invalid QVariants.
QString GetColumnSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                          const QVariant& dataScale, const QVariant& charLength, const QString& charUsed,
                          const QString& lengthSemantics);
QString GetNLSLengthSemantics(db::Query& q);
// The name cut to 19 bytes of the database character set.
QString GetTmpTableName(const QString& name, db::Query& q);
bool IsAutoUndoManagement(db::Query& q, bool warn);
bool FillStrBytes(db::Query& q, std::vector<TGetStrByte>& items);
void LoadDirectoryNames(db::Query& q, bool addBlank, QStringList& names);
// The number box and unit box ("TB", "GB", "MB", "KB", "B") pair.
void SetSizeWithUnit(const QString& value, QLineEdit* numberBox, QComboBox* unitBox);
// Unit: 0 B, 1 KB, 2 MB, 3 GB, 4 TB.
qint64 GetSizeWithUnit(QLineEdit* numberBox, QComboBox* unitBox, int unit);

}  // namespace kx
