#pragma once
// The network module's section of the program editor's toolbox: the nine network program
// elements in section "Network". A static ToolBoxRegistrar in NetworkToolBox.cpp registers
// the fill function at library load.

class iToolBoxDockViewer;

void NetworkToolBoxFill(iToolBoxDockViewer* tb);
