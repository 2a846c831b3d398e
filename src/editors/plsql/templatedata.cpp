#include "editors/plsql/templatedata.h"

namespace kx::plsql {

TplLine TemplateLineKind(const QString& line) {
  if (line.startsWith(QLatin1String("%%%"))) return TplLine::Group;
  if (line.startsWith(QStringLiteral("【 "))) return TplLine::Title;
  return TplLine::Body;
}

QString TemplateTitle(const QString& line) {
  const int end = int(line.indexOf(QStringLiteral(" 】")));
  return end < 2 ? QString() : line.mid(2, end - 2);
}

QString TemplateGroupCaption(const QString& line) { return line.mid(3); }

void TemplateData::SetLines(const QStringList& lines) {
  FLines = lines;
  FIndex.clear();
  FFirst.clear();
  for (int i = 0; i < FLines.size(); ++i) {
    if (TemplateLineKind(FLines[i]) != TplLine::Title) continue;
    const QString title = TemplateTitle(FLines[i]);
    // A later template of the same title is never the one a title finds.
    if (!FFirst.contains(title.toUpper())) FFirst.insert(title.toUpper(), int(FIndex.size()));
    FIndex << Entry{title, i};
  }
}

void TemplateData::collect(const QString& title, QStringList& titles, QList<int>& order) const {
  const auto it = FFirst.constFind(title.toUpper());
  if (it == FFirst.constEnd()) return;
  const Entry& e = FIndex[*it];
  titles << e.title.toUpper();
  order << e.line;
  for (int i = e.line + 1; i < FLines.size() && TemplateLineKind(FLines[i]) == TplLine::Body; ++i) {
    const QString& body = FLines[i];
    int from = 0;
    while (true) {
      const int open = int(body.indexOf(QLatin1Char('<'), from));
      if (open < 0) break;
      const int close = int(body.indexOf(QLatin1Char('>'), open + 1));
      const QString ref = close < 0 ? QString() : body.mid(open + 1, close - open - 1);
      if (!titles.contains(ref.toUpper())) collect(ref, titles, order);
      if (close < 0) break;
      from = close + 1;
    }
  }
}

QStringList TemplateData::Text(const QString& title) const {
  QStringList titles;
  QList<int> order;
  collect(title, titles, order);
  QStringList out;
  for (const int line : order) {
    out << FLines[line];
    for (int i = line + 1; i < FLines.size() && TemplateLineKind(FLines[i]) == TplLine::Body; ++i) out << FLines[i];
  }
  return out;
}

QList<TemplateData::Node> TemplateData::Tree(const QString& find) const {
  const QString word = find.trimmed();
  QList<Node> nodes;
  int group = -1;
  QHash<QString, bool> judged;  // same title, same text: judged once
  for (const QString& line : FLines) {
    const TplLine kind = TemplateLineKind(line);
    if (kind == TplLine::Group) {
      group = int(nodes.size());
      nodes << Node{TemplateGroupCaption(line), true, -1};
    } else if (kind == TplLine::Title) {
      const QString title = TemplateTitle(line);
      if (!word.isEmpty() && group >= 0) {
        const QString key = title.toUpper();
        auto it = judged.constFind(key);
        if (it == judged.constEnd()) it = judged.insert(key, Text(title).join(QLatin1Char('\n')).contains(word));
        if (!*it) continue;
      }
      nodes << Node{title, false, group};
    }
  }
  return nodes;
}

int TemplateData::SelectedNode(const QList<Node>& nodes, const QString& findText) {
  if (nodes.isEmpty()) return -1;
  for (int i = 0; i < nodes.size(); ++i)
    if (nodes[i].caption.contains(findText)) return i;
  return 0;
}

}  // namespace kx::plsql
