#pragma once
// Helpers of the scheduler model tests.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "scheduler/model/kxjob.h"

#include <ostream>

// Failures print the text, not its code units.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kx::jobtest {

inline const int kVersions[] = {9999999,  10000000, 11019999, 11020000, 11020001,
                                11020002, 12010001, 12010002, 99999999};

// Blanks carry no meaning to the server: runs of blanks become one, and none
// is kept next to "(", ")" or ",".
inline QString collapse(QString s) {
  s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
  s.replace(QRegularExpression(QStringLiteral(" ?([(),]) ?")), QStringLiteral("\\1"));
  return s.trimmed();
}

inline QString sql(int kind, const TJobStructure& job, int version) {
  QString r;
  return GetJobSQL(r, kind, job, version);
}

// The lines of a call text (each ended by CR LF), without the final empty one.
inline QStringList lines(const QString& text) {
  QStringList l = text.split(QStringLiteral("\r\n"));
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

inline QString crlf(const QStringList& lines) {
  QString out;
  for (const QString& l : lines) out += l + QStringLiteral("\r\n");
  return out;
}

}  // namespace kx::jobtest
