#pragma once
// Sequence definitions and the statements made from them, without widgets:
// the dictionary row read into a definition, CREATE, ALTER (from the
// differences to the loaded definition), DROP and RESTART.
#include <QString>
#include <QStringList>

namespace kx::objeditors {

struct SeqDefinition {
  QString lastNo;      // START WITH of a new sequence, LAST_NUMBER of a loaded one
  QString minValue;
  QString maxValue;
  QString increment;
  QString cache;       // empty: NOCACHE
  bool noMin = false;
  bool noMax = false;
  bool cycle = false;
  bool order = false;
  bool scalable = false;  // servers 18 and later
  bool extend = false;    // only with scalable
};

// The defaults of a new sequence.
SeqDefinition NewSeqDefinition();

// The dictionary query; the SCALE columns only on servers from 18.
QString SeqQuerySQL(int dbVer);

// One row of SeqQuerySQL (texts in column order) as a definition, with the
// NOMINVALUE / NOMAXVALUE detection.
SeqDefinition SeqFromDictionary(const QStringList& row, int dbVer);

// qualifiedName is the statement's object name (schema prefix + quoted name).
QStringList SeqCreateScript(const SeqDefinition& d, const QString& qualifiedName, int dbVer);
// The clauses that changed since `loaded` (start value aside); empty when none.
QStringList SeqAlterScript(const SeqDefinition& now, const SeqDefinition& loaded,
                           const QString& qualifiedName, int dbVer);
QStringList SeqDropScript(const QString& qualifiedName);

// A changed start value of an existing sequence: on servers from 18 a
// RESTART keeps the object (and its grants); earlier ones must drop and
// re-create.
bool SeqRestartKeepsObject(int dbVer);
// "ALTER SEQUENCE x RESTART[ START WITH v]". False with a message when the
// value is not an integer of at most 28 digits.
bool SeqRestartStatement(const QString& qualifiedName, const QString& value, QString* sql,
                         QString* error);

}  // namespace kx::objeditors
