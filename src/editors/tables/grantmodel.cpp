#include "editors/tables/grantmodel.h"

#include "common/kxutils.h"
#include "common/objtypes.h"

namespace kx::tables {

std::vector<GrantPrivilege> GrantPrivilegesFor(int objType) {
  const GrantPrivilege alter{QStringLiteral("ALTER"), QStringLiteral("ALTER(定義変更権)")};
  const GrantPrivilege del{QStringLiteral("DELETE"), QStringLiteral("DELETE(データ削除権)")};
  const GrantPrivilege index{QStringLiteral("INDEX"), QStringLiteral("INDEX(索引作成権)")};
  const GrantPrivilege insert{QStringLiteral("INSERT"), QStringLiteral("INSERT(データ追加権)")};
  const GrantPrivilege refs{QStringLiteral("REFERENCES"), QStringLiteral("REFERENCES(制約作成権)")};
  const GrantPrivilege select{QStringLiteral("SELECT"), QStringLiteral("SELECT(データ問合せ権)")};
  const GrantPrivilege update{QStringLiteral("UPDATE"), QStringLiteral("UPDATE(データ更新権)")};
  switch (objType) {
    case otTable:
      return {alter, del, index, insert, refs, select, update};
    case otView:
    case otMView:
      return {del, insert, select, update};
    case otJavaSource:
    case otJavaClass:
    case otJavaResource:
    case otProcedure:
    case otFunction:
    case otPackage:
    case otPackageBody:
    case otType:
    case otTypeBody:
    case otLibrary:
      return {{QStringLiteral("EXECUTE"), QStringLiteral("EXECUTE(プログラム実行権)")}};
    case otSequence:
      return {alter, select};
    case otDirectory:
      return {{QStringLiteral("READ"), QStringLiteral("READ(ディレクトリ参照権)")},
              {QStringLiteral("WRITE"), QStringLiteral("WRITE(ディレクトリ書込権)")}};
    default:
      return {};
  }
}

QString GrantQuerySQL(bool dbaMode) {
  return dbaMode ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS "
                                  "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                 : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS "
                                  "WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");
}

QString GrantObjectText(const QString& schema, const QString& name, bool directory) {
  if (directory) return QStringLiteral("DIRECTORY ") + QuoteName(name);
  return QuoteName(schema) + QStringLiteral(".") + QuoteName(name);
}

void GrantModel::SetPrivileges(std::vector<GrantPrivilege> privileges) {
  privileges_ = std::move(privileges);
  rows_.clear();
}

void GrantModel::Reset(const QStringList& users, const QStringList& roles, const QString& loggedOnUser) {
  rows_.clear();
  QStringList empty;
  for (int i = 0; i < ColumnCount(); ++i) empty << QString();
  auto add = [&](const QString& name, int image) {
    GrantRow r;
    r.grantee = name;
    r.image = image;
    r.marks = empty;
    r.loaded = empty;
    rows_.push_back(std::move(r));
  };
  for (const QString& u : users) add(u, u == loggedOnUser ? 3 : 2);
  for (const QString& r : roles) add(r, otRole);
}

int GrantModel::FindRow(const QString& grantee) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].grantee == grantee) return int(i);
  return -1;
}

bool GrantModel::AddLoaded(const QString& grantee, const QString& privilege, const QString& grantable) {
  const int row = FindRow(grantee);
  if (row < 0) return false;
  for (int k = 0; k < ColumnCount(); ++k) {
    if (privileges_[size_t(k)].keyword != privilege) continue;
    const QString mark = grantable == QStringLiteral("YES") ? kGrantMarkOption : kGrantMarkGranted;
    GrantRow& r = rows_[size_t(row)];
    r.marks[k] = mark;
    r.loaded[k] = mark;
    r.held = true;
    return true;
  }
  return false;
}

void GrantModel::RemoveUnheld() {
  std::vector<GrantRow> kept;
  for (GrantRow& r : rows_)
    if (r.held) kept.push_back(std::move(r));
  rows_ = std::move(kept);
}

void GrantModel::SetMark(int row, int column, const QString& mark) { rows_.at(size_t(row)).marks[column] = mark; }

void GrantModel::BoxStates(const std::vector<int>& rows, int column, GrantBoxState* privilege,
                           GrantBoxState* option) const {
  int p = 0, g = 0;
  for (int r : rows) {
    const QString& m = rows_.at(size_t(r)).marks.at(column);
    if (m == kGrantMarkGranted) ++p;
    else if (m == kGrantMarkOption) ++p, ++g;
  }
  const int n = int(rows.size());
  auto state = [n](int count) {
    return count == 0 ? GrantBoxState::Unchecked : count < n ? GrantBoxState::Grayed : GrantBoxState::Checked;
  };
  *privilege = state(p);
  *option = state(g);
}

void GrantModel::ClickPrivilege(const std::vector<int>& rows, int column, bool checked) {
  for (int r : rows) {
    QString& m = rows_.at(size_t(r)).marks[column];
    if (!checked) m.clear();
    else if (m.isEmpty()) m = kGrantMarkGranted;
  }
}

void GrantModel::ClickOption(const std::vector<int>& rows, int column, bool checked) {
  for (int r : rows) {
    QString& m = rows_.at(size_t(r)).marks[column];
    if (checked) m = kGrantMarkOption;
    else if (m == kGrantMarkOption) m = kGrantMarkGranted;
  }
}

QStringList GrantModel::Source(const QString& objectText, const std::vector<int>& order) const {
  QStringList s;
  for (int ri : order) {
    const GrantRow& r = rows_.at(size_t(ri));
    // PUBLIC is the keyword, not a name (quoted, it would be one).
    const QString g = r.grantee == QStringLiteral("PUBLIC") ? r.grantee : QuoteName(r.grantee);
    for (int k = 0; k < ColumnCount(); ++k) {
      const QString& now = r.marks.at(k);
      const QString& was = r.loaded.at(k);
      if (now == was) continue;
      const QString p = privileges_[size_t(k)].keyword.trimmed();
      const QString grant = QStringLiteral("GRANT ") + p + QStringLiteral(" ON ") + objectText + QStringLiteral(" TO ") + g;
      const QString revoke =
          QStringLiteral("REVOKE ") + p + QStringLiteral(" ON ") + objectText + QStringLiteral(" FROM ") + g;
      if (now == kGrantMarkOption) {
        s << grant + QStringLiteral(" WITH GRANT OPTION") << QStringLiteral("/");
      } else if (now == kGrantMarkGranted) {
        // Oracle takes a grant option away only with the privilege: revoke,
        // then grant the privilege alone again.
        if (was == kGrantMarkOption) s << revoke << QStringLiteral("/");
        s << grant << QStringLiteral("/");
      } else {
        s << revoke << QStringLiteral("/");
      }
    }
  }
  return s;
}

QStringList GrantModel::Source(const QString& objectText) const {
  std::vector<int> order;
  for (int i = 0; i < RowCount(); ++i) order.push_back(i);
  return Source(objectText, order);
}

}  // namespace kx::tables
