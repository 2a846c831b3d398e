/*
 * Gathers the support report as lines of text and shows it in a read-only dialog with copy, print
 * and save actions. BuildText writes the program, OS, Oracle client and PATH sections. It then
 * calls ReadSupportConnection for each connected TfrmObject and hands the results to
 * SupportConnectionLines. ShowWindow builds the text once, before the dialog opens, so connections
 * opened or closed while it is shown do not change it. The three output actions all work from the
 * text the editor holds.
 */
#include "tools/support.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/oraclient.h"
#include "common/sysinfo.h"
#include "controls/printdlg.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/process/oraclelib.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::tools {

// A path with no ":" is one line, even when empty. Otherwise "A:b:" gives "a","b", and "a::b"
// gives "a","","b".
QStringList SupportPathLines(const QString& path) {
  if (!path.contains(QLatin1Char(':'))) return {path.toLower()};
  QStringList parts = path.toLower().split(QLatin1Char(':'));
  // The text after the last separator counts only when it is not empty.
  if (parts.last().isEmpty()) parts.removeLast();
  return parts;
}

QStringList SupportConnectionLines(const QList<SupportConnection>& connections) {
  QStringList out;
  int n = 0;
  // n numbers only the connections passed in, so the first section is always 【接続情報1】. Each section
  // starts with an empty line.
  for (const SupportConnection& c : connections) {
    out << QString() << QStringLiteral("【接続情報%1】").arg(++n);
    out << QStringLiteral("ユーザー名         ：") + c.user;
    out << QStringLiteral("OS認証接続         ：") + c.osAuthent;
    out << QStringLiteral("接続時モード       ：") + c.authMode;
    out << QStringLiteral("ユーザー権限       ：") + (c.dba ? QStringLiteral("DBA以上") : QStringLiteral("DBA未満"));
    out << QStringLiteral("接続文字コード     ：") + c.characterSet;
    out << QStringLiteral("接続先             ：") +
               (c.acsPoint == 0 ? QStringLiteral("通常接続") : c.acsPoint == 1 ? QStringLiteral("Amazon RDS接続") : QStringLiteral("Unknown"));
    out << QStringLiteral("DB種別             ：") +
               (c.dbType == 0   ? QStringLiteral("通常")
                : c.dbType == 1 ? QStringLiteral("プラガブルDB")
                : c.dbType == 2 ? QStringLiteral("コンテナDB")
                                : QStringLiteral("Unknown"));
    out << QStringLiteral("サーバー文字コード ：NLS_CHARACTERSET = ") + c.nlsCharset +
               QStringLiteral(" / NLS_NCHAR_CHARACTERSET = ") + c.nlsNcharCharset;
    out << QStringLiteral("Oracleバージョン   ：");
    // With no banner lines the version heading gets a single indented Unknown.
    if (c.banners.isEmpty()) out << QStringLiteral("    Unknown");
    for (const QString& b : c.banners) out << QStringLiteral("    ") + b;
  }
  // out is empty only when no connection was passed, since each section adds lines.
  if (out.isEmpty())
    out << QString() << QStringLiteral("【接続情報】") << QStringLiteral("現在データベースに接続していません。") << QString()
        << QStringLiteral("※KXサポートに当情報をお送りの際はエラーが発生したユーザーで接続し、")
        << QStringLiteral("\u3000接続情報を表示していただければ幸いです。");
  return out;
}

