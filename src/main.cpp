// Program entry.
#include "admin/registeradmin.h"
#include "app/entry.h"
#include "datamove/registerwindows.h"
#include "monitor/registerwindows.h"
#include "scheduler/windows/registerscheduler.h"
#include "editor/editoroption.h"
#include "editors/objects/registereditors.h"
#include "editors/plsql/registerplsql.h"
#include "editors/storage/tbseditor.h"
#include "editors/tables/registertables.h"
#include "editors/tables/storageexternalpage.h"
#include "sqlexec/registerwindows.h"
#include "tools/registerwindows.h"

int main(int argc, char** argv) {
  kx::sqlexec::RegisterWindows();
  kx::datamove::RegisterWindows();
  kx::monitor::RegisterWindows();
  kx::tools::RegisterWindows();
  kx::editor::RegisterWindows();
  kx::tables::RegisterEditors();
  kx::objeditors::RegisterEditors();
  kx::admin::RegisterAdminEditors();
  kx::plsql::RegisterEditors();
  kx::sched::RegisterSchedulerWindows();
  kx::RegisterStorageEditors();
  kx::tables::RegisterStorageExternalPage();
  return kx::RunProgram(argc, argv);
}
