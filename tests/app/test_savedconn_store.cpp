// Saved connections under failure and hostile input: one transaction per
// entry, a private exported list, and a list reader that refuses what no
// real list looks like.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "app/savedconn.h"
#include "common/kxreg.h"
#include "platform/registry/registry.h"
#include "platform/secrets/secrets.h"
#include "support/testenv.h"

namespace kx {
namespace {

using savedconn::SavedConnection;

// Each test gets its own fresh settings store, an in-memory keyring and a temporary directory; all
// three are members, so they are built before each test body runs and torn down after it.
class SavedConnStore : public ::testing::Test {
 protected:
  test::FreshStore store;
  secrets::ScopedMemoryKeyring keyring;
  QTemporaryDir dir;

  // Makes the store refuse the write of one value, as a full disk or a
  // crash would in the middle of an entry.
  void failWritesOf(const char* valueName) {
    { TkxRegistry r; ASSERT_TRUE(r.OpenKey(savedconn::DatabaseKey(), true)); }
    // The store's own connection is closed first, so that the trigger can be added to the store
    // file through a second, direct SQLite handle.
    regstore::close();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(store.path().toUtf8().constData(), &h), SQLITE_OK);
    // The trigger fires only for an insert into reg_values whose lower-cased name equals the
    // lower-cased argument, so "AccessPoint" matches name_lc 'accesspoint'. RAISE(ABORT) then
    // fails that one insert with the text 'disk full'. The name is placed inside quotes in the SQL
    // text, so it must not contain a quote.
    const QByteArray sql = QByteArray("CREATE TRIGGER fail_one BEFORE INSERT ON reg_values WHEN NEW.name_lc='") +
                           QByteArray(valueName).toLower() + "' BEGIN SELECT RAISE(ABORT, 'disk full'); END;";
    char* err = nullptr;
    // If creating the trigger fails, SQLite's error text is added to the assertion message.
    ASSERT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(h);
  }
  // Every call writes the same list.xml in the temporary directory, so each call replaces the
  // previous content. A failed open is only a non-fatal expectation, and the path is returned
  // either way.
  QString writeXml(const QByteArray& data) {
    const QString p = dir.path() + QStringLiteral("/list.xml");
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return p;
  }
};

// The trigger refuses the AccessPoint value partway through writing the entry. WriteConnection
// must throw, and afterwards neither the key names nor the loaded list may show any part of the
// entry, which proves that the values already written were rolled back with it.
TEST_F(SavedConnStore, AnEntryIsWrittenWholeOrNotAtAll) {
  failWritesOf("AccessPoint");
  SavedConnection c;
  c.UserID = QStringLiteral("SCOTT");
  c.Database = QStringLiteral("ORCL");
  c.Comment = QStringLiteral("test");
  EXPECT_THROW(savedconn::WriteConnection(c), std::exception);
  EXPECT_TRUE(savedconn::StoredKeyNames().isEmpty());
  EXPECT_TRUE(savedconn::LoadList().isEmpty());
}

// No KeyName is set, so with these arguments WriteConnection reports the key it chose through the
// pointer: DB000 for the first entry, then DB001 once DB000 is taken.
TEST_F(SavedConnStore, ANewEntryTakesTheFirstFreeKeyAsItIsWritten) {
  SavedConnection a;
  a.UserID = QStringLiteral("SCOTT");
  a.Database = QStringLiteral("ORCL");
  QString first, second;
  savedconn::WriteConnection(a, true, &first);
  a.UserID = QStringLiteral("HR");
  savedconn::WriteConnection(a, true, &second);
  EXPECT_EQ(first, QStringLiteral("DB000"));
  EXPECT_EQ(second, QStringLiteral("DB001"));
}

// Two entries are written under fixed keys, and then DB000's Password value is overwritten with an
// integer, a kind the reader does not expect.
TEST_F(SavedConnStore, AKeyThatCannotBeReadIsSkipped) {
  SavedConnection c;
  c.KeyName = QStringLiteral("DB000");
  c.UserID = QStringLiteral("SCOTT");
  c.Database = QStringLiteral("ORCL");
  savedconn::WriteConnection(c);
  c.KeyName = QStringLiteral("DB001");
  c.UserID = QStringLiteral("HR");
  savedconn::WriteConnection(c);
  {
    // An older build's password value of the wrong kind.
    TkxRegistry r;
    ASSERT_TRUE(r.OpenKey(savedconn::DatabaseKey() + QStringLiteral("\\DB000"), false));
    r.WriteInteger(QStringLiteral("Password"), 7);
  }
  // Both entries still load, in key order, so list[1] is the DB001 entry (HR).
  const auto list = savedconn::LoadList();
  ASSERT_EQ(list.size(), 2);  // the odd value is ignored, the entry loads
  EXPECT_EQ(list[1].UserID, QStringLiteral("HR"));
}

TEST_F(SavedConnStore, TheExportedListIsTheUsersOnly) {
  SavedConnection c;
  c.UserID = QStringLiteral("SCOTT");
  c.Database = QStringLiteral("ORCL");
  c.Password = QStringLiteral("TIGER");
  const QString path = dir.path() + QStringLiteral("/kx_connections.xml");
  ASSERT_TRUE(savedconn::WriteListFile(path, {c}, true));
  // The mask holds the group and other read/write bits. An empty result means only the owner can
  // read or write the exported list, even though it carries a password.
  const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
}

TEST_F(SavedConnStore, TheListReaderRefusesWhatNoListLooksLike) {
  QList<SavedConnection> out;
  // Unreadable versions count as the newest.
  for (const char* v : {"nan", "NaN", "inf", "1.1", "abc"}) {
    const QString p = writeXml(QByteArray("<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"") + v +
                               "\"><CONDEF CONUSERID=\"A\" CONDATABASE=\"B\"/></KXCON>");
    EXPECT_EQ(savedconn::ReadListFile(p, &out), savedconn::ReadStatus::Unsupported) << v;
  }
  EXPECT_TRUE(out.isEmpty());
  // Deep nesting is refused at once.
  QByteArray deep = "<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"1.0\">";
  // 200000 opening tags with no closing tags; the reader must answer NotXml.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  EXPECT_EQ(savedconn::ReadListFile(writeXml(deep), &out), savedconn::ReadStatus::NotXml);
  // Far larger than any list.
  QByteArray huge = "<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"1.0\"><!--";
  // 20 * 1024 * 1024 = 20,971,520 spaces inside an XML comment. The file is well formed, yet it is
  // refused as NotXml because of its size alone, and out stays empty.
  huge += QByteArray(20 * 1024 * 1024, ' ');
  huge += "--></KXCON>";
  EXPECT_EQ(savedconn::ReadListFile(writeXml(huge), &out), savedconn::ReadStatus::NotXml);
  EXPECT_TRUE(out.isEmpty());
  // A proper list still reads.
  const QString ok = writeXml("<KXCON KXCON-EDITION=\"KXO\" KXCON-VERSION=\"1.0\">"
                              "<CONDEF CONUSERID=\"SCOTT\" CONDATABASE=\"ORCL\" CONOS=\"0\"/>"
                              "<OTHER/><CONDEF CONUSERID=\"HR\" CONDATABASE=\"ORCL\"/></KXCON>");
  // The unknown OTHER element between the two CONDEF elements is skipped, and the entries are read
  // in document order, so out[1] is HR.
  ASSERT_EQ(savedconn::ReadListFile(ok, &out), savedconn::ReadStatus::Ok);
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[1].UserID, QStringLiteral("HR"));
}

}  // namespace
}  // namespace kx
