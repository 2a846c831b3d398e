#include "datamove/datagenrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <cmath>
#include <random>

#include "common/fileutils.h"
#include "common/kxutils.h"

namespace kx::datamove {

namespace {

using i128 = __int128;

const QStringList& alphaChars() {
  static const QStringList l = [] {
    QStringList r;
    for (char c = 'A'; c <= 'Z'; ++c) r << QString(QLatin1Char(c));
    return r;
  }();
  return l;
}

const QString kAlnum = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Full-width digits, hiragana, katakana and the ideographic space.
const QString& wideChars() {
  static const QString s = QStringLiteral(
      "０１２３４５６７８９"
      "あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
      "アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
      "\u3000");
  return s;
}

const QStringList& endings() {
  static const QStringList l = {QStringLiteral(".com"), QStringLiteral(".co.jp"), QStringLiteral(".ne.jp"),
                                QStringLiteral(".ac.jp"), QStringLiteral(".jp"), QStringLiteral(".net")};
  return l;
}

i128 pow10(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// A double as an exact decimal of its shortest text: value = digits / 10^scale.
struct Dec {
  i128 digits = 0;
  int scale = 0;
};

Dec toDec(double d) {
  Dec r;
  if (!std::isfinite(d)) return r;
  QString t = QString::number(d, 'e', QLocale::FloatingPointShortest);  // -1.2345e+02
  bool neg = t.startsWith(u'-');
  if (neg) t.remove(0, 1);
  const int ePos = t.indexOf(u'e');
  int exp = ePos >= 0 ? t.mid(ePos + 1).toInt() : 0;
  QString mant = ePos >= 0 ? t.left(ePos) : t;
  const int dot = mant.indexOf(u'.');
  int frac = 0;
  if (dot >= 0) {
    frac = int(mant.size()) - dot - 1;
    mant.remove(dot, 1);
  }
  i128 v = 0;
  for (QChar c : mant) v = v * 10 + (c.unicode() - '0');
  int scale = frac - exp;
  if (scale < 0) {
    v *= pow10(-scale);
    scale = 0;
  }
  r.digits = neg ? -v : v;
  r.scale = scale;
  return r;
}

// The value at `scale`, truncated toward zero when it has more places.
i128 atScale(const Dec& d, int scale) {
  if (d.scale <= scale) return d.digits * pow10(scale - d.scale);
  return d.digits / pow10(d.scale - scale);
}

// Exact decimal text without trailing zeros after the point.
QString decText(i128 v, int scale) {
  const bool neg = v < 0;
  if (neg) v = -v;
  QString digits;
  if (v == 0) digits = QStringLiteral("0");
  while (v > 0) {
    digits.prepend(QChar(u'0' + int(v % 10)));
    v /= 10;
  }
  if (scale > 0) {
    while (digits.size() <= scale) digits.prepend(u'0');
    digits.insert(digits.size() - scale, u'.');
    while (digits.endsWith(u'0')) digits.chop(1);
    if (digits.endsWith(u'.')) digits.chop(1);
  }
  if (neg && digits != QLatin1String("0")) digits.prepend(u'-');
  return digits;
}

int decimalsOf(double d) { return std::max(0, toDec(d).scale); }

quint64 clampRange(i128 n) {
  if (n <= 0) return 0;
  const i128 cap = i128(std::numeric_limits<qint64>::max());
  return quint64(n > cap ? cap : n);
}

QString lines(const QStringList& l) {
  QString s;
  for (const QString& x : l) s += x + QStringLiteral("\r\n");
  return s;
}

QStringList splitLines(const QString& s) {
  QString t = s;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (t.endsWith(u'\n')) t.chop(1);
  if (t.isEmpty()) return {};
  return t.split(u'\n');
}

int intAttr(const kxdoc::Element& e, const QString& name) {
  const QString v = e.value(name).trimmed();
  if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
  return VarToIntDef(v, 0);
}

QString floatText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

QString dateText(const QDateTime& d) {
  return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

}  // namespace

const QStringList& SetTypeCaptions() {
  static const QStringList l = {QStringLiteral("未指定"),       QStringLiteral("連番"),
                                QStringLiteral("連番(日付)"),   QStringLiteral("乱数値(数値)"),
                                QStringLiteral("乱数値(文字)"), QStringLiteral("乱数値(日時)"),
                                QStringLiteral("選択値"),       QStringLiteral("固定値"),
                                QStringLiteral("テンプレート"), QStringLiteral("リンクテーブル値"),
                                QStringLiteral("親テーブル値")};
  return l;
}

QString SetTypeCaption(TSetType t) { return SetTypeCaptions().value(int(t)); }

TSetType SetTypeOfCaption(const QString& caption) {
  const int i = int(SetTypeCaptions().indexOf(caption));
  return i < 0 ? TSetType::stNone : TSetType(i);
}

const QStringList& StrTypeCaptions() {
  static const QStringList l = {QStringLiteral("英字のみ"), QStringLiteral("数字のみ"),    QStringLiteral("英数字"),
                                QStringLiteral("全角文字"), QStringLiteral("URL"),         QStringLiteral("メールアドレス"),
                                QStringLiteral("電話番号"), QStringLiteral("郵便番号")};
  return l;
}

const QStringList& DateTypeCaptions() {
  static const QStringList l = {QStringLiteral("日時 ( 時刻はランダムにセット )"),
                                QStringLiteral("日付のみ ( 時刻は 0 時固定 )")};
  return l;
}

void TColParams::ResetRule() {
  SetType = TSetType::stNone;
  NullPar = 0;
  NumFrom = NumTo = Marume = 0;
  StrType = 0;
  StrFull = false;
  StrDigit.clear();
  StrPrefix.clear();
  FlgPrefix = false;
  DateType = 0;
  DateFrom = DateTo = QDateTime();
  Variable.clear();
  TemplateName1.clear();
  TemplateName2.clear();
  Template1.clear();
  Template2.clear();
  TemplateSep.clear();
  LinkOwner.clear();
  LinkTable.clear();
  LinkColumn.clear();
  LinkQueryTabPos = LinkQueryColPos = 0;
}

bool IsDateType(const QString& t) { return t == QLatin1String("DATE") || t.startsWith(QLatin1String("TIMESTAMP")); }
bool IsNumberType(const QString& t) { return t == QLatin1String("NUMBER") || t == QLatin1String("FLOAT"); }
bool IsCharType(const QString& t) {
  return t == QLatin1String("CHAR") || t == QLatin1String("NCHAR") || t == QLatin1String("VARCHAR2") ||
         t == QLatin1String("NVARCHAR2");
}

TColParams ColumnFromRow(const TColumnRow& row) {
  TColParams c;
  c.ColumnName = row.name;
  c.DataType = row.virtualColumn == QLatin1String("YES") ? QStringLiteral("VIRTUAL") : row.dataType;
  const QString& t = row.dataType;
  const bool hasPrec = row.precision.isValid() && !row.precision.isNull();
  const bool hasScale = row.scale.isValid() && !row.scale.isNull();
  if (IsCharType(t)) {
    c.Length = row.charLength.toInt();
    c.CharUsed = row.charUsed == QLatin1String("C");
  } else if (t == QLatin1String("FLOAT") || t == QLatin1String("NUMBER") || t == QLatin1String("RAW")) {
    if (hasPrec && hasScale) {
      c.Length = row.precision.toInt();
      c.Scale = row.scale.toInt();
    } else if (hasPrec) {
      c.Length = row.precision.toInt();
    } else if (t == QLatin1String("RAW")) {
      c.Length = row.dataLength.toInt();
    }
  } else {
    c.Length = row.dataLength.toInt();
  }
  c.NotNull = row.notNull;
  c.Default = row.dataDefault;
  return c;
}

void ApplyDefaultRule(TColParams& c, const TKeyInfo& keys, const QDateTime& now) {
  c.ResetRule();
  // Nothing can be written into a virtual column.
  if (c.DataType == QLatin1String("VIRTUAL")) return;
  if (keys.master) {
    const int i = int(keys.foreign1.indexOf(c.ColumnName));
    if (i >= 0 && i < keys.foreign2.size()) {
      c.SetType = TSetType::stMaster;
      c.LinkColumn = keys.foreign2.at(i);
      return;
    }
    if (keys.masterColumns.contains(c.ColumnName)) {
      c.SetType = TSetType::stMaster;
      c.LinkColumn = c.ColumnName;
      return;
    }
  }
  if (!TrimWhite(c.Default).isEmpty()) {
    c.SetType = TSetType::stVar;
    c.Variable = splitLines(c.Default);
    return;
  }
  if (!keys.isKey(c.ColumnName)) {
    if (!c.NotNull) {
      if (IsCharType(c.DataType)) c.SetType = TSetType::stRandStr;
    } else if (IsNumberType(c.DataType)) {
      c.SetType = TSetType::stRandNum;
    } else if (IsDateType(c.DataType)) {
      c.SetType = TSetType::stRandDate;
    } else {
      c.SetType = TSetType::stRandStr;
    }
    return;
  }
  if (IsDateType(c.DataType)) {
    c.SetType = TSetType::stSeqDate;
    c.DateType = 1;
    c.DateFrom = now;
  } else {
    c.SetType = TSetType::stSeqNum;
    c.NumFrom = 1;
    c.Marume = 1;
    c.StrFull = !IsNumberType(c.DataType);
  }
}

QStringList OfferedKinds(const TColParams& c, const TKeyInfo& keys) {
  const QStringList& cap = SetTypeCaptions();
  auto at = [&](TSetType t) { return cap.at(int(t)); };
  if (c.DataType == QLatin1String("VIRTUAL")) return {at(TSetType::stNone)};
  QStringList r;
  if (!c.NotNull) r << at(TSetType::stNone);
  const bool date = IsDateType(c.DataType);
  const bool number = IsNumberType(c.DataType);
  r << at(date ? TSetType::stSeqDate : TSetType::stSeqNum) << at(TSetType::stVar);
  if (!keys.isKey(c.ColumnName)) {
    if (number) r << at(TSetType::stRandNum);
    else if (!date) r << at(TSetType::stRandStr);
    else r << at(TSetType::stRandDate);
    r << at(TSetType::stIn) << at(TSetType::stTemplate);
  }
  r << at(TSetType::stLink);
  if (keys.master) r << at(TSetType::stMaster);
  return r;
}

bool NullRatioAllowed(const TColParams& c) {
  return !c.NotNull && c.SetType != TSetType::stNone && c.SetType != TSetType::stVar;
}

QString NumberBoxText(double v) { return v == 0 ? QString() : QString::number(v, 'g', 18).replace(QStringLiteral("e+"), QStringLiteral("E")); }

QString RuleParamText(const TColParams& c) {
  QString p;
  switch (c.SetType) {
    case TSetType::stNone: break;
    case TSetType::stSeqNum:
    case TSetType::stRandNum:
      if (c.FlgPrefix && !c.StrPrefix.isEmpty()) p += c.StrPrefix + QStringLiteral(" + ");
      if (c.NumFrom != 0 || c.NumTo != 0) p += NumberBoxText(c.NumFrom) + QStringLiteral("～") + NumberBoxText(c.NumTo);
      if (c.Marume != 0) p += QStringLiteral("(") + NumberBoxText(c.Marume) + QStringLiteral(")");
      break;
    case TSetType::stRandStr: p = StrTypeCaptions().value(c.StrType); break;
    case TSetType::stSeqDate:
    case TSetType::stRandDate: p = DateTypeCaptions().value(c.DateType); break;
    case TSetType::stIn: {
      p = TrimWhite(c.Variable.join(u','));
      while (p.endsWith(u',')) p.chop(1);
      break;
    }
    case TSetType::stVar: {
      p = TrimWhite(c.Variable.join(u' '));
      if (p.endsWith(u',')) p.chop(1);
      break;
    }
    case TSetType::stTemplate: p = c.TemplateName1 + QLatin1Char(' ') + c.TemplateName2; break;
    case TSetType::stMaster: p = c.LinkColumn; break;
    case TSetType::stLink:
      p = c.LinkColumn;
      if (!c.LinkTable.isEmpty()) p = c.LinkTable + QLatin1Char('.') + p;
      if (!c.LinkOwner.isEmpty()) p = c.LinkOwner + QLatin1Char('.') + p;
      break;
  }
  if (c.NullPar != 0) p += QStringLiteral(" NULL") + QString::number(c.NullPar) + QLatin1Char('%');
  return p;
}

namespace {
// The fixed expression as it stands in the statements.
QString fixedExpression(const TColParams& c) {
  QString p = TrimWhite(c.Variable.join(u' '));
  if (p.endsWith(u',')) p.chop(1);
  return p;
}

// A start or end value the column's digits before the point cannot hold.
bool tooLarge(const TColParams& c, double v) {
  if (c.Length <= 0) return false;
  return std::fabs(v) >= std::pow(10.0, c.Length - c.Scale);
}
}  // namespace

QString CheckRule(const TColParams& c, bool* focusDigits) {
  if (focusDigits) *focusDigits = false;
  switch (c.SetType) {
    case TSetType::stSeqNum:
    case TSetType::stRandNum:
      if (tooLarge(c, c.NumFrom)) return QStringLiteral("開始値の値が大きすぎます。");
      if (c.SetType == TSetType::stRandNum && tooLarge(c, c.NumTo)) return QStringLiteral("終了値の値が大きすぎます。");
      if (c.SetType == TSetType::stSeqNum && c.Marume == 0) return QStringLiteral("増分値が指定されていません。");
      if (c.FlgPrefix && c.StrPrefix.isEmpty()) return QStringLiteral("接頭句が指定されていません。");
      break;
    case TSetType::stRandStr: {
      if (c.StrType < 0 || c.StrType >= StrTypeCaptions().size()) return QStringLiteral("設定内容が指定されていません。");
      bool ok = false;
      const int digits = c.StrDigit.trimmed().toInt(&ok);
      if (ok && digits > c.Length) {
        if (focusDigits) *focusDigits = true;
        return QStringLiteral("指定した長さが列の長さを超えています。");
      }
      break;
    }
    case TSetType::stRandDate:
      if (c.DateFrom.isValid() && c.DateTo.isValid() && c.DateFrom > c.DateTo)
        return QStringLiteral("From ＞ To の指定はできません。");
      break;
    case TSetType::stIn:
      if (c.Variable.isEmpty()) return QStringLiteral("選択値が指定されていません。");
      break;
    case TSetType::stVar:
      if (c.Variable.isEmpty()) return QStringLiteral("固定値が指定されていません。");
      break;
    case TSetType::stTemplate:
      if (c.TemplateName1.isEmpty() && c.TemplateName2.isEmpty())
        return QStringLiteral("テンプレートファイルが指定されていません。");
      break;
    case TSetType::stLink:
      if (c.LinkTable.isEmpty()) return QStringLiteral("リンクテーブルが指定されていません。");
      if (c.LinkColumn.isEmpty()) return QStringLiteral("リンクテーブル列が指定されていません。");
      break;
    case TSetType::stMaster:
      if (c.LinkColumn.isEmpty()) return QStringLiteral("マスターテーブル列が指定されていません。");
      break;
    default: break;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Settings document

QString DataGenFolder(const QString& base) { return kxdoc::WriteFolder(base, QStringLiteral("DATAGEN")); }

QString DataGenFileName(const QString& base, const QString& objectName) {
  QString name;
  for (QChar ch : RemoveInvalidFileChars(objectName))
    if (ch.unicode() >= 0x20 && ch.unicode() != 0x7f) name += ch;
  // A name of dots alone would not be a plain file name of its own.
  bool onlyDots = true;
  for (QChar ch : name) onlyDots = onlyDots && ch == u'.';
  if (onlyDots) name.prepend(u'_');
  return DataGenFolder(base) + name + QStringLiteral(".prm");
}

QStringList TemplateNames(const QString& base) {
  QStringList r;
  const QString folder = kxdoc::FindFolder(base, QStringLiteral("DATAGEN"));
  if (folder.isEmpty()) return r;
  for (const QString& f : kxdoc::List(folder, QStringLiteral("txt"))) r << kxdoc::DocumentName(f);
  return r;
}

bool ReadTemplate(const QString& base, const QString& name, QStringList& out) {
  if (name.isEmpty()) return false;
  const QString folder = kxdoc::FindFolder(base, QStringLiteral("DATAGEN"));
  if (folder.isEmpty()) return false;
  const QString path = kxdoc::FindFile(folder, RemoveInvalidFileChars(name), QStringLiteral("txt"));
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
  QByteArray data = f.readAll();
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  out = splitLines(QString::fromUtf8(data));
  return true;
}

kxdoc::Element SettingsElement(const TGenSettings& s, const QList<TColParams>& cols) {
  kxdoc::Element e(QStringLiteral("DATAGEN"));
  e.set(QStringLiteral("MODE"), s.mode);
  e.set(QStringLiteral("COUNT"), s.count);
  e.set(QStringLiteral("MASTOWNER"), s.mastOwner);
  e.set(QStringLiteral("MASTTABLE"), s.mastTable);
  e.set(QStringLiteral("COUNTF"), s.countFrom);
  e.set(QStringLiteral("COUNTT"), s.countTo);
  e.set(QStringLiteral("UPDWHERE"), lines(splitLines(s.where)));
  for (int i = 0; i < cols.size(); ++i) {
    const TColParams& c = cols.at(i);
    kxdoc::Element& x = e.add(QStringLiteral("COL%1").arg(i));
    x.set(QStringLiteral("NAME"), c.ColumnName);
    x.set(QStringLiteral("SETTYPE"), int(c.SetType));
    x.set(QStringLiteral("NULLPAR"), c.NullPar);
    x.set(QStringLiteral("NUMFROM"), floatText(c.NumFrom));
    x.set(QStringLiteral("NUMTO"), floatText(c.NumTo));
    x.set(QStringLiteral("MARUME"), floatText(c.Marume));
    x.set(QStringLiteral("STRTYPE"), c.StrType);
    x.set(QStringLiteral("STRFULL"), c.StrFull ? 1 : 0);
    x.set(QStringLiteral("FLGPREFIX"), c.FlgPrefix ? QStringLiteral("true") : QStringLiteral("false"));
    x.set(QStringLiteral("STRPREFIX"), c.StrPrefix);
    x.set(QStringLiteral("STRDIGIT"), c.StrDigit);
    x.set(QStringLiteral("DATETYPE"), c.DateType);
    x.set(QStringLiteral("DATEFROM"), dateText(c.DateFrom));
    x.set(QStringLiteral("DATETO"), dateText(c.DateTo));
    x.set(QStringLiteral("VARIABLE"), lines(c.Variable));
    x.set(QStringLiteral("TEMP1"), c.TemplateName1);
    x.set(QStringLiteral("TEMP2"), c.TemplateName2);
    x.set(QStringLiteral("TEMPSEP"), c.TemplateSep);
    x.set(QStringLiteral("LINKOWNER"), c.LinkOwner);
    x.set(QStringLiteral("LINKTABLE"), c.LinkTable);
    x.set(QStringLiteral("LINKCOLUMN"), c.LinkColumn);
  }
  return e;
}

void ApplySettingsAttributes(const kxdoc::Element& e, TGenSettings& s) {
  const int mode = intAttr(e, QStringLiteral("MODE"));
  if (e.has(QStringLiteral("MODE")) && mode >= 0 && mode <= 2) s.mode = mode;
  s.count = intAttr(e, QStringLiteral("COUNT"));
  s.mastOwner = e.value(QStringLiteral("MASTOWNER"));
  s.mastTable = e.value(QStringLiteral("MASTTABLE"));
  s.countFrom = intAttr(e, QStringLiteral("COUNTF"));
  s.countTo = intAttr(e, QStringLiteral("COUNTT"));
  s.where = splitLines(e.value(QStringLiteral("UPDWHERE"))).join(u'\n');
}

void ApplySettingsColumns(const kxdoc::Element& e, double version, QList<TColParams>& cols) {
  for (const kxdoc::Element& x : e.children) {
    const QString name = version < 2 ? x.name : x.value(QStringLiteral("NAME"));
    for (TColParams& c : cols) {
      if (c.ColumnName != name) continue;
      const int t = intAttr(x, QStringLiteral("SETTYPE"));
      c.SetType = t >= 0 && t <= int(TSetType::stMaster) ? TSetType(t) : TSetType::stNone;
      c.NullPar = std::clamp(intAttr(x, QStringLiteral("NULLPAR")), 0, 100);
      c.NumFrom = VarToFloatDef(x.value(QStringLiteral("NUMFROM")), 0);
      c.NumTo = VarToFloatDef(x.value(QStringLiteral("NUMTO")), 0);
      c.Marume = VarToFloatDef(x.value(QStringLiteral("MARUME")), 0);
      c.StrType = intAttr(x, QStringLiteral("STRTYPE"));
      c.StrFull = intAttr(x, QStringLiteral("STRFULL")) != 0;
      c.FlgPrefix = x.value(QStringLiteral("FLGPREFIX")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                    intAttr(x, QStringLiteral("FLGPREFIX")) != 0;
      c.StrPrefix = x.value(QStringLiteral("STRPREFIX"));
      c.StrDigit = x.value(QStringLiteral("STRDIGIT"));
      c.DateType = intAttr(x, QStringLiteral("DATETYPE"));
      c.DateFrom = VarToDateTimeDef(x.value(QStringLiteral("DATEFROM")), QDateTime());
      c.DateTo = VarToDateTimeDef(x.value(QStringLiteral("DATETO")), QDateTime());
      c.Variable = splitLines(x.value(QStringLiteral("VARIABLE")));
      c.TemplateName1 = x.value(QStringLiteral("TEMP1"));
      c.TemplateName2 = x.value(QStringLiteral("TEMP2"));
      c.TemplateSep = x.value(QStringLiteral("TEMPSEP"));
      c.LinkOwner = x.value(QStringLiteral("LINKOWNER"));
      c.LinkTable = x.value(QStringLiteral("LINKTABLE"));
      c.LinkColumn = x.value(QStringLiteral("LINKCOLUMN"));
      if (c.SetType == TSetType::stVar || c.NotNull) c.NullPar = 0;
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Statements

QString QuoteAlways(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

namespace {
QString targetName(const QString& schema, const QString& table, const QString& target) {
  return target.isEmpty() ? QuoteAlways(schema) + QLatin1Char('.') + QuoteAlways(table) : target;
}
}  // namespace

QString GetInsertSQL(const QList<TColParams>& cols, const QString& schema, const QString& table, const QString& target) {
  QStringList names, values;
  for (int i = 0; i < cols.size(); ++i) {
    const TColParams& c = cols.at(i);
    if (c.SetType == TSetType::stNone) continue;
    names << QuoteAlways(c.ColumnName);
    values << (c.SetType == TSetType::stVar ? fixedExpression(c) : QStringLiteral(":COL%1").arg(i));
  }
  return QStringLiteral("INSERT INTO ") + targetName(schema, table, target) + QLatin1Char('(') +
         names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) +
         QLatin1Char(')');
}

QString GetUpdateSQL(const QList<TColParams>& cols, const QStringList& primary, const QString& schema,
                     const QString& table, const QString& target) {
  QStringList sets;
  for (int i = 0; i < cols.size(); ++i) {
    const TColParams& c = cols.at(i);
    if (c.SetType == TSetType::stNone || primary.contains(c.ColumnName)) continue;
    sets << QuoteAlways(c.ColumnName) + QStringLiteral(" = ") +
                (c.SetType == TSetType::stVar ? fixedExpression(c) : QStringLiteral(":COL%1").arg(i));
  }
  return QStringLiteral("UPDATE ") + targetName(schema, table, target) + QStringLiteral(" SET ") +
         sets.join(QStringLiteral(", "));
}

QString UpdateKeyQuery(const QStringList& primary, const QString& source, const QString& where) {
  QStringList k;
  for (const QString& p : primary) k << QuoteAlways(p);
  QString sql = QStringLiteral("SELECT ") + k.join(u',') + QStringLiteral(" FROM ") + source;
  if (!where.trimmed().isEmpty()) sql += QStringLiteral("\nWHERE ") + where;
  return sql;
}

QString UpdateKeyCondition(const QStringList& primary) {
  QStringList parts;
  for (int i = 0; i < primary.size(); ++i)
    parts << QuoteAlways(primary.at(i)) + QStringLiteral(" = :KEY%1").arg(i);
  return QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString TestTableName(const QString& cutName, const QDateTime& now) {
  return QuoteAlways(cutName + now.toString(QStringLiteral("MMddHHmmss")));
}

QString CommitLine(qint64 rows, qint64 ms) {
  const QTime t = QTime(0, 0).addMSecs(int(ms % (24LL * 3600 * 1000)));
  const qint64 hours = ms / (3600 * 1000);
  const QString time = QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0')) + t.toString(QStringLiteral("mm:ss.zzz"));
  return QString::number(rows) + QStringLiteral(" 件のデータを確定") + QStringLiteral(" (実行時間：") + time +
         QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// Values

quint64 TRandom::Below(quint64 n) {
  if (n == 0) return 0;
  std::uniform_int_distribution<quint64> d(0, n - 1);
  return d(*QRandomGenerator::global());
}

double TRandom::Fraction() { return QRandomGenerator::global()->generateDouble(); }

bool SeqBoundAsNumber(const TColParams& c) {
  return IsNumberType(c.DataType) && !(c.FlgPrefix && !c.StrPrefix.isEmpty()) && !c.StrFull;
}

QString TValueGen::SeqNum(const TColParams& c, qint64 rowNo, int prefixBytes) const {
  const Dec f = toDec(c.NumFrom), u = toDec(c.Marume);
  const int scale = std::max(f.scale, u.scale);
  const i128 v = atScale(f, scale) + i128(rowNo) * atScale(u, scale);
  const QString t = decText(v, scale);
  const QString prefix = c.FlgPrefix ? c.StrPrefix : QString();
  if (c.StrFull) {
    const qsizetype zeros = c.Length - t.size() - (c.FlgPrefix ? prefixBytes : 0);
    return prefix + QString(std::max<qsizetype>(0, zeros), u'0') + t;
  }
  return prefix + t;
}

QDateTime TValueGen::SeqDate(const TColParams& c, qint64 rowNo) const {
  const QDate d = c.DateFrom.isValid() ? c.DateFrom.date() : QDate::currentDate();
  return QDateTime(d.addDays(rowNo), QTime(0, 0));
}

QString TValueGen::RandNum(const TColParams& c) const {
  const int S = std::max(0, c.Scale), L = c.Length;
  int k = S;
  if (c.Marume == 0 && S == 0 && IsNumberType(c.DataType) && L == 0) k = int(rnd_.Below(5));
  const Dec f = toDec(c.NumFrom);
  const i128 fk = atScale(f, k);
  i128 n;
  if (c.NumTo != 0) {
    n = atScale(toDec(c.NumTo), k) - fk;
  } else if (L > 0) {
    // Up to the largest value the column's digits hold.
    n = pow10(std::min(L - S, 20) + k) - fk;
  } else {
    n = 2147483647;
  }
  const i128 x = fk + i128(rnd_.Below(clampRange(n)));
  if (c.Marume == 0) return decText(x, k);
  const int g = std::max(S, decimalsOf(c.Marume));
  const i128 h = atScale(toDec(c.Marume), g);
  if (h == 0) return decText(x, k);
  const i128 xg = x * pow10(g - k);
  i128 v = xg / h * h;
  const i128 fg = atScale(f, g);
  if (v < fg) v = fg;
  return decText(v, g);
}

QString TValueGen::RandStr(const TColParams& c) const {
  auto num = [&](int digits) {
    const int top = int(pow10(digits)) - 1;
    return QStringLiteral("%1").arg(int(rnd_.Below(quint64(top))) + 1, digits, 10, QLatin1Char('0'));
  };
  const int kind = c.StrType;
  if (kind == 6) {
    switch (rnd_.Below(5)) {
      case 0: return QStringLiteral("03-") + num(4) + QLatin1Char('-') + num(4);
      case 1: return QStringLiteral("04-") + num(4) + QLatin1Char('-') + num(4);
      case 2: return QStringLiteral("06-") + num(4) + QLatin1Char('-') + num(4);
      case 3: return QStringLiteral("0") + num(2) + QLatin1Char('-') + num(3) + QLatin1Char('-') + num(4);
      default: return QStringLiteral("0") + num(3) + QLatin1Char('-') + num(2) + QLatin1Char('-') + num(4);
    }
  }
  if (kind == 7) return num(3) + QLatin1Char('-') + num(4);
  const int L = std::max(0, c.Length);
  int n;
  if (c.StrFull) {
    n = L;
  } else {
    bool ok = false;
    const int digits = c.StrDigit.trimmed().toInt(&ok);
    const int m = ok && digits >= 1 && kind <= 3 ? digits : L;
    n = int(rnd_.Below(quint64(std::max(0, m)))) + 1;
  }
  if (kind == 3) {
    if (!c.CharUsed) n = IsSJIS ? n / 2 : n / 3;
    n = std::max(1, n);
  }
  if (kind == 4) n = std::max(3, n - 10);
  if (kind == 5) n = std::max(4, n - 10);
  QString s;
  s.reserve(n);
  for (int i = 0; i < n; ++i) {
    switch (kind) {
      case 1: s += QChar(u'0' + int(rnd_.Below(10))); break;
      case 2: s += kAlnum.at(int(rnd_.Below(36))); break;
      case 3: s += wideChars().at(int(rnd_.Below(71))); break;
      default: s += alphaChars().at(int(rnd_.Below(26))); break;
    }
  }
  if (kind == 4) {
    s = QStringLiteral("www.") + s.toLower() + endings().at(int(rnd_.Below(6)));
  } else if (kind == 5) {
    const int at = int(rnd_.Below(quint64(n - 1))) + 1;
    s = s.left(at).toLower() + QLatin1Char('@') + s.mid(at).toLower() + endings().at(int(rnd_.Below(6)));
  }
  if (!(kind == 3 && c.CharUsed) && s.size() > 1000) s.truncate(1000);
  return s;
}

QDateTime TValueGen::RandDate(const TColParams& c) const {
  const QDate from = c.DateFrom.isValid() ? c.DateFrom.date() : QDate::currentDate();
  const QDate to = c.DateTo.isValid() ? c.DateTo.date() : from;
  const qint64 span = from.daysTo(to);
  const QDate day = from.addDays(qint64(rnd_.Below(quint64(std::max<qint64>(0, span)))));
  if (c.DateType == 0) {
    const int secs = int(rnd_.Fraction() * 86400.0);
    return QDateTime(day, QTime(0, 0).addSecs(std::clamp(secs, 0, 86399)));
  }
  return QDateTime(day, QTime(0, 0));
}

QString TValueGen::Pick(const QStringList& values) const {
  if (values.isEmpty()) return {};
  return values.at(int(rnd_.Below(quint64(values.size()))));
}

QString TValueGen::Template(const TColParams& c) const {
  QString s = Pick(c.Template1);
  if (!c.Template2.isEmpty()) {
    if (!s.isEmpty()) s += c.TemplateSep;
    s += Pick(c.Template2);
  }
  if (c.Length > 0 && s.size() > c.Length) s.truncate(c.Length);
  // A length in bytes holds fewer characters outside ASCII.
  if (c.Length > 0 && IsCharType(c.DataType) && !c.CharUsed && !c.DataType.startsWith(u'N')) {
    auto bytes = [this](const QString& t) {
      if (!IsSJIS) return int(t.toUtf8().size());
      int n = 0;
      for (QChar ch : t) n += ch.unicode() < 0x80 || (ch.unicode() >= 0xFF61 && ch.unicode() <= 0xFF9F) ? 1 : 2;
      return n;
    };
    while (!s.isEmpty() && bytes(s) > c.Length) s.chop(s.size() >= 2 && s.at(s.size() - 1).isLowSurrogate() ? 2 : 1);
  }
  return s;
}

bool TValueGen::DrawNull(const TColParams& c) const {
  const int draw = int(rnd_.Below(100));
  return draw < c.NullPar && c.SetType != TSetType::stVar;
}

bool TValueGen::StopChildRows(int countTo, int k) const { return rnd_.Below(quint64(std::max(0, countTo - k + 2))) == 0; }

int TValueGen::LinkAdvance() const {
  int moved = 0;
  for (;;) {
    const quint64 a = rnd_.Below(20);
    if (a == 0) return moved;
    ++moved;
    if (a != 1) return moved;
  }
}

}  // namespace kx::datamove
