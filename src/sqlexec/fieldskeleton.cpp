#include "sqlexec/fieldskeleton.h"

#include "common/kxutils.h"

namespace kx::sqlexec {

QString FieldOwnerPrefix(const QString& Owner, const QString& LogonUser) {
  if (Owner == LogonUser) return {};
  return QuoteName(Owner) + QLatin1Char('.');
}

QString FieldColumnCaption(const QString& Table, const QString& Column, bool SeveralTables) {
  return SeveralTables ? Table + QLatin1Char('.') + Column : Column;
}

QString FieldColumnList(const QStringList& Captions, const std::vector<FieldTable>& Tables) {
  QStringList out;
  for (const QString& caption : Captions) {
    const int dot = caption.indexOf(QLatin1Char('.'));
    const FieldTable* owner = nullptr;
    if (dot >= 0) {
      const QString head = caption.left(dot);
      for (const FieldTable& t : Tables) {
        if (t.Name == head) {
          owner = &t;
          break;
        }
      }
    }
    if (owner) {
      QString ref;
      if (!owner->Alias.isEmpty()) ref = owner->Alias + QLatin1Char('.');
      out << ref + QuoteName(caption.mid(dot + 1));
    } else if (dot >= 0) {
      // "table.column" made from a table no longer chosen: each part a name.
      out << QuoteName(caption.left(dot)) + QLatin1Char('.') + QuoteName(caption.mid(dot + 1));
    } else {
      out << QuoteName(caption);
    }
  }
  return out.join(QLatin1Char(','));
}

QString FieldTableNames(const QStringList& Tables) {
  QStringList out;
  for (const QString& t : Tables) out << QuoteName(t);
  return out.join(QLatin1Char(','));
}

QString FieldSelectSkeleton(const QString& Prefix, const std::vector<FieldTable>& Tables,
                            const QStringList& Captions) {
  QStringList from;
  const bool several = Tables.size() > 1;
  for (const FieldTable& t : Tables) {
    QString entry = Prefix + QuoteName(t.Name);
    if (several) entry += QLatin1Char(' ') + t.Alias;
    from << entry;
  }
  QString columns = Captions.isEmpty() ? QStringLiteral("*")
                                       : FieldColumnList(Captions, several ? Tables
                                                                           : std::vector<FieldTable>{});
  return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
         from.join(QLatin1Char(','));
}

QString FieldInsertSkeleton(const QString& Prefix, const QString& Table,
                            const QStringList& Columns) {
  QStringList quoted;
  for (const QString& c : Columns) quoted << QuoteName(c);
  QString part = quoted.join(QLatin1Char(','));
  if (!part.isEmpty()) part = QStringLiteral(" (") + part + QLatin1Char(')');
  return QStringLiteral("INSERT INTO ") + Prefix + QuoteName(Table) + part +
         QStringLiteral(" VALUES()");
}

QString FieldUpdateSkeleton(const QString& Prefix, const QString& Table,
                            const QStringList& Columns) {
  QStringList entries;
  for (const QString& c : Columns) entries << QuoteName(c) + QStringLiteral("= ");
  return QStringLiteral("UPDATE ") + Prefix + QuoteName(Table) + QStringLiteral(" SET\r\n") +
         entries.join(QStringLiteral(",\r\n"));
}

}  // namespace kx::sqlexec
