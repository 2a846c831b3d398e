#pragma once
// CSV output of a result, without widgets: the quoting rules and the file
// writer. The file is written under a temporary name and renamed at the end,
// so a failure never leaves a half-written file under the chosen name.
#include <QString>

#include "platform/text/encoding.h"
#include "sqlexec/resultcopy.h"

namespace kx {

// The value holds a comma, a double quote, a white-space character (space,
// TAB, LF, VT, FF, CR) or an ideographic space.
bool CsvNeedsQuoting(const QString& value);
// Rule 0 quotes every value, rule 1 the fields marked QuoteAsText, rule 2
// the values that need it (never an empty one).
QString CsvValue(const QString& value, int quotation, bool quoteAsText);

struct TCsvSettings {
  int Quotation = 0;   // 0 all, 1 character kinds, 2 when needed
  int LineBreak = 0;   // 0 CR LF, 1 LF
  bool Header = true;  // a header line of quoted titles
  text::Encoding Enc = text::Encoding::Utf8;
};

// Writes every record of the open query to `path` (no byte-order mark),
// half a megabyte per write, progress every 1,024 records. A stop keeps the
// records written so far. Raises EFileError when the file cannot be written
// (nothing is left under the chosen name then).
TOutputResult WriteResultCsv(db::Query& q, const QList<TOutputField>& fields, const TCsvSettings& settings,
                             const QString& path, const TOutputProgress& progress);

}  // namespace kx
