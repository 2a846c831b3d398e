#include "sqlexec/scriptrun.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/db/dberror.h"
#include "sqlexec/sqlrun.h"

namespace kx::sqlexec {

bool ReadScriptFile(const QString& path, text::Encoding enc, QStringList* lines) {
  lines->clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) return false;
  QString t;
  const QByteArray bom = text::byteOrderMark(enc);
  if (!bom.isEmpty() && data.startsWith(bom)) data.remove(0, bom.size());
  if (enc == text::Encoding::Utf8) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    t = dec.decode(data);
    if (dec.hasError()) return false;
  } else {
    t = text::decode(data, enc);
  }
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.isEmpty()) return true;
  *lines = t.split(QLatin1Char('\n'));
  if (lines->last().isEmpty()) lines->removeLast();
  return true;
}

QStringList StripScriptComments(const QStringList& lines) {
  QStringList l = lines;
  while (!l.isEmpty() && IsDroppableLine(l.first())) l.removeFirst();
  while (!l.isEmpty() && IsDroppableLine(l.last())) l.removeLast();
  return l;
}

QStringList StatementExcerpt(const QStringList& lines) {
  if (lines.size() <= 4) return lines;
  return {lines[0], lines[1], lines[2], QStringLiteral("  -- (中略) --"), lines.last()};
}

void ScriptFileRun::failure(const QString& line, int entry) {
  log(line, true);
  if (mark) mark(entry, false);
  ++errors_;
}

bool ScriptFileRun::runBuffer(QStringList& buffer, int entry) {
  const QStringList stmt = StripScriptComments(buffer);
  buffer.clear();
  if (stmt.join(QLatin1Char('\n')).trimmed().isEmpty()) return true;
  const QString text = stmt.join(QLatin1Char('\n'));
  QString error;
  bool refused = false;
  try {
    execute(text);
    log(QStringLiteral("《正常終了》"), false);
    return true;
  } catch (const EQueryRefused&) {
    refused = true;
  } catch (const db::EDbError& e) {
    error = e.message();
    if (error.contains(QLatin1String("SELECT-like commands"))) refused = true;
  } catch (const std::exception& e) {
    error = QString::fromLocal8Bit(e.what());
  }
  failure(QStringLiteral("《エラー》"), entry);
  for (const QString& l : StatementExcerpt(stmt)) log(l, false);
  if (refused) {
    log(QStringLiteral("SELECT 文は処理対象外です。"), false);
  } else {
    error.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& l : error.split(QLatin1Char('\n'))) log(l, false);
  }
  return !stopOnError;
}

bool ScriptFileRun::Run(const QStringList& files) {
  errors_ = 0;
  escaped_ = false;
  for (int e = 0; e < files.size(); ++e) {
    if (mark) mark(e, true);
    log(QString(), false);
    log(QStringLiteral("スクリプト実行 [ ") + files[e] + QStringLiteral(" ]"), false);
    QStringList lines;
    if (!ReadScriptFile(files[e], encoding, &lines)) {
      failure(QStringLiteral("《ファイル読込エラー》"), e);
      log(QStringLiteral("テキストファイル形式の文字コードが一致していない可能性があります。"), false);
      log(QStringLiteral("外部出力オプションのテキストファイル形式と読込ファイルの文字コード形式を一致させてください。"), false);
      if (progress) progress(e + 1, int(files.size()));
      if (stopOnError) return false;
      continue;
    }
    if (lines.join(QLatin1Char('\n')).trimmed().isEmpty()) {
      failure(QStringLiteral("《エラー》"), e);
      if (stopOnError) return false;
      continue;
    }
    QStringList buffer;
    for (const QString& line : lines) {
      if (escapePressed && escapePressed()) {
        escaped_ = true;
        return false;
      }
      if (progress) progress(e, int(files.size()));
      if (IsSlashLine(line)) {
        if (!runBuffer(buffer, e)) return false;
      } else {
        buffer << line;
      }
    }
    if (!runBuffer(buffer, e)) return false;
  }
  return true;
}

}  // namespace kx::sqlexec
