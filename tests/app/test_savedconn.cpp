// Saved connections in the settings store and the keyring, the connection
// list file, and the import from older versions' stores.
#include <QFile>
#include <QTemporaryDir>

#include "app/connimport.h"
#include "app/frmlogon.h"
#include "app/savedconn.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/scramble.h"
#include "controls/listview.h"
#include "platform/secrets/secrets.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"
#include "support/testenv.h"

namespace kx {
namespace {

using savedconn::SavedConnection;
using test::Responder;

SavedConnection conn(const char* key, const char* user, const char* db, const char* pw = "") {
  SavedConnection c;
  c.KeyName = QString::fromLatin1(key);
  c.UserID = QString::fromLatin1(user);
  c.Database = QString::fromLatin1(db);
  c.Password = QString::fromLatin1(pw);
  return c;
}

QStringList keysOf(const QList<SavedConnection>& l) {
  QStringList out;
  for (const auto& c : l) out << c.KeyName;
  return out;
}

class SavedConn : public ::testing::Test {
 protected:
  test::FreshStore store;
  secrets::ScopedMemoryKeyring keyring;
  QTemporaryDir dir;
};

TEST_F(SavedConn, ListFollowsSortThenTheOtherKeys) {
  for (const char* k : {"DB000", "DB001", "DB002", "DB003"}) savedconn::WriteConnection(conn(k, "U", "D"));
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(savedconn::DatabaseKey(), true));
    // DB009 is gone; DB003 was added by someone else and is not in Sort.
    reg.WriteString(QStringLiteral("Sort"), QStringLiteral("DB002\r\nDB009\r\nDB000\r\nDB001\r\n"));
  }
  EXPECT_EQ(keysOf(savedconn::LoadList()),
            (QStringList{QStringLiteral("DB002"), QStringLiteral("DB000"), QStringLiteral("DB001"), QStringLiteral("DB003")}));
}

TEST_F(SavedConn, FirstFreeKeyFillsGaps) {
  EXPECT_EQ(savedconn::FirstFreeKeyName({}), QStringLiteral("DB000"));
  EXPECT_EQ(savedconn::FirstFreeKeyName({QStringLiteral("DB000"), QStringLiteral("DB002")}), QStringLiteral("DB001"));
  EXPECT_EQ(savedconn::FirstFreeKeyName({QStringLiteral("db000")}), QStringLiteral("DB001"));
}

TEST_F(SavedConn, PasswordLivesInTheKeyringNotInTheStore) {
  savedconn::WriteConnection(conn("DB000", "SCOTT", "ORCL", "TIGER"));
  TkxRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(savedconn::DatabaseKey() + QStringLiteral("\\DB000")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Password")));
  for (const QString& v : reg.GetValueNames()) EXPECT_NE(reg.GetString(v, QString()), QStringLiteral("TIGER")) << v.toStdString();
  EXPECT_EQ(savedconn::ReadPassword(QStringLiteral("DB000")), QStringLiteral("TIGER"));
  savedconn::DeleteConnection(QStringLiteral("DB000"));
  EXPECT_EQ(keyring.keyring().count(), 0);
}

TEST_F(SavedConn, PasswordLeftInTheStoreMovesToTheKeyring) {
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(savedconn::DatabaseKey() + QStringLiteral("\\DB000"), true));
    reg.WriteString(QStringLiteral("UserID"), QStringLiteral("SCOTT"));
    reg.WriteString(QStringLiteral("Database"), QStringLiteral("ORCL"));
    reg.WriteString(QStringLiteral("Password"), ScramblePasswordText(QStringLiteral("TIGER")));
  }
  const auto list = savedconn::LoadList();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].Password, QStringLiteral("TIGER"));
  TkxRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(savedconn::DatabaseKey() + QStringLiteral("\\DB000")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Password")));
  EXPECT_EQ(savedconn::ReadPassword(QStringLiteral("DB000")), QStringLiteral("TIGER"));
}

