#include "app/objlistitem.h"

#include "app/images.h"

#include <QTreeWidget>
#include <algorithm>

namespace kx {
namespace {
constexpr char kObjListItemSep = 0x1F;

}  // namespace

QString TObjectListItem::cell(int column) const {
  if (column < 0) return QString();
  qsizetype start = 0;
  for (int c = 0; c < column; ++c) {
    const qsizetype at = texts_.indexOf(kObjListItemSep, start);
    if (at < 0) return QString();
    start = at + 1;
  }
  const qsizetype end = texts_.indexOf(kObjListItemSep, start);
  return QString::fromUtf8(texts_.constData() + start, (end < 0 ? texts_.size() : end) - start);
}

void TObjectListItem::setCell(int column, const QString& text) {
  QStringList parts = Texts();
  while (parts.size() <= column) parts << QString();
  parts[column] = text;
  SetTexts(parts);
}

QStringList TObjectListItem::Texts() const {
  QStringList out;
  if (texts_.isEmpty()) return out;
  for (const QByteArray& b : texts_.split(kObjListItemSep)) out << QString::fromUtf8(b);
  return out;
}

void TObjectListItem::SetTexts(const QStringList& texts) {
  QByteArray joined;
  for (int i = 0; i < texts.size(); ++i) {
    if (i) joined += kObjListItemSep;
    QByteArray b = texts[i].toUtf8();
    b.replace(kObjListItemSep, ' ');
    joined += b;
  }
  texts_ = joined;
  texts_.squeeze();
  cells_ = quint16(std::min<qsizetype>(texts.size(), 0xFFFF));
  emitDataChanged();
}

QVariant TObjectListItem::data(int column, int role) const {
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    if (column < 0 || column >= cells_) return QVariant();
    return cell(column);
  }
  // Cells take their column's alignment from the header.
  if (role == Qt::TextAlignmentRole && treeWidget() && treeWidget()->headerItem())
    return treeWidget()->headerItem()->data(column, role);
  if (column == 0 && role == Qt::UserRole) return image_;
  if (column == 0 && role == Qt::DecorationRole && image_ >= 0) return app::MainImage(image_);
  return QTreeWidgetItem::data(column, role);
}

void TObjectListItem::setData(int column, int role, const QVariant& value) {
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    if (column < 0) return;
    setCell(column, value.toString());
    return;
  }
  if (column == 0 && role == Qt::UserRole) {
    image_ = value.toInt();
    emitDataChanged();
    return;
  }
  QTreeWidgetItem::setData(column, role, value);
}

QTreeWidgetItem* TObjectListItem::clone() const {
  auto* c = new TObjectListItem(image_);
  c->SetTexts(Texts());
  c->setFlags(flags());
  return c;
}

}  // namespace kx
