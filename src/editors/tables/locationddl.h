#pragma once
// The LOCATION clause of an external table or of one external partition,
// without widgets.
#include <QList>
#include <QString>

#include "common/ctrlsettings.h"

namespace kx::tables {

// Where the location and external-table frames sit: inside the table's
// external-table page, or in the hybrid / external partition dialogs.
enum TActionType { eEXTERNAL, eHYBRIDPARTITION };

// One entry: 'file' or DIR:'file' (names through QuoteName, files through
// QuoteLiteral); a row with neither directory nor file is no entry.
QString LocationEntry(const GTEXPTLocationInf& row, bool useLowerName = false);
// The clause line: a tab and LOCATION(...) for a table; two tabs, EXTERNAL,
// the partition's DEFAULT DIRECTORY and LOCATION(...) for a partition.
// Empty when there is no entry (a default directory alone writes nothing).
QString LocationLine(TActionType mode, const QString& defDir, const QList<GTEXPTLocationInf>& rows,
                     bool useLowerName = false);

}  // namespace kx::tables
