/*
 * Builds and drives the profile editor: seventeen editable limit boxes, laid out in four groups
 * from one table, are filled from DBA_PROFILES rows and turned into CREATE, ALTER or DROP PROFILE
 * script. The box index is shared by kProfileBoxes, FLimits, FLabels and ProfileResourceNames(),
 * so a resource name from the dictionary maps straight to its box. AfterLoad snapshots every box
 * text into FLoaded. BuildAlter hands that snapshot and the current values to ProfileAlterScript,
 * so ALTER has a baseline only after a load followed by AfterLoad.
 */
#include "admin/profileeditor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/kxdialogs.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

// One table row per limit box: its object name, its label text and the group form it is placed in;
// the row's position is the index used everywhere else for that limit.
struct ProfileBox {
  const char* name;
  const char* label;
  int group;  // 0 per user, 1 per session, 2 per call, 3 password
};
// The row order must match ProfileResourceNames(), because ShowRow and BuildAlter turn a resource
// name into a box through that list's index.
const ProfileBox kProfileBoxes[kProfileLimitCount] = {
    {"cmbSessionsPerUser", "セッション数", 0},
    {"cmbCPUPerSession", "CPU時間(秒)", 1},
    {"cmbConnectTime", "接続時間(分)", 1},
    {"cmbIdleTime", "待機時間(分)", 1},
    {"cmbLogicalReadsPerSession", "読込ブロック数", 1},
    {"cmbPrivateSGA", "占有SGAサイズ(KB)", 1},
    {"cmbCompositeLimit", "総リソースコスト", 1},
    {"cmbCPUPerCall", "ＣＰＵ時間(秒)", 2},
    {"cmbLogicalReadsPerCall", "読込ブロック数", 2},
    {"cmbFailedLoginAttempts", "LOGIN失敗可能数", 3},
    {"cmbPasswordLockTime", "アカウントロック期間(日)", 3},
    {"cmbPasswordLifeTime", "使用可能期間(日)", 3},
    {"cmbPasswordReuseTime", "再使用可能期間(日)", 3},
    {"cmbPasswordReuseMax", "変更回数", 3},
    {"cmbPasswordGraceTime", "変更猶予期間(日)", 3},
    {"cmbPasswordVerifyFunction", "認証用関数", 3},
    {"cmbPasswordRolloverTime", "ROLLOVER TIME", 3},
};

}  // namespace

TfrmProfile::TfrmProfile(IObjectListWindow* owner, QWidget* parent) : TfrmAdminEditor(owner, AdminKind(QStringLiteral("PROFILE"), QStringLiteral("PROFILE"), otProfile), parent) {
  BuildFrame();
  resize(760, 560);
  QWidget* page = tabDefine();
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(8, 8, 8, 8);
  auto* left = new QVBoxLayout;
  const char* titles[] = {"１ユーザーあたりの制限", "１セッションあたりの制限", "１コール・プログラムあたりの制限",
                          "認証に関する制限"};
  QFormLayout* forms[4];
  QGroupBox* groups[4];
  // The four group boxes are made first, so the limit loop below can add each row into
  // forms[group] in table order.
  for (int gI = 0; gI < 4; ++gI) {
    groups[gI] = new QGroupBox(QString::fromUtf8(titles[gI]), page);
    forms[gI] = new QFormLayout(groups[gI]);
    forms[gI]->setLabelAlignment(Qt::AlignRight);
  }
  // Group 3 is kept so that BeforeStart can hide the whole password group below DBVer() 80000.
  FgrpPassword = groups[3];
  FgrpPassword->setObjectName(QStringLiteral("grpPassword"));
  for (int i = 0; i < kProfileLimitCount; ++i) {
    auto* c = new TkxComboBox(page);
    c->setObjectName(QLatin1String(kProfileBoxes[i].name));
    c->SetEditable(true);
    // The verify function box offers NULL and DEFAULT, the rollover box only DEFAULT, and every
    // other box UNLIMITED and DEFAULT; all of them stay editable so a number or a name can be
    // typed, and each starts at DEFAULT.
    if (i == kProfileVerifyFunction)
      c->addItems({QStringLiteral("NULL"), QStringLiteral("DEFAULT")});
    else if (i == kProfileRollover)
      c->addItems({QStringLiteral("DEFAULT")});
    else
      c->addItems({QStringLiteral("UNLIMITED"), QStringLiteral("DEFAULT")});
    c->setCurrentText(QStringLiteral("DEFAULT"));
    c->setMinimumWidth(150);
    auto* l = new QLabel(QString::fromUtf8(kProfileBoxes[i].label), page);
    // Index 11 is the first row after the failed-login and lock-time rows, so this sub-heading
    // splits group 3 into those two rows above and the password rows below.
    if (i == 11) {
      auto* sub = new QLabel(QStringLiteral("[パスワードに関する制限]"), page);
      forms[3]->addRow(sub);
    }
    forms[kProfileBoxes[i].group]->addRow(l, c);
    // FLimits and FLabels are appended in table order, which keeps them index-aligned with
    // kProfileBoxes.
    FLimits << c;
    FLabels << l;
    WatchChanges(c);
  }
  left->addWidget(groups[0]);
  left->addWidget(groups[1]);
  left->addWidget(groups[2]);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(groups[3]);
  right->addStretch(1);
  h->addLayout(left);
  h->addLayout(right);
  h->addStretch(1);
}

