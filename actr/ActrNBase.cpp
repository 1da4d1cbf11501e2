/*
 * Gives modules and buffers a stored pointer to the model that owns them, and lookups by name that
 * go through it. InitLinks fills the pointer and CutLinks clears it, so the lookups can find
 * something only between those two calls and otherwise return null without a report. What a lookup
 * finds is not stored; each call searches again.
 */
#include "ActrNBase.h"

#include "ActrModel.h"

void ActrNBase::InitLinks() {
  inherited::InitLinks();
  // Null when no ActrModel is among the owners, which is why the lookups below test it.
  own_model_ = static_cast<ActrModel*>(GetOwner(ActrModel::StatTypeDef()));
}

void ActrNBase::CutLinks() {
  // Cleared before the inherited teardown, so nothing that runs during it can reach the model
  // through this pointer.
  own_model_ = nullptr;
  inherited::CutLinks();
}

ActrModule* ActrNBase::ModuleNamed(const taString& nm) const {
  return own_model_ ? own_model_->modules.FindName(nm) : nullptr;
}

ActrBuffer* ActrNBase::BufferNamed(const taString& nm) const {
  return own_model_ ? own_model_->buffers.FindName(nm) : nullptr;
}

ActrModule* ActrNBase::ProceduralModule() const { return ModuleNamed("procedural"); }
ActrModule* ActrNBase::DeclarativeModule() const { return ModuleNamed("declarative"); }
ActrModule* ActrNBase::GoalModule() const { return ModuleNamed("goal"); }

TA_TYPE_REG(ActrNBase, taNBase, "base named object for ActR -- provides fast and convenient access to main objs",
            "CAT_ActR SCOPE_ActrModel") {
  reg.Method(&ActrNBase::Model, "Model", "CAT_ActrAccess", "the model that owns this object");
  reg.Method(&ActrNBase::ModuleNamed, "ModuleNamed", "CAT_ActrAccess", "the own model's module of that name",
             {"nm"});
  reg.Method(&ActrNBase::BufferNamed, "BufferNamed", "CAT_ActrAccess", "the own model's buffer of that name",
             {"nm"});
  reg.Method(&ActrNBase::ProceduralModule, "ProceduralModule", "CAT_ActrAccess",
             "the own model's procedural module (null when there is none)");
  reg.Method(&ActrNBase::DeclarativeModule, "DeclarativeModule", "CAT_ActrAccess",
             "the own model's declarative module (null when there is none)");
  reg.Method(&ActrNBase::GoalModule, "GoalModule", "CAT_ActrAccess", "the own model's goal module (null when there is none)");
}