TEST_F(SavedConn, FileRoundTripKeepsEveryValue) {
  SavedConnection a = conn("DB000", "SCOTT", "ORCL", "TIGER");
  a.Comment = QStringLiteral("開発 <test> & \"q\"");
  a.Mode = 1;
  a.OS = QStringLiteral("-1");
  a.CharSet = QStringLiteral("JA16SJIS");
  a.AccessPoint = 1;
  a.ForegroundColor = 0x00102030;
  a.BackgroundColor = 0x00E0FFFF;
  SavedConnection b = conn("DB001", "HR", "<SAMPLE>", "HR");
  const QString path = dir.filePath(QStringLiteral("kx_connections.xml"));
  ASSERT_TRUE(savedconn::WriteListFile(path, {a, b}, true));
  QList<SavedConnection> back;
  ASSERT_EQ(savedconn::ReadListFile(path, &back), savedconn::ReadStatus::Ok);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].UserID, a.UserID);
  EXPECT_EQ(back[0].Database, a.Database);
  EXPECT_EQ(back[0].Comment, a.Comment);
  EXPECT_EQ(back[0].Password, a.Password);
  EXPECT_EQ(back[0].Mode, 1);
  EXPECT_EQ(back[0].OS, QStringLiteral("-1"));
  EXPECT_EQ(back[0].CharSet, a.CharSet);
  EXPECT_EQ(back[0].AccessPoint, 1);
  EXPECT_EQ(back[0].ForegroundColor, a.ForegroundColor);
  EXPECT_EQ(back[0].BackgroundColor, a.BackgroundColor);
  EXPECT_EQ(back[1].UserID, QStringLiteral("HR"));
  // The file holds the password scrambled, never as typed.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_FALSE(text.contains("TIGER"));
  EXPECT_TRUE(text.contains("KXCON-EDITION=\"KXO\""));
  EXPECT_TRUE(text.contains("CONDB=\"1\""));
}

TEST_F(SavedConn, FileWithoutPasswordsBringsEmptyPasswords) {
  const QString path = dir.filePath(QStringLiteral("k.xml"));
  ASSERT_TRUE(savedconn::WriteListFile(path, {conn("DB000", "SCOTT", "ORCL", "TIGER")}, false));
  QList<SavedConnection> back;
  ASSERT_EQ(savedconn::ReadListFile(path, &back), savedconn::ReadStatus::Ok);
  ASSERT_EQ(back.size(), 1);
  EXPECT_TRUE(back[0].Password.isEmpty());
}

