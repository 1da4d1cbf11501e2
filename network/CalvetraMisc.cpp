#include "CalvetraMisc.h"
#include "taMisc.h"

#include <cstring>
#include <iostream>

int CalvetraMisc::Main(int& argc, const char** argv) {
  // start-up and the run loop arrive with the program engine; until then the library
  // answers for its identity only
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
      std::cout << taMisc::app_name << " " << taMisc::version_bin.toString() << std::endl;
      return 0;
    }
  }
  std::cout << taMisc::app_name << " " << taMisc::version << std::endl;
  return 0;
}
