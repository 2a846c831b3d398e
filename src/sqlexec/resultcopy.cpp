/*
 * Turns an open query's records into text. Each value gets its display text and paste quoting.
 * WalkResult moves through every record, reporting progress and honouring a stop, and
 * BuildResultCopyText appends one separated line per record.
 */
#include "sqlexec/resultcopy.h"

#include "platform/db/query.h"

namespace kx {

using db::FieldType;

QString ResultCellText(db::Field& f) {
  switch (f.dataType()) {
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
      return {};
    case FieldType::ftBytes:
    case FieldType::ftVarBytes:
      // Two upper-case hexadecimal digits per byte.
      return f.isNull() ? QString() : QString::fromLatin1(f.asBytes().toHex().toUpper());
    default:
      return f.isNull() ? QString() : f.asString();
  }
}

QString PasteQuote(const QString& text) {
  bool special = false;
  for (QChar c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'"') {
      special = true;
      break;
    }
  // Plain text is returned unchanged; a"b becomes "a""b".
  if (!special) return text;
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  t.replace(QLatin1String("\""), QLatin1String("\"\""));
  return u'"' + t + u'"';
}

TOutputResult WalkResult(db::Query& q, const TOutputProgress& progress, int progressEvery,
                         const std::function<void(int)>& record) {
  TOutputResult r;
  q.last();  // every record fetched, so the total is known
  const int total = q.recordCount();
  // A false here stops the walk before any record, leaving Records at 0.
  if (progress && !progress(0, total)) {
    r.Stopped = true;
    return r;
  }
  for (int n = 1; n <= total; ++n) {
    // The grids may move the current record while events run: go to it.
    q.setRecNo(n);
    record(n);
    r.Records = n;
    // Progress is reported every progressEvery records and at the last one; with 2500 records and
    // 1024, that is at 1024, 2048 and 2500. A stop at the last report leaves Stopped false.
    if (progress && (n % progressEvery == 0 || n == total) && !progress(n, total) && n < total) {
      r.Stopped = true;
      break;
    }
  }
  return r;
}

QString BuildResultCopyText(db::Query& q, const QList<TOutputField>& fields, bool header, QChar sep,
                            const TOutputProgress& progress, TOutputResult* result) {
  QString out;
  if (header) {
    for (int i = 0; i < fields.size(); ++i) {
      if (i > 0) out += sep;
      out += fields[i].Title;
    }
    out += QLatin1String("\r\n");
  }
  // Each line is built from the record WalkResult has just moved to.
  const TOutputResult r = WalkResult(q, progress, 1024, [&](int) {
    for (int i = 0; i < fields.size(); ++i) {
      if (i > 0) out += sep;
      out += PasteQuote(ResultCellText(q.field(fields[i].Field)));
    }
    out += QLatin1String("\r\n");
  });
  if (result) *result = r;
  return out;
}

}  // namespace kx
