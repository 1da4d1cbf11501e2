#pragma once
// korvex's own sections of the program editor's toolbox, registered at library load before
// any module's: "Statements" (typed script, assignment, print), "Control" (conditions and
// loops) and "Calls" (method, static method and program calls). Modules add their sections
// after these, or add their elements to one of them by name.

class iToolBoxDockViewer;

void ProgramToolBoxFill(iToolBoxDockViewer* tb);
