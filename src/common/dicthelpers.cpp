#include "common/dicthelpers.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/kxdialogs.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {

bool positive(const QVariant& v) {
  bool ok = false;
  const qint64 n = v.toString().toLongLong(&ok);
  return v.isValid() && !v.isNull() && ok && n > 0;
}

bool present(const QVariant& v) { return v.isValid() && !v.isNull(); }

QString numText(const QVariant& v) { return present(v) ? v.toString() : QString(); }

qint64 toInt64(const QString& s) {
  bool ok = false;
  const qint64 n = s.trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

struct Closer {
  db::Query& q;
  ~Closer() { q.close(); }
};

}  // namespace

QString GetColumnSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                          const QVariant& dataScale, const QVariant& charLength, const QString& charUsed,
                          const QString& lengthSemantics) {
  if (dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2") ||
      dataType == QLatin1String("NCHAR") || dataType == QLatin1String("NVARCHAR2")) {
    QString s = positive(charLength) ? charLength.toString() : numText(dataLength);
    if (dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2")) {
      if (charUsed == QLatin1String("C") && lengthSemantics == QLatin1String("BYTE")) s += QStringLiteral(" CHAR");
      else if (charUsed == QLatin1String("B") && lengthSemantics == QLatin1String("CHAR")) s += QStringLiteral(" BYTE");
    }
    return s;
  }
  if (dataType == QLatin1String("FLOAT") || dataType == QLatin1String("NUMBER") || dataType == QLatin1String("RAW")) {
    if (present(dataPrecision) && present(dataScale)) return dataPrecision.toString() + QLatin1Char(',') + dataScale.toString();
    if (present(dataPrecision)) return dataPrecision.toString();
    return dataType == QLatin1String("RAW") ? numText(dataLength) : QString();
  }
  return QString();
}

QString GetNLSLengthSemantics(db::Query& q) {
  try {
    Closer c{q};
    q.setExpansion(false);
    q.setSQL(QStringLiteral(
        "SELECT PARAMETER, VALUE FROM V$NLS_PARAMETERS WHERE  PARAMETER = 'NLS_LENGTH_SEMANTICS'"));
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("VALUE")).asString();
  } catch (const db::EDbError&) {
    return QString();
  }
}

QString GetTmpTableName(const QString& name, db::Query& q) {
  Closer c{q};
  // The name is bound: a quote in it cannot change the statement.
  q.setSQL(QStringLiteral(" SELECT SUBSTRB(:NAME, 1, 19) AS TmpTblNm FROM DUAL"));
  q.paramByName(QStringLiteral("NAME")).setAsString(name);
  q.open();
  return q.eof() ? QString() : q.field(0).asString().trimmed();
}

bool IsAutoUndoManagement(db::Query& q, bool warn) {
  bool result = true;
  bool fromRow = false;
  {
    Closer c{q};
    q.setExpansion(false);
    q.setSQL(QStringLiteral(" SELECT VALUE FROM   V$PARAMETER WHERE  UPPER(NAME) = 'UNDO_MANAGEMENT'"));
    q.open();
    if (!q.eof()) {
      fromRow = true;
      result = q.field(0).asString() == QLatin1String("AUTO");
    }
  }
  if (fromRow && result && warn)
    AppMessageBox(QStringLiteral("初期化パラメータ「UNDO_MANAGEMENT」の設定値が「AUTO」となっている為、"
                                 "ロールバック・セグメントは使用できません。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
  return result;
}

bool FillStrBytes(db::Query& q, std::vector<TGetStrByte>& items) {
  if (items.empty()) return false;
  QString inner;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) inner += QStringLiteral(" UNION ALL");
    inner += QStringLiteral(" SELECT :W%1 AS WORD FROM DUAL").arg(i);
  }
  Closer c{q};
  q.setSQL(QStringLiteral(" SELECT WORD,       VSIZE(WORD) AS BYTE FROM (") + inner + QStringLiteral(" )"));
  for (size_t i = 0; i < items.size(); ++i)
    q.paramByName(QStringLiteral("W%1").arg(i)).setAsString(items[i].sValue);
  q.open();
  for (size_t i = 0; i < items.size() && !q.eof(); ++i, q.next())
    items[i].iByte = q.fieldByName(QStringLiteral("BYTE")).asInteger();
  return true;
}

void LoadDirectoryNames(db::Query& q, bool addBlank, QStringList& names) {
  names.clear();
  if (addBlank) names << QString();
  Closer c{q};
  q.setExpansion(false);
  q.setSQL(QStringLiteral(" SELECT DIRECTORY_NAME FROM   ALL_DIRECTORIES ORDER BY     DIRECTORY_NAME"));
  q.open();
  for (; !q.eof(); q.next()) names << q.field(0).asString();
}

void SetSizeWithUnit(const QString& value, QLineEdit* numberBox, QComboBox* unitBox) {
  if (value.trimmed().isEmpty()) {
    numberBox->clear();
    unitBox->setCurrentIndex(-1);
    return;
  }
  const qint64 n = toInt64(value);
  struct Unit {
    const char* name;
    qint64 size;
  } const units[] = {{"TB", TB}, {"GB", GB}, {"MB", MB}, {"KB", KB}};
  for (const Unit& u : units) {
    const int idx = unitBox->findText(QString::fromLatin1(u.name), Qt::MatchFixedString);
    if (n % u.size == 0 && idx >= 0) {
      numberBox->setText(QString::number(n / u.size));
      unitBox->setCurrentIndex(idx);
      return;
    }
  }
  numberBox->setText(QString::number(n));
  unitBox->setCurrentIndex(unitBox->findText(QStringLiteral("B"), Qt::MatchFixedString));
}

qint64 GetSizeWithUnit(QLineEdit* numberBox, QComboBox* unitBox, int unit) {
  if (numberBox->text().trimmed().isEmpty()) return 0;
  qint64 n = toInt64(numberBox->text());
  const QString sel = unitBox->currentIndex() >= 0 ? unitBox->currentText() : QString();
  if (sel == QLatin1String("TB")) n *= TB;
  else if (sel == QLatin1String("GB")) n *= GB;
  else if (sel == QLatin1String("MB")) n *= MB;
  else if (sel == QLatin1String("KB")) n *= KB;
  switch (unit) {
    case 0: return n;
    case 1: return n / KB;
    case 2: return n / MB;
    case 3: return n / GB;
    case 4: return n / TB;
    default: return 0;
  }
}

}  // namespace kx
