#include "app/connimport.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/images.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "common/scramble.h"
#include "controls/listview.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {
namespace {

struct VersionKey {
  int number;
  QString name;
};

// The older versions' key names, first editions before second editions.
QList<VersionKey> olderVersions() {
  QList<VersionKey> out;
  const int current = kProductKey.section(QLatin1Char('\\'), -1).mid(3).toInt();
  for (int i = 7; i <= (current > 0 ? current : 7); ++i) {
    const QString base = (i <= 14 ? QStringLiteral("KX") : QStringLiteral("KXO")) + QString::number(i);
    for (const QString& name : QStringList{base, QString(base + QLatin1Char('R'))}) {
      if (name.compare(kProductKey.section(QLatin1Char('\\'), -1), Qt::CaseInsensitive) == 0) continue;
      if (i == 7 && name.endsWith(QLatin1Char('R'))) continue;
      out << VersionKey{i, name};
    }
  }
  return out;
}

}  // namespace

QList<OlderConnection> ScanOlderConnections() {
  QList<OlderConnection> out;
  for (const VersionKey& v : olderVersions()) {
    const int i = v.number;
    const QString key = i == 7 ? QStringLiteral("\\Software\\VKX\\DATABASE")
                               : QStringLiteral("\\Software\\Quellmark\\") + v.name + QStringLiteral("\\DATABASE");
    TkxRegistry reg(RegRoot::HKEY_CURRENT_USER, KEY_READ);
    if (!reg.OpenKeyReadOnly(key)) continue;
    const QStringList subs = reg.GetKeyNames();
    for (const QString& s : subs) {
      TkxRegistry r(RegRoot::HKEY_CURRENT_USER, KEY_READ);
      if (!r.OpenKeyReadOnly(key + QLatin1Char('\\') + s)) continue;
      try {
        OlderConnection o;
        o.Version = v.name;
        savedconn::SavedConnection& c = o.conn;
        c.UserID = r.GetString(QStringLiteral("UserID"), QString());
        c.Database = r.GetString(QStringLiteral("Database"), QString());
        c.Password = UnscramblePasswordText(r.GetString(QStringLiteral("Password"), QString()));
        c.CharSet = QStringLiteral("UTF-8");
        if (i == 7) {
          c.Mode = (c.UserID == QLatin1String("SYS") || c.UserID == QLatin1String("SYSTEM")) ? 1 : 0;
        } else {
          c.Mode = r.GetInteger(QStringLiteral("Mode"), 0);
          if (i > 10) c.OS = r.GetString(QStringLiteral("OS"), QStringLiteral("0"));
          if (i > 12) {
            c.Comment = r.GetString(QStringLiteral("Comment"), QString());
            c.AccessPoint = r.GetInteger(QStringLiteral("AccessPoint"), 0);
          }
          if (i > 13) {
            c.ForegroundColor = static_cast<quint32>(r.GetInteger(QStringLiteral("ForegroundColor"), 0));
            c.BackgroundColor = static_cast<quint32>(
                r.GetInteger(QStringLiteral("BackgroundColor"), static_cast<int>(savedconn::kDefaultColor)));
          }
        }
        out << o;
      } catch (const std::exception&) {
        // An unreadable entry is skipped.
      }
    }
  }
  return out;
}

int ImportConnections(const QList<OlderConnection>& chosen, QList<savedconn::SavedConnection>& AList) {
  QStringList used;
  {
    TkxRegistry reg;
    if (reg.OpenKeyReadOnly(savedconn::DatabaseKey())) used = reg.GetStrings(QStringLiteral("Sort"), {});
  }
  QStringList taken = used + savedconn::StoredKeyNames();
  int n = 0;
  for (const OlderConnection& o : chosen) {
    bool duplicate = false;
    for (const auto& e : AList)
      if (e.UserID == o.conn.UserID && e.Database == o.conn.Database) duplicate = true;
    if (duplicate) continue;
    savedconn::SavedConnection c = o.conn;
    c.KeyName = savedconn::FirstFreeKeyName(taken);
    taken << c.KeyName;
    used << c.KeyName;
    savedconn::WriteConnection(c, true);
    AList << c;
    ++n;
  }
  TkxRegistry reg;
  if (reg.OpenKey(savedconn::DatabaseKey(), true)) reg.WriteStrings(QStringLiteral("Sort"), used);
  return n;
}

TfrmConnection::TfrmConnection(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmConnection"));
  setWindowTitle(QStringLiteral("接続先リスト取込"));
  setWindowIcon(app::MainImage(8));
  auto* root = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  actImport = bar->addAction(QStringLiteral("取込(&I)"));
  actImport->setObjectName(QStringLiteral("actImport"));
  actExit = bar->addAction(QStringLiteral("終了(&X)"));
  actExit->setObjectName(QStringLiteral("actExit"));
  root->addWidget(bar);
  root->addWidget(new QLabel(QStringLiteral(" 異なるバージョンのKestrixに登録された接続先リストを取り込みます"), this));
  lstUserID = new TkxListView(this);
  lstUserID->setObjectName(QStringLiteral("lstUserID"));
  lstUserID->setRootIsDecorated(false);
  lstUserID->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstUserID->setHeaderLabels({QStringLiteral("バージョン"), QStringLiteral("ユーザーID"), QStringLiteral("識別色"),
                              QStringLiteral("データベース"), QStringLiteral("コメント")});
  lstUserID->SetSortColumn(0);
  root->addWidget(lstUserID);
  actImport->setEnabled(false);
  connect(lstUserID, &QTreeWidget::itemSelectionChanged, this,
          [this] { actImport->setEnabled(!lstUserID->selectedItems().isEmpty()); });
  connect(actImport, &QAction::triggered, this, [this] { accept(); });
  connect(actExit, &QAction::triggered, this, [this] { reject(); });
}

bool TfrmConnection::ShowWindow(QList<savedconn::SavedConnection>& AList) {
  TfrmConnection dlg;
  dlg.found = ScanOlderConnections();
  if (dlg.found.isEmpty()) {
    AppMessageBox(QStringLiteral("取込可能な接続情報が見つかりません。"), ui::MB_OK | ui::MB_ICONINFORMATION);
    Abort();
  }
  for (const OlderConnection& o : dlg.found) {
    auto* it = new QTreeWidgetItem(dlg.lstUserID);
    it->setText(0, o.Version);
    it->setText(1, o.conn.UserID);
    it->setText(3, o.conn.Database);
    it->setText(4, o.conn.Comment);
  }
  if (ui::execDialog(dlg) != QDialog::Accepted) return false;
  QList<OlderConnection> chosen;
  for (int i = 0; i < dlg.lstUserID->topLevelItemCount(); ++i)
    if (dlg.lstUserID->topLevelItem(i)->isSelected()) {
      chosen << dlg.found[i];
      dlg.lstUserID->topLevelItem(i)->setSelected(false);
    }
  ImportConnections(chosen, AList);
  AppMessageBox(QStringLiteral("接続情報を取り込みました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  return true;
}

}  // namespace kx
