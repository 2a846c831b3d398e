#pragma once
// TfraGrant: the privilege page ("権限") of the object editors. Lists the
// grantees of one object with a mark per privilege column, edits the marks
// of the selected grantees through a two-box check list (privilege, grant
// option) and writes the GRANT / REVOKE statements for what changed. It
// never writes to the database itself.
//
// Host: create it with the editor window (a TkxForm whose OwnerForm and
// ObjType are set) as owner; call ShowData(schema, name) whenever the page
// becomes active and on each reload; GetSource in Compile. The show-mode
// radio sends WM_RELOAD to the host.
#include <QWidget>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTreeWidgetItem;

namespace kx {

class TkxCheckListBox;
class TkxForm;
class TkxListView;
class TfrmObject;
namespace tables {
class GrantModel;
}

class TfraGrant : public QWidget {
  Q_OBJECT
 public:
  explicit TfraGrant(QWidget* owner, QWidget* parent = nullptr);
  ~TfraGrant() override;

  // (Re)loads the privileges of Schema.ObjName.
  void ShowData(const QString& Schema, const QString& ObjName);
  // Appends the statements for the changed marks ("/" after each).
  void GetSource(QStringList& S) const;

  // Handlers, as the controls run them.
  void rdoShowModeClick();
  void lstGrantSelectItem();
  void chkGrantClick();

  // 0 granted grantees only (default), 1 every user.
  int ShowMode() const;
  QRadioButton* rdoShowMode(int index) const;
  QGroupBox* grpGrantOption() const { return FgrpGrantOption; }
  TkxCheckListBox* chkGrant() const { return FchkGrant; }
  TkxListView* lstGrant() const { return FlstGrant; }
  QLabel* lblComment() const { return FlblComment; }
  // The row of lstGrant for a grantee (nullptr when not listed).
  QTreeWidgetItem* FindGrantee(const QString& name) const;

  const tables::GrantModel& Model() const { return *FModel; }
  int ObjType() const { return FObjType; }
  QString Schema() const { return FSchema; }
  QString ObjName() const { return FObjName; }

 signals:
  // A mark was clicked (the host is already marked modified).
  void changed();

 private:
  TkxForm* hostForm() const;
  void fillItems();
  void showMarks(QTreeWidgetItem* item) const;
  std::vector<int> selectedRows() const;
  void syncBoxSnapshot();
  void boxClicked();

  QWidget* FOwner = nullptr;
  TfrmObject* FOwnerForm = nullptr;
  int FObjType = 0;
  QString FSchema;
  QString FObjName;
  std::unique_ptr<tables::GrantModel> FModel;

  QButtonGroup* FrdoShowMode = nullptr;
  QGroupBox* FgrpGrantOption = nullptr;
  TkxCheckListBox* FchkGrant = nullptr;
  TkxListView* FlstGrant = nullptr;
  QLabel* FlblComment = nullptr;
  // The box states the frame last set or applied: a click is the difference.
  std::vector<int> FBoxSnapshot;
  bool FUpdating = false;
};

}  // namespace kx
