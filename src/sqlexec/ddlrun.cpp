#include "sqlexec/ddlrun.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/kxui.h"

namespace kx::sqlexec {

bool TakeDdlBlock(QStringList& sql, QStringList* block) {
  block->clear();
  if (sql.isEmpty()) return false;
  while (!sql.isEmpty()) {
    const QString line = sql.takeFirst();
    if (line == QLatin1String("/")) break;
    block->append(line);
  }
  return true;
}

DdlBlockRun::End DdlBlockRun::Run(QStringList& sql) {
  QStringList block;
  while (!sql.isEmpty()) {
    if (cancelRequested && cancelRequested()) return Cancelled;
    TakeDdlBlock(sql, &block);
    if (block.isEmpty()) continue;
    QString text;
    for (const QString& l : block) text += l + QStringLiteral("\r\n");
    // What is shown never holds a password; what runs is the text itself.
    QString shown = db::maskPasswords(text);
    shown.chop(2);
    for (const QString& l : shown.split(QStringLiteral("\r\n"))) log(l);
    QString error;
    bool failed = false;
    try {
      execute(text);
    } catch (const db::EDbError& e) {
      failed = true;
      error = e.message();
    } catch (const EAbort&) {
      failed = true;
      error = QStringLiteral("Operation aborted");
    } catch (const std::exception& e) {
      failed = true;
      error = QString::fromLocal8Bit(e.what());
    }
    if (!failed) {
      log(QStringLiteral("《正常終了》"));
      log(QString());
      continue;
    }
    log(QStringLiteral("《エラー》"));
    QString msg = error;
    msg.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& l : msg.split(QLatin1Char('\n'))) log(l);
    log(QString());
    ++failures_;
    if (stopOnError && stopOnError()) return StoppedOnError;
  }
  log(CompletedLine());
  log(CountLine(failures_));
  return Finished;
}

}  // namespace kx::sqlexec
