/*
 * The session registry. ConectionMgr maps session ids to schema, database and a colour pair, and
 * window keys to their session, so a window can look up its session and then its colours. Colours
 * travel as 0x00BBGGRR values or system colour indices. ColorToRGB resolves the indices through
 * the application palette, or through a fixed table when no GUI application runs. SessionColor
 * turns a session's background into a QColor.
 */
#include "common/kxcommondata.h"

#include <QGuiApplication>
#include <QPalette>
#include <stdexcept>

namespace kx {

std::unique_ptr<TkxConectionMgr> ConectionMgr;

namespace {

// Packs in the same 0x00BBGGRR order the registry stores, red in the low byte.
quint32 rgbOf(const QColor& c) {
  return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8) |
         (static_cast<quint32>(c.blue()) << 16);
}

constexpr quint32 rgb(int r, int g, int b) {
  return static_cast<quint32>(r) | (static_cast<quint32>(g) << 8) | (static_cast<quint32>(b) << 16);
}

// The standard theme's system colours, for when no application palette exists.
quint32 classicSysColor(int index) {
  switch (index) {
    case 5: return rgb(255, 255, 255);    // window
    case 8: return rgb(0, 0, 0);          // window text
    case 13: return rgb(0, 120, 215);     // highlight
    case 14: return rgb(255, 255, 255);   // highlight text
    case 15: return rgb(240, 240, 240);   // button face
    case 16: return rgb(160, 160, 160);   // button shadow
    case 17: return rgb(109, 109, 109);   // gray text
    case 18: return rgb(0, 0, 0);         // button text
    case 20: return rgb(255, 255, 255);   // button highlight
    case 23: return rgb(0, 0, 0);         // info text
    case 24: return rgb(255, 255, 225);   // info background
    default: return 0;
  }
}

// Covers the same indices as classicSysColor, so an index resolves either way or not at all.
bool paletteRole(int index, QPalette::ColorRole* role) {
  switch (index) {
    case 5: *role = QPalette::Base; return true;
    case 8: *role = QPalette::Text; return true;
    case 13: *role = QPalette::Highlight; return true;
    case 14: *role = QPalette::HighlightedText; return true;
    case 15: *role = QPalette::Button; return true;
    case 16: *role = QPalette::Dark; return true;
    case 17: *role = QPalette::PlaceholderText; return true;
    case 18: *role = QPalette::ButtonText; return true;
    case 20: *role = QPalette::Light; return true;
    case 23: *role = QPalette::ToolTipText; return true;
    case 24: *role = QPalette::ToolTipBase; return true;
    default: return false;
  }
}

}  // namespace

bool ColorToRGB(quint32 color, quint32* rgbOut) {
  // A top byte of 0xFF marks a system colour index, which must sit in the low byte with the middle
  // two bytes zero: 0xFF00000F resolves to the Button role. Any other value loses its top byte and
  // passes as plain RGB.
  if ((color & 0xFF000000u) == 0xFF000000u) {
    const int index = static_cast<int>(color & 0xFFu);
    if ((color & 0x00FFFF00u) != 0) return false;
    QPalette::ColorRole role;
    if (!paletteRole(index, &role)) return false;
    // qobject_cast confirms that the running application is a GUI one before its palette is read.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      *rgbOut = rgbOf(QGuiApplication::palette().color(QPalette::Active, role));
    else
      *rgbOut = classicSysColor(index);
    return true;
  }
  *rgbOut = color & 0x00FFFFFFu;
  return true;
}

TkxConectionMgr::TkxConectionMgr() = default;

TkxConectionMgr::~TkxConectionMgr() {
  L_wConnectionDictionary.clear();
  L_wWindowDictionary.clear();
}

qint32 TkxConectionMgr::L_fncAddConnection(const QString& i_sSchema, const QString& i_sDatabase,
                                           quint32 i_wColor, qint32 i_nSessionID) {
  // Both checks throw before the dictionary is touched.
  if (i_sSchema.isEmpty()) throw std::invalid_argument("Schema name [i_sSchema]");
  if (i_sDatabase.isEmpty()) throw std::invalid_argument("Database name [i_sDatabase]");
  if (!L_wConnectionDictionary.contains(i_nSessionID)) {
    TkxConnectionData d;
    d.BackgroundColor = i_wColor;
    d.ForegroundColor = L_fncGetInvertColor(i_wColor);
    d.Schema = i_sSchema;
    d.DatabaseName = i_sDatabase;
    d.SessionId = i_nSessionID;
    L_wConnectionDictionary.insert(i_nSessionID, d);
  }
  return i_nSessionID;
}

void TkxConectionMgr::L_prcRemoveConnection(qint32 i_nSessionID) {
  L_wConnectionDictionary.remove(i_nSessionID);
}

quint32 TkxConectionMgr::L_fncGetBackgroundColor(qint32 i_nSessionID) const {
  const auto it = L_wConnectionDictionary.constFind(i_nSessionID);
  // An unregistered session gets the system button colours, which still resolve through
  // ColorToRGB.
  return it == L_wConnectionDictionary.constEnd() ? clBtnFace : it->BackgroundColor;
}

quint32 TkxConectionMgr::L_fncGetForegroundColor(qint32 i_nSessionID) const {
  const auto it = L_wConnectionDictionary.constFind(i_nSessionID);
  return it == L_wConnectionDictionary.constEnd() ? clBtnText : it->ForegroundColor;
}

quint32 TkxConectionMgr::L_fncGetInvertColor(quint32 i_wColor) {
  quint32 c = 0;
  // An unresolvable system colour falls back to clBtnFace, itself an unresolved index.
  if (!ColorToRGB(i_wColor, &c)) return clBtnFace;
  // Example: white 0x00FFFFFF gives 0x009F9F9F, while black wraps around to 0x00A0A0A0.
  const quint32 r = ((c & 0xFFu) - 0x60u) & 0xFFu;
  const quint32 g = (((c >> 8) & 0xFFu) - 0x60u) & 0xFFu;
  const quint32 b = (((c >> 16) & 0xFFu) - 0x60u) & 0xFFu;
  return r | (g << 8) | (b << 16);
}

void TkxConectionMgr::L_prcAddHandle(qint32 i_nHandle, qint32 i_nSessionID) {
  // Any exception from the lookup or insert is caught, leaving the window unregistered.
  try {
    if (!L_wWindowDictionary.contains(i_nHandle))
      L_wWindowDictionary.insert(i_nHandle, TkxWindowData{i_nHandle, i_nSessionID});
  } catch (...) {
    // A window that cannot be registered only loses its session colours.
  }
}

void TkxConectionMgr::L_prcRemoveHandle(qint32 i_nHandle) { L_wWindowDictionary.remove(i_nHandle); }

qint32 TkxConectionMgr::L_fncGetSessionID(qint32 i_nHandle) const {
  // An unknown handle yields a default TkxWindowData, so session 0.
  return L_wWindowDictionary.value(i_nHandle).SessionId;
}

}  // namespace kx

namespace kx {

QColor SessionColor(qint32 sessionId) {
  quint32 rgb = 0;
  // No manager or an unresolvable colour gives an invalid QColor; an unregistered session still
  // gets the resolved button-face colour.
  if (!ConectionMgr || !ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sessionId), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace kx