TEST_F(SavedConn, FilesOfOtherKindsOrVersionsAreRefused) {
  const struct {
    const char* content;
    savedconn::ReadStatus status;
  } rows[] = {
      {"not xml <", savedconn::ReadStatus::NotXml},
      {"<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"1.1\"/>", savedconn::ReadStatus::Unsupported},
      {"<KXCON KXCON-EDITION=\"KXO\"/>", savedconn::ReadStatus::Unsupported},
      {"<KXCON KXCON-EDITION=\"KX\" KXCON-VERSION=\"1.0\"/>", savedconn::ReadStatus::Unsupported},
      {"<OTHER KXCON-EDITION=\"KXO\" KXCON-VERSION=\"1.0\"/>", savedconn::ReadStatus::Unsupported},
      {"<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"0.9\"><X/><CONDEF CONUSERID=\"A\"/></KXCON>",
       savedconn::ReadStatus::Ok},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.content);
    const QString path = dir.filePath(QStringLiteral("f.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(r.content);
    f.close();
    QList<SavedConnection> out;
    EXPECT_EQ(savedconn::ReadListFile(path, &out), r.status);
  }
}

TEST_F(SavedConn, MergeMatchesUserExactlyAndDatabaseWithoutCase) {
  savedconn::WriteConnection(conn("DB000", "SCOTT", "orcl", "OLD"));
  savedconn::WriteConnection(conn("DB002", "HR", "orcl", "HRPW"));
  const auto existing = savedconn::LoadList();
  SavedConnection same = conn("", "SCOTT", "ORCL", "NEW");
  same.Comment = QStringLiteral("changed");
  const QList<SavedConnection> incoming{same, conn("", "Scott", "ORCL", "X"), conn("", "NEWU", "D", "P"),
                                        conn("", "NEWU", "D", "P"), conn("", "HR", "ORCL", "")};
  EXPECT_EQ(savedconn::MergeIntoStore(incoming, existing, true), 5);
  const auto after = savedconn::LoadList();
  ASSERT_EQ(after.size(), 5);
  EXPECT_EQ(keysOf(after), (QStringList{QStringLiteral("DB000"), QStringLiteral("DB001"), QStringLiteral("DB002"),
                                        QStringLiteral("DB003"), QStringLiteral("DB004")}));
  EXPECT_EQ(after[0].Comment, QStringLiteral("changed"));
  EXPECT_EQ(after[0].Database, QStringLiteral("orcl"));  // its user and database stay
  EXPECT_EQ(after[0].Password, QStringLiteral("NEW"));
  EXPECT_EQ(after[1].UserID, QStringLiteral("Scott"));
  // A file without the password does not wipe the one kept here.
  EXPECT_EQ(after[2].Password, QStringLiteral("HRPW"));

  // Without overwrite a known connection is left alone.
  SavedConnection again = conn("", "SCOTT", "orcl", "NEWER");
  EXPECT_EQ(savedconn::MergeIntoStore({again}, savedconn::LoadList(), false), 0);
  EXPECT_EQ(savedconn::ReadPassword(QStringLiteral("DB000")), QStringLiteral("NEW"));
}

TEST_F(SavedConn, WritingTheFileAsksWithThePasswordBoxUnchecked) {
  savedconn::WriteConnection(conn("DB000", "SCOTT", "ORCL", "TIGER"));
  TfrmLogonDlg d;
  d.LoadList();
  const QString path = dir.filePath(QStringLiteral("out"));
  QList<bool> initial;
  Responder::instance()
      .any(ui::ModalRequest::Kind::MessageWithChecks, QStringLiteral("接続先リストを出力しますか?"),
           [&](ui::ModalRequest& r) {
             initial = r.checks;
             return int(ui::IDYES);
           })
      .file(path)
      .message(QStringLiteral("接続先リストを出力しました。"));
  d.actWrite->trigger();
  EXPECT_EQ(initial, QList<bool>{false});
  QList<SavedConnection> back;
  ASSERT_EQ(savedconn::ReadListFile(path + QStringLiteral(".xml"), &back), savedconn::ReadStatus::Ok);
  ASSERT_EQ(back.size(), 1);
  EXPECT_TRUE(back[0].Password.isEmpty());
  EXPECT_TRUE(kxOption.FileDir.endsWith(QLatin1Char('/')));
}

TEST_F(SavedConn, WritingAnEmptyListSaysSo) {
  TfrmLogonDlg d;
  d.LoadList();
  Responder::instance().message(QStringLiteral("出力する接続先リストがありません。"));
  d.actWrite->trigger();
}

TEST_F(SavedConn, ReadingAFileAddsItsConnections) {
  const QString path = dir.filePath(QStringLiteral("in.xml"));
  ASSERT_TRUE(savedconn::WriteListFile(path, {conn("", "HR", "<SAMPLE>", "HR")}, true));
  TfrmLogonDlg d;
  d.LoadList();
  Responder::instance()
      .messageWithChecks(QStringLiteral("ファイルを読み込みますか?"), {true}, ui::IDYES)
      .file(path)
      .message(QStringLiteral("接続先リストを読み込みました。"));
  d.actRead->trigger();
  ASSERT_EQ(d.lstUserID->topLevelItemCount(), 1);
  EXPECT_EQ(d.lstUserID->topLevelItem(0)->text(0), QStringLiteral("HR"));
  EXPECT_EQ(savedconn::ReadPassword(QStringLiteral("DB000")), QStringLiteral("HR"));
}

TEST_F(SavedConn, ReadingANewerFileIsRefused) {
  const QString path = dir.filePath(QStringLiteral("new.xml"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"2.0\"><CONDEF CONUSERID=\"A\" CONDATABASE=\"B\"/></KXCON>");
  f.close();
  TfrmLogonDlg d;
  d.LoadList();
  Responder::instance()
      .messageWithChecks(QStringLiteral("ファイルを読み込みますか?"), {true}, ui::IDYES)
      .file(path)
      .message(QStringLiteral("このバージョンのファイルには対応していません。"));
  d.actRead->trigger();
  EXPECT_TRUE(savedconn::StoredKeyNames().isEmpty());
}

// --- older versions ----------------------------------------------------------

void writeOld(const QString& key, const QString& user, const QString& db, const QString& pw,
              const QVariantMap& extra = {}) {
  TkxRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, true));
  reg.WriteString(QStringLiteral("UserID"), user);
  reg.WriteString(QStringLiteral("Database"), db);
  reg.WriteString(QStringLiteral("Password"), ScramblePasswordText(pw));
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    if (it.value().typeId() == QMetaType::Int)
      reg.WriteInteger(it.key(), it.value().toInt());
    else
      reg.WriteString(it.key(), it.value().toString());
  }
}

