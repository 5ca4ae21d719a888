# The plug-in deliverables: one shared object per product and wrapper, which exports only the
# wrapper's entry points and says in kApplicationType which deliverable it is.
#
#   kerf_plugin(<target> WRAPPER <library> TYPE <kApplicationType> ENTRIES <symbols...>
#               OUTPUT_NAME <file name without .so> LIBRARIES <libraries...>)
#   kerf_vst_plugin(<target> OUTPUT_NAME <name> LIBRARIES <libraries...>)
#   kerf_au_plugin(<target> OUTPUT_NAME <name> LIBRARIES <libraries...>)
#   kerf_plugin_test_host(<target> <source> [LIBRARIES <libraries...>])
#
# The libraries are the product's: they define AudioPlugin::OnConfigure and AudioPlugin::OnCreate
# (the wrapper calls them). Everything is linked in statically; the file has no prefix, so
#   kerf_vst_plugin(kerf_vst_product OUTPUT_NAME "Kerf VST" LIBRARIES kerf_product)
# makes "Kerf VST.so". Its undefined symbols fail the link, not the host's load.
function(kerf_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 PLUGIN "" "WRAPPER;TYPE;OUTPUT_NAME" "ENTRIES;LIBRARIES")
  if(NOT PLUGIN_WRAPPER OR PLUGIN_TYPE STREQUAL "" OR NOT PLUGIN_ENTRIES OR NOT PLUGIN_OUTPUT_NAME)
    message(FATAL_ERROR "kerf_plugin(${target}): WRAPPER, TYPE, ENTRIES and OUTPUT_NAME are needed")
  endif()
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  # The strong definition replaces the system layer's weak one, which says standalone.
  file(CONFIGURE OUTPUT "${generated}/ApplicationType.cpp" @ONLY CONTENT
"#include \"framework/system/Platform.h\"

namespace Vantor::System {
unsigned char kApplicationType = @PLUGIN_TYPE@;
}
")
  list(JOIN PLUGIN_ENTRIES "; " exported)
  file(CONFIGURE OUTPUT "${generated}/exports.map" @ONLY CONTENT "{\n  global: @exported@;\n  local: *;\n};\n")
  add_library(${target} MODULE "${generated}/ApplicationType.cpp")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${PLUGIN_OUTPUT_NAME}"
                                             LINK_DEPENDS "${generated}/exports.map")
  target_link_libraries(${target} PRIVATE ${PLUGIN_WRAPPER} ${PLUGIN_LIBRARIES})
  foreach(entry IN LISTS PLUGIN_ENTRIES)
    # The entries lie in the wrapper's static library, which nothing else would pull in.
    target_link_options(${target} PRIVATE "LINKER:--undefined=${entry}")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--version-script=${generated}/exports.map")
  # Clang leaves the sanitizers' run time of an instrumented shared object to the program that loads it.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KERF_SANITIZE OR KERF_TSAN)))
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

function(kerf_vst_plugin target)
  kerf_plugin(${target} WRAPPER kerf_vst TYPE 1 ENTRIES VSTPluginMain ${ARGN})
endfunction()

function(kerf_au_plugin target)
  kerf_plugin(${target} WRAPPER kerf_au TYPE 2
              ENTRIES AudioUnitFactory AudioUnitEntry AudioUnitIdle AudioUnitkerfV2_PluginViewFactory ${ARGN})
endfunction()

# The wrappers' test plug-ins, made from the test product of hosts/common/testing.
option(KERF_TEST_PLUGINS "Build the test plug-ins" ${KERF_TESTS})

# kerf_plain_plugins(<target>...)
# In a sanitized test build, a second build of this tree without the sanitizers that makes the test
# plug-ins named: hosts lack the sanitizers' run time, so what they load is built without them. Built
# with GCC at -O1 without debug information: half the cost of -O2 -g, for half the tree's sources.
function(kerf_plain_plugins)
  if(NOT (KERF_TESTS AND KERF_SANITIZE))
    return()
  endif()
  include(ExternalProject)
  ExternalProject_Add(kerf_plain_plugins
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/plain"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG"
               -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
               -DKERF_SANITIZE=OFF -DKERF_TESTS=OFF -DKERF_TEST_PLUGINS=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}/plain" --target ${ARGN} --parallel 4
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL OFF)
endfunction()

# kerf_plugin_test_host(<target> <source> [LIBRARIES <libraries...>])
# A host program for the plug-in tests. It sees the repository's headers, the loader and the libraries
# named, and it is built without the sanitizers, as what it loads is.
function(kerf_plugin_test_host target source)
  cmake_parse_arguments(PARSE_ARGV 2 HOST "" "" "LIBRARIES")
  add_executable(${target} ${source})
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -Wall -Wextra)
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${HOST_LIBRARIES} ${CMAKE_DL_LIBS})
endfunction()

# kerf_plain_plugin(<variable> <target>)
# Sets <variable> to the file of a test plug-in that a host program loads: the plain build's in a
# sanitized build, the target's own otherwise.
function(kerf_plain_plugin variable target)
  if(KERF_SANITIZE)
    get_target_property(name ${target} OUTPUT_NAME)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(${variable} "${CMAKE_BINARY_DIR}/plain/${folder}/${name}.so" PARENT_SCOPE)
  else()
    set(${variable} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
  endif()
endfunction()
