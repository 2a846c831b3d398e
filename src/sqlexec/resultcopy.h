#pragma once
// What the clipboard, CSV and Excel outputs of a result share: the text of
// a value, the paste quoting, the fields written and the walk over every
// record with progress and a stop.
#include <QList>
#include <QString>
#include <functional>

namespace kx::db {
class Query;
class Field;
}  // namespace kx::db

namespace kx {

// The text of one value: LONG and LOB values empty, RAW as upper-case
// hexadecimal, NULL empty, anything else the plain text value.
QString ResultCellText(db::Field& field);

// A text holding TAB, LF, CR or a double quote: CR LF and CR become LF, then
// the text goes in double quotes with inner quotes doubled.
QString PasteQuote(const QString& text);

// One written field of an output.
struct TOutputField {
  int Field = 0;        // position in the query (hidden fields counted)
  QString Title;        // header text
  bool QuoteAsText = false;  // CSV "character kinds only": this field is quoted
};

// Progress of a walk: record n of total (0 of total before the first);
// false stops the walk (Escape).
using TOutputProgress = std::function<bool(int n, int total)>;

struct TOutputResult {
  bool Stopped = false;
  int Records = 0;   // records written
};

// Walks every record of the open query from the first, calling `record` with
// its 1-based number. The query's current record is where the walk ended.
TOutputResult WalkResult(db::Query& q, const TOutputProgress& progress, int progressEvery,
                         const std::function<void(int)>& record);

// The clipboard text: the header line (when `header`), then one line per
// record, each ended by CR LF, values paste-quoted and separated by `sep`.
QString BuildResultCopyText(db::Query& q, const QList<TOutputField>& fields, bool header, QChar sep,
                            const TOutputProgress& progress, TOutputResult* result = nullptr);

}  // namespace kx
