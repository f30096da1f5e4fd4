# Helpers shared by the folders' CMakeLists.

find_package(GTest REQUIRED)
include(GoogleTest)

# Targets the replay matrix and the fuzz run build in their reduced builds.
add_custom_target(replay_checks)
add_custom_target(fuzz_all)

# vorkat_test(NAME sources... LIBS libs...): one GoogleTest executable, registered with CTest.
# Tests find the source tree, the build tree and the ready game folder through these definitions.
function(vorkat_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VORKAT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VORKAT_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VORKAT_GAME_DIR="${PROJECT_BINARY_DIR}/game")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests-bin)
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  # Window tests drive a private X server each with timed input: one at a time, so a loaded
  # machine does not starve them.
  if("window" IN_LIST T_LABELS)
    list(APPEND props RESOURCE_LOCK x_server)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES ${props})
endfunction()

# vorkat_program(NAME sources... LIBS libs...): a program of the system, built into the ready game folder.
function(vorkat_program name)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/game)
endfunction()

# vorkat_console_program(NAME sources... LIBS libs...): a program that never opens a window or the
# audio device. Its backend is the console stand-in, so the window libraries are not even loaded.
function(vorkat_console_program name)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  vorkat_program(${name} ${P_UNPARSED_ARGUMENTS} LIBS platform_console ${P_LIBS})
  target_link_options(${name} PRIVATE LINKER:--as-needed)
endfunction()

# vorkat_fuzz(NAME sources... LIBS libs...): a libFuzzer target, only in a clang build with VORKAT_FUZZ.
function(vorkat_fuzz name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  if(VORKAT_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${F_UNPARSED_ARGUMENTS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz-bin)
    add_dependencies(fuzz_all ${name})
  endif()
endfunction()

# Adds each subfolder of the current folder that has a CMakeLists.txt, in name order:
# a piece appears in the build as its code arrives.
macro(vorkat_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
