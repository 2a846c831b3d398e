#include "app/objactionlogic.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "common/fileutils.h"
#include "common/kxutils.h"
#include "common/objtypes.h"

namespace kx::objact {
namespace {

QString qualifiedOA(const QString& owner, const QString& name) { return QuoteName(owner) + QLatin1Char('.') + QuoteName(name); }

// A value that may stand in a statement as it is: a plain number or a word
// of capital letters and blanks (an object type).
bool isPlainTokenOA(const QString& v) {
  static const QRegularExpression number(QStringLiteral("^[0-9]+([.,][0-9]+)*$"));
  static const QRegularExpression word(QStringLiteral("^[A-Z]+( [A-Z]+)*$"));
  return number.match(v).hasMatch() || word.match(v).hasMatch();
}

}  // namespace

DropStatement BuildDropStatement(int code, const QString& owner, const QString& name, const QString& tableName,
                                 const DropOptions& o, const QString& loginUser) {
  DropStatement d;
  d.kind = DropKind::Statement;
  const QString on = qualifiedOA(owner, name);
  auto simple = [&](const char* head) { d.sql = QString::fromLatin1(head) + on; };
  switch (code) {
    case otTable:
      d.sql = QStringLiteral("DROP TABLE ") + on;
      if (o.cascadeConstraints) d.sql += QStringLiteral(" CASCADE CONSTRAINTS");
      if (o.purge) d.sql += QStringLiteral(" PURGE");
      break;
    case otIndex: simple("DROP INDEX "); break;
    case otView: simple("DROP VIEW "); break;
    case otJavaSource: simple("DROP JAVA SOURCE "); break;
    case otJavaClass: simple("DROP JAVA CLASS "); break;
    case otJavaResource: simple("DROP JAVA RESOURCE "); break;
    case otProcedure: simple("DROP PROCEDURE "); break;
    case otFunction: simple("DROP FUNCTION "); break;
    case otPackage: simple("DROP PACKAGE "); break;
    case otPackageBody: simple("DROP PACKAGE BODY "); break;
    case otType:
      simple("DROP TYPE ");
      if (o.force) d.sql += QStringLiteral(" FORCE");
      break;
    case otTypeBody: simple("DROP TYPE BODY "); break;
    case otTrigger: simple("DROP TRIGGER "); break;
    case otSequence: simple("DROP SEQUENCE "); break;
    case otCluster:
      simple("DROP CLUSTER ");
      if (o.includingTables) {
        d.sql += QStringLiteral(" INCLUDING TABLES");
        if (o.cascadeConstraints) d.sql += QStringLiteral(" CASCADE CONSTRAINTS");
      }
      break;
    case otSynonym:
      d.sql = owner == QLatin1String("PUBLIC") ? QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteName(name)
                                               : QStringLiteral("DROP SYNONYM ") + on;
      break;
    case otMView: simple("DROP MATERIALIZED VIEW "); break;
    case otMViewLog: simple("DROP MATERIALIZED VIEW LOG ON "); break;
    case otRefreshGroup:
      // The group's name goes in as a bind; the block leaves the session's
      // other work uncommitted.
      d.sql = QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(:NAME); END;");
      d.binds << on;
      break;
    case otDBLink:
      if (owner == QLatin1String("PUBLIC"))
        d.sql = QStringLiteral("DROP PUBLIC DATABASE LINK ") + QuoteDbLinkName(name);
      else if (owner.trimmed() == loginUser)
        d.sql = QStringLiteral("DROP DATABASE LINK ") + QuoteDbLinkName(name);
      else
        d.kind = DropKind::OtherUsersLink;
      break;
    case otLibrary: simple("DROP LIBRARY "); break;
    case otConstraint:
      d.sql = QStringLiteral("ALTER TABLE ") + qualifiedOA(owner, tableName) + QStringLiteral(" DROP CONSTRAINT ") +
              QuoteName(name);
      break;
    case otDirectory: d.sql = QStringLiteral("DROP DIRECTORY ") + QuoteName(name); break;
    case otTablePartition:
    case otIndexPartition:
    case otTableSubpartition: {
      const int dot = name.indexOf(QLatin1Char('.'));
      const QString object = dot < 0 ? name : name.left(dot);
      const QString part = dot < 0 ? QString() : name.mid(dot + 1);
      if (part.isEmpty()) {
        d.kind = DropKind::NoStatement;
        break;
      }
      d.sql = (code == otIndexPartition ? QStringLiteral("ALTER INDEX ") : QStringLiteral("ALTER TABLE ")) +
              qualifiedOA(owner, object) +
              (code == otTableSubpartition ? QStringLiteral(" DROP SUBPARTITION ") : QStringLiteral(" DROP PARTITION ")) +
              QuoteName(part);
      break;
    }
    default:
      d.kind = DropKind::NoStatement;
  }
  return d;
}

bool IsObjectGoneError(const QString& errorText) {
  static const char* codes[] = {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080", "ORA-02289", "ORA-00943",
                                "ORA-01432", "ORA-01434", "ORA-12003", "ORA-12002", "ORA-02024"};
  for (const char* c : codes)
    if (errorText.contains(QLatin1String(c))) return true;
  return false;
}

QString BuildRenameStatement(const QString& oldName, const QString& newName) {
  return QStringLiteral("RENAME ") + QuoteName(oldName) + QStringLiteral(" TO ") + QuoteName(newName);
}

bool IsRenameableType(int code) {
  return code == otTable || code == otView || code == otSequence || code == otSynonym;
}

QString BuildCompileStatement(int code, const QString& owner, const QString& name, int DBVer) {
  const QString on = qualifiedOA(owner, name);
  switch (code) {
    case otView: return QStringLiteral("ALTER VIEW ") + on + QStringLiteral(" COMPILE");
    case otJavaSource: return QStringLiteral("ALTER JAVA SOURCE ") + on + QStringLiteral(" COMPILE");
    case otJavaClass: return QStringLiteral("ALTER JAVA CLASS  ") + on + QStringLiteral(" COMPILE");
    case otProcedure: return QStringLiteral("ALTER PROCEDURE ") + on + QStringLiteral(" COMPILE");
    case otFunction: return QStringLiteral("ALTER FUNCTION ") + on + QStringLiteral(" COMPILE");
    case otPackage: return QStringLiteral("ALTER PACKAGE ") + on + QStringLiteral(" COMPILE PACKAGE");
    case otPackageBody: return QStringLiteral("ALTER PACKAGE ") + on + QStringLiteral(" COMPILE BODY");
    case otType: return QStringLiteral("ALTER TYPE ") + on + QStringLiteral(" COMPILE SPECIFICATION");
    case otTypeBody: return QStringLiteral("ALTER TYPE ") + on + QStringLiteral(" COMPILE BODY");
    case otTrigger:
      return DBVer >= 70300 ? QStringLiteral("ALTER TRIGGER ") + on + QStringLiteral(" COMPILE") : QString();
    case otSynonym: return QStringLiteral("ALTER SYNONYM ") + on + QStringLiteral(" COMPILE");
    case otMView: return QStringLiteral("ALTER MATERIALIZED VIEW ") + on + QStringLiteral(" COMPILE");
    default: return QString();
  }
}

QString SubstituteCommand(const QString& sql, const QStringList& cells) {
  const int subItems = std::max(0, int(cells.size()) - 1);
  auto cell = [&](int i) { return cells.value(i); };
  QString out;
  out.reserve(sql.size());
  QChar quote;  // ' inside a literal, " inside a quoted name
  for (int i = 0; i < sql.size();) {
    const QChar ch = sql[i];
    if (quote.isNull() && (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))) {
      quote = ch;
      out += ch;
      ++i;
      continue;
    }
    if (!quote.isNull() && ch == quote) {
      // A doubled quote stays inside.
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        out += ch;
        out += ch;
        i += 2;
        continue;
      }
      quote = QChar();
      out += ch;
      ++i;
      continue;
    }
    if (ch != QLatin1Char('&')) {
      out += ch;
      ++i;
      continue;
    }
    // A placeholder: a word, or the longest number that names a cell.
    const QStringView rest = QStringView(sql).mid(i + 1);
    int length = 0;
    QString value;
    bool found = false;
    for (const auto& [word, index] : {std::pair{QStringLiteral("NAME"), 0}, std::pair{QStringLiteral("OWNER"), 1},
                                      std::pair{QStringLiteral("TYPE"), 2}}) {
      if (rest.startsWith(word, Qt::CaseInsensitive)) {
        length = int(word.size());
        value = cell(index);
        found = true;
        break;
      }
    }
    if (!found) {
      int digits = 0;
      while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128) ++digits;
      for (int n = digits; n > 0; --n) {
        bool ok = false;
        const int k = rest.left(n).toInt(&ok);
        if (ok && k <= subItems) {
          length = n;
          value = cell(k);  // &0 is the caption, &n sub-item n-1
          found = true;
          break;
        }
      }
    }
    if (!found) {
      out += ch;
      ++i;
      continue;
    }
    if (quote == QLatin1Char('\''))
      out += QString(value).replace(QLatin1Char('\''), QStringLiteral("''"));
    else if (quote == QLatin1Char('"'))
      out += QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
      out += isPlainTokenOA(value) ? value : QuoteName(value);
    i += 1 + length;
  }
  return out;
}

