#pragma once
// The test-data generator's logic without widgets: the per-column rule
// record, the rules offered and given by default, the checks before a run,
// the settings document, the INSERT and UPDATE statements and the value of
// every rule kind for one generated row.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "common/kxdoc.h"

namespace kx::datamove {

// Rule kinds; the value is what the settings document stores.
enum class TSetType : int {
  stNone = 0,
  stSeqNum = 1,
  stSeqDate = 2,
  stRandNum = 3,
  stRandStr = 4,
  stRandDate = 5,
  stIn = 6,
  stVar = 7,
  stTemplate = 8,
  stLink = 9,
  stMaster = 10
};

// Captions indexed by the rule kind ("未指定", "連番", ...).
const QStringList& SetTypeCaptions();
QString SetTypeCaption(TSetType t);
// The kind of a caption; stNone for an empty or unknown one.
TSetType SetTypeOfCaption(const QString& caption);
// The string kinds of 乱数値(文字) and the date kinds, in list order.
const QStringList& StrTypeCaptions();
const QStringList& DateTypeCaptions();

struct TColParams {
  QString ColumnName;
  QString DataType;   // DATA_TYPE, or "VIRTUAL"
  int Length = 0;     // characters, precision, or data length
  bool CharUsed = false;
  int Scale = 0;
  bool NotNull = false;
  QString Default;

  TSetType SetType = TSetType::stNone;
  int NullPar = 0;
  double NumFrom = 0, NumTo = 0, Marume = 0;
  int StrType = 0;
  bool StrFull = false;
  QString StrDigit;
  QString StrPrefix;
  bool FlgPrefix = false;
  int DateType = 0;
  QDateTime DateFrom, DateTo;
  QStringList Variable;
  QString TemplateName1, TemplateName2;
  QStringList Template1, Template2;
  QString TemplateSep;
  QString LinkOwner, LinkTable, LinkColumn;
  int LinkQueryTabPos = 0, LinkQueryColPos = 0;

