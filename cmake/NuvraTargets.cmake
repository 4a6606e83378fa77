# Shared helpers for the project's targets.

set(NUVRA_LIBRARIES "" CACHE INTERNAL "every subsystem library, in build order")

function(nuvra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(NUVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The Qt and standard headers nearly every file includes, compiled once per target.
set(NUVRA_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QUrl>
  <QtCore/QVariant> <functional> <memory> <optional> <vector> <string>)

# One precompiled header for the whole tree: every target reuses it, so the build keeps one
# ~150 MB .gch instead of one per target.
# Written only when its text changes: a newer file at each configure would rebuild the header.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/nuvra_pch.cpp CONTENT "// Carries the precompiled header every target reuses.\n")
add_library(nuvra_pch OBJECT ${CMAKE_BINARY_DIR}/nuvra_pch.cpp)
target_link_libraries(nuvra_pch PRIVATE Qt6::Core)
target_precompile_headers(nuvra_pch PRIVATE ${NUVRA_PCH_HEADERS})

function(nuvra_use_pch target)
  target_precompile_headers(${target} REUSE_FROM nuvra_pch)
endfunction()

# nuvra_add_library(<folder> [DEPS libs...])
# Builds src/<folder>/**/*.cpp into the library nuvra_<folder with / as _> (timeline_screens ->
# nuvra_timeline_screens). A subfolder with a CMakeLists.txt of its own is a library of its own and is left
# out. Headers are found as "<folder>/File.h" from src/. The library is shared when NUVRA_SHARED_LIBS
# is on (dev and CI builds: every test program links the same copy), static otherwise.
function(nuvra_add_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" target_suffix ${folder})
  set(target nuvra_${target_suffix})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h|qrc)$")
  file(GLOB_RECURSE own_libraries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(child IN LISTS own_libraries)
    get_filename_component(child_folder ${child} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${child_folder}/")
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder with no sources yet still gives a target, so dependants link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  else()
    if(NUVRA_SHARED_LIBS)
      add_library(${target} SHARED ${sources})
    else()
      add_library(${target} STATIC ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    nuvra_use_pch(${target})
    nuvra_warnings(${target})
  endif()
  set(NUVRA_LIBRARIES ${NUVRA_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()
