/*
 * Passes an offered command to the GUI's hook, or drops it.
 */
#include "taRemedy.h"
#include "taMisc.h"

void (*taRemedy::offer_gui)(taBase*, const char*) = nullptr;

void taRemedy::Offer(taBase* obj, const char* method) {
  if (obj && method && taMisc::gui_active && offer_gui) offer_gui(obj, method);
}
