#include "controls/recordclip.h"

namespace kx {

QString QuoteClipValue(const QString& value) {
  if (!value.contains(QLatin1Char('\t')) && !value.contains(QLatin1Char('\n')) &&
      !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('"')))
    return value;
  QString v = value;
  v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + v + QLatin1Char('"');
}

QString BuildClipText(const QList<QStringList>& records) {
  QString out;
  for (const QStringList& rec : records) {
    QStringList quoted;
    quoted.reserve(rec.size());
    for (const QString& v : rec) quoted << QuoteClipValue(v);
    out += quoted.join(QLatin1Char('\t'));
    if (records.size() >= 2) out += QStringLiteral("\r\n");
  }
  return out;
}

bool IsRecordClipText(const QString& text) {
  return text.contains(QLatin1Char('\t')) || text.contains(QStringLiteral("\r\n"));
}

QList<QStringList> ParseClipText(const QString& text) {
  QList<QStringList> records;
  QStringList current;
  QString value;
  bool quoted = false;     // the value began with a quote
  bool inQuotes = false;   // inside the quotes now
  bool closed = false;     // the closing quote was seen: the rest is dropped
  bool atStart = true;     // nothing of the value read yet
  auto endValue = [&] {
    current << value;
    value.clear();
    quoted = inQuotes = closed = false;
    atStart = true;
  };
  const int n = text.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
          value += c;
          ++i;
        } else {
          inQuotes = false;
          closed = true;
        }
      } else {
        value += c;
      }
      continue;
    }
    if (c == QLatin1Char('\t')) {
      endValue();
      continue;
    }
    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))) {
      if (c == QLatin1Char('\r')) ++i;
      endValue();
      records << current;
      current.clear();
      continue;
    }
    if (atStart && c == QLatin1Char('"')) {
      quoted = inQuotes = true;
      atStart = false;
      continue;
    }
    atStart = false;
    if (!closed) value += c;
  }
  if (!atStart || !current.isEmpty() || quoted) {
    endValue();
    records << current;
  }
  return records;
}

}  // namespace kx
