#pragma once
// The delete command of the scheduler's object editors: asked, dropped
// through the scheduler's own call, told, and the editor closed.
#include <QString>
#include <functional>

#include "scheduler/model/kxjob.h"

namespace kx {
class TfrmObjectEditor;
}

namespace kx::sched {

// noun is the object's kind as the messages name it ("スケジュール");
// askForce offers the FORCE option; name puts the editor's object into the
// request.
void DropJobObject(TfrmObjectEditor* editor, const QString& noun, int kind, int dbVerEx, bool askForce,
                   const std::function<void(TJobStructure&, const QString& schema, const QString& name)>& name);

// The same for an object kept in one of the request's lists.
template <class List>
void DropJobObject(TfrmObjectEditor* editor, const QString& noun, int kind, int dbVerEx, bool askForce,
                   List TJobStructure::*list) {
  DropJobObject(editor, noun, kind, dbVerEx, askForce,
                [list](TJobStructure& job, const QString& schema, const QString& name) {
                  (job.*list).emplace_back();
                  (job.*list).back().sSchema = schema;
                  (job.*list).back().sObject = name;
                });
}

}  // namespace kx::sched