  // Every rule field back to empty (the column's description stays).
  void ResetRule();
};

bool IsDateType(const QString& dataType);    // DATE, TIMESTAMP...
bool IsNumberType(const QString& dataType);  // NUMBER, FLOAT
bool IsCharType(const QString& dataType);    // CHAR, NCHAR, VARCHAR2, NVARCHAR2

// One row of the column query, as read.
struct TColumnRow {
  QString name, dataType;
  QVariant dataLength, precision, scale;
  bool notNull = false;
  QString dataDefault;
  QVariant charLength;
  QString charUsed;
  QString virtualColumn;
};
TColParams ColumnFromRow(const TColumnRow& row);

// The key columns the rules depend on.
struct TKeyInfo {
  QStringList primary;        // in key order
  QStringList unique;         // of the last unique constraint
  QStringList foreign1;       // the one-column foreign key's column
  QStringList foreign2;       // the parent column it refers to
  bool master = false;        // the child-row mode is chosen
  QStringList masterColumns;  // the parent table's columns, in column order
  bool isKey(const QString& column) const { return primary.contains(column) || unique.contains(column); }
};

// Gives a column its default rule.
void ApplyDefaultRule(TColParams& c, const TKeyInfo& keys, const QDateTime& now);
// The rule captions offered for a column, in the order shown.
QStringList OfferedKinds(const TColParams& c, const TKeyInfo& keys);
// The NULL ratio can be set for the column and rule.
bool NullRatioAllowed(const TColParams& c);
// The "パラメータ" summary of a record.
QString RuleParamText(const TColParams& c);
// A number as the editor shows it: general format, empty for 0.
QString NumberBoxText(double v);

// The checks of one column's rule that need no server; the message, empty
// when the rule is sound. `focusDigits` is set when the maximum length box
// should take the focus.
QString CheckRule(const TColParams& c, bool* focusDigits = nullptr);

// The window's mode and counts as the settings document keeps them.
struct TGenSettings {
  int mode = 0;  // 0 plain, 1 child rows, 2 UPDATE
  int count = 0;
  QString mastOwner, mastTable;
  int countFrom = 0, countTo = 0;
  QString where;
};

// The settings file of a table: <data folder>/DATAGEN/<name>.prm, the name
// made safe as one plain file name (no folder separators, no "." or "..",
// no control characters).
QString DataGenFolder(const QString& commonDataFolder);
QString DataGenFileName(const QString& commonDataFolder, const QString& objectName);
// The template files offered: names without extension of DATAGEN/*.txt.
QStringList TemplateNames(const QString& commonDataFolder);
// A template file's lines, read as UTF-8; false when it cannot be read.
bool ReadTemplate(const QString& commonDataFolder, const QString& name, QStringList& lines);

kxdoc::Element SettingsElement(const TGenSettings& s, const QList<TColParams>& cols);
// Applies the mode attributes of a "DATAGEN" element.
void ApplySettingsAttributes(const kxdoc::Element& e, TGenSettings& s);
// Applies the column elements to the records of the same name; `version`
// is the document's (below 2 the element's own name is the column's).
void ApplySettingsColumns(const kxdoc::Element& e, double version, QList<TColParams>& cols);

// INSERT and UPDATE texts. `target` is a table name already quoted; empty
// means "schema"."table". Columns without a rule are left out; fixed
// expressions stand in the text; every other column is :COL<list position>.
QString QuoteAlways(const QString& name);
QString GetInsertSQL(const QList<TColParams>& cols, const QString& schema, const QString& table,
                     const QString& target = QString());
QString GetUpdateSQL(const QList<TColParams>& cols, const QStringList& primary, const QString& schema,
                     const QString& table, const QString& target = QString());
// The key query of the UPDATE mode and the key condition bound as :KEY0...
QString UpdateKeyQuery(const QStringList& primary, const QString& source, const QString& where);
QString UpdateKeyCondition(const QStringList& primary);
// The name of the test's temporary table: the cut name and the time as
// MMddhhmmss, in double quotes.
QString TestTableName(const QString& cutName, const QDateTime& now);
// A commit line of the log.
QString CommitLine(qint64 rows, qint64 elapsedMs);

// The random source of the value generators; Below(n) is uniform in
// 0..n-1 (0 for n = 0), Fraction() in [0, 1).
class TRandom {
 public:
  virtual ~TRandom() = default;
  virtual quint64 Below(quint64 n);
  virtual double Fraction();
};

// Values of one generated row.
class TValueGen {
 public:
  explicit TValueGen(TRandom& rnd) : rnd_(rnd) {}
  bool IsSJIS = false;

  // 連番: the text (a number column without prefix or fill gets the exact
  // decimal, bound as a number). `prefixBytes` is the prefix's size in the
  // column's units.
  QString SeqNum(const TColParams& c, qint64 rowNo, int prefixBytes) const;
  QDateTime SeqDate(const TColParams& c, qint64 rowNo) const;
  // 乱数値(数値): exact decimal text within the range and the column's
  // precision.
  QString RandNum(const TColParams& c) const;
  QString RandStr(const TColParams& c) const;
  QDateTime RandDate(const TColParams& c) const;
  QString Pick(const QStringList& values) const;
  QString Template(const TColParams& c) const;
  // The NULL draw of a column (NULL ratio in percent).
  bool DrawNull(const TColParams& c) const;
  // A draw for the child rows' stop rule: Random(n) = 0.
  bool StopChildRows(int countTo, int k) const;
  // How far a linked table's query moves: 0 stay, else the rows to skip.
  int LinkAdvance() const;

 private:
  TRandom& rnd_;
};

// Whether a sequence value of the column is bound as a number.
bool SeqBoundAsNumber(const TColParams& c);

}  // namespace kx::datamove
