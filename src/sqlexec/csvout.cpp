#include "sqlexec/csvout.h"

#include <QFileInfo>
#include <QSaveFile>

#include "common/fileutils.h"
#include "platform/db/query.h"

namespace kx {

bool CsvNeedsQuoting(const QString& value) {
  for (QChar c : value) {
    switch (c.unicode()) {
      case u',': case u'"': case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case 0x3000:
        return true;
      default:
        break;
    }
  }
  return false;
}

QString CsvValue(const QString& value, int quotation, bool quoteAsText) {
  const bool quote = quotation == 0 || (quotation == 1 && quoteAsText) || (quotation == 2 && CsvNeedsQuoting(value));
  if (!quote) return value;
  return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

TOutputResult WriteResultCsv(db::Query& q, const QList<TOutputField>& fields, const TCsvSettings& s,
                             const QString& path, const TOutputProgress& progress) {
  auto failed = [](const QString& why) { return EFileError(why); };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  const QString eol = s.LineBreak == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString pending;
  auto flush = [&] {
    if (pending.isEmpty()) return;
    const QByteArray bytes = text::encode(pending, s.Enc, false);
    if (file.write(bytes) != bytes.size()) throw failed(file.errorString());
    pending.clear();
  };
  if (s.Header) {
    for (int i = 0; i < fields.size(); ++i) {
      if (i > 0) pending += u',';
      pending += CsvValue(fields[i].Title, 0, true);
    }
    pending += eol;
  }
  TOutputResult r;
  try {
    r = WalkResult(q, progress, 1024, [&](int n) {
      for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) pending += u',';
        pending += CsvValue(ResultCellText(q.field(fields[i].Field)), s.Quotation, fields[i].QuoteAsText);
      }
      pending += eol;
      if (n % 65536 == 0) flush();
    });
    flush();
  } catch (...) {
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) throw failed(file.errorString());
  return r;
}

}  // namespace kx
