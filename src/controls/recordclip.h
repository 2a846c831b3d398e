#pragma once
// The record clipboard text: one line per record, values separated by TAB.
// Copy and paste share this one quote machine, so a paste reads back exactly
// the values a copy wrote.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

// A value holding TAB, CR, LF or a double quote: line ends become LF, then
// the value goes in double quotes with inner quotes doubled.
QString QuoteClipValue(const QString& value);
// Records as the copy writes them: CR LF after every line when two or more
// records are copied, nothing after a single one.
QString BuildClipText(const QList<QStringList>& records);
// Lines end with LF (a CR before it dropped); TAB separates values; a value
// starting with a double quote runs to the closing quote (doubled quotes are
// one) and anything after it up to the separator is dropped; inside quotes
// TAB and line ends are part of the value. A final line end adds no record.
QList<QStringList> ParseClipText(const QString& text);
// Whether the text is records at all (it holds a TAB or a CR LF); otherwise it
// is pasted into the cell as text.
bool IsRecordClipText(const QString& text);

}  // namespace kx
