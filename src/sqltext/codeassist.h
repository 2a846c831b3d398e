#pragma once
// Code assist: what the dotted word before the caret names, and the
// candidate list that fits it, read from the data dictionary.
#include <QString>

class QObject;

namespace kx {
namespace db { class Query; }
class ISqlEditor;
class ICodeAssistPopup;

// The object-list query for Kind 0 (empty for any other kind), for the owner
// given, by server version and DBA mode. OWNER is a bind; from version 10 the
// constraint branch takes the owner as a literal.
QString GetCodeAssistObjectSQL(int Kind, int DBVer, bool DBAMode, const QString& Owner);

// The candidate lists. Each creates the popup on first need (the editor then
// holds it) and appends its candidates; each returns false when it found
// nothing to offer.
namespace codeassist {

struct Request {
  ISqlEditor* memo = nullptr;
  QObject* owner = nullptr;
  db::Query* query = nullptr;
  int dbVer = 0;
  bool dbaMode = false;
  int x = 0, y = 0;
  QString lengthSemantics;
  ICodeAssistPopup* popup = nullptr;
};

bool AddObjectList(Request& r, const QString& owner);
bool AddColumnList(Request& r, const QString& owner, const QString& object);
bool AddSubProgramList(Request& r, const QString& owner, const QString& package);
bool AddReservedWordList(Request& r);

// Image index of an OBJECT_TYPE text, -1 for any other.
int ObjectTypeImage(const QString& objectType);

}  // namespace codeassist

// Handles a code-assist request of an editor: classifies the word before
// the caret with dictionary queries on Query, builds the list, applies the
// typed prefix and shows the popup (or inserts the only candidate).
// Dictionary errors reach the caller.
void ShowCodeAssist(ISqlEditor& Memo, QObject* Owner, db::Query& Query, const QString& User, int DBVer,
                    bool DBAMode, int X, int Y);

}  // namespace kx