QString SafeFileNamePart(const QString& part) {
  QString s;
  s.reserve(part.size());
  for (const QChar c : part) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) s += QLatin1Char('_');
    else if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
    else s += c;
  }
  // Never "." or "..", and never a hidden file.
  if (s.isEmpty() || s.startsWith(QLatin1Char('.'))) s.prepend(QLatin1Char('_'));
  return s;
}

bool IsPathInside(const QString& base, const QString& path) {
  const QString b = QDir::cleanPath(QDir(base).absolutePath());
  const QString p = QDir::cleanPath(QDir(base).absoluteFilePath(path));
  return p.startsWith(b + QLatin1Char('/')) || p == b;
}

QString JoinInside(const QString& base, const QStringList& parts) {
  QString rel;
  for (const QString& part : parts) {
    if (!rel.isEmpty()) rel += QLatin1Char('/');
    rel += SafeFileNamePart(part);
  }
  QString b = base;
  if (!b.endsWith(QLatin1Char('/'))) b += QLatin1Char('/');
  const QString path = b + rel;
  if (!IsPathInside(base, path))
    throw EFileError(QStringLiteral("出力先のフォルダの外には書き込めません: ") + path);
  return path;
}

QString NumberedSourceFile(const QString& folder, const QString& name) {
  QSet<QString> taken;
  for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    taken.insert(f.toLower());
  QString f = folder;
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  for (int n = 0;; ++n) {
    const QString candidate = name + QLatin1Char('_') + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) +
                              QStringLiteral(".sql");
    if (!taken.contains(candidate.toLower())) return f + candidate;
  }
}