TfrmProfile* TfrmProfile::Open(IObjectListWindow* owner, const QString& name, int openMode) {
  return OpenEditor<TfrmProfile>(owner, QStringLiteral("PROFILE"), name, openMode);
}

void TfrmProfile::GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream) {
  ScriptEditor<TfrmProfile>(owner, name, stream);
}

void TfrmProfile::BeforeStart() {
  // The rollover box and its label are hidden together below 210000, so no label is left without
  // its box.
  FgrpPassword->setVisible(DBVer() >= 80000);
  FLimits[kProfileRollover]->setVisible(DBVer() >= 210000);
  FLabels[kProfileRollover]->setVisible(DBVer() >= 210000);
}

QString TfrmProfile::QuerySQL() const {
  return QStringLiteral("SELECT RESOURCE_NAME,LIMIT FROM DBA_PROFILES WHERE PROFILE = :NAME");
}

// Rows whose resource name is not in the list are skipped; a box with no row keeps its current
// text, which is DEFAULT on a first load.
void TfrmProfile::ShowRow(db::Query& q) {
  const QStringList& names = ProfileResourceNames();
  while (!q.eof()) {
    const int i = int(names.indexOf(q.field(0).asString()));
    if (i >= 0) FLimits[i]->setCurrentText(q.field(1).asString());
    q.next();
  }
  // Once all rows are read, every box's text is passed through ProfileShownValue with its index,
  // including boxes that no row touched.
  for (int i = 0; i < kProfileLimitCount; ++i)
    FLimits[i]->setCurrentText(ProfileShownValue(i, FLimits[i]->currentText()));
}

void TfrmProfile::AfterLoad() {
  // Save() records each box's loaded text, and FLoaded keeps the same texts for
  // ProfileAlterScript.
  for (TkxComboBox* c : FLimits) c->Save();
  FLoaded = Values();
}

QStringList TfrmProfile::Values() const {
  QStringList v;
  for (TkxComboBox* c : FLimits) v << c->currentText();
  return v;
}

void TfrmProfile::BuildCreate(QStringList& s) { s << ProfileCreateScript(NameText(), Values(), DBVer()); }

void TfrmProfile::BuildAlter(QStringList& s) {
  QString emptied;
  // ProfileAlterScript compares the current values with FLoaded and uses emptied to report the
  // resource name of a limit left blank.
  const QStringList script = ProfileAlterScript(NameText(), Values(), FLoaded, DBVer(), &emptied);
  if (!emptied.isEmpty()) {
    // The name is mapped back to its box so that Refuse can point at it; a name not in the list
    // passes nullptr instead.
    const int i = int(ProfileResourceNames().indexOf(emptied));
    Refuse(emptied + QStringLiteral(" の値を入力して下さい。"), i >= 0 ? FLimits[i] : nullptr);
  }
  s << script;
}

void TfrmProfile::BuildDrop(QStringList& s) {
  // The script form ends with a separate "/" line; DeleteStatement below returns the bare
  // statement.
  s << QStringLiteral("DROP PROFILE ") + QuotedName() << QStringLiteral("/");
}

QString TfrmProfile::DeleteStatement() const { return QStringLiteral("DROP PROFILE ") + QuotedName(); }

QList<TfrmObjectEditor::DeleteOption> TfrmProfile::DeleteOptions() const {
  // The only delete option appends " CASCADE" to the statement.
  return {DeleteOption{QStringLiteral("CASCADE オプション"), QStringLiteral(" CASCADE")}};
}

}  // namespace kx::admin
