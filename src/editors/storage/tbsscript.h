#pragma once
// The tablespace editor's DDL without its window: the controls as values
// with snapshots and the CREATE, ALTER and DROP scripts built from them.
#include <QString>
#include <QStringList>

#include "editors/storage/storagecontext.h"
#include "editors/storage/storagemodel.h"

namespace kx {

enum TbsFileCol { tfcName = 0, tfcSize, tfcAutoExtend, tfcIncrement, tfcMaxSize, tfcColCount };

struct TbsScriptModel {
  int dbVer = 190000;
  bool cloud = false;  // managed cloud service connection
  bool isNew = true;
  bool sourcePageActive = false;
  StorageSourceMode sourceMode = StorageSourceMode::smShow;
  bool scriptStorage = true;   // script option "STORAGE"
  bool scriptCacheLog = true;  // script option "CACHE/LOG"
  bool useLowerName = false;

  StorageValue txtName;
  StorageValue cmbType;  // index 0 permanent, 1 temporary, 2 undo, -1 none
  StorageFlag chkOnline, chkLogging, chkReadOnly;
  StorageValue txtInit, cmbInit, txtNext, cmbNext, txtMinimum, cmbMinimum, txtLocalSize, cmbLocalSize,
      txtBlockSize, cmbBlockSize;
  StorageValue txtMin, txtMax, txtPctInc;
  StorageValue cmbExtManagement;  // 0 dictionary, 1 local
  StorageValue cmbSegManagement;  // 0 AUTO, 1 MANUAL
  StorageGrid grdFile{tfcColCount};
  // The In-Memory frame's lines for a permanent tablespace (CREATE: inline
  // clause; ALTER: its own statements).
  QStringList inMemoryCreate, inMemoryAlter;

  TbsScriptModel();
  void Save();
  bool IsCreate() const;
  void GetSourceCreate(QStringList& s) const;
  void GetSourceAlter(QStringList& s) const;
  // Without OFFLINE first: a failed DROP leaves the tablespace as it was.
  // CASCADE CONSTRAINTS goes only with INCLUDING CONTENTS.
  void GetSourceDrop(QStringList& s, bool includingContents = false, bool cascadeConstraints = false) const;
};

// The query that tells whether a tablespace still holds segments (bind
// :TABLESPACE_NAME), run before a drop.
QString TbsSegmentCountSql();

}  // namespace kx
