/*
 * Google Test PrintTo overloads that print a QString in quotes and a QStringList joined by " | "
 * in assertion failures.
 */
#pragma once
// Readable QString output in assertion messages.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(" | ").toStdString(); }
QT_END_NAMESPACE
