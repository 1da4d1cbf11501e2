#pragma once
// taWizard: base of the set-up assistants a project keeps in its wizard list; the model
// families derive the wizards that build their standard networks and programs.
//
// A wizard documents itself as wiki text in wiz_doc: a derived wizard renders it (between
// RenderWizDoc_header and RenderWizDoc_footer) and calls WizDocChanged so whatever shows the
// text redraws it. The text is rendered from code, so it is not saved.

#include "taNBase.h"

class taWizard : public taNBase {
 public:
  taString wiz_doc;            // documentation text (wiki markup) listing what the wizard does

  // the frame around a derived wizard's own text: the header starts the text afresh, the
  // footer adds nothing here
  virtual void RenderWizDoc_header() { wiz_doc = ""; }
  virtual void RenderWizDoc_footer() {}
  // tells the views of the documentation that its text changed
  void WizDocChanged() { SigEmitUpdated(); }
  // the standard model of the wizard's family made with its defaults, without a question
  // (File > New Project); false when the wizard has none or a step failed (reported)
  virtual bool HasStdSetup() const { return false; }
  virtual bool StdSetup() { return false; }

  TA_BASEFUNS_NOCOPY(taWizard, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
