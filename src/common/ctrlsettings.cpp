#include "common/ctrlsettings.h"

#include <QApplication>
#include <QColorDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include "common/kxoption.h"
#include "platform/registry/registry.h"
#include "platform/ui/modal.h"

namespace kx {

namespace {
const QString kColorsKey = QStringLiteral("\\Software\\Quellmark\\KXO21\\COLORS");
}

QString ColorLine(QChar letter, const QColor& c) {
  const quint32 bgr = (quint32(c.blue()) << 16) | (quint32(c.green()) << 8) | quint32(c.red());
  return QStringLiteral("Color") + letter + QLatin1Char('=') +
         QStringLiteral("%1").arg(bgr, 6, 16, QLatin1Char('0')).toUpper();
}

QColor ColorFromLine(const QString& line) {
  const int eq = line.indexOf(QLatin1Char('='));
  bool ok = false;
  const quint32 v = line.mid(eq + 1).toUInt(&ok, 16);
  if (eq < 0 || !ok) return QColor(0, 0, 0);
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void ApplyControlSettings(QWidget* c) {
  if (!c) return;
  QFont editorFont(EditorSettings.FontName);
  editorFont.setPointSize(EditorSettings.FontSize);
  if (c->inherits("kx::TkxMemo")) {
    // The editor takes the whole of the user's settings itself.
    QMetaObject::invokeMethod(c, "ApplyUserSettings");
    return;
  }
  if (qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QTextEdit*>(c)) {
    c->setFont(editorFont);
    return;
  }
  if (c->inherits("kx::TkxStringGrid")) {
    c->setProperty("GridMode", 0);  // geAccess
    return;
  }
  if (qobject_cast<QTableView*>(c)) {
    QFont f(kxOption.DataFontName);
    f.setPointSize(kxOption.DataFontSize);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace);
    c->setFont(f);
    if (c->inherits("kx::TkxDBGridH"))
      c->setProperty("DefaultColWidth",
                     QFontMetrics(f).horizontalAdvance(QString(kxOption.DataColWidthH, QLatin1Char('A'))));
  }
}

void ExitActiveControl() {
  QWidget* w = QApplication::focusWidget();
  if (!w) return;
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(w, &out);
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(w, &in);
}

bool ExecuteColorDialog(QWidget* owner, QColor& color) {
  QColorDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("ColorDialog"));
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  {
    TRegistry reg;
    reg.OpenKey(kColorsKey, true);
    for (int i = 0; i < 16; ++i) {
      const QChar letter(QLatin1Char(char('A' + i)));
      const QString name = QStringLiteral("Color_") + letter;
      const QString line = reg.ValueExists(name) ? reg.ReadString(name) : ColorLine(letter, QColor(0, 0, 0));
      QColorDialog::setCustomColor(i, ColorFromLine(line));
    }
    reg.CloseKey();
  }
  const bool ok = ui::execDialog(dlg) == QDialog::Accepted;
  if (ok) color = dlg.selectedColor();
  TRegistry reg;
  reg.OpenKey(kColorsKey, true);
  for (int i = 0; i < 16; ++i) {
    const QChar letter(QLatin1Char(char('A' + i)));
    reg.WriteString(QStringLiteral("Color_") + letter, ColorLine(letter, QColorDialog::customColor(i)));
  }
  reg.CloseKey();
  return ok;
}

std::unique_ptr<GTIMPTObjInf> CopyIMPTObjInf(const GTIMPTObjInf& source) {
  return std::make_unique<GTIMPTObjInf>(source);
}

std::unique_ptr<GTEXPTObjInf> CopyEXPTObjInf(const GTEXPTObjInf& source) {
  return std::make_unique<GTEXPTObjInf>(source);
}

}  // namespace kx
