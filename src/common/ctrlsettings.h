#pragma once
// Helpers windows call on their controls: the user's display settings,
// committing a pending entry, the colour dialog with saved custom colours, and
// copies of the records that list entries carry.
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace kx {

struct GTIMPTInf {
  bool bUsed = false;
  QString sComp, sPri, sDis, sDup, sSQL;
};
struct GTIMPTObjInf {
  bool bChanged = false;
  GTIMPTInf tIMPTInf;
};
struct GTEXPTLocationInf {
  QString sDir;
  QString sLocation;
};
struct GTEXPTInf {
  bool bUsed = false;
  QString sDefDir;
  bool bUnlimited = false;
  QString sLimit, sDriverType, sDriverTypeSave;
  bool bUsedCLOB = false;
  QString sParam;
  QList<GTEXPTLocationInf> wLocationInf;
  QString sPJCol;
};
struct GTEXPTObjInf {
  bool bChanged = false;
  bool bCreate = false;
  GTEXPTInf tEXPTInf;
};

void ApplyControlSettings(QWidget* control);
// Runs the exit step of the focused control (its pending entry is committed
// or validated); the focus does not move.
void ExitActiveControl();
// True and `color` set when the user chose a colour with OK. The sixteen
// custom colours are kept under COLORS, also after Cancel.
bool ExecuteColorDialog(QWidget* owner, QColor& color);
std::unique_ptr<GTIMPTObjInf> CopyIMPTObjInf(const GTIMPTObjInf& source);
std::unique_ptr<GTEXPTObjInf> CopyEXPTObjInf(const GTEXPTObjInf& source);

// The custom-colour line of letter A..P ("ColorA=RRGGBB" with the colour as
// the platform's BGR value) and back.
QString ColorLine(QChar letter, const QColor& c);
QColor ColorFromLine(const QString& line);

}  // namespace kx