TEST_F(SavedConn, OlderStoresAreFoundWithTheirVersionsRules) {
  writeOld(QStringLiteral("\\Software\\VKX\\DATABASE\\DB000"), QStringLiteral("SYSTEM"), QStringLiteral("ORCL"),
           QStringLiteral("MANAGER"));
  writeOld(QStringLiteral("\\Software\\VKX\\DATABASE\\DB001"), QStringLiteral("system"), QStringLiteral("ORCL"),
           QStringLiteral("x"));
  writeOld(QStringLiteral("\\Software\\Quellmark\\KX12\\DATABASE\\DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"),
           QStringLiteral("TIGER"),
           {{QStringLiteral("Comment"), QStringLiteral("c")}, {QStringLiteral("AccessPoint"), 1},
            {QStringLiteral("OS"), QStringLiteral("-1")}, {QStringLiteral("BackgroundColor"), 255}});
  writeOld(QStringLiteral("\\Software\\Quellmark\\KXO19R\\DATABASE\\DB000"), QStringLiteral("HR"), QStringLiteral("PDB"),
           QStringLiteral("HR"), {{QStringLiteral("Comment"), QStringLiteral("hr")}, {QStringLiteral("BackgroundColor"), 255}});
  // This version's own key is not an older store.
  writeOld(savedconn::DatabaseKey() + QStringLiteral("\\DB000"), QStringLiteral("ME"), QStringLiteral("X"), QStringLiteral("p"));

  const auto found = ScanOlderConnections();
  ASSERT_EQ(found.size(), 4);
  EXPECT_EQ(found[0].Version, QStringLiteral("KX7"));
  EXPECT_EQ(found[0].conn.Mode, 1);
  EXPECT_EQ(found[0].conn.Password, QStringLiteral("MANAGER"));
  EXPECT_EQ(found[1].conn.Mode, 0);  // "system" in lower case is not the account SYSTEM
  EXPECT_EQ(found[2].Version, QStringLiteral("KX12"));
  EXPECT_TRUE(found[2].conn.Comment.isEmpty());
  EXPECT_EQ(found[2].conn.AccessPoint, 0);
  EXPECT_EQ(found[2].conn.OS, QStringLiteral("-1"));
  EXPECT_EQ(found[2].conn.BackgroundColor, savedconn::kDefaultColor);
  EXPECT_EQ(found[3].Version, QStringLiteral("KXO19R"));
  EXPECT_EQ(found[3].conn.Comment, QStringLiteral("hr"));
  EXPECT_EQ(found[3].conn.BackgroundColor, 255u);
}

TEST_F(SavedConn, ImportSkipsDuplicatesAndTakesFreeKeys) {
  savedconn::WriteConnection(conn("DB000", "SCOTT", "ORCL"));
  savedconn::WriteConnection(conn("DB002", "HR", "ORCL"));
  {
    TkxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(savedconn::DatabaseKey(), true));
    reg.WriteString(QStringLiteral("Sort"), QStringLiteral("DB000\r\nDB002\r\n"));
  }
  auto list = savedconn::LoadList();
  QList<OlderConnection> chosen;
  for (const char* u : {"SCOTT", "scott", "A", "A"}) {
    OlderConnection o;
    o.Version = QStringLiteral("KX12");
    o.conn = conn("", u, "ORCL", "pw");
    chosen << o;
  }
  EXPECT_EQ(ImportConnections(chosen, list), 2);
  const auto after = savedconn::LoadList();
  EXPECT_EQ(keysOf(after), (QStringList{QStringLiteral("DB000"), QStringLiteral("DB002"), QStringLiteral("DB001"),
                                        QStringLiteral("DB003")}));
  EXPECT_EQ(after[2].UserID, QStringLiteral("scott"));
  EXPECT_EQ(after[3].UserID, QStringLiteral("A"));
  EXPECT_EQ(savedconn::ReadPassword(QStringLiteral("DB003")), QStringLiteral("pw"));
}

TEST_F(SavedConn, ImportWithNothingToFindSaysSo) {
  QList<SavedConnection> list;
  Responder::instance().message(QStringLiteral("取込可能な接続情報が見つかりません。"));
  EXPECT_THROW(TfrmConnection::ShowWindow(list), EAbort);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

class SavedConnOrder : public ::testing::Test {
 protected:
  test::FreshStore store;
  secrets::ScopedMemoryKeyring keyring;
};

TEST_F(SavedConnOrder, MovedConnectionsKeepTheirNewOrder) {
  for (const char* k : {"DB000", "DB001", "DB002"}) {
    SavedConnection c;
    c.KeyName = QString::fromLatin1(k);
    c.UserID = QString::fromLatin1(k);
    c.Database = QStringLiteral("ORCL");
    savedconn::WriteConnection(c);
  }
  TfrmLogonDlg d;
  d.LoadList();
  d.lstUserID->setCurrentItem(d.lstUserID->topLevelItem(2));
  EXPECT_FALSE(d.actDown->isEnabled());
  d.actUp->trigger();
  d.actUp->trigger();
  EXPECT_FALSE(d.actUp->isEnabled());
  EXPECT_EQ(d.lstUserID->topLevelItem(0)->text(0), QStringLiteral("DB002"));
  d.SaveList(false);
  QStringList order;
  for (const auto& c : savedconn::LoadList()) order << c.KeyName;
  EXPECT_EQ(order, (QStringList{QStringLiteral("DB002"), QStringLiteral("DB000"), QStringLiteral("DB001")}));
  // Without a logon the last-logon values are not written.
  TkxRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(savedconn::DatabaseKey()));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("UserID")));
}

}  // namespace
}  // namespace kx
