#pragma once
// taiWidgetInline: a sub-object shown in one row: a member editor and widget per member of
// the sub-object's type that an editor would show.

#include "taiWidgetComposite.h"

#include <memory>
#include <vector>

class MemberDef;
class taiMember;

class taiWidgetInline : public taiWidgetComposite {
  Q_OBJECT
 public:
  taiWidgetInline(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  ~taiWidgetInline() override;
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
  taiWidget* FindChild(const taString& member_name) const;
 private:
  struct Kid {
    MemberDef* md;
    std::unique_ptr<taiMember> ed;
    taiWidget* w;
  };
  std::vector<Kid> kids_;
};
