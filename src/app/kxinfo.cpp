#include "app/kxinfo.h"

#include <QAction>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "app/images.h"
#include "app/mainwin_p.h"
#include "common/kxoption.h"
#include "platform/registry/registry.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::app {

namespace {
const QString kProductKey = QStringLiteral("\\Software\\Quellmark\\KXO21");
const QDateTime kNoneSeen(QDate(2000, 1, 1), QTime(0, 0, 0));
constexpr int kTimeoutMs = 10000;

QString productString(const QString& name) {
  try {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kProductKey)) return QString();
    return reg.ReadString(name).trimmed();
  } catch (...) {
    return QString();
  }
}

QDateTime readSeen() {
  try {
    TRegistry reg;
    if (!reg.OpenKey(kProductKey, true)) return QDateTime();
    if (!reg.ValueExists(QStringLiteral("NewKxInfoTime"))) return kNoneSeen;
    return TRegistry::fromOleDate(reg.ReadDateTime(QStringLiteral("NewKxInfoTime")));
  } catch (...) {
    return kNoneSeen;
  }
}

void warn(const QString& text) {
  ui::ModalRequest r;
  r.kind = ui::ModalRequest::Kind::MessageBox;
  r.caption = ui::applicationTitle();
  r.text = text;
  r.flags = ui::MB_OK | ui::MB_ICONWARNING;
  ui::show(r);
}

// HEAD request of the notice file; calls done(connected, time, size).
void headRequest(QObject* context, const QString& address,
                 std::function<void(bool, QDateTime, qint64)> done) {
  auto* nam = new QNetworkAccessManager(context);
  QNetworkRequest req{QUrl(address)};
  req.setTransferTimeout(kTimeoutMs);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = nam->head(req);
  QObject::connect(reply, &QNetworkReply::finished, context, [reply, nam, done] {
    const auto err = reply->error();
    const bool connected = err != QNetworkReply::HostNotFoundError &&
                           err != QNetworkReply::TimeoutError &&
                           err != QNetworkReply::OperationCanceledError &&
                           err != QNetworkReply::TemporaryNetworkFailureError &&
                           err != QNetworkReply::NetworkSessionFailedError &&
                           err != QNetworkReply::UnknownNetworkError;
    QDateTime t;
    qint64 size = 0;
    if (err == QNetworkReply::NoError) {
      t = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime().toLocalTime();
      size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    }
    reply->deleteLater();
    nam->deleteLater();
    ui::guarded([&] { done(connected, t, size); });
  });
}
}  // namespace

QString InfoNoticeAddress() { return productString(QStringLiteral("InfoNoticeURL")); }
QString InfoPageAddress() { return productString(QStringLiteral("InfoPageURL")); }
QString HomePageAddress() { return productString(QStringLiteral("HomePageURL")); }
QString FaqPageAddress() { return productString(QStringLiteral("FaqPageURL")); }

NoticeState EvaluateNotice(const QDateTime& seen, const QDateTime& fileTime, qint64 fileSize) {
  NoticeState s;
  const bool noTime = !fileTime.isValid();
  if (fileSize == 0 && noTime) return s;
  s.exists = true;
  s.isNew = !seen.isValid() || seen == kNoneSeen || (fileTime.isValid() && fileTime > seen);
  return s;
}

void ApplyInfoResult(TfrmMain* main, bool connected, const QDateTime& fileTime, qint64 fileSize) {
  TfrmMain::Private* d = main->d();
  d->L_bInternetConnected = connected;
  if (!connected) {
    d->L_bCheckingKxInfo = false;
    warn(QStringLiteral("インターネットに繋がりませんでした。\r\n現在、インターネットに接続できない環境でご利用の場合は\r\n"
                        "オプション画面 - 詳細設定2 にて\r\n[QM Kestrix起動時にインターネットが利用可能かどうかをチェックする]の\r\n"
                        "チェックをOFFにしてください。"));
    return;
  }
  const NoticeState s = EvaluateNotice(readSeen(), fileTime, fileSize);
  d->L_bExistKxInfoUpFlg = s.exists;
  if (s.exists) {
    d->L_bExistNewKxInfo = s.isNew;
    d->mnuKxInfo->setIcon(s.isNew ? MainImage(118) : QIcon());
    d->mnuKxInfo->setProperty("imageIndex", s.isNew ? 118 : -1);
  }
  d->L_bCheckingKxInfo = false;
}

void StartInfoCheck(TfrmMain* main) {
  TfrmMain::Private* d = main->d();
  if (d->L_bCheckingKxInfo || !kxOption.CheckInternet) return;
  if (!((d->L_bKxInfoInitCheck || d->L_bInternetConnected) && (d->L_bKxInfoInitCheck || d->L_bExistKxInfoUpFlg)))
    return;
  const QString address = InfoNoticeAddress();
  if (address.isEmpty()) return;
  d->L_bCheckingKxInfo = true;
  d->L_bKxInfoInitCheck = false;
  d->L_bExistNewKxInfo = false;
  headRequest(main, address, [main](bool connected, QDateTime t, qint64 size) {
    ApplyInfoResult(main, connected, t, size);
  });
}

void OpenInfoPage(TfrmMain* main) {
  const QString notice = InfoNoticeAddress();
  const QString page = InfoPageAddress();
  if (notice.isEmpty() && page.isEmpty()) return;
  auto open = [main, page](bool connected, QDateTime t, qint64 size) {
    TfrmMain::Private* d = main->d();
    d->L_bInternetConnected = connected;
    if (!connected) {
      warn(QStringLiteral("インターネットに接続できませんでした。"));
      return;
    }
    const QDateTime seen = readSeen();
    d->L_bExistKxInfoUpFlg = size != 0 || t.isValid();
    if (d->L_bExistKxInfoUpFlg && t.isValid() && (!seen.isValid() || seen == kNoneSeen || seen < t)) {
      try {
        TRegistry reg;
        if (reg.OpenKey(kProductKey, true))
          reg.WriteDateTime(QStringLiteral("NewKxInfoTime"), TRegistry::toOleDate(t));
      } catch (...) {
      }
      d->L_bExistNewKxInfo = false;
      d->mnuKxInfo->setIcon(QIcon());
    }
    if (!page.isEmpty()) QDesktopServices::openUrl(QUrl(page));
  };
  if (notice.isEmpty()) {
    open(true, QDateTime(), 0);
    return;
  }
  headRequest(main, notice, open);
}

}  // namespace kx::app
