# One CTest entry per GoogleTest suite instead of one per test case. A start of a sanitizer-built test
# program costs about half a second (loading, relocation, the sanitizers' global registration and the
# leak check at exit), which one process per test case paid 1,700 times a run. Each entry runs
# `--gtest_filter=<suite>.*`; a failure's output names the failed test cases.
#
# Like gtest_discover_tests(... DISCOVERY_MODE PRE_TEST), the suites are listed when ctest starts,
# again only after the program was rebuilt.
set(ZEDEVID_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestSuitesAdd.cmake")
# The longest entries' seconds from an earlier run: a first run (a fresh clone has no cost data of its own)
# starts them first instead of leaving one alone at the end.
set(ZEDEVID_TEST_COSTS_FILE "${PROJECT_SOURCE_DIR}/tests/run-costs.txt")

# zedevid_add_test_suites(<target> [WORKING_DIRECTORY dir] [ENVIRONMENT vars...] [FIXTURES_REQUIRED names...]
#                         [RESOURCE_LOCK name [LOCKED_SUITES regex]] [EXCLUDED_SUITES regex])
# RESOURCE_LOCK keeps the suites (those matching LOCKED_SUITES, else all) from running beside any other
# entry that holds the same lock: suites that change state the others read, such as the backend's
# system configuration rows every window watches. EXCLUDED_SUITES are left to entries of their own
# (suites that need a server started around the program).
function(zedevid_add_test_suites target)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY;RESOURCE_LOCK;LOCKED_SUITES;EXCLUDED_SUITES" "ENVIRONMENT;FIXTURES_REQUIRED"
                        ${ARGN})
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  string(CONCAT content
    "set(zedevid_suites_target [==[${target}]==])\n"
    "set(zedevid_suites_program [==[$<TARGET_FILE:${target}>]==])\n"
    "set(zedevid_suites_list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])\n"
    "set(zedevid_suites_working_directory [==[${arg_WORKING_DIRECTORY}]==])\n"
    "set(zedevid_suites_environment [==[${arg_ENVIRONMENT}]==])\n"
    "set(zedevid_suites_fixtures [==[${arg_FIXTURES_REQUIRED}]==])\n"
    "set(zedevid_suites_lock [==[${arg_RESOURCE_LOCK}]==])\n"
    "set(zedevid_suites_locked [==[${arg_LOCKED_SUITES}]==])\n"
    "set(zedevid_suites_excluded [==[${arg_EXCLUDED_SUITES}]==])\n"
    "set(zedevid_suites_costs_file [==[${ZEDEVID_TEST_COSTS_FILE}]==])\n"
    "include([==[${ZEDEVID_TEST_SUITES_SCRIPT}]==])\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
