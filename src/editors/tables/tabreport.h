#pragma once
// The table-definition report: a report definition (xlsdef/<name>.def)
// places header items in single cells, a block per column and a block per
// constraint or index; the report of one table is laid out from it into
// typed cells and written as an .xlsx workbook (over the definition's
// template when there is one). The data come from the table editor or from
// the dictionary (LoadTabReportData).
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kx {
class IObjectListWindow;
namespace xlsx {
class SheetWriter;
}
}  // namespace kx

namespace kx::tables {

struct TabReportItem {
  QString key;
  int row = 0, col = 0;
};

struct TabReportDef {
  QString type;     // report kind key ("TABLE")
  QString xlsFile;  // template file name
  int bodyTop = 0, bodyCount = 0;
  QList<TabReportItem> header, body, body2;
};

// Reads a definition. False with the message to show: a missing or
// unreadable document, an unsupported version, or BODYTOP / BODYCOUNT that
// are missing, not integers or (BODYCOUNT) not positive.
bool ReadTabReportDef(const QString& path, TabReportDef* def, QString* error);

struct TabReportColumn {
  QString name, type, size, defaultText, comment;
  bool notNull = false;
  int pkPosition = 0;  // 0: not in the primary key
  QString imComp;
};

struct TabReportEntry {
  QString name, value;
  int image = 66;  // 66 constraint, 46 index, 115 invisible index
  QString monitoring, startMonitoring, endMonitoring, used;
};

struct TabReportData {
  QMap<QString, QVariant> header;  // key -> text (QString) or Boolean (bool)
  QList<TabReportColumn> columns;
  QList<TabReportEntry> entries;
  bool inMemory = false;           // the server has the In-Memory items
  bool imColUse = false;
};

struct TabReportCell {
  int row = 0, col = 0;  // 1-based
  QVariant value;        // QString text, int / qlonglong / double number, bool Boolean
};

struct TabReportLayout {
  QList<TabReportCell> cells;
  int blocks = 0;  // body blocks after copying (C)
};

// The cells of the report (header items, then the body array) and the
// number of body blocks; `templateBlock` are the template's cells of the
// body block rows (1-based), repeated for each further block.
TabReportLayout LayOutTabReport(const TabReportDef& def, const TabReportData& data,
                                const QList<TabReportCell>& templateBlock = {});

// Writes the cells (empty texts left out); Booleans as TRUE / FALSE text.
void WriteTabReportCells(xlsx::SheetWriter& sheet, const QList<TabReportCell>& cells);

// The folder of report definitions and their templates.
QString TabReportFolder();
// The template of a definition: only a file of the report folder (a folder
// in XLSFILE is ignored); the one with the output's extension preferred.
// Empty when there is none.
QString TabReportTemplate(const TabReportDef& def, const QString& outputPath);
// The workbook file of a table inside `folder`: the cleaned table name and
// the Excel extension, numbered when it exists.
QString TabReportFileName(const QString& folder, const QString& table);

// The report data of schema.table from the dictionary (columns, comments,
// segment attributes, constraints and indexes, dependency trees, index use).
TabReportData LoadTabReportData(IObjectListWindow* owner, const QString& schema, const QString& table);

// Reads definition `repName`, lays out and writes the workbook `path`.
// False after the message when the definition cannot be used.
bool OutputTabReportFile(IObjectListWindow* owner, const QString& repName, const QString& schema,
                         const QString& table, const QString& path);

// The reports of several tables as one workbook, one worksheet per table
// (named after the table); a table that cannot be read is left out.
bool OutputTabReportSheets(IObjectListWindow* owner, const QString& repName,
                           const QList<QPair<QString, QString>>& tables, const QString& path);

// The object list's report commands for table reports: one workbook per
// table into a chosen folder, or one workbook with a sheet per table.
void RegisterTableReportTools();

}  // namespace kx::tables
