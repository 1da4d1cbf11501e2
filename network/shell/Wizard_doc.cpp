// Wizard: the documentation text, wiki markup whose links call the wizard's operations.
#include "Wizard.h"
#include "ProjectBase.h"

// The placeholders are filled in last, after the pieces and the footer, so a piece that a family's
// wizard redefines can use "<this>" and "<proj>" in its links as well.
void Wizard::RenderWizDoc() {
  RenderWizDoc_header();
  RenderWizDoc_impl();
  RenderWizDoc_footer();
  ProjectBase* proj = GetMyProj();
  wiz_doc.gsub("<this>", GetPath(proj));
  // Without a project "<proj>" becomes an empty string, so no placeholder is left in the text, but
  // the links built on it then have no object path.
  wiz_doc.gsub("<proj>", proj ? proj->GetPath() : taString());
  WizDocChanged();
}

// The four pieces are virtual and joined in a fixed order, so a family's wizard can replace one
// section and keep the rest. The assignment replaces wiz_doc as a whole, so rendering again does
// not repeat the sections.
void Wizard::RenderWizDoc_impl() {
  wiz_doc = RenderWizDoc_intro() + RenderWizDoc_network() + RenderWizDoc_data() + RenderWizDoc_program();
}

// The steps are listed in the order StdEverything runs them: the data tables take their columns
// from the network's layers, and the programs are pointed at the network and tables that exist by
// then. Method names inside the links are plain text, so the compiler does not notice when a
// method is renamed; change them here too.
taString Wizard::RenderWizDoc_intro() {
  return taString(
      "\n"
      "= Calvetra Wizard =\n"
      "This is the Calvetra Wizard -- select from the options listed below.\n"
      "\n"
      "There are also other wizards available as programs -- use the [[<proj>.programs.NewFromLib()|programs NewFromLib]] button to create new programs from the available library, and search for the wizard keyword.\n"
      "\n"
      "== Standard Default Configuration ==\n"
      "\n"
      "Selecting these options in sequence will configure a standard project to the point where a network can be trained in a standard way.\n"
      "\n"
      "* [[<this>.StdEverything()|Standard Everything]] -- does the following steps one after the other:\n"
      ":* [[<this>.StdNetwork()|Standard Network]] -- generate or configure a standard network, specifying number of layers, layer names, sizes, types, and connectivity.\n"
      ":* [[<this>.StdData()|Standard Data]] -- generate or configure standard input and output data tables, based on existing network configuration -- these provide external input to the network and record statistics from the network as it runs.\n"
      ":* [[<this>.StdProgs()|Standard Programs]] -- install standard programs for running the network -- these programs coordinate presentation of input data and recording of output data.\n");
}

// The note on the retina link matches RetinaProcNetwork, which checks its arguments and provides a
// network but sets up no layers. Change both together.
taString Wizard::RenderWizDoc_network() {
  return taString(
      "\n"
      "== Network ==\n"
      "* [[<this>.StdNetwork()|Standard Network]] -- generate or configure a standard network, specifying number of layers, layer names, sizes, types, and connectivity.\n"
      "\n"
      "=== Specialized Networks ===\n"
      "* [[<this>.RetinaProcNetwork()|Retina Processing Network]] -- configures input layers of network to accept image processing inputs ('''NOTE: currently nonfunctional''').\n");
}

// The two functions named under Standard Data can also be run alone. StdData makes the output
// tables first and still tries the input table when that fails.
taString Wizard::RenderWizDoc_data() {
  return taString(
      "\n"
      "== Data Tables ==\n"
      "* [[<this>.StdData()|Standard Data]] -- click this to generate or configure standard input and output data tables, based on existing network configuration -- these provide external input to the network and record statistics from the network as it runs -- calls these two functions:\n"
      ":* [[<this>.StdInputData()|Standard Input Data]] -- generate or configure standard input data, based on existing network configuration (creates columns for each input/output layer).\n"
      ":* [[<this>.StdOutputData()|Standard Output Data]] -- make standard set of output data (monitoring network performance) -- this just creates empty datatables in OutputData subgroup with names that standard programs look for.\n"
      "\n"
      "=== Data Utility Functions ===\n"
      "* [[<this>.UpdateInputDataFmNet()|Update Input Data From Network]] -- just update an existing input data datatable from a given network so that it has all the appropriate columns for the corresponding layers -- also calls Update Layer Writers.\n"
      "* [[<this>.UpdateLayerWriters()|Update Layer Writers]] -- update LayerWriter configuration in ApplyInputs programs to fit any changes in the network or data table -- only affects LayerWriters that are already configured to use the given network and data table.\n");
}

// In the base class both links lead to operations that just report an error and return false; they
// install programs once a family's wizard redefines StdProgs and TestProgs.
taString Wizard::RenderWizDoc_program() {
  return taString(
      "\n"
      "== Programs ==\n"
      "* [[<this>.StdProgs()|Standard Programs]] -- install standard programs for running the network.\n"
      "* [[<this>.TestProgs()|Testing Programs]] -- create a standard set of testing programs for testing the network -- these can be configured to be called periodically during training\n");
}
