/*
 * Classifies a template file's lines into group, title and body lines, and answers which text a
 * title shows and which titles a search keeps. SetLines must run first: it indexes every title
 * line, records the first entry of each upper-cased title, and lists for each entry the entries
 * its body names in angle brackets. Text walks those references depth first from a title's first
 * entry. Tree walks the same references backwards so that a template stays when any template it
 * reaches holds the search word.
 */
#include "editors/plsql/templatedata.h"

namespace kx::plsql {

TplLine TemplateLineKind(const QString& line) {
  // Group lines open with three percent signs and title lines with the full-width opening bracket
  // and a blank; every other line, blank ones included, is body.
  if (line.startsWith(QLatin1String("%%%"))) return TplLine::Group;
  if (line.startsWith(QStringLiteral("【 "))) return TplLine::Title;
  return TplLine::Body;
}

QString TemplateTitle(const QString& line) {
  const int end = int(line.indexOf(QStringLiteral(" 】")));
  // The title starts after the bracket and its blank at index 2; a missing closing mark, or one
  // found before index 2, gives an empty title.
  return end < 2 ? QString() : line.mid(2, end - 2);
}

QString TemplateGroupCaption(const QString& line) { return line.mid(3); }

void TemplateData::SetLines(const QStringList& lines) {
  FLines = lines;
  FIndex.clear();
  FFirst.clear();
  FRefs.clear();
  for (int i = 0; i < FLines.size(); ++i) {
    if (TemplateLineKind(FLines[i]) != TplLine::Title) continue;
    const QString title = TemplateTitle(FLines[i]);
    // A later template of the same title is never the one a title finds.
    if (!FFirst.contains(title.toUpper())) FFirst.insert(title.toUpper(), int(FIndex.size()));
    FIndex << Entry{title, i};
  }
  // "<title>" references of each body, "<" without ">" naming the empty title.
  FRefs.resize(FIndex.size());
  for (int k = 0; k < FIndex.size(); ++k) {
    // A template's body is the run of body lines right after its title, ending at the next title
    // or group line.
    for (int i = FIndex[k].line + 1; i < FLines.size() && TemplateLineKind(FLines[i]) == TplLine::Body; ++i) {
      const QString& body = FLines[i];
      for (int from = 0;;) {
        const int open = int(body.indexOf(QLatin1Char('<'), from));
        if (open < 0) break;
        const int close = int(body.indexOf(QLatin1Char('>'), open + 1));
        // An unclosed "<" names the empty title, and a title that no template has gives -1 and
        // adds no reference.
        const int target = first(close < 0 ? QString() : body.mid(open + 1, close - open - 1));
        if (target >= 0) FRefs[k] << target;
        if (close < 0) break;
        from = close + 1;
      }
    }
  }
}

int TemplateData::first(const QString& title) const { return FFirst.value(title.toUpper(), -1); }

// An entry is marked before its references are followed, so a cycle of references ends; order
// receives title line numbers in depth-first preorder.
void TemplateData::collect(int entry, QSet<int>& seen, QList<int>& order) const {
  seen.insert(entry);
  order << FIndex[entry].line;
  for (const int target : FRefs[entry])
    if (!seen.contains(target)) collect(target, seen, order);
}

QStringList TemplateData::Text(const QString& title) const {
  const int entry = first(title);
  if (entry < 0) return {};
  QSet<int> seen;
  QList<int> order;
  collect(entry, seen, order);
  QStringList out;
  // Each collected template contributes its title line followed by its body lines.
  for (const int line : order) {
    out << FLines[line];
    for (int i = line + 1; i < FLines.size() && TemplateLineKind(FLines[i]) == TplLine::Body; ++i) out << FLines[i];
  }
  return out;
}

QList<TemplateData::Node> TemplateData::Tree(const QString& find) const {
  const QString word = find.trimmed();
  // A template's shown text holds the word when its own lines or those of
  // any template it reaches through references do: found backwards from
  // the templates that hold it themselves, each template once.
  QVector<bool> keep(FIndex.size(), word.isEmpty());
  if (!word.isEmpty()) {
    QVector<QList<int>> referrers(FIndex.size());
    for (int k = 0; k < FIndex.size(); ++k)
      for (const int t : FRefs[k]) referrers[t] << k;
    QList<int> queue;
    for (int k = 0; k < FIndex.size(); ++k) {
      if (first(FIndex[k].title) != k) continue;  // only the first of a title is ever shown
      bool own = FLines[FIndex[k].line].contains(word);
      for (int i = FIndex[k].line + 1; !own && i < FLines.size() && TemplateLineKind(FLines[i]) == TplLine::Body; ++i)
        own = FLines[i].contains(word);
      if (own) {
        keep[k] = true;
        queue << k;
      }
    }
    // Each template taken from the queue marks every template that refers to it; keep also guards
    // the queue, so each template enters it once.
    while (!queue.isEmpty()) {
      const int v = queue.takeLast();
      for (const int u : referrers[v])
        if (!keep[u]) {
          keep[u] = true;
          queue << u;
        }
    }
  }
  QList<Node> nodes;
  int group = -1;
  for (const QString& line : FLines) {
    const TplLine kind = TemplateLineKind(line);
    if (kind == TplLine::Group) {
      group = int(nodes.size());
      nodes << Node{TemplateGroupCaption(line), true, -1};
    } else if (kind == TplLine::Title) {
      const QString title = TemplateTitle(line);
      // A filtered-out template is dropped only inside a group; titles before the first group
      // always stay.
      if (group >= 0 && !keep[first(title)]) continue;
      nodes << Node{title, false, group};
    }
  }
  return nodes;
}

int TemplateData::SelectedNode(const QList<Node>& nodes, const QString& findText) {
  if (nodes.isEmpty()) return -1;
  // The match is case-sensitive on the untrimmed text, and an empty text matches the first node.
  for (int i = 0; i < nodes.size(); ++i)
    if (nodes[i].caption.contains(findText)) return i;
  return 0;
}

}  // namespace kx::plsql
