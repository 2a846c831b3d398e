#pragma once
// The settings records the storage frame's grid cells carry as their objects,
// and the layout size helpers its dialogs share.
#include <QMetaType>
#include <QString>
#include <memory>

#include "common/ctrlsettings.h"

class QWidget;

namespace kx {
using StorageExtCell = std::shared_ptr<GTEXPTObjInf>;
using StorageImCell = std::shared_ptr<GTIMPTObjInf>;

// Width and height of a dialog under GUI\<key> (read with the current size
// as default; written only while the window is in its normal state).
void StorageLoadDialogSize(QWidget* w, const QString& key);
void StorageSaveDialogSize(QWidget* w, const QString& key);
}  // namespace kx

Q_DECLARE_METATYPE(kx::StorageExtCell)
Q_DECLARE_METATYPE(kx::StorageImCell)
