/*
 * Drops a saved scheduler object from its editor. It asks first, with a FORCE check box when
 * askForce is set, then lets the name callback put the object into a TJobStructure. GetJobSQL
 * generates the call, which runs inside BEGIN … END through the owner link. After that it reports
 * success, clears the modified flag and closes the editor; a new object or any answer but Yes does
 * nothing.
 */
#include "scheduler/windows/jobdrop.h"

#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "editors/tables/editorskeleton.h"
#include "platform/ui/kxui.h"

namespace kx::sched {

void DropJobObject(TfrmObjectEditor* editor, const QString& noun, int kind, int dbVerEx, bool askForce,
                   const std::function<void(TJobStructure&, const QString& schema, const QString& name)>& name) {
  if (editor->IsNew()) return;
  const QString question = noun + QStringLiteral("を削除しますか？");
  const unsigned flags = ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2;
  bool force = false;
  const int answer = askForce ? MessageBoxWithChecks(question, flags, {{QStringLiteral("FORCE オプション"), &force}})
                              : AppMessageBox(question, flags);
  if (answer != ui::IDYES) return;
  {
    ui::WaitCursor wait;
    TJobStructure job;
    name(job, editor->SchemaText(), editor->NameText());
    job.DropOption.bForce = force;
    QString text;
    GetJobSQL(text, kind, job, dbVerEx);
    editor->OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  }
  AppMessageBox(noun + QStringLiteral("が削除されました。"), ui::MB_ICONINFORMATION);
  editor->SetModified(false);
  editor->actExitExecute();
}

}  // namespace kx::sched
