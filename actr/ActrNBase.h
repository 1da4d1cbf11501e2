#pragma once
// ActrNBase: the named base of modules and buffers, with quick access to the model that
// owns the object (found when it is linked in) and to its main modules and buffers.

#include "taNBase.h"
#include "ActrRefs.h"

class ActrNBase : public taNBase {
 public:
  ActrModel* Model() const { return own_model_; }
  // the own model's module of that name; null (silently) without a model or module
  ActrModule* ProceduralModule() const;
  ActrModule* DeclarativeModule() const;
  ActrModule* GoalModule() const;
  ActrModule* ModuleNamed(const taString& nm) const;
  ActrBuffer* BufferNamed(const taString& nm) const;

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrNBase, taNBase);
 public:
  void Copy_(const ActrNBase&) {}   // only the name: the model pointer follows the owner
 protected:
  ActrModel* own_model_ = nullptr;
 private:
  void Initialize() {}
  void Destroy() {}
};
