#include "common/kxutils.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "common/kxoption.h"
#include "platform/text/encoding.h"

namespace kx {
namespace {

// Reserved words of the Oracle SQL language: none of them can name an object
// unless it is quoted.
const char* const kReservedWords[] = {
    "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR",
    "CHECK", "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE",
    "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS",
    "FILE", "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN",
    "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL",
    "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE", "MODIFY", "NOAUDIT",
    "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE", "OPTION",
    "OR", "ORDER", "PCTFREE", "PRIOR", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW",
    "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START",
    "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION",
    "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER",
    "WHERE", "WITH"};

bool isBlank(QChar c) { return c.unicode() <= 32; }

QString trimBlanks(const QString& s) {
  int b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b);
}

// A letter that an unquoted identifier may hold and that upper-casing leaves
// alone (ASCII A-Z, or a caseless or upper-case letter of another script).
bool isUpperLetter(QChar c) {
  if (c.unicode() < 0x80) return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
  return c.isLetter() && !c.isLower() && c.toUpper() == c && c.category() != QChar::Letter_Titlecase;
}

bool isIdentChar(QChar c) {
  if (c.unicode() < 0x80)
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
  return isUpperLetter(c) || (c.isNumber() && !c.isSpace());
}

bool isPlainIdentifier(QStringView part) {
  if (part.isEmpty() || !isUpperLetter(part[0])) return false;
  for (QChar c : part)
    if (!isIdentChar(c)) return false;
  return !IsOracleReservedWord(part.toString());
}

// A complete double-quoted identifier: quotes at both ends, none inside.
bool isQuotedIdentifier(QStringView t) {
  return t.size() > 2 && t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"') &&
         !t.mid(1, t.size() - 2).contains(QLatin1Char('"'));
}

QString doubleQuoted(const QString& name) {
  QString s = name;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace

bool IsOracleReservedWord(const QString& word) {
  static const QSet<QString> set = [] {
    QSet<QString> s;
    for (const char* w : kReservedWords) s.insert(QString::fromLatin1(w));
    return s;
  }();
  return set.contains(word);
}

QString QuoteName(const QString& name) { return QuoteName(name, kxOption.UseLowerName); }

QString QuoteName(const QString& name, bool useLowerName) {
  if (name.isEmpty()) return name;
  // One identifier, never a chain: a dot is part of the name. A name that is
  // already one complete quoted identifier stays as it is (Oracle names never
  // hold a double quote, so nothing from the dictionary looks like one).
  if (isQuotedIdentifier(name)) return name;
  if (useLowerName || !isPlainIdentifier(name)) return doubleQuoted(name);
  return name;
}

QStringList SplitNameChain(const QString& typed) {
  QStringList parts;
  QString cur;
  bool inQuotes = false;
  for (QChar c : typed) {
    if (c == QLatin1Char('"')) inQuotes = !inQuotes;
    if (c == QLatin1Char('.') && !inQuotes) {
      parts << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts << cur;
  return parts;
}

QString QuoteNameChain(const QString& typed) { return QuoteNameChain(typed, kxOption.UseLowerName); }

QString QuoteNameChain(const QString& typed, bool useLowerName) {
  if (typed.isEmpty()) return typed;
  QStringList parts = SplitNameChain(typed);
  for (QString& p : parts) {
    const QString t = trimBlanks(p);
    p = QuoteName(t.isEmpty() ? p : t, useLowerName);
  }
  return parts.join(QLatin1Char('.'));
}

QString QuoteDbLinkName(const QString& name) {
  if (name.isEmpty()) return name;
  const QStringList parts = name.split(QLatin1Char('.'));
  const bool plain = !kxOption.UseLowerName &&
                     std::all_of(parts.begin(), parts.end(), [](const QString& p) { return isPlainIdentifier(p); });
  return plain ? name : doubleQuoted(name);
}

QString QuoteLiteral(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString QualifyName(const QString& schema, const QString& name, int mode) {
  return QualifyName(schema, name, mode, kxOption.UseLowerName);
}

QString QualifyName(const QString& schema, const QString& name, int mode, bool useLowerName) {
  if (trimBlanks(name).isEmpty()) return QString();
  if (trimBlanks(schema).isEmpty()) return mode == 1 ? QuoteName(name, useLowerName) : name;
  if (mode == 1) return QuoteName(schema, useLowerName) + QLatin1Char('.') + QuoteName(name, useLowerName);
  return schema + QLatin1Char('.') + name;
}

QString CopyRange(const QString& text, int first, int last) {
  if (first < 1) first = 1;
  if (last > text.size()) last = text.size();
  if (last < first) return QString();
  return text.mid(first - 1, last - first + 1);
}

QString TrimWhite(const QString& text) {
  auto white = [](QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(' ');
  };
  int b = 0, e = text.size();
  while (b < e && white(text[b])) ++b;
  while (e > b && white(text[e - 1])) --e;
  return text.mid(b, e - b);
}

bool StrInArray(const QString& text, const QStringList& items) {
  return std::any_of(items.begin(), items.end(), [&](const QString& s) { return s == text; });
}

bool StrInArrayEx(const QString& text, const QStringList& items, bool exact) {
  if (exact) return StrInArray(text, items);
  return std::any_of(items.begin(), items.end(),
                     [&](const QString& s) { return !s.isEmpty() && text.contains(s, Qt::CaseSensitive); });
}

int AnsiPosFrom(const QByteArray& subText, const QByteArray& text, int offset) {
  if (offset < 1 || offset > text.size() || subText.isEmpty()) return 0;
  // Walk character starts from the beginning so trail bytes are known.
  int i = 0;
  const int n = text.size();
  const int m = subText.size();
  while (i < n) {
    const bool lead = text::isAnsiLeadByte(static_cast<uchar>(text[i])) && i + 1 < n;
    if (i + 1 >= offset && i + m <= n && std::equal(subText.begin(), subText.end(), text.begin() + i))
      return i + 1;
    i += lead ? 2 : 1;
  }
  return 0;
}

int GetDBCSByteLength(const QString& text) {
  int n = 0;
  for (QChar c : text) {
    const ushort u = c.unicode();
    n += ((u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
  }
  return n;
}

QString StrToUnicodeHex(const QString& text, int maxBytes) {
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  if (maxBytes >= 0) {
    if (bytes.size() > maxBytes) bytes.truncate(maxBytes);
    else bytes.append(QByteArray(maxBytes - bytes.size(), '\0'));
  }
  return QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {
bool textToDouble(const QString& s, double* out) {
  const QString t = s.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  double d = QLocale().toDouble(t, &ok);
  if (!ok) d = t.toDouble(&ok);
  if (ok && std::isfinite(d)) {
    *out = d;
    return true;
  }
  return false;
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }
}  // namespace

double VarToFloatDef(const QVariant& v, double def) {
  if (isNull(v)) return def;
  switch (v.typeId()) {
    case QMetaType::QString: {
      double d;
      return textToDouble(v.toString(), &d) ? d : def;
    }
    case QMetaType::Bool: return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
      const QDateTime dt = v.toDateTime();
      if (!dt.isValid()) return def;
      const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
      return base.msecsTo(dt) / 86400000.0;
    }
    default: {
      bool ok = false;
      const double d = v.toDouble(&ok);
      return ok ? d : def;
    }
  }
}

int VarToIntDef(const QVariant& v, int def) {
  if (isNull(v)) return def;
  if (v.typeId() == QMetaType::QString) {
    int i;
    if (TryStrToInt(v.toString(), &i)) return i;
    double d;
    if (!textToDouble(v.toString(), &d)) return def;
    const double r = std::nearbyint(d);
    return (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int>(r) : def;
  }
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) return def;
  const double r = std::nearbyint(d);  // halves to even, as the variant conversion does
  return (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int>(r) : def;
}

QDateTime VarToDateTimeDef(const QVariant& v, const QDateTime& def) {
  if (isNull(v)) return def;
  switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().isValid() ? v.toDateTime() : def;
    case QMetaType::QDate: return v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0)) : def;
    case QMetaType::QString: {
      const QString s = v.toString().trimmed();
      static const char* const formats[] = {"yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd H:mm:ss", "yyyy/MM/dd HH:mm",
                                            "yyyy/MM/dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                            "yyyy-MM-dd", "yyyy/M/d", "HH:mm:ss", "H:mm"};
      for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) {
          if (dt.date() == QDate(1900, 1, 1) && !QString::fromLatin1(f).startsWith(QLatin1Char('y')))
            dt.setDate(QDate(1899, 12, 30));
          return dt;
        }
      }
      return def;
    }
    default: {
      bool ok = false;
      const double d = v.toDouble(&ok);
      if (!ok || !std::isfinite(d) || std::fabs(d) > 3e6) return def;
      const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
      return base.addMSecs(static_cast<qint64>(std::llround(d * 86400000.0)));
    }
  }
}

bool TryStrToInt(const QString& text, int* value) {
  int i = 0;
  const int n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  bool neg = false;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    neg = text[i] == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < n && text[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
             (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  quint64 acc = 0;
  for (; i < n; ++i) {
    const ushort c = text[i].unicode();
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    acc = acc * (hex ? 16 : 10) + d;
    if (acc > 0xFFFFFFFFull) return false;
  }
  qint64 v;
  if (hex) {
    v = static_cast<qint32>(static_cast<quint32>(acc));
    if (neg) v = -v;
    v = static_cast<qint32>(static_cast<quint32>(v));
  } else {
    v = neg ? -static_cast<qint64>(acc) : static_cast<qint64>(acc);
    if (v < -2147483648LL || v > 2147483647LL) return false;
  }
  if (value) *value = static_cast<int>(v);
  return true;
}

bool IsInteger(const QString& text) { return TryStrToInt(text, nullptr); }

namespace {
// Half-width katakana U+FF61..U+FF9F and their full-width forms.
const ushort kHalfToFull[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3,
    0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF,
    0x30F3, 0x309B, 0x309C};
constexpr ushort kVoiced = 0xFF9E, kSemiVoiced = 0xFF9F;

bool voiceable(ushort half) { return (half >= 0xFF76 && half <= 0xFF84) || (half >= 0xFF8A && half <= 0xFF8E) || half == 0xFF73; }
bool semiVoiceable(ushort half) { return half >= 0xFF8A && half <= 0xFF8E; }
ushort voicedFull(ushort half) { return half == 0xFF73 ? 0x30F4 : kHalfToFull[half - 0xFF61] + 1; }

const QHash<ushort, QString>& fullToHalf() {
  static const QHash<ushort, QString> map = [] {
    QHash<ushort, QString> m;
    for (ushort h = 0xFF61; h <= 0xFF9F; ++h) {
      m.insert(kHalfToFull[h - 0xFF61], QString(QChar(h)));
      if (voiceable(h)) m.insert(voicedFull(h), QString(QChar(h)) + QChar(kVoiced));
      if (semiVoiceable(h)) m.insert(kHalfToFull[h - 0xFF61] + 2, QString(QChar(h)) + QChar(kSemiVoiced));
    }
    return m;
  }();
  return map;
}
}  // namespace

// The whole text is mapped at once: a chunked mapping would split a
// katakana from its voicing mark.
QString ConvertToFullWidth(const QString& text) {
  QString out;
  out.reserve(text.size());
  const int n = text.size();
  for (int i = 0; i < n; ++i) {
    const ushort u = text[i].unicode();
    if (u == 0x20) out += QChar(0x3000);
    else if (u >= 0x21 && u <= 0x7E) out += QChar(ushort(u - 0x21 + 0xFF01));
    else if (u >= 0xFF61 && u <= 0xFF9F) {
      const ushort next = i + 1 < n ? text[i + 1].unicode() : 0;
      if (next == kVoiced && voiceable(u)) {
        out += QChar(voicedFull(u));
        ++i;
      } else if (next == kSemiVoiced && semiVoiceable(u)) {
        out += QChar(ushort(kHalfToFull[u - 0xFF61] + 2));
        ++i;
      } else {
        out += QChar(kHalfToFull[u - 0xFF61]);
      }
    } else out += text[i];
  }
  return out;
}

QString ConvertToHalfWidth(const QString& text) {
  QString out;
  out.reserve(text.size());
  const auto& map = fullToHalf();
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (u == 0x3000) out += QLatin1Char(' ');
    else if (u >= 0xFF01 && u <= 0xFF5E) out += QChar(ushort(u - 0xFF01 + 0x21));
    else if (auto it = map.constFind(u); it != map.constEnd()) out += *it;
    else out += c;
  }
  return out;
}

void DeleteBlankLines(QStringList& lines) { DeleteBlankLines(lines, ScriptOption.NullLine); }

void DeleteBlankLines(QStringList& lines, bool nullLine) {
  if (!nullLine) return;
  for (int i = lines.size() - 1; i >= 0; --i)
    if (lines[i].isEmpty()) lines.removeAt(i);
}

QByteArray StrToAnsiBuffer(const QString& text) { return text::toAnsi(text); }

}  // namespace kx
