# Every dependency is a Debian package (scripts/install-deps.sh) and is found here, once, as
# an imported target. Nothing is downloaded at configure time.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# the parser generator of the model-file grammars (bison)
find_package(BISON 3.5 REQUIRED)

find_package(ZLIB REQUIRED)
add_library(calvetra::zlib INTERFACE IMPORTED)
target_link_libraries(calvetra::zlib INTERFACE ZLIB::ZLIB)

if(CALVETRA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(CALVETRA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  # the peer of the net-input and backprop rows of the bench table
  find_library(OPENBLAS_LIB NAMES openblas REQUIRED)
  find_path(OPENBLAS_INC cblas.h PATH_SUFFIXES openblas-pthread openblas REQUIRED)
  add_library(calvetra::openblas UNKNOWN IMPORTED)
  set_target_properties(calvetra::openblas PROPERTIES IMPORTED_LOCATION ${OPENBLAS_LIB}
    INTERFACE_INCLUDE_DIRECTORIES ${OPENBLAS_INC})
endif()

# GUI, 3D, physics and imaging libraries: found now so a missing package fails early; the
# targets that use them link them as their steps arrive.
find_package(Qt5 COMPONENTS Core Gui Widgets Xml Svg Multimedia OpenGL REQUIRED)
find_package(Qt5 COMPONENTS Test REQUIRED)
find_package(OpenGL REQUIRED)

# the display check before the GUI starts (Qt aborts when it cannot connect)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_library(calvetra::xcb INTERFACE IMPORTED)
target_link_libraries(calvetra::xcb INTERFACE PkgConfig::XCB)

find_library(COIN_LIB Coin REQUIRED)
find_path(COIN_INC Inventor/SoDB.h REQUIRED)
add_library(calvetra::coin UNKNOWN IMPORTED)
set_target_properties(calvetra::coin PROPERTIES IMPORTED_LOCATION ${COIN_LIB}
  INTERFACE_INCLUDE_DIRECTORIES ${COIN_INC})

pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
add_library(calvetra::ode INTERFACE IMPORTED)
target_link_libraries(calvetra::ode INTERFACE PkgConfig::ODE)

find_library(NIFTI_LIB niftiio REQUIRED)
find_library(ZNZ_LIB znz REQUIRED)
find_path(NIFTI_INC nifti1_io.h PATH_SUFFIXES nifti REQUIRED)
add_library(calvetra::nifti UNKNOWN IMPORTED)
set_target_properties(calvetra::nifti PROPERTIES IMPORTED_LOCATION ${NIFTI_LIB}
  INTERFACE_INCLUDE_DIRECTORIES ${NIFTI_INC} INTERFACE_LINK_LIBRARIES ${ZNZ_LIB})

# sound files (WAV, AIFF, FLAC ...) for korvex's taSound
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_library(calvetra::sndfile INTERFACE IMPORTED)
target_link_libraries(calvetra::sndfile INTERFACE PkgConfig::SNDFILE)
