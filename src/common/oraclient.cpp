#include "common/oraclient.h"

#include <QFileInfo>

#include "common/kxoption.h"
#include "common/tnsnames.h"
#include "platform/process/oraclelib.h"
#include "platform/process/toolprocess.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

QString OracleHomeDir;
QString OracleHomeKey;
QString OCIPath;
bool LocalDBRegistered = false;
qint64 OCIVersion = 0;
QString TNSNamesPath;

namespace {

QString withoutTrailingSlash(QString s) {
  while (s.size() > 1 && s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s;
}

void showError(const QString& text) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageBox;
  r.caption = ui::applicationTitle();
  r.text = text;
  r.flags = ui::MB_OK | ui::MB_ICONERROR;
  ui::show(r);
}

}  // namespace

qint64 ParseVersionNumber(const QString& Text) { return oraclient::PackVersion(Text); }

namespace oraclient {

QString InternalErrorMessage() { return QStringLiteral("内部エラー($156)"); }

void ResetDiscovery() {
  OracleHomeDir.clear();
  OracleHomeKey.clear();
  OCIPath.clear();
  LocalDBRegistered = false;
  OCIVersion = 0;
  TNSNamesPath.clear();
}

}  // namespace oraclient

void FindOracleHome() {
  if (OracleHomeDir.isEmpty()) {
    const oraclient::ClientLocation loc = oraclient::LocateClient(QString());
    OracleHomeDir = loc.home;
    if (!loc.library.isEmpty()) OCIPath = loc.library;
  }
  LocalDBRegistered = !qEnvironmentVariable("ORACLE_SID").trimmed().isEmpty() ||
                      !qEnvironmentVariable("TWO_TASK").trimmed().isEmpty();
  if (OCIPath.isEmpty()) {
    OCIPath = oraclient::FindOciLibrary(OracleHomeDir);
    if (OCIPath.isEmpty()) OCIPath = QStringLiteral("libclntsh.so");
  }
}

void ReadOCIVersion() {
  OCIVersion = 0;
  const bool isPath = OCIPath.contains(QLatin1Char('/'));
  const QString text = (isPath && !QFileInfo::exists(OCIPath)) ? QString()
                                                                : oraclient::LibraryVersionText(OCIPath);
  if (text.isEmpty()) {
    showError(oraclient::VersionMessage());
    Abort();
  }
  OCIVersion = ParseVersionNumber(text);
}

void FindTNSNamesFile() {
  const QString file = QStringLiteral("tnsnames.ora");
  const QString optionHome = withoutTrailingSlash(kxOption.OracleHome.trimmed());
  if (!optionHome.isEmpty()) {
    const QString p = process::FindPathNoCase(optionHome, QStringLiteral("network/admin/") + file);
    if (!p.isEmpty()) {
      TNSNamesPath = p;
      return;
    }
  }
  const QString tnsAdmin = withoutTrailingSlash(qEnvironmentVariable("TNS_ADMIN").trimmed());
  if (!tnsAdmin.isEmpty()) {
    const QString p = process::FindPathNoCase(tnsAdmin, file);
    if (!p.isEmpty()) {
      TNSNamesPath = p;
      return;
    }
  }
  if (OracleHomeDir.isEmpty()) {
    TNSNamesPath.clear();
    return;
  }
  const QString existing = process::FindPathNoCase(OracleHomeDir, QStringLiteral("network/admin/") + file);
  TNSNamesPath = existing.isEmpty() ? OracleHomeDir + QStringLiteral("/network/admin/") + file : existing;
}

void FindOracleClient() {
  FindOracleHome();
  ReadOCIVersion();
  FindTNSNamesFile();
}

void GetTnsNames(QStringList& Names) {
  FindOracleClient();
  Names.clear();
  if (LocalDBRegistered) Names.append(QStringLiteral("<LOCAL>"));
  if (TNSNamesPath.isEmpty()) return;
  if (tns::ReadTnsNamesFile(TNSNamesPath, Names) != tns::ParseStatus::Ok) {
    showError(oraclient::InternalErrorMessage());
    Abort();
  }
}

}  // namespace kx
