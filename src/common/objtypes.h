#pragma once
// Object type codes: one small integer per kind of schema object, shared by
// the image lists, OpenObject and the windows' ObjType, and their words as
// the data dictionary writes them (OBJECT_TYPE).
#include <QString>

namespace kx {

enum : int {
  otUnknown = -1,
  otUser = 2,
  otUser2 = 3,
  otTable = 45,
  otIndex = 46,
  otView = 47,
  otJavaSource = 48,
  otJavaClass = 49,
  otJavaResource = 50,
  otProcedure = 51,
  otFunction = 52,
  otPackage = 53,
  otPackageBody = 54,
  otType = 55,
  otTypeBody = 56,
  otTrigger = 57,
  otSequence = 58,
  otCluster = 59,
  otSynonym = 60,
  otMView = 61,
  otMViewLog = 62,
  otRefreshGroup = 63,
  otDBLink = 64,
  otLibrary = 65,
  otConstraint = 66,
  otProfile = 67,
  otRole = 68,
  otTablespace = 69,
  otRollbackSegment = 70,
  otDirectory = 72,
  otTablePartition = 73,
  otIndexPartition = 74,
  otTableSubpartition = 129,
  otColumn = 138
};

// The code of a dictionary word (upper-cased first), or -1.
int GetObjectTypeNo(const QString& word);
// The word of a code, or an empty text.
QString GetObjectTypeName(int code);

}  // namespace kx