SupportConnection ReadSupportConnection(TfrmObject* o) {
  SupportConnection c;
  const db::ConnectionParams& p = o->dbsMain().params();
  c.user = p.value(QStringLiteral("User_Name"));
  c.osAuthent = p.value(QStringLiteral("OSAuthent"));
  c.authMode = p.value(QStringLiteral("AuthMode"));
  c.characterSet = p.value(QStringLiteral("CharacterSet"));
  c.acsPoint = o->AcsPoint();
  c.dbType = o->DBType();
  // One query object is reused for every lookup. Each lookup is wrapped so that a failing
  // statement, such as a view the user may not read, leaves that field at its default and the next
  // lookup still runs.
  db::Query q(&o->dbsMain());
  auto swallow = [](const std::function<void()>& fn) {
    try {
      fn();
    } catch (...) {
    }
  };
  swallow([&] {
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
    q.open();
    // Compared as text, as the count is read.
    if (!q.eof()) c.dba = q.field(0).asString().compare(QStringLiteral("1")) >= 0;
    q.close();
  });
  // Closing again outside the wrapper means a statement that threw before its own close() does not
  // leave the query open for the next setSQL.
  q.close();
  // Each pair binds a parameter name to the field it fills, so one statement serves both NLS
  // lookups. A missing row keeps the "Unknown" default.
  for (auto [name, target] : {std::pair{"NLS_CHARACTERSET", &c.nlsCharset}, std::pair{"NLS_NCHAR_CHARACTERSET", &c.nlsNcharCharset}}) {
    swallow([&] {
      q.setSQL(QStringLiteral("SELECT VALUE FROM NLS_DATABASE_PARAMETERS WHERE PARAMETER = :NAME"));
      q.paramByName(QStringLiteral("NAME")).setValue(QString::fromLatin1(name));
      q.open();
      if (!q.eof()) *target = q.field(0).asString();
      q.close();
    });
    q.close();
  }
  swallow([&] {
    q.setSQL(QStringLiteral("SELECT * FROM V$VERSION"));
    q.open();
    // With a second column named BANNER_FULL that column is read; otherwise the first column is
    // read. A result with fewer than two columns adds no banner lines.
    if (q.fieldCount() >= 2) {
      const int col = q.fieldNames().value(1).compare(QStringLiteral("BANNER_FULL"), Qt::CaseInsensitive) == 0 ? 1 : 0;
      while (!q.eof()) {
        c.banners << q.field(col).asString();
        q.next();
      }
    }
    q.close();
  });
  q.close();
  return c;
}

QStringList TfrmSupport::BuildText() {
  QStringList t;
  const QString exe = oraclient::ProgramFileName();
  const QString unknown = QStringLiteral("Unknown");
  // Used for values that come back empty, so every line shows something after its caption.
  auto orUnknown = [&unknown](const QString& v) { return v.isEmpty() ? unknown : v; };
  t << QStringLiteral("【Kestrix情報】");
  t << QStringLiteral("KXの製品名      ：") + GetFileVersionString(exe, 9, unknown);
  t << QStringLiteral("KXバージョン    ：") + GetFileVersionString(exe, 3, unknown);
  t << QStringLiteral("KXエディション  ：通常版");
  t << QStringLiteral("KXのビット数    ：") + oraclient::GetExeBitness(exe);
  t << QStringLiteral("KXのパス        ：") + exe.toLower();
  t << QString();
  t << QStringLiteral("【OS情報】");
  t << QStringLiteral("OS名            ：") + GetWindowsProductName(unknown);
  t << QStringLiteral("OSのビット数    ：") + GetOSInfo(0, unknown);
  t << QStringLiteral("OSバージョン    ：") + GetOSInfo(9, unknown);
  t << QStringLiteral("OSサービスパック：") + GetOSInfo(6, unknown);
  t << QStringLiteral("OSユーザー権限  ：") + GetUserGroupName(unknown);
  t << QStringLiteral("UAC             ：") + GetUACStatus();
  const double mb = GetPhysicalMemoryMB();
  // The size is cut to whole megabytes; zero or a negative value prints Unknown.
  t << QStringLiteral("メモリ          ：") + (mb > 0 ? QString::number(qint64(mb)) + QStringLiteral(" MB") : unknown);
  t << QString();
  // An OCI path that is empty or has no "/" is only a library name with no folder, so its path
  // line prints Unknown. The bitness and version lines still query OCIPath as it is.
  const bool bare = OCIPath.isEmpty() || !OCIPath.contains(QLatin1Char('/'));
  t << QStringLiteral("【Oracle Client情報】");
  t << QStringLiteral("Oracleホーム         ：") + orUnknown(OracleHomeDir.toLower());
  t << QStringLiteral("OCI.dllのパス        ：") + (bare ? unknown : OCIPath.toLower());
  t << QStringLiteral("OCI.dllのビット数    ：") + oraclient::GetDllBitness(OCIPath);
  t << QStringLiteral("OCI.dllのバージョン  ：") + GetFileVersionString(OCIPath, 3, unknown);
  t << QStringLiteral("tnsnames.oraのパス   ：") + orUnknown(TNSNamesPath.toLower());
  t << QString();
  t << QStringLiteral("【PATH環境変数】");
  // The PATH lines come straight after the heading, with no empty line between the PATH section
  // and the first connection section other than the one SupportConnectionLines adds.
  t << SupportPathLines(qEnvironmentVariable("PATH"));
  QList<SupportConnection> conns;
  // Only connected windows contribute, so open but disconnected windows are left out of the
  // numbering.
  for (TfrmObject* o : TfrmObject::Instances())
    if (o->dbsMain().connected()) conns << ReadSupportConnection(o);
  t << SupportConnectionLines(conns);
  return t;
}

