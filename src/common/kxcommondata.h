#pragma once
// The registry of open sessions with their identification colours, and of the
// windows that belong to each session.
#include <QColor>
#include <QHash>
#include <QString>
#include <memory>

namespace kx {

struct TkxConnectionData {
  quint32 BackgroundColor = 0;
  quint32 ForegroundColor = 0;
  QString Schema;
  QString DatabaseName;
  qint32 SessionId = 0;
};

struct TkxWindowData {
  qint32 SelfHandle = 0;
  qint32 SessionId = 0;
};

class TkxConectionMgr {
 public:
  // Colours are 0x00BBGGRR, or a system colour index with the top byte set.
  static constexpr quint32 clBtnFace = 0xFF00000F;
  static constexpr quint32 clBtnText = 0xFF000012;

  TkxConectionMgr();
  ~TkxConectionMgr();
  TkxConectionMgr(const TkxConectionMgr&) = delete;
  TkxConectionMgr& operator=(const TkxConectionMgr&) = delete;

  // Raises std::invalid_argument for an empty schema or database. A session
  // already registered keeps its first entry. Returns i_nSessionID.
  qint32 L_fncAddConnection(const QString& i_sSchema, const QString& i_sDatabase, quint32 i_wColor,
                            qint32 i_nSessionID);
  void L_prcRemoveConnection(qint32 i_nSessionID);
  quint32 L_fncGetBackgroundColor(qint32 i_nSessionID) const;
  quint32 L_fncGetForegroundColor(qint32 i_nSessionID) const;
  // Text colour for a background: each of red, green and blue less 0x60, modulo 256.
  static quint32 L_fncGetInvertColor(quint32 i_wColor);

  void L_prcAddHandle(qint32 i_nHandle, qint32 i_nSessionID);
  void L_prcRemoveHandle(qint32 i_nHandle);
  qint32 L_fncGetSessionID(qint32 i_nHandle) const;

  int ConnectionCount() const { return static_cast<int>(L_wConnectionDictionary.size()); }
  int WindowCount() const { return static_cast<int>(L_wWindowDictionary.size()); }

 private:
  QHash<qint32, TkxConnectionData> L_wConnectionDictionary;
  QHash<qint32, TkxWindowData> L_wWindowDictionary;
};

// Resolves a colour to 0x00BBGGRR; a system colour is read from the current
// palette. Returns false for a system colour that has no counterpart.
bool ColorToRGB(quint32 color, quint32* rgb);

// The identification colour of a connection's session; invalid when none.
QColor SessionColor(qint32 sessionId);

// The window key: the low 32 bits of the window's reference.
inline qint32 WindowKey(const void* window) {
  return static_cast<qint32>(static_cast<quint32>(reinterpret_cast<quintptr>(window)));
}

// The one instance of the run; the main window creates it before any logon.
extern std::unique_ptr<TkxConectionMgr> ConectionMgr;

}  // namespace kx
