#pragma once
// Messages, confirmations and small questions, all through the modal seam.
// The caption is the application title; flags and results are the
// platform's message-box flags and button identifiers (kx::ui::IDOK, ...).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kx {

// One check box of a dialog: its caption and the caller's Boolean, which
// sets the box and receives its state.
struct TCheckItem {
  QString caption;
  bool* value = nullptr;
};
using TCheckList = QList<TCheckItem>;

struct TInputEditKind {
  bool IsNumber = false;
  bool AllowMinus = false;
};

int AppMessageBox(const QString& text, unsigned flags);
// `format` with %s, %d, %u, %x, %f, %g, %e, %n, %m and %% (with index,
// width and precision) filled from `args`.
int AppMessageBoxFmt(const QString& format, const QVariantList& args, unsigned flags);
// The message text formatting of AppMessageBoxFmt.
QString FormatMessage(const QString& format, const QVariantList& args);

// Reads the button group, the error and question icon bits and the
// default-button group of `flags`. Results 1 to 7 as the buttons, 8 for any
// other close. The check states are written back whatever closed it.
int MessageBoxWithChecks(const QString& text, unsigned flags, const TCheckList& checks = {});

// True on OK; only then are `value` and the Booleans written.
bool InputQueryWithChecks(const QString& caption, const QString& prompt, QString& value,
                          const TCheckList& checks = {}, TInputEditKind kind = {});

// The chosen index on OK (-1 when nothing was chosen), -1 on Cancel.
int InputComboQuery(const QString& caption, const QString& prompt, int itemIndex, const QStringList& items);

}  // namespace kx
