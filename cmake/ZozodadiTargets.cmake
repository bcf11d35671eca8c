# Shared settings for every library, executable and test of the project.

function(zozodadi_module_enabled name out)
  if(ZOZODADI_MODULES STREQUAL "all" OR "${name}" IN_LIST ZOZODADI_MODULES)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Compile settings every target of ours carries.
function(zozodadi_target_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS
                                                QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC ON)
endfunction()

# zozodadi_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included relative to src/.
function(zozodadi_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zozodadi_target_settings(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # Its includes are checked against the rooms it links (ZozodadiRooms.cmake).
  set_property(GLOBAL APPEND PROPERTY ZOZODADI_LIBRARIES ${name})
endfunction()

# zozodadi_add_test(<name> SOURCES ... [LIBS ...] [ENVIRONMENT ...] [TIMEOUT s] [LABELS ...]
#                   [LAUNCHER <command> ...])
# One QtTest executable registered with CTest, run headless; through
# LAUNCHER's command when given (the test's path follows its arguments).
function(zozodadi_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS;LAUNCHER" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${ARG_SOURCES})
  zozodadi_target_settings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ZOZODADI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ZOZODADI_BUILD_DIR="${PROJECT_BINARY_DIR}"
    ZOZODADI_APP_DIR="${ZOZODADI_APP_DIR}")
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  # Tests read the fonts, artwork and icons the build renders into the
  # application folder, so those come first.
  if(TARGET zozodadi_resources)
    add_dependencies(${name} zozodadi_resources)
  endif()
  if(ARG_LAUNCHER)
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The sanitizers make a test several times slower: its time limits, and
  # QtTest's own for each test function (5 minutes), grow with it.
  set(_sanitized_environment "")
  if(ZOZODADI_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    set(_sanitized_environment "QTEST_FUNCTION_TIMEOUT=1200000;")
  endif()
  # The pictures the views keep in the user's cache go to the build tree's.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${_sanitized_environment}QT_QPA_PLATFORM=offscreen;XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-cache;${ARG_ENVIRONMENT}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# zozodadi_add_test_at_double_density(<name> [<test function> ...])
# Runs the test <name> a second time on a screen of twice the pixel density
# (QT_SCALE_FACTOR=2), only the named test functions if any are given, so
# that its review grabs are also written at 2x (ReviewGrab::grabOnScreen
# names them "<name>@2x").
function(zozodadi_add_test_at_double_density name)
  add_test(NAME ${name}@2x COMMAND ${name} ${ARGN})
  get_test_property(${name} ENVIRONMENT _environment)
  get_test_property(${name} TIMEOUT _timeout)
  set_tests_properties(${name}@2x PROPERTIES
    TIMEOUT ${_timeout}
    ENVIRONMENT "${_environment};QT_SCALE_FACTOR=2")
endfunction()
