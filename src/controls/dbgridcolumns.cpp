#include "controls/dbgridcolumns.h"

#include <cmath>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace kx {

namespace {

const char* const kFormat = "KestrixGridColumns";
constexpr int kVersion = 1;
constexpr int kMaxDropDownRows = 100;

const char* buttonStyleName(TColumnButtonStyle s) {
  switch (s) {
    case TColumnButtonStyle::cbsEllipsis: return "cbsEllipsis";
    case TColumnButtonStyle::cbsNone: return "cbsNone";
    default: return "cbsAuto";
  }
}

[[noreturn]] void bad(const QString& why) {
  throw EInvalidGridOperation(QStringLiteral("カラム設定を読み込めません: %1").arg(why));
}

// A whole number, or the default when the setting is absent; anything else
// (text, a fraction, true) is an error, never silently the default.
int gridColumnsInt(const QJsonObject& o, const char* key, int def, const QString& what) {
  if (!o.contains(QLatin1String(key))) return def;
  const QJsonValue v = o.value(QLatin1String(key));
  const double d = v.toDouble();
  if (!v.isDouble() || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
    bad(QStringLiteral("%1が整数ではありません").arg(what));
  return int(d);
}

}  // namespace

TColumn& TDBGridColumns::Add(const QString& fieldName) {
  const int i = IndexOf(fieldName);
  if (i >= 0) return cols_[i];
  TColumn c;
  c.FieldName = fieldName;
  cols_.push_back(c);
  return cols_.back();
}

void TDBGridColumns::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  cols_.move(from, to);
}

int TDBGridColumns::IndexOf(const QString& fieldName) const {
  for (int i = 0; i < cols_.size(); ++i)
    if (cols_[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const TColumn* TDBGridColumns::Find(const QString& fieldName) const {
  const int i = IndexOf(fieldName);
  return i < 0 ? nullptr : &cols_[i];
}

void TDBGridColumns::RestoreDefaults() {
  for (TColumn& c : cols_) {
    TColumn d;
    d.FieldName = c.FieldName;
    c = d;
  }
}

void TDBGridColumns::SaveToStream(QIODevice& out) const {
  QJsonArray cols;
  for (const TColumn& c : cols_) {
    QJsonObject o;
    o["FieldName"] = c.FieldName;
    if (!c.TitleCaption.isEmpty()) o["Caption"] = c.TitleCaption;
    if (c.Width >= 0) o["Width"] = c.Width;
    o["Visible"] = c.Visible;
    if (c.ReadOnly) o["ReadOnly"] = true;
    if (!c.PickList.isEmpty()) o["PickList"] = QJsonArray::fromStringList(c.PickList);
    if (c.DropDownRows != 7) o["DropDownRows"] = c.DropDownRows;
    if (c.ButtonStyle != TColumnButtonStyle::cbsAuto) o["ButtonStyle"] = buttonStyleName(c.ButtonStyle);
    cols.append(o);
  }
  QJsonObject root;
  root["Format"] = kFormat;
  root["Version"] = kVersion;
  root["Columns"] = cols;
  const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
  if (out.write(bytes) != bytes.size())
    throw EInvalidGridOperation(QStringLiteral("カラム設定を書き込めません: %1").arg(out.errorString()));
}

void TDBGridColumns::LoadFromStream(QIODevice& in) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &err);
  if (err.error != QJsonParseError::NoError)
    bad(QStringLiteral("JSON の書式が正しくありません (位置 %1)").arg(err.offset));
  const QJsonObject root = doc.object();
  if (root.value("Format").toString() != kFormat) bad(QStringLiteral("形式が違います"));
  if (root.value("Version").toInt() < 1 || root.value("Version").toInt() > kVersion)
    bad(QStringLiteral("版 %1 には対応していません").arg(root.value("Version").toInt()));
  if (!root.value("Columns").isArray()) bad(QStringLiteral("カラムがありません"));
  TDBGridColumns fresh;
  for (const QJsonValue& v : root.value("Columns").toArray()) {
    const QJsonObject o = v.toObject();
    const QString name = o.value("FieldName").toString();
    if (name.isEmpty()) bad(QStringLiteral("フィールド名のないカラムがあります"));
    if (fresh.IndexOf(name) >= 0) bad(QStringLiteral("フィールド %1 が二度あります").arg(name));
    TColumn& c = fresh.Add(name);
    c.TitleCaption = o.value("Caption").toString();
    c.Width = gridColumnsInt(o, "Width", -1, QStringLiteral("%1 の幅").arg(name));
    if (c.Width < -1 || c.Width > 100000) bad(QStringLiteral("%1 の幅が不正です").arg(name));
    c.Visible = o.value("Visible").toBool(true);
    c.ReadOnly = o.value("ReadOnly").toBool(false);
    for (const QJsonValue& p : o.value("PickList").toArray()) c.PickList << p.toString();
    c.DropDownRows = gridColumnsInt(o, "DropDownRows", 7, QStringLiteral("%1 のドロップダウン行数").arg(name));
    if (c.DropDownRows < 1 || c.DropDownRows > kMaxDropDownRows)
      bad(QStringLiteral("%1 のドロップダウン行数が不正です").arg(name));
    const QString bs = o.value("ButtonStyle").toString(QStringLiteral("cbsAuto"));
    if (bs == "cbsAuto") c.ButtonStyle = TColumnButtonStyle::cbsAuto;
    else if (bs == "cbsEllipsis") c.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    else if (bs == "cbsNone") c.ButtonStyle = TColumnButtonStyle::cbsNone;
    else bad(QStringLiteral("%1 のボタン形式 %2 は不明です").arg(name, bs));
  }
  *this = fresh;
}

void TDBGridColumns::SaveToFile(const QString& path) const {
  // Written whole or not at all: a failed save keeps the last good file.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    throw EInvalidGridOperation(QStringLiteral("カラム設定を書き込めません: %1").arg(path));
  SaveToStream(f);
  if (!f.commit()) throw EInvalidGridOperation(QStringLiteral("カラム設定を書き込めません: %1").arg(path));
}

void TDBGridColumns::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) bad(QStringLiteral("ファイルを開けません: %1").arg(path));
  LoadFromStream(f);
}

}  // namespace kx
