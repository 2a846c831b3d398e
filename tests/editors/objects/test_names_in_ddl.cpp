// Every statement builder over names Oracle allows and names it does not:
// whatever the owner and the name hold, each stands in the statement as
// exactly one identifier that reads back as that name, and the rest of the
// statement is the same as for plain names.
#include <gtest/gtest.h>

#include <functional>

#include "app/objactionlogic.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "editors/objects/fileobjddl.h"
#include "editors/objects/mvlogddl.h"
#include "editors/objects/seqddl.h"
#include "editors/objects/synddl.h"
#include "editors/tables/constddl.h"
#include "editors/tables/indexddl.h"
#include "editors/tables/tableddl.h"

namespace kx {
namespace {

struct SqlToken {
  enum Kind { Name, Literal, Other } kind;
  QString text;  // a quoted name decoded, anything else as written
  bool quoted = false;
};

bool nameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Names (with quoted names decoded), literals and single other characters;
// blanks separate.
std::vector<SqlToken> tokens(const QString& s) {
  std::vector<SqlToken> out;
  for (qsizetype i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('"')) {
      QString name;
      qsizetype j = i + 1;
      for (; j < s.size(); ++j) {
        if (s[j] == QLatin1Char('"')) {
          if (j + 1 < s.size() && s[j + 1] == QLatin1Char('"')) {
            name += QLatin1Char('"');
            ++j;
            continue;
          }
          break;
        }
        name += s[j];
      }
      out.push_back({SqlToken::Name, name, true});
      i = j + 1;
    } else if (c == QLatin1Char('\'')) {
      qsizetype j = i + 1;
      while (j < s.size() && !(s[j] == QLatin1Char('\'') && (j + 1 >= s.size() || s[j + 1] != QLatin1Char('\''))))
        j += s[j] == QLatin1Char('\'') ? 2 : 1;
      out.push_back({SqlToken::Literal, s.mid(i, j - i + 1)});
      i = j + 1;
    } else if (nameChar(c)) {
      qsizetype j = i;
      while (j < s.size() && nameChar(s[j])) ++j;
      out.push_back({SqlToken::Name, s.mid(i, j - i)});
      i = j;
    } else {
      out.push_back({SqlToken::Other, QString(c)});
      ++i;
    }
  }
  return out;
}

using Builder = std::function<QStringList(const QString& owner, const QString& name)>;

const QString kOwner = QStringLiteral("OWNERX");
const QString kName = QStringLiteral("NAMEX");

// Compares the statement for hostile names with the one for plain names,
// token by token: where the plain one has OWNERX or NAMEX (alone or inside a
// name such as PK_NAMEX), the other has one name reading back as the given
// text; everything else is equal.
void expectOneIdentifierEach(const char* what, const Builder& build, const QString& owner, const QString& name) {
  SCOPED_TRACE(std::string(what) + " owner=[" + owner.toStdString() + "] name=[" + name.toStdString() + "]");
  const QString plainText = build(kOwner, kName).join(QLatin1Char('\n'));
  const QString text = build(owner, name).join(QLatin1Char('\n'));
  const auto plain = tokens(plainText), got = tokens(text);
  ASSERT_EQ(got.size(), plain.size()) << text.toStdString() << "\nplain:\n" << plainText.toStdString();
  for (size_t k = 0; k < plain.size(); ++k) {
    const SqlToken& p = plain[k];
    const SqlToken& g = got[k];
    if (p.kind == SqlToken::Name && (p.text.contains(kOwner) || p.text.contains(kName))) {
      QString want = p.text;
      want.replace(kOwner, owner).replace(kName, name);
      ASSERT_EQ(g.kind, SqlToken::Name) << text.toStdString();
      EXPECT_EQ(g.text, want) << text.toStdString();
      // Unquoted, Oracle would read it upper-cased: only an upper-case plain name may stand so.
      if (!g.quoted) { EXPECT_EQ(g.text, g.text.toUpper()) << text.toStdString(); }
    } else if (p.kind == SqlToken::Literal) {
      EXPECT_EQ(g.kind, SqlToken::Literal) << text.toStdString();
    } else {
      EXPECT_EQ(g.kind, p.kind) << text.toStdString();
      EXPECT_EQ(g.text, p.text) << text.toStdString();
    }
  }
}

QStringList hostileNames() {
  return {QStringLiteral("SCOTT.EMP"),
          QStringLiteral("HR.EMP_IX"),
          QStringLiteral("EMP.X"),
          QStringLiteral("A\"B"),
          QStringLiteral("\"X\" FROM DUAL --"),
          QStringLiteral("My Tab"),
          QStringLiteral(" EMP"),
          QStringLiteral("emp"),
          QStringLiteral("Emp"),
          QStringLiteral("ORDER"),
          QStringLiteral("X;DROP TABLE T"),
          QString(128, QLatin1Char('A')),
          QString(128, QLatin1Char('a')),
          QString(42, QChar(0x8868)) + QStringLiteral("AB"),  // 128 bytes in UTF-8
          QStringLiteral("ＥＭＰ"),
          QStringLiteral("ｅｍｐ"),
          QStringLiteral("社員.表"),
          QStringLiteral("EMP")};
}

std::vector<std::pair<const char*, Builder>> builders() {
  using namespace objeditors;
  using namespace tables;
  std::vector<std::pair<const char*, Builder>> b;
  b.emplace_back("sequence create", [](const QString& o, const QString& n) {
    return SeqCreateScript(NewSeqDefinition(), QualifyName(o, n), 190000);
  });
  b.emplace_back("sequence drop", [](const QString& o, const QString& n) { return SeqDropScript(QualifyName(o, n)); });
  b.emplace_back("synonym create", [](const QString& o, const QString& n) {
    SynonymDefinition d;
    d.schema = o;
    d.name = n;
    d.targetOwner = o;
    d.targetName = n;
    return SynonymCreateScript(d, QuoteName(o) + QLatin1Char('.'), QuoteName(o) + QLatin1Char('.'));
  });
  b.emplace_back("public synonym create", [](const QString& o, const QString& n) {
    SynonymDefinition d;
    d.isPublic = true;
    d.schema = QStringLiteral("PUBLIC");
    d.name = n;
    d.targetOwner = o;
    d.targetName = n;
    return SynonymCreateScript(d, QString(), QuoteName(o) + QLatin1Char('.'));
  });
  b.emplace_back("synonym drop",
                 [](const QString& o, const QString& n) { return QStringList{SynonymDropStatement(o, n)}; });
  b.emplace_back("index monitoring", [](const QString& o, const QString& n) {
    return QStringList{objact::BuildMonitoringStatement(o, n, true), objact::BuildMonitoringStatement(o, n, false)};
  });
  for (const int code : {int(otTable), int(otView), int(otSequence), int(otIndex), int(otSynonym)}) {
    b.emplace_back("object list drop", [code](const QString& o, const QString& n) {
      return QStringList{objact::BuildDropStatement(code, o, n, QString(), objact::DropOptions{}, QStringLiteral("SCOTT")).sql};
    });
  }
  b.emplace_back("rename", [](const QString&, const QString& n) {
    return QStringList{objact::BuildRenameStatement(n, QStringLiteral("NEW_") + n)};
  });
  b.emplace_back("constraint enable", [](const QString& o, const QString& n) {
    return QStringList{objact::BuildConstraintStatement(true, o, n, n, true)};
  });
  b.emplace_back("index drop", [](const QString& o, const QString& n) {
    IndexDef d;
    d.schema = o;
    d.name = n;
    return IndexDropScript(d);
  });
  b.emplace_back("constraint drop", [](const QString& o, const QString& n) {
    ConstDef d;
    d.schema = o;
    d.name = n;
    d.table = n;
    return ConstDropScript(d);
  });
  b.emplace_back("directory drop", [](const QString&, const QString& n) { return QStringList{DirectoryDropStatement(n)}; });
  b.emplace_back("library drop", [](const QString& o, const QString& n) { return QStringList{LibraryDropStatement(o, n)}; });
  b.emplace_back("java drop", [](const QString& o, const QString& n) { return QStringList{JavaDropStatement(true, o, n)}; });
  b.emplace_back("materialized view log drop",
                 [](const QString& o, const QString& n) { return QStringList{MViewLogDropStatement(o, n)}; });
  b.emplace_back("table create and drop", [](const QString& o, const QString& n) {
    TableModel m;
    m.ctx.dbVer = 190000;
    m.ctx.dbVerEx = 19000000;
    m.schema = o;
    m.name = n;
    m.isNew = true;
    m.columns.AddRow({"1", "ID", "NUMBER", "10", "1", "", ""}, 0);
    m.columns.Save();
    QStringList s;
    GetSourceCreate(m, s);
    GetSourceDrop(m, s, false);
    return s;
  });
  return b;
}

TEST(NamesInDdl, EveryBuilderKeepsEachNameOneIdentifier) {
  const bool saved = kxOption.UseLowerName;
  kxOption.UseLowerName = false;
  for (const auto& [what, build] : builders()) {
    for (const QString& n : hostileNames()) {
      expectOneIdentifierEach(what, build, QStringLiteral("SCOTT"), n);
      expectOneIdentifierEach(what, build, n, QStringLiteral("EMP"));
    }
  }
  kxOption.UseLowerName = saved;
}

// The four statements, written out.
TEST(NamesInDdl, DottedDictionaryNamesStayInsideTheirSchema) {
  using namespace objeditors;
  EXPECT_EQ(QualifyName(QStringLiteral("SYSTEM"), QStringLiteral("SCOTT.EMP")), QStringLiteral("SYSTEM.\"SCOTT.EMP\""));
  EXPECT_EQ(SeqDropScript(QualifyName(QStringLiteral("SCOTT"), QStringLiteral("EMP.X"))).first(),
            QStringLiteral("DROP SEQUENCE SCOTT.\"EMP.X\""));
  EXPECT_EQ(objact::BuildMonitoringStatement(QStringLiteral("SCOTT"), QStringLiteral("HR.EMP_IX"), true),
            QStringLiteral("ALTER INDEX SCOTT.\"HR.EMP_IX\" MONITORING USAGE"));
  SynonymDefinition d;
  d.schema = QStringLiteral("SCOTT");
  d.name = QStringLiteral("HR.EMPLOYEES");
  d.targetOwner = QStringLiteral("HR");
  d.targetName = QStringLiteral("EMPLOYEES");
  EXPECT_EQ(SynonymCreateScript(d, QStringLiteral("SCOTT."), QStringLiteral("HR.")).first(),
            QStringLiteral("CREATE OR REPLACE SYNONYM SCOTT.\"HR.EMPLOYEES\""));
}

}  // namespace
}  // namespace kx
