#pragma once
// View definition documents: a report definition (xlsdef/<name>.def under
// the per-user common data folder) places the view's items into a workbook,
// the header items in fixed cells and one block of cells per column of the
// view. Widget-free: the window hands in what it loaded.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace kx::objeditors {

class EViewDoc : public std::runtime_error {
 public:
  explicit EViewDoc(const QString& m) : std::runtime_error(m.toStdString()), message_(m) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// The item keys a view document fills.
enum class ViewDocItemKind { None, Seq, Schema, Comment, Cross, CoverCross, ViewName, Ddl, ColumnName, DataType,
                             Length, Scale, NotNull, Default };
ViewDocItemKind ViewDocItemOf(const QString& key);

struct ViewDocItem {
  int row = 0;  // from 1
  int col = 0;  // from 1
  ViewDocItemKind item = ViewDocItemKind::None;
};

struct ViewDocDefinition {
  QString type;          // "VIEW"
  QString templateFile;  // XLSFILE as written
  int bodyTop = 1;
  int bodyCount = 1;
  std::vector<ViewDocItem> header;
  std::vector<ViewDocItem> body;
};

// The folder of the report definitions and their templates.
QString ViewDocFolder();
// Reads a definition: EViewDoc with "このバージョンのファイルには対応していません。"
// for another root or a newer version, "指定されたファイルの形式を認識できません。"
// for a file that is not XML, or the conversion message for a bad BODYTOP/BODYCOUNT.
ViewDocDefinition ReadViewDocDefinition(const QString& path);
// The names of the definitions of kind VIEW in the folder, sorted.
QStringList ViewDocDefinitionNames(const QString& folder);
// The template to open for an output file: only inside the folder; the
// output's extension first. Empty when there is none.
QString ViewDocTemplatePath(const QString& folder, const QString& templateFile, const QString& outputPath);

struct ViewDocColumn {
  QString name, type, size, deflt, comment;
  bool required = false;
};

struct ViewDocData {
  QString schema, name, comment, cross, coverCross, ddl;
  std::vector<ViewDocColumn> columns;
};

struct ViewDocCell {
  int row = 0;  // from 1
  int col = 0;  // from 1
  QVariant value;  // QString or double; always written as a typed value
};

// templateCells: the template's own texts by (row, col) from 1, so that
// the body blocks repeated below carry them.
std::vector<ViewDocCell> ViewDocCells(const ViewDocDefinition& def, const ViewDocData& data,
                                      const std::vector<ViewDocCell>& templateCells = {});
// Writes the workbook (a copy of the template when there is one).
void WriteViewDocument(const ViewDocDefinition& def, const ViewDocData& data, const QString& templatePath,
                       const QString& path);

}  // namespace kx::objeditors
