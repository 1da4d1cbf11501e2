/*
 * Defines two static NamedURL objects of taMisc, both default-constructed at load.
 */
#include "NamedURL.h"
#include "taMisc.h"

NamedURL taMisc::wiki1_url;
NamedURL taMisc::wiki2_url;
