# vorn_library(<name> DIR <folder> [DEPS <targets>...] [EXCLUDE <files>...])
# One library target per source folder, named vorn::<name>. The sources are
# the folder's .cpp files; a folder without any yet gives an interface target,
# so that the layers can be wired before their code exists.
function(vorn_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(sources)
    add_library(vorn_${name} STATIC ${sources})
    target_include_directories(vorn_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(vorn_${name} INTERFACE)
    target_include_directories(vorn_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(vorn::${name} ALIAS vorn_${name})
endfunction()

# vorn_test(<folder> [DEPS <targets>...]): every .cpp of tests/<folder> makes
# one GoogleTest program, registered with CTest test by test.
function(vorn_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                                       Threads::Threads)
  target_compile_definitions(${exe} PRIVATE VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                            VORN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
