# Settings every target shares: language level, warnings, Qt defines, version.
add_library(corvelle_common INTERFACE)
target_compile_features(corvelle_common INTERFACE cxx_std_17)
target_compile_options(corvelle_common INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(corvelle_common INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# Sanitizers come from the option or from plain compiler flags
# (-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined"). Either way the build
# knows (no static links; the settings below go into every program), and the
# option's flags are not added on top of the ones given.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _cv_build_type)
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_cv_build_type}} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize=")
  set(CORVELLE_SANITIZE ON)
elseif(CORVELLE_SANITIZE)
  target_compile_options(corvelle_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(corvelle_common INTERFACE -fsanitize=address,undefined)
endif()
if(CORVELLE_SANITIZE)
  # A sanitizer's report ends a program with this code, one no program of the
  # suite ends with, so a test's check of a child's exit code tells the
  # report from the program's own failure (tests/support/cvsanitizer.h).
  set(CV_SANITIZER_EXITCODE 99)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt _cv_lsan)
  string(REGEX REPLACE "#[^\n]*\n" "" CV_LSAN_SUPPRESSIONS "${_cv_lsan}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cvsanitizerdefaults.cpp.in
    ${CMAKE_BINARY_DIR}/generated/cvsanitizerdefaults.cpp @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt)
  target_sources(corvelle_common INTERFACE ${CMAKE_BINARY_DIR}/generated/cvsanitizerdefaults.cpp)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/cvversion.h.in ${CMAKE_BINARY_DIR}/generated/cvversion.h @ONLY)
target_include_directories(corvelle_common INTERFACE ${CMAKE_BINARY_DIR}/generated)

# cv_add_test(<name> SOURCES ... LIBS ... [GUI] [LABELS ...] [FIXTURES ...])
# Every test runs with HOME and the XDG folders pointed at a fresh folder of its
# own under the build tree, so no test ever touches the user's settings or data.
function(cv_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE corvelle_common Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    CORVELLE_BIN_DIR="${CORVELLE_BIN_DIR}"
    CORVELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVELLE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(args)
  if(T_GUI)
    set(args -platform offscreen)
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args})
  set(home "${CMAKE_BINARY_DIR}/testhome/${name}")
  set(environment "HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  set(timeout 600)
  if(CORVELLE_SANITIZE)
    # Sanitized programs run several times slower: a test function that
    # starts real programs can pass Qt Test's 300 s limit on a loaded machine.
    string(APPEND environment ";QTEST_FUNCTION_TIMEOUT=900000")
    set(timeout 1800)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    FIXTURES_REQUIRED "${T_FIXTURES}"
    LABELS "${T_LABELS}"
    TIMEOUT ${timeout})
  file(MAKE_DIRECTORY "${home}/data" "${home}/config" "${home}/cache" "${home}/run")
endfunction()
