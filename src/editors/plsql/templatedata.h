#pragma once
// The SQL template files' logic: line kinds, the index of titles, the text
// a template shows (with the templates it refers to, depth first, once
// each) and the filtered tree of groups and titles.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kx::plsql {

enum class TplLine { Group, Title, Body };
TplLine TemplateLineKind(const QString& line);
// "【 title 】..." → "title"; empty when the line has no " 】".
QString TemplateTitle(const QString& line);
// "%%%caption" → "caption" (not trimmed).
QString TemplateGroupCaption(const QString& line);

class TemplateData {
 public:
  void SetLines(const QStringList& lines);
  const QStringList& Lines() const { return FLines; }

  // Every title line's title with its line number, in file order.
  struct Entry {
    QString title;
    int line = 0;
  };
  const QList<Entry>& Index() const { return FIndex; }

  // The text shown for a template title: the first template of that title
  // (without regard to case), then each template its body refers to with
  // "<title>", depth first, each once. Empty when no template has it.
  QStringList Text(const QString& title) const;

  // The tree: group nodes at the top level with their templates as
  // children; titles before the first group are top-level nodes.
  struct Node {
    QString caption;
    bool group = false;
    int parent = -1;  // index of the group node, -1 at the top level
  };
  // The nodes in tree order after the filter: templates whose text does
  // not contain `find` (trimmed, with case) are left out; groups stay.
  QList<Node> Tree(const QString& find) const;
  // The node selected after a fill: the first node whose caption contains
  // the search box's untrimmed text, else the first node; -1 when none.
  static int SelectedNode(const QList<Node>& nodes, const QString& findText);

 private:
  void collect(int entry, QSet<int>& seen, QList<int>& order) const;
  int first(const QString& title) const;

  QStringList FLines;
  QList<Entry> FIndex;
  QHash<QString, int> FFirst;  // upper-cased title → first index entry
  // Per index entry: the entries its body refers to, in the order written
  // (a title no template has is left out).
  QList<QList<int>> FRefs;
};

}  // namespace kx::plsql
