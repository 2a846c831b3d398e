#include "sqlexec/ddlpreview.h"
#include "sqlexec/dlgsize.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "platform/db/connection.h"
#include "platform/text/encoding.h"
#include "platform/ui/modal.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sqlexec {

namespace {
namespace ddlpreview_impl {
const QString kDefrag = QStringLiteral("インデックスの断片化解消");
const QString kKey = kProductKey + QStringLiteral("\\GUI\\SQLPREVIEW");
}  // namespace ddlpreview_impl
}  // namespace

QString TfrmDDLPreview::CaptionOf(const QString& Schema, const QString& ObjName) {
  if (ObjName == ddlpreview_impl::kDefrag) return ObjName + QStringLiteral("を実行");
  if (!Schema.isEmpty()) return Schema + QLatin1Char('.') + ObjName + QStringLiteral(" のコンパイル");
  return ObjName + QStringLiteral(" のコンパイル");
}

QString TfrmDDLPreview::ProposedFileName(const QString& Schema, const QString& ObjName) {
  const QString name = ObjName == ddlpreview_impl::kDefrag ? QStringLiteral("script") : ObjName;
  if (Schema.isEmpty()) return name + QStringLiteral(".sql");
  return Schema + QLatin1Char('.') + name + QStringLiteral(".sql");
}

TfrmDDLPreview::TfrmDDLPreview(const QString& Schema, const QString& ObjName, QWidget* parent)
    : QDialog(parent), FSchema(Schema), FObjName(ObjName == ddlpreview_impl::kDefrag ? QStringLiteral("script") : ObjName) {
  setObjectName(QStringLiteral("frmDDLPreview"));
  setWindowTitle(CaptionOf(Schema, ObjName));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setPixelSize(13);
  setFont(f);
  resize(592, 366);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 0);
  FtxtLog = new TSqlMemo(this);
  FtxtLog->setObjectName(QStringLiteral("txtLog"));
  FtxtLog->SetReadOnly(true);
  lay->addWidget(FtxtLog);
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(37);
  auto* bl = new QHBoxLayout(bottom);
  bl->addStretch();
  auto mk = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, bottom);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(75, 25);
    bl->addWidget(b);
    return b;
  };
  QPushButton* ok = mk("btnOK", QStringLiteral("開始(&E)"));
  QPushButton* save = mk("btnSave", QStringLiteral("&SQL出力"));
  QPushButton* cancel = mk("btnCancel", QStringLiteral("キャンセル"));
  bl->addStretch();
  lay->addWidget(bottom);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  ok->setDefault(true);
}

TfrmDDLPreview::~TfrmDDLPreview() = default;

void TfrmDDLPreview::LoadLayout() { LoadWindowSize(this, ddlpreview_impl::kKey); }

void TfrmDDLPreview::SaveLayout() { SaveWindowPlace(this, ddlpreview_impl::kKey); }

bool TfrmDDLPreview::SaveScript(const QString& path, const QString& text) {
  const text::Encoding enc = GetFileEncoding();
  const bool bom = enc == text::Encoding::Utf8 || enc == text::Encoding::Utf16LE || enc == text::Encoding::Utf16BE;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray data = text::encode(text, enc, bom);
  return f.write(data) == data.size() && f.flush();
}

void TfrmDDLPreview::btnSaveClick() {
  QString path = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), ProposedFileName(FSchema, FObjName),
                                     QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*"));
  if (path.isEmpty()) return;
  if (!IsKnownFileExt(path)) path += QStringLiteral(".sql");
  if (!SaveScript(path, FtxtLog->TextCRLF())) {
    AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + path,
                  ui::MB_ICONERROR);
    return;
  }
  AppMessageBox(QStringLiteral("SQL文の保存が完了しました。"), ui::MB_ICONINFORMATION);
}

bool TfrmDDLPreview::ShowWindow(QStringList& ASQL, const QString& Schema, const QString& ObjName) {
  if (!kxOption.ShowDDL) return true;
  TfrmDDLPreview dlg(Schema, ObjName);
  dlg.LoadLayout();
  // Entries may hold several lines; what runs is the caller's text, what is
  // shown never holds a password.
  QString joined = ASQL.join(QStringLiteral("\r\n"));
  QString shown = db::maskPasswords(joined);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  joined.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  dlg.FtxtLog->SetPlainText(shown);
  const int r = ui::execDialog(dlg);
  dlg.SaveLayout();
  if (r != QDialog::Accepted) return false;
  ASQL = ASQL.isEmpty() ? QStringList() : joined.split(QLatin1Char('\n'));
  return true;
}

}  // namespace kx::sqlexec
