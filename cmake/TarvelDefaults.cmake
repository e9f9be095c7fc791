# Project-wide compile settings, applied per target through the interface library
# `tarvel_defaults` so that no flags leak into third-party code.
add_library(tarvel_defaults INTERFACE)
target_compile_features(tarvel_defaults INTERFACE cxx_std_20)
# <windows.h> would otherwise define min and max as macros, breaking std::min and std::max.
if(WIN32)
  target_compile_definitions(tarvel_defaults INTERFACE NOMINMAX)
endif()
if(MSVC)
  target_compile_options(tarvel_defaults INTERFACE /W4 /utf-8)
  if(TARVEL_WERROR)
    target_compile_options(tarvel_defaults INTERFACE /WX)
  endif()
else()
  target_compile_options(tarvel_defaults INTERFACE -Wall -Wextra -Wpedantic)
  if(TARVEL_WERROR)
    target_compile_options(tarvel_defaults INTERFACE -Werror)
  endif()
  # GCC 12 warns wrongly about overlapping copies inside std::string when it inlines
  # `"text" + std::string` at -O2 and above (GCC bug 105329, mended in GCC 13); the optimised
  # Windows build with warnings as errors would otherwise fail on that common idiom.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tarvel_defaults INTERFACE -Wno-restrict)
  endif()
endif()