QString TraceFileBaseName(const QString& dbName, const QString& spid, int DBVer) {
  const QString s = spid.trimmed();
  if (DBVer >= 90000) return dbName + QStringLiteral("_ora_") + s;
  bool ok = false;
  if (DBVer >= 80100) {
    const qlonglong n = s.toLongLong(&ok, 10);
    return QStringLiteral("ora") + QStringLiteral("%1").arg(ok ? n : 0, 5, 10, QLatin1Char('0'));
  }
  const qulonglong n = s.toULongLong(&ok, 16);
  return QStringLiteral("ora") + QStringLiteral("%1").arg(ok ? (n & 0xFFFF) : 0, 5, 10, QLatin1Char('0'));
}

int PartitionKind(const QString& partitioningType, const QString& subpartitioningType) {
  const QString p = partitioningType.trimmed().toUpper();
  const QString s = subpartitioningType.trimmed().toUpper();
  if (p == QLatin1String("RANGE")) {
    if (s == QLatin1String("RANGE")) return 4;
    if (s == QLatin1String("LIST")) return 5;
    if (s == QLatin1String("HASH")) return 6;
    return 1;
  }
  if (p == QLatin1String("LIST")) {
    if (s == QLatin1String("RANGE")) return 7;
    if (s == QLatin1String("LIST")) return 8;
    if (s == QLatin1String("HASH")) return 9;
    return 2;
  }
  if (p == QLatin1String("HASH")) return 3;
  return 0;
}

QString BuildConstraintStatement(bool enable, const QString& owner, const QString& table, const QString& name,
                                 bool option) {
  QString s = QStringLiteral("ALTER TABLE ") + qualifiedOA(owner, table);
  if (enable) {
    s += QStringLiteral(" ENABLE");
    if (option) s += QStringLiteral(" NOVALIDATE");
    s += QStringLiteral(" CONSTRAINT ") + QuoteName(name);
  } else {
    s += QStringLiteral(" DISABLE CONSTRAINT ") + QuoteName(name);
    if (option) s += QStringLiteral(" CASCADE");
  }
  return s;
}

QString BuildMonitoringStatement(const QString& owner, const QString& indexName, bool start) {
  return QStringLiteral("ALTER INDEX ") + qualifiedOA(owner, indexName) +
         (start ? QStringLiteral(" MONITORING USAGE") : QStringLiteral(" NOMONITORING USAGE"));
}

double FragmentRatio(double deletedLeafRows, double leafRows) {
  if (leafRows == 0) return 0;
  return std::trunc(deletedLeafRows / leafRows * 100.0) / 100.0;
}

FragmentBar FragmentBarOf(const QString& cellText, int width, int redFromPercent) {
  FragmentBar b;
  bool ok = false;
  const double v = cellText.trimmed().toDouble(&ok);
  if (!ok) return b;
  b.valid = true;
  b.length = std::clamp(int(v * width), 0, std::max(width, 0));
  // halves go to the even percentage
  const long pct = std::lrint(v * 100.0);
  b.red = pct >= redFromPercent;
  b.text = QString::number(pct) + QLatin1Char('%');
  return b;
}

}  // namespace kx::objact