TfrmSupport::TfrmSupport(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSupport"));
  setWindowTitle(QStringLiteral("サポート情報"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tolCmd"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actPrint = new QAction(app::ActionImage(98), QStringLiteral("印刷(&P)"), this);
  actPrint->setToolTip(QStringLiteral("オブジェクトの情報を印刷します。"));
  actCopy = new QAction(app::ActionImage(21), QStringLiteral("クリップボード出力(&C)"), this);
  actCopy->setToolTip(QStringLiteral("表の内容をクリップボードにコピーします。"));
  actSaveFile = new QAction(app::ActionImage(18), QStringLiteral("ファイル保存(&S)"), this);
  actExit = new QAction(app::ActionImage(42), QStringLiteral("終了(&X)"), this);
  popOutput = new QMenu(this);
  popOutput->addAction(actSaveFile);
  popOutput->addAction(actCopy);
  popOutput->addAction(actPrint);
  btnOutput = new QToolButton(bar);
  btnOutput->setText(QStringLiteral("出力(&P)"));
  btnOutput->setIcon(app::ActionImage(36));
  btnOutput->setToolTip(QStringLiteral("表の結果を外部に出力します。"));
  btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnOutput->setMenu(popOutput);
  btnOutput->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(btnOutput);
  bar->addAction(actExit);
  root->addWidget(bar);
  txtSupport = new QPlainTextEdit(this);
  txtSupport->setObjectName(QStringLiteral("txtSupport"));
  txtSupport->setReadOnly(true);
  txtSupport->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A monospace face keeps the full-width captions and their "：" columns lined up.
  QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(13);
  txtSupport->setFont(mono);
  root->addWidget(txtSupport, 1);
  resize(747, 503);
  connect(actCopy, &QAction::triggered, this, [this] { ui::guarded([this] { actCopyExecute(); }); });
  connect(actPrint, &QAction::triggered, this, [this] { ui::guarded([this] { actPrintExecute(); }); });
  connect(actSaveFile, &QAction::triggered, this, [this] { ui::guarded([this] { actSaveFileExecute(); }); });
  // Exit accepts the dialog; ShowWindow returns that result.
  connect(actExit, &QAction::triggered, this, &QDialog::accept);
}

TfrmSupport::~TfrmSupport() = default;

void TfrmSupport::actCopyExecute() {
  QGuiApplication::clipboard()->setText(txtSupport->toPlainText());
  AppMessageBox(QStringLiteral("クリップボードに出力しました。"), ui::MB_ICONINFORMATION);
}

void TfrmSupport::actPrintExecute() {
  // The lines are captured by value, so the print callback uses the text as it was when printing
  // was chosen.
  const QStringList lines = txtSupport->toPlainText().split(QLatin1Char('\n'));
  TfrmPrint::ShowWindow(QStringLiteral("サポート情報"), [lines] {
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(QStringLiteral("サポート情報"), lines, true);
    TfrmPrint::EndPrint();
  });
  setFocus();
}

void TfrmSupport::actSaveFileExecute() {
  QString chosen = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), kxOption.FileDir + QStringLiteral("KXサポート情報.txt"),
                                       QStringLiteral("テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"));
  if (chosen.isEmpty()) return;
  // A name whose extension IsKnownFileExt does not accept gets ".txt" added, so "report" is saved
  // as "report.txt".
  if (!IsKnownFileExt(chosen)) chosen += QStringLiteral(".txt");
  QSaveFile f(chosen);
  // Lines are written with CRLF endings, plus a final CRLF, and converted by StrToAnsiBuffer
  // rather than written as UTF-8.
  const QString text = txtSupport->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")) + QStringLiteral("\r\n");
  // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
  // open, write or commit leaves any earlier file unchanged and reports errorString().
  if (!f.open(QIODevice::WriteOnly) || f.write(StrToAnsiBuffer(text)) < 0 || !f.commit()) {
    AppMessageBox(QStringLiteral("ファイル '%1' に書き込めません。\r\n%2").arg(chosen, f.errorString()), ui::MB_ICONERROR);
    return;
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_ICONINFORMATION);
  // Only a successful save updates the remembered folder; it is stored with a trailing "/" because
  // the default name is appended to it directly.
  kxOption.FileDir = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
}

int TfrmSupport::ShowWindow() {
  TfrmSupport w(frmMain());
  w.txtSupport->setPlainText(BuildText().join(QLatin1Char('\n')));
  return ui::execDialog(w);
}

}  // namespace kx::tools
