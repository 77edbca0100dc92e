# Compiler settings, and the function that makes a library of a folder.

add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports an overlap that does not exist in `"text" + std::string` (GCC bug 105329).
  add_compile_options(-Wno-restrict)
endif()

if(RVX_SANITIZE)
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${sanitizers})
endif()

if(RVX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Makes the library rvx_<name> of every source file in and below the current folder.
# The remaining arguments go to target_link_libraries.
function(rvx_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_library(rvx_${name} STATIC ${sources})
  target_include_directories(rvx_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(rvx_${name} ${ARGN})
endfunction()
