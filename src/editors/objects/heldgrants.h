#pragma once
// The GRANT statements that give back the object privileges an editor's
// object holds now (read before its DROP runs).
#include <QStringList>

namespace kx {
class TfrmObjectEditor;
}

namespace kx::objeditors {

QStringList HeldGrantsScript(const TfrmObjectEditor& editor);

}  // namespace kx::objeditors
