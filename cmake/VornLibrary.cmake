# How the layers are built and kept apart.
#
# Every header is included by its path from the top of the tree
# ("loop/Lacet.h"), yet no target has the top of the tree on its include
# path: each source folder gets a folder of its own in the build tree that
# holds one link, at the same relative path, to that source folder. A target
# puts its own such folder on its include path and gets its dependencies'
# folders from them, so the headers that compile in a layer are those of the
# layers it links, and nothing else.

# vorn_include_root(<var> <folder> [FILES <name>...])
# Sets <var> to the include folder of the source folder <folder> (relative to
# the top of the tree), made on first use. With FILES, the include folder
# links those files of <folder> one by one instead of the whole folder (the
# platform's interface lives beside its subfolders, which it does not share).
function(vorn_include_root var folder)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(root ${PROJECT_BINARY_DIR}/include/${id})
  if(ARG_FILES)
    set(links)
    foreach(name IN LISTS ARG_FILES)
      list(APPEND links ${folder}/${name})
    endforeach()
  else()
    set(links ${folder})
  endif()
  foreach(link IN LISTS links)
    set(from ${PROJECT_SOURCE_DIR}/${link})
    if(NOT EXISTS ${from})
      message(FATAL_ERROR "no ${link} in the source tree")
    endif()
    set(to ${root}/${link})
    if(IS_SYMLINK ${to})
      file(READ_SYMLINK ${to} old)
      if(old STREQUAL from)
        continue()
      endif()
      file(REMOVE ${to})
    endif()
    get_filename_component(parent ${to} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${from} ${to} SYMBOLIC)
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# The warnings that the project's own code does not pass yet. A target that
# does, or that is being cleaned, takes them with vorn_strict_warnings() (or
# STRICT in vorn_library); -DVORN_STRICT_WARNINGS=<names> tries them on
# libraries by name (squares;loop) or on all of them (ALL) without an edit.
set(VORN_STRICT_WARNING_FLAGS -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
set(VORN_STRICT_WARNINGS "" CACHE STRING
    "Libraries (vorn_library names, or ALL) compiled with ${VORN_STRICT_WARNING_FLAGS}")

# vorn_strict_warnings(<target>...): the stricter warnings for the targets'
# own sources (the headers of other layers they include warn too).
function(vorn_strict_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${VORN_STRICT_WARNING_FLAGS})
  endforeach()
endfunction()

# vorn_library(<name> DIR <folder> [DEPS <targets>...] [PRIVATE_DEPS <targets>...]
#              [EXCLUDE <files>...] [INTERFACE_ROOT <include folder>] [STRICT])
# One static library per source folder, named vorn::<name>: the folder's .cpp
# files (but the EXCLUDEd ones), exposing that folder's headers and those of
# DEPS (layers its headers build on); PRIVATE_DEPS are for its sources alone.
# With INTERFACE_ROOT its users see that include folder instead, and the
# folder's own headers are for its sources alone. A folder without sources
# is a mistake, not an empty library.
function(vorn_library name)
  cmake_parse_arguments(ARG "STRICT" "DIR;INTERFACE_ROOT" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${ARG_DIR})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "vorn::${name}: no sources in ${folder}/")
  endif()
  vorn_include_root(root ${folder})
  add_library(vorn_${name} STATIC ${sources})
  if(ARG_INTERFACE_ROOT)
    target_include_directories(vorn_${name} PUBLIC ${ARG_INTERFACE_ROOT} PRIVATE ${root})
  else()
    target_include_directories(vorn_${name} PUBLIC ${root})
  endif()
  target_link_libraries(vorn_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_STRICT OR name IN_LIST VORN_STRICT_WARNINGS OR "ALL" IN_LIST VORN_STRICT_WARNINGS)
    vorn_strict_warnings(vorn_${name})
  endif()
  add_library(vorn::${name} ALIAS vorn_${name})
endfunction()

# vorn_own_headers(<target> <folder>): a program (or a test) whose sources
# include their own headers by path ("bench/Shapes.h") sees its own folder.
function(vorn_own_headers target folder)
  vorn_include_root(root ${folder})
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# vorn_test(<folder> [DEPS <targets>...]): every .cpp of tests/<folder> makes
# one GoogleTest program, registered with CTest test by test, with the
# stricter warnings.
function(vorn_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "test_${folder}: no tests in tests/${folder}/")
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  vorn_own_headers(${exe} tests/${folder})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                                       Threads::Threads)
  vorn_strict_warnings(${exe})
  target_compile_definitions(${exe} PRIVATE VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                            VORN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
