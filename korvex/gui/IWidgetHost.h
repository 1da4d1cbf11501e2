#pragma once
// IWidgetHost: what a member editor's widgets know of the panel or dialog that holds them:
// the object being edited, the type the panel was built for, and where to report an edit.

class taBase;
class TypeDef;
class taiWidget;

class IWidgetHost {
 public:
  virtual ~IWidgetHost() = default;
  virtual taBase* Base() const = 0;               // the object edited (null when none)
  virtual TypeDef* GetRootTypeDef() const = 0;    // the type the host was built for
  virtual void Changed(taiWidget* w) = 0;         // the user edited a widget
  virtual bool isReadOnly() const { return false; }
};
