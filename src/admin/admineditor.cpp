/*
 * Supplies the shared behaviour of the editors for objects without a schema. AdminKind marks the
 * kind as schema-less. The dictionary query gets only the name bound, as NAME. Refuse warns,
 * refocuses and then aborts the compile.
 */
#include "admin/admineditor.h"

#include <QTabWidget>

#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {

bool TfrmAdminEditor::IsCreate() const {
  // True for a new object, in text mode, or when the source page is showing.
  return IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource();
}

TfrmAdminEditor::TfrmAdminEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent)
    : TfrmObjectEditor(owner, kind, parent) {}

TfrmObjectEditor::Kind TfrmAdminEditor::AdminKind(const QString& word, const QString& layoutKey, int objType) {
  Kind k;
  k.captionWord = word;
  k.layoutKey = layoutKey;
  k.objType = objType;
  k.schemaLess = true;
  return k;
}

QString TfrmAdminEditor::QuotedName() const { return QuoteName(NameText()); }

void TfrmAdminEditor::BindQuery(db::Query& q) {
  q.paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
}

void TfrmAdminEditor::Refuse(const QString& message, QWidget* focus) {
  AppMessageBox(message, ui::MB_ICONWARNING);
  if (focus) focus->setFocus();
  // Abort comes last so that the warning and the focus change happen first. Refuse is declared
  // [[noreturn]], so Abort must not return to it.
  Abort();
}

}  // namespace kx::admin
