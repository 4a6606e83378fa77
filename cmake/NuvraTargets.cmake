# Shared helpers for the project's targets.

set(NUVRA_LIBRARIES "" CACHE INTERNAL "every subsystem library, in build order")
set(NUVRA_UI_LIBRARIES "" CACHE INTERNAL "the libraries that build on Qt Widgets")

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

# One precompiled header for the engine libraries: every target of theirs reuses it, so the build
# keeps one .gch instead of one per target.
# Written only when its text changes: a newer file at each configure would rebuild the header.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/nuvra_pch.cpp CONTENT "// Carries the precompiled header every target reuses.\n")
add_library(nuvra_pch OBJECT ${CMAKE_BINARY_DIR}/nuvra_pch.cpp)
target_link_libraries(nuvra_pch PRIVATE Qt6::Core)
target_precompile_headers(nuvra_pch PRIVATE ${NUVRA_PCH_HEADERS})

# The UI libraries' files include the Widgets and Gui headers besides, which cost more to read than
# the file itself: the UI libraries share a second header with those added (built with the Widgets
# defines, as theirs are). The tests have a third, with GoogleTest and QtTest (tests/CMakeLists.txt).
set(NUVRA_UI_PCH_HEADERS ${NUVRA_PCH_HEADERS}
  <QtCore/QTimer> <QtCore/QVariantAnimation> <QtGui/QColor> <QtGui/QFont> <QtGui/QImage>
  <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPainterPath> <QtGui/QPixmap>
  <QtWidgets/QApplication> <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QPushButton>
  <QtWidgets/QScrollBar> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
file(WRITE ${CMAKE_BINARY_DIR}/nuvra_ui_pch.cpp "// Carries the precompiled header the UI libraries reuse.\n")
add_library(nuvra_ui_pch OBJECT ${CMAKE_BINARY_DIR}/nuvra_ui_pch.cpp)
target_link_libraries(nuvra_ui_pch PRIVATE Qt6::Widgets)
target_precompile_headers(nuvra_ui_pch PRIVATE ${NUVRA_UI_PCH_HEADERS})

function(nuvra_use_pch target)
  target_precompile_headers(${target} REUSE_FROM nuvra_pch)
endfunction()

# Unity builds: each library compiles its files in batches, one compiler run a batch, so the
# headers they share are read once a batch. CI turns it on (for its two cores); a
# developer's build keeps a file a run, so an edit recompiles one file. Files of a batch share one
# translation unit: two files of a library cannot use the same name in an anonymous namespace.
option(NUVRA_UNITY_BUILD "Compile the libraries' files in batches" OFF)
set(NUVRA_UNITY_BATCH_SIZE 8 CACHE STRING "Files a unity batch of a library")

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
    nuvra_warnings(${target})
  endif()
  # A library is a UI library when it links Qt Widgets or another UI library.
  set(ui OFF)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep STREQUAL "Qt6::Widgets" OR dep IN_LIST NUVRA_UI_LIBRARIES)
      set(ui ON)
    endif()
  endforeach()
  if(ui)
    set(NUVRA_UI_LIBRARIES ${NUVRA_UI_LIBRARIES} ${target} CACHE INTERNAL "")
  endif()
  if(cpp_sources AND ui)
    target_precompile_headers(${target} REUSE_FROM nuvra_ui_pch)
  elseif(cpp_sources)
    nuvra_use_pch(${target})
  endif()
  # The store's Core.cpp and Schema.cpp each have a file-local registry(): Schema.cpp is never batched.
  if(folder STREQUAL "store")
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/Schema.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(cpp_sources)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${NUVRA_UNITY_BUILD}
      UNITY_BUILD_BATCH_SIZE ${NUVRA_UNITY_BATCH_SIZE})
    if(NUVRA_UNITY_BUILD)
      # g++ takes the batched files for headers and warns of every lambda that holds a type of an
      # anonymous namespace; in a file of its own that is fine.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  set(NUVRA_LIBRARIES ${NUVRA_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# A pkg-config target's "-pthread" would define _REENTRANT for the files that use it only, and the
# shared precompiled headers are refused where the defines differ. glibc needs no flag to compile
# threaded code; the link keeps it.
function(nuvra_drop_pthread_compile_option imported_target)
  get_target_property(options ${imported_target} INTERFACE_COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options -pthread)
    set_target_properties(${imported_target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${options}")
  endif()
endfunction()

# The application's programs need the C and C++ runtimes and Qt's core libraries before every
# other library. At start the dynamic loader looks every symbol that the program and its libraries
# ask for up in the program's libraries, in the order the program needs them: with the runtimes
# (which every library asks for) first, most lookups end there instead of after GStreamer's, ICU's
# and the rest.
function(nuvra_runtime_libraries_first target)
  # A sanitizer's runtime must come first of all; those builds keep the usual order.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  target_link_options(${target} PRIVATE
    "LINKER:--push-state,--no-as-needed"
    "LINKER:-l:libc.so.6" "LINKER:-l:libm.so.6" "LINKER:-l:libstdc++.so.6" "LINKER:-l:libgcc_s.so.1"
    "$<TARGET_LINKER_FILE:Qt6::Core>" "$<TARGET_LINKER_FILE:Qt6::Gui>" "$<TARGET_LINKER_FILE:Qt6::Widgets>"
    "LINKER:--pop-state")
endfunction()

# A plug-in of the application, built into <build folder>/plugins. The application loads only a
# plug-in that neither the group nor others may write, in a folder they may not write: the file and
# the folder lose those permissions after each build, whatever the umask.
function(nuvra_plugin target)
  set_target_properties(${target} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND chmod go-w $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/plugins VERBATIM)
  install(TARGETS ${target} LIBRARY DESTINATION bin/plugins
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
