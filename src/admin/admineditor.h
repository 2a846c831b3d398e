#pragma once
// The base of the user, role, profile and rollback segment editors: objects
// without a schema on the object-editor skeleton. The dictionary query binds
// the name alone; Open and GetScript follow one pattern.
#include <memory>

#include "editors/tables/editorskeleton.h"

class QIODevice;

namespace kx::admin {

class TfrmAdminEditor : public TfrmObjectEditor {
  Q_OBJECT
 public:
  // The name as statements write it.
  QString QuotedName() const;

 protected:
  TfrmAdminEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent = nullptr);
  void BindQuery(db::Query& q) override;
  // A new object, the source page or text mode re-creates; the definition page alters.
  bool IsCreate() const override;
  // The skeleton's setting of an object without a schema.
  static Kind AdminKind(const QString& word, const QString& layoutKey, int objType);

  // Open (nullptr when the open window came forward) and GetScript of one
  // editor class.
  template <class T>
  static T* OpenEditor(IObjectListWindow* owner, const QString& word, const QString& name, int openMode) {
    if (BringForward(word, owner, QString(), name)) return nullptr;
    std::unique_ptr<T> w(new T(owner));
    w->Start(QString(), name, openMode);
    T* out = w.release();
    ShowChild(out);
    return out;
  }
  template <class T>
  static void ScriptEditor(IObjectListWindow* owner, const QString& name, QIODevice& stream) {
    std::unique_ptr<T> w(new T(owner));
    w->StartScript(QString(), name);
    w->WriteScript(stream);
  }
  // Warns, focuses the control and cancels the compile.
  [[noreturn]] void Refuse(const QString& message, QWidget* focus);
};

}  // namespace kx::admin
