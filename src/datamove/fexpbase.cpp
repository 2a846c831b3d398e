#include "datamove/fexpbase.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "common/kxdialogs.h"
#include "controls/listview.h"
#include "datamove/selectlists.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

TfrmExportBase::TfrmExportBase(ClientTool tool, QObject* owner, QWidget* parent)
    : TfrmClientTool(tool, owner, parent) {
  tabSelect = new QWidget(pagMain);
  tabSelect->setObjectName(QStringLiteral("tabSelect"));
  auto* sl = new QVBoxLayout(tabSelect);
  FModeBox = new QGroupBox(QStringLiteral(" エクスポート方法 "), tabSelect);
  FModeBox->setObjectName(QStringLiteral("rdoMode"));
  auto* ml = new QGridLayout(FModeBox);
  rdoMode = new QButtonGroup(FModeBox);
  const QStringList captions{QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"),
                             QStringLiteral("テーブル指定"), QStringLiteral("表領域指定")};
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = new QRadioButton(captions[i], FModeBox);
    rdoMode->addButton(r, i);
    ml->addWidget(r, 0, i);
  }
  connect(rdoMode, &QButtonGroup::idClicked, this, [this] { ui::guarded([this] { rdoModeClick(); }); });
  sl->addWidget(FModeBox);
  FFileRow = new QHBoxLayout();
  sl->addLayout(FFileRow);
  lists = new TSelectionLists(tabSelect);
  sl->addWidget(lists, 1);
  AddPage(tabSelect, QStringLiteral("選択"));
}

TfrmExportBase::~TfrmExportBase() = default;

void TfrmExportBase::Preselect(int mode, const QString& item) {
  if (QAbstractButton* b = rdoMode->button(mode)) {
    b->setChecked(true);
    rdoModeClick();
  }
  if (mode != 1 && mode != 2) return;
  for (const QString& line : item.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    if (mode == 1) {
      lists->AddSelected(line);
      lists->TakeAvailable(line);
      continue;
    }
    const int dot = line.indexOf(QLatin1Char('.'));
    if (dot <= 0) continue;  // no owner
    const QString owner = line.left(dot);
    const QString table = line.mid(dot + 1);
    lists->AddSelected(owner, table);
    lists->TakeAvailable(owner, table);
  }
}

void TfrmExportBase::ConnectionChanged() {
  if (rdoMode->checkedId() >= 0) rdoModeClick();
}

void TfrmExportBase::rdoModeClick() {
  ui::WaitCursor wait;
  const int mode = rdoMode->checkedId();
  lists->Clear();
  lists->SetTwoColumns(mode == 2);
  TfrmObject* o = OwnerForm();
  if (!o || mode < 1) return;
  QString sql;
  if (mode == 1) sql = QStringLiteral("SELECT USERNAME FROM ALL_USERS");
  if (mode == 2) {
    sql = QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
    if (o->DBVer() >= 100000)
      sql += QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
  }
  if (mode == 3) sql = QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1");
  try {
    db::Query& q = o->OpenSQL(sql);
    while (!q.eof()) {
      lists->AddAvailable(q.field(0).asString(), mode == 2 ? q.field(1).asString() : QString());
      q.next();
    }
    q.close();
  } catch (const std::exception& e) {
    AppMessageBox(QString::fromUtf8(e.what()), ui::MB_ICONERROR);
  }
  lists->lstAll->SortItems();
}

}  // namespace kx::datamove
