/*
 * Gathers one table's report data from the Oracle dictionary and turns it into .xlsx output.
 * LoadTabReportData fills the header map with texts, numbers and Booleans, one TabReportColumn per
 * column in column order, and the entries: constraints first, then indexes. tabReportPrepare reads
 * the .def, loads the data, collects the template's body-block cells and calls LayOutTabReport.
 * The two Output functions then write the cells into a single workbook or into one sheet per
 * table. The two registered object-list tools are the entry points that call them.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/frmobject.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "editors/storage/storagetypes.h"
#include "editors/tables/crossdeps.h"
#include "editors/tables/tabreport.h"
#include "platform/db/dberror.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "platform/xlsx/xlsxbook.h"

namespace kx::tables {

namespace {

// Each bind is set by name as a wide string, and the query is already open when returned, so
// callers test eof() at once.
std::unique_ptr<db::Query> tabReportQuery(db::Connection& conn, const QString& sql,
                                          const QList<QPair<QString, QString>>& binds) {
  auto q = std::make_unique<db::Query>(&conn);
  q->setExpansion(false);
  q->options().paramCreate = true;
  q->setSQL(sql);
  for (const auto& b : binds) q->paramByName(b.first).setAsWideString(b.second);
  q->open();
  return q;
}

// Keeps a dictionary NULL apart from a real value. A NULL precision becomes an invalid QVariant
// rather than an empty or zero text.
QVariant tabReportOptional(db::Field& f) { return f.isNull() ? QVariant() : QVariant(f.asString()); }

// A byte count as the editors show it: the number of the largest unit that
// divides it.
QVariant tabReportSizeNumber(const QString& bytes) {
  // Blank input gives an empty text, not a number, so the cell stays empty. Units are tried
  // largest first. For "65536", neither 2^40, 2^30 nor 2^20 divides it, but 1024 does, giving
  // 64.0. "0" or non-numeric text gives 0.0 because of the n != 0 guard.
  if (bytes.trimmed().isEmpty()) return QString();
  const qint64 n = bytes.trimmed().toLongLong();
  for (qint64 unit : {1LL << 40, 1LL << 30, 1LL << 20, 1LL << 10})
    if (n != 0 && n % unit == 0) return double(n / unit);
  return double(n);
}

// Each leading tab becomes one ideographic space (U+3000), so nesting survives in a cell. For
// example "\t\tEMP" becomes two U+3000 followed by "EMP". The lines are joined with '\n' into one
// multi-line cell text.
QString tabReportTreeText(const CrossNode& root) {
  QStringList lines;
  for (const QString& l : CrossTreeText(root)) {
    int depth = 0;
    while (depth < l.size() && l[depth] == QLatin1Char('\t')) ++depth;
    lines << QString(depth, QChar(0x3000)) + l.mid(depth);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

TabReportData LoadTabReportData(IObjectListWindow* owner, const QString& schema, const QString& table) {
  TabReportData d;
  // Without an owner window or its form, the result is empty: no header items, columns or entries.
  TfrmObject* o = owner ? owner->Self() : nullptr;
  if (!o) return d;
  db::Connection& conn = o->dbsMain();
  // OWNER and NAME binds shared by every per-table query below.
  const QList<QPair<QString, QString>> ot{{QStringLiteral("OWNER"), schema}, {QStringLiteral("NAME"), table}};
  d.header.insert(QStringLiteral("SCHEMA"), schema);
  d.header.insert(QStringLiteral("TABLENAME"), table);
  {
    auto q = tabReportQuery(conn, QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"), ot);
    // A table with no comment row gets an empty COMMENT, so the key is always present.
    d.header.insert(QStringLiteral("COMMENT"), q->eof() ? QString() : q->field(0).asString());
  }
  {
    auto q = tabReportQuery(conn,
                            QStringLiteral("SELECT TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, "
                                           "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, "
                                           "BUFFER_POOL, LOGGING, CACHE, ROW_MOVEMENT, TEMPORARY, IOT_TYPE "
                                           "FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
                            ot);
    if (!q->eof()) {
      auto s = [&q](int i) { return q->field(i).asString().trimmed(); };
      TStorageType type = TStorageType::ptNormal;
      // TEMPORARY = 'Y' is checked before IOT_TYPE, so a temporary table is never reported as
      // index-organized.
      if (s(16) == QStringLiteral("Y")) type = TStorageType::ptTemp;
      else if (s(17) == QStringLiteral("IOT")) type = TStorageType::ptIndexOrganized;
      d.header.insert(QStringLiteral("STORAGETYPE"), StorageTypeCaption(type));
      d.header.insert(QStringLiteral("STORAGE"), s(0));
      d.header.insert(QStringLiteral("PCTFREE"), s(1));
      d.header.insert(QStringLiteral("PCTUSED"), s(2));
      d.header.insert(QStringLiteral("INITRANS"), s(3));
      d.header.insert(QStringLiteral("MAXTRANS"), s(4));
      // The extent sizes go through tabReportSizeNumber, so they land as numbers in the largest
      // dividing unit. The other storage items stay as trimmed text.
      d.header.insert(QStringLiteral("INITEXT"), tabReportSizeNumber(s(5)));
      d.header.insert(QStringLiteral("NEXTEXT"), tabReportSizeNumber(s(6)));
      d.header.insert(QStringLiteral("MINEXT"), s(7));
      d.header.insert(QStringLiteral("MAXEXT"), s(8));
      d.header.insert(QStringLiteral("PCTINC"), s(9));
      d.header.insert(QStringLiteral("FLIST"), s(10));
      d.header.insert(QStringLiteral("FGROUP"), s(11));
      d.header.insert(QStringLiteral("BPOOL"), s(12));
      // These three are stored as bool, so they are written as TRUE / FALSE.
      d.header.insert(QStringLiteral("LOGGING"), s(13) == QStringLiteral("YES"));
      d.header.insert(QStringLiteral("CACHE"), s(14) == QStringLiteral("Y"));
      d.header.insert(QStringLiteral("ROWMOVEMENT"), s(15) == QStringLiteral("ENABLED"));
      // PARTKEY is always empty here.
      d.header.insert(QStringLiteral("PARTKEY"), QString());
    }
  }
  // Primary key positions.
  QStringList pk;
  {
    // ORDER BY POSITION makes the list index the key position. Further down, pkPosition = indexOf
    // + 1: with pk ["ID", "SEQ"], column SEQ gets 2 and a column not in the key gets 0.
    auto q = tabReportQuery(conn,
                            QStringLiteral("SELECT C.COLUMN_NAME FROM ALL_CONSTRAINTS K, ALL_CONS_COLUMNS C "
                                           "WHERE K.OWNER = :OWNER AND K.TABLE_NAME = :NAME AND K.CONSTRAINT_TYPE = 'P' "
                                           "AND C.OWNER = K.OWNER AND C.CONSTRAINT_NAME = K.CONSTRAINT_NAME ORDER BY C.POSITION"),
                            ot);
    while (!q->eof()) {
      pk << q->field(0).asString();
      q->next();
    }
  }
  {
    // The outer join (+) on ALL_COL_COMMENTS keeps columns that have no comment row. ORDER BY
    // COLUMN_ID keeps the table's column order.
    auto q = tabReportQuery(conn,
                            QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
                                           "A.CHAR_LENGTH, A.CHAR_USED, A.NULLABLE, A.DATA_DEFAULT, B.COMMENTS "
                                           "FROM ALL_TAB_COLUMNS A, ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME "
                                           "AND B.OWNER (+) = A.OWNER AND B.TABLE_NAME (+) = A.TABLE_NAME "
                                           "AND B.COLUMN_NAME (+) = A.COLUMN_NAME ORDER BY A.COLUMN_ID"),
                            ot);
    while (!q->eof()) {
      TabReportColumn c;
      c.name = q->field(0).asString();
      c.type = q->field(1).asString();
      // Each optional field is passed as NULL-or-text, so the size text can tell a missing
      // precision or scale from zero.
      c.size = GetColumnSizeText(c.type, tabReportOptional(q->field(2)), tabReportOptional(q->field(3)),
                                 tabReportOptional(q->field(4)), tabReportOptional(q->field(5)), q->field(6).asString(),
                                 QStringLiteral("BYTE"));
      // NULLABLE = 'N' means the column is NOT NULL.
      c.notNull = q->field(7).asString() == QStringLiteral("N");
      c.defaultText = q->field(8).asString().trimmed();
      c.comment = q->field(9).asString();
      c.pkPosition = int(pk.indexOf(c.name)) + 1;
      d.columns << c;
      q->next();
    }
  }
  // The In-Memory items: the table's settings, and the columns given a
  // compression of their own (from 12.1.0.2, where the dictionary has them).
  if (o->DBVerEx() >= 12010002) {
    d.inMemory = true;
    auto q = tabReportQuery(conn,
                            QStringLiteral("SELECT INMEMORY, INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, "
                                           "INMEMORY_DUPLICATE FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
                            ot);
    if (!q->eof()) {
      const bool used = q->field(0).asString() == QLatin1String("ENABLED");
      // The table-level In-Memory items are filled only when INMEMORY is ENABLED. Otherwise every
      // one of them is an empty text, and IMTBLUSE is the "●" mark when enabled.
      d.header.insert(QStringLiteral("IMTBLUSE"), used ? QStringLiteral("●") : QString());
      d.header.insert(QStringLiteral("IMTBLCOMP"), used ? q->field(1).asString() : QString());
      d.header.insert(QStringLiteral("IMTBLPRIORITY"), used ? q->field(2).asString() : QString());
      d.header.insert(QStringLiteral("IMTBLDISTRIBUTE"), used ? q->field(3).asString() : QString());
      d.header.insert(QStringLiteral("IMTBLDUPLICATE"), used ? q->field(4).asString() : QString());
    }
    try {
      auto cols = tabReportQuery(conn,
                                 QStringLiteral("SELECT COLUMN_NAME, INMEMORY_COMPRESSION FROM V$IM_COLUMN_LEVEL "
                                                "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
                                 ot);
      while (!cols->eof()) {
        // Set as soon as the view returns any row, even if no name matches a loaded column.
        d.imColUse = true;
        for (TabReportColumn& c : d.columns)
          if (c.name == cols->field(0).asString()) c.imComp = cols->field(1).asString();
        cols->next();
      }
    } catch (const db::EDbError&) {
      // without a right to the V$ view the columns have no In-Memory items
    }
  }
  // Constraints (the primary key first), then indexes by name.
  {
    // DECODE sorts the primary key ('P') before all other types, and the rest follow by name. Only
    // P, U, R and C constraints are read.
    auto q = tabReportQuery(conn,
                            QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                                           "DELETE_RULE FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                                           "AND CONSTRAINT_TYPE IN ('P', 'U', 'R', 'C') ORDER BY DECODE(CONSTRAINT_TYPE, 'P', 0, 1), "
                                           "CONSTRAINT_NAME"),
                            ot);
    struct Row {
      QString name, type, cond, rOwner, rName, rule;
    };
    QList<Row> rows;
    // All rows are read and the cursor closed before the per-constraint column queries run, so
    // only one of these queries is open at a time.
    while (!q->eof()) {
      rows << Row{q->field(0).asString(), q->field(1).asString(), q->field(2).asString(), q->field(3).asString(),
                  q->field(4).asString(), q->field(5).asString()};
      q->next();
    }
    q->close();
    // Returns the constraint's quoted column names, comma-separated, in key order. When `table` is
    // given, it receives the constraint's table, which is what yields the referenced table of a
    // foreign key.
    auto columnsOf = [&conn](const QString& owner, const QString& cons, QString* table) {
      auto c = tabReportQuery(conn,
                              QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER "
                                             "AND CONSTRAINT_NAME = :NAME ORDER BY POSITION"),
                              {{QStringLiteral("OWNER"), owner}, {QStringLiteral("NAME"), cons}});
      QStringList cols;
      while (!c->eof()) {
        if (table) *table = c->field(0).asString();
        cols << QuoteName(c->field(1).asString());
        c->next();
      }
      return cols.join(QStringLiteral(", "));
    };
    for (const Row& r : rows) {
      TabReportEntry e;
      e.name = r.name;
      e.image = otConstraint;
      if (r.type == QStringLiteral("C")) {
        // A check constraint shows its condition in parentheses.
        e.value = QStringLiteral("(") + r.cond + QStringLiteral(")");
      } else if (r.type == QStringLiteral("R")) {
        QString refTable;
        // A foreign key reads the referenced constraint under its own owner, so a reference into
        // another schema gets that schema's table and columns.
        const QString refCols = columnsOf(r.rOwner, r.rName, &refTable);
        // Result shape: "(cols) REFERENCES owner.table (refcols)". " ON DELETE <rule>" is appended
        // only when the rule is neither NO ACTION nor empty.
        e.value = QStringLiteral("(") + columnsOf(schema, r.name, nullptr) + QStringLiteral(") REFERENCES ") +
                  QuoteName(r.rOwner) + QStringLiteral(".") + QuoteName(refTable) + QStringLiteral(" (") + refCols +
                  QStringLiteral(")") + (r.rule == QStringLiteral("NO ACTION") || r.rule.isEmpty() ? QString() : QStringLiteral(" ON DELETE ") + r.rule);
      } else {
        e.value = QStringLiteral("(") + columnsOf(schema, r.name, nullptr) + QStringLiteral(")");
      }
      d.entries << e;
    }
  }
  {
    // Indexes are looked up by TABLE_OWNER, so an index owned by another schema is still found.
    // Its columns are then read under the index's own owner.
    auto q = tabReportQuery(conn,
                            QStringLiteral("SELECT OWNER, INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND "
                                           "TABLE_NAME = :NAME ORDER BY INDEX_NAME"),
                            ot);
    QList<QPair<QString, QString>> ix;
    while (!q->eof()) {
      ix << qMakePair(q->field(0).asString(), q->field(1).asString());
      q->next();
    }
    q->close();
    for (const auto& i : ix) {
      auto c = tabReportQuery(conn,
                              QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND "
                                             "INDEX_NAME = :NAME ORDER BY COLUMN_POSITION"),
                              {{QStringLiteral("OWNER"), i.first}, {QStringLiteral("NAME"), i.second}});
      QStringList cols;
      while (!c->eof()) {
        cols << QuoteName(c->field(0).asString());
        c->next();
      }
      // Index entries follow all constraint entries, so the entry order is: primary key, other
      // constraints by name, then indexes by name.
      d.entries << TabReportEntry{i.second, QStringLiteral("(") + cols.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                  otIndex, {}, {}, {}, {}};
    }
  }
  // Index use, for the connected user's own tables.
  if (schema.toUpper() == owner->UserName().toUpper()) {
    // The usage view is picked from DBVer: at 120100 or above USER_OBJECT_USAGE, otherwise
    // V$OBJECT_USAGE. Only the table name is bound, because both views are read for the connected
    // user.
    const QString view = owner->DBVer() >= 120100 ? QStringLiteral("USER_OBJECT_USAGE") : QStringLiteral("V$OBJECT_USAGE");
    for (TabReportEntry& e : d.entries) {
      auto q = tabReportQuery(conn,
                              QStringLiteral("SELECT MONITORING, START_MONITORING, END_MONITORING, USED FROM ") + view +
                                  QStringLiteral(" WHERE TABLE_NAME = :TABNAME AND INDEX_NAME = :IDXNAME"),
                              {{QStringLiteral("TABNAME"), table}, {QStringLiteral("IDXNAME"), e.name}});
      if (!q->eof()) {
        e.monitoring = q->field(0).asString();
        e.startMonitoring = q->field(1).asString();
        e.endMonitoring = q->field(2).asString();
        e.used = q->field(3).asString();
      }
    }
  }
  // Dependency trees.
  const bool sys = owner->DBAMODE() && CrossCanReadSysTables(conn);
  CrossBuilder b(conn, sys, kxOption.CrossLevel);
  // CROSS holds the objects this table refers to, COVERCROSS the objects referring to it. Their
  // depth comes from kxOption.CrossLevel.
  d.header.insert(QStringLiteral("CROSS"), tabReportTreeText(b.Referenced(schema, table, otTable)));
  d.header.insert(QStringLiteral("COVERCROSS"), tabReportTreeText(b.Referencing(schema, table, otTable)));
  d.inMemory = owner->DBVerEx() >= 12010002;
  return d;
}

namespace {

// The cells of one table's report and the template to fill; false after the
// message when the definition cannot be used.
bool tabReportPrepare(IObjectListWindow* owner, const QString& repName, const QString& schema, const QString& table,
                      const QString& path, TabReportLayout* layout, QString* templatePath) {
  TabReportDef def;
  QString error;
  // Only the file-name part of repName is used, so a folder in the name cannot lead outside the
  // report folder.
  const QString defPath = TabReportFolder() + QFileInfo(repName).fileName() + QStringLiteral(".def");
  if (!ReadTabReportDef(defPath, &def, &error)) {
    AppMessageBox(error, ui::MB_ICONERROR);
    return false;
  }
  const TabReportData data = LoadTabReportData(owner, schema, table);
  *templatePath = TabReportTemplate(def, path);
  QList<TabReportCell> templateBlock;
  if (!templatePath->isEmpty()) {
    const QMap<QString, xlsx::CellValue> cells = xlsx::ReadSheet(*templatePath);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
      // Formula and error cells are not copied into the repeated body blocks.
      if (it->kind == xlsx::CellValue::Formula || it->kind == xlsx::CellValue::Error) continue;
      // "B7" -> row 7, column 2.
      const QString ref = it.key();
      int i = 0, col = 0;
      while (i < ref.size() && ref[i].isLetter()) col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
      const int row = ref.mid(i).toInt();
      // Only cells in rows bodyTop .. bodyTop + bodyCount - 1 are kept. With bodyTop 7 and
      // bodyCount 2, that is rows 7 and 8. Numbers are kept as double, everything else as text.
      if (row >= def.bodyTop && row < def.bodyTop + def.bodyCount)
        templateBlock << TabReportCell{row, col,
                                       it->kind == xlsx::CellValue::Number ? QVariant(it->text.toDouble()) : QVariant(it->text)};
    }
  }
  *layout = LayOutTabReport(def, data, templateBlock);
  return true;
}

}  // namespace

bool OutputTabReportFile(IObjectListWindow* owner, const QString& repName, const QString& schema, const QString& table,
                         const QString& path) {
  ui::WaitCursor wait;
  TabReportLayout layout;
  QString templatePath;
  if (!tabReportPrepare(owner, repName, schema, table, path, &layout, &templatePath)) return false;
  // The output folder is created if needed, and any old file is removed before the new workbook is
  // written.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  std::unique_ptr<xlsx::SheetWriter> sheet =
      templatePath.isEmpty() ? xlsx::CreateWorkbook(path, QString(), false) : xlsx::FillTemplate(templatePath, path, QString());
  WriteTabReportCells(*sheet, layout.cells);
  sheet->Save();
  return true;
}

bool OutputTabReportSheets(IObjectListWindow* owner, const QString& repName,
                           const QList<QPair<QString, QString>>& tables, const QString& path) {
  ui::WaitCursor wait;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  std::unique_ptr<xlsx::WorkbookWriter> book = xlsx::CreateWorkbookSheets(path, false);
  int written = 0;
  for (const auto& t : tables) {
    TabReportLayout layout;
    QString templatePath;
    try {
      // The same definition serves every table, so an unusable definition ends the whole run with
      // false. The sheets are added to the new workbook; the template only supplies the body-block
      // cells to repeat.
      if (!tabReportPrepare(owner, repName, t.first, t.second, path, &layout, &templatePath)) return false;
      WriteTabReportCells(book->AddSheet(t.second), layout.cells);
      ++written;
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      // A table that cannot be read is left out; the others are written.
    }
  }
  // If no table could be written, nothing is saved and the result is false.
  if (written == 0) return false;
  book->Save();
  return true;
}

void RegisterTableReportTools() {
  RegisterObjectListTool(QStringLiteral("ReportPerObject"), [](const ObjectListToolCall& c) {
    if (!c.owner) return;
    // Starts in the last used Excel folder. Cancelling the chooser returns an empty text and
    // writes nothing.
    const QString folder = ui::getExistingDirectory(c.owner, QStringLiteral("フォルダの選択"), kxOption.ExcelDir);
    if (folder.isEmpty()) return;
    // The base ends in '/', which is what TabReportFileName and the stored ExcelDir receive.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const ObjectListItem& it : c.items) {
      if (it.ObjectType != otTable) continue;
      try {
        // c.text is the report definition name. Each table gets its own file, numbered by
        // TabReportFileName when the name already exists.
        OutputTabReportFile(c.owner, c.text, it.Schema, it.ObjectName, TabReportFileName(base, it.ObjectName));
      } catch (...) {
        // Each table on its own: one that fails does not stop the others.
      }
    }
    kxOption.ExcelDir = base;
  });
  RegisterObjectListTool(QStringLiteral("ReportOneWorkbook"), [](const ObjectListToolCall& c) {
    if (!c.owner) return;
    // c.text carries the definition name on its first line and the output path on the rest.
    const QString name = c.text.section(QLatin1Char('\n'), 0, 0);
    const QString output = c.text.section(QLatin1Char('\n'), 1);
    QList<QPair<QString, QString>> tables;
    for (const ObjectListItem& it : c.items)
      if (it.ObjectType == otTable) tables << qMakePair(it.Schema, it.ObjectName);
    if (tables.isEmpty() || output.isEmpty()) return;
    // The success message is shown only when at least one sheet was written and saved.
    if (OutputTabReportSheets(c.owner, name, tables, output))
      AppMessageBox(QStringLiteral("ファイルが出力されました。"), ui::MB_ICONINFORMATION);
  });
}

}  // namespace kx::tables
