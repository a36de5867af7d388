# Run by ctest through the include file zedevid_add_test_suites() writes: lists the program's suites
# (when the program is newer than the last list) and adds one test per suite.
if(NOT EXISTS "${zedevid_suites_program}")
  add_test([==[${zedevid_suites_target}_NOT_BUILT]==] [==[${zedevid_suites_target}_NOT_BUILT]==])
  return()
endif()

if(NOT EXISTS "${zedevid_suites_list_file}"
   OR "${zedevid_suites_program}" IS_NEWER_THAN "${zedevid_suites_list_file}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${zedevid_suites_list_file}"
   OR "${zedevid_suites_costs_file}" IS_NEWER_THAN "${zedevid_suites_list_file}")
  execute_process(COMMAND "${zedevid_suites_program}" --gtest_list_tests
    WORKING_DIRECTORY "${zedevid_suites_working_directory}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${zedevid_suites_program} failed (${result}):\n${listing}\n${listing_errors}")
  endif()
  # Only suite names are kept; the comments after parameterised cases may hold list separators.
  string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  # A suite whose every case is disabled runs nothing: it is added as disabled, as its cases were.
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(zedevid_suites_excluded AND suite MATCHES "${zedevid_suites_excluded}")
        set(suite "")
        continue()
      endif()
      list(APPEND suites "${suite}")
      set(enabled_${suite} FALSE)
      set(suite_disabled FALSE)
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        set(suite_disabled TRUE)
      endif()
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([A-Za-z0-9_/]+)")
      # Kept before the next MATCHES, which overwrites CMAKE_MATCH_1.
      set(case "${CMAKE_MATCH_1}")
      if(NOT suite_disabled AND NOT case MATCHES "^DISABLED_")
        set(enabled_${suite} TRUE)
        list(APPEND cases_${suite} "${case}")
      endif()
    endif()
  endforeach()

  # A suite whose cases all skipped (for example without the development backend) counts as skipped;
  # the pattern ends at the end of the output, so a failure or a sanitizer report after it does not match.
  set(skip_pattern "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")
  set(out "")
  # A suite of many cases (a harness run over every indicator kind) is cut into entries of at most this
  # many cases, so that one process does not run for minutes, alone at the end of a run, near its time-out.
  set(chunk_size 20)
  set(entries "")
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} case_count)
    if(NOT case_count GREATER chunk_size)
      list(APPEND entries "${suite}")
      set(entry_name_${suite} "${zedevid_suites_target}:${suite}")
      set(entry_filter_${suite} "${suite}.*")
      set(entry_suite_${suite} "${suite}")
      continue()
    endif()
    set(part 0)
    set(filter "")
    set(in_part 0)
    foreach(case IN LISTS cases_${suite})
      if(in_part EQUAL 0)
        math(EXPR part "${part} + 1")
        set(filter "${suite}.${case}")
      else()
        string(APPEND filter ":${suite}.${case}")
      endif()
      math(EXPR in_part "${in_part} + 1")
      if(in_part EQUAL chunk_size)
        set(in_part 0)
      endif()
      set(entry "${suite}#${part}")
      set(entry_name_${entry} "${zedevid_suites_target}:${suite}:${part}")
      set(entry_filter_${entry} "${filter}")
      set(entry_suite_${entry} "${suite}")
      # ctest reads this file without the project's policies, so no IN_LIST.
      if(NOT seen_${entry})
        set(seen_${entry} TRUE)
        list(APPEND entries "${entry}")
      endif()
    endforeach()
  endforeach()

  # "<entry> <seconds>" lines; a line starting with # is a comment.
  if(EXISTS "${zedevid_suites_costs_file}")
    file(STRINGS "${zedevid_suites_costs_file}" cost_lines REGEX "^[^#]")
    foreach(cost_line IN LISTS cost_lines)
      if(cost_line MATCHES "^([^ ]+) ([0-9.]+)$")
        set("cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
  foreach(entry IN LISTS entries)
    set(name "${entry_name_${entry}}")
    set(suite "${entry_suite_${entry}}")
    string(APPEND out
      "add_test([==[${name}]==] [==[${zedevid_suites_program}]==] [==[--gtest_filter=${entry_filter_${entry}}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${zedevid_suites_working_directory}]==]"
      " SKIP_REGULAR_EXPRESSION [==[${skip_pattern}]==]")
    if(zedevid_suites_environment)
      string(APPEND out " ENVIRONMENT [==[${zedevid_suites_environment}]==]")
    endif()
    if(zedevid_suites_fixtures)
      string(APPEND out " FIXTURES_REQUIRED [==[${zedevid_suites_fixtures}]==]")
    endif()
    if(zedevid_suites_lock)
      if(NOT zedevid_suites_locked OR suite MATCHES "${zedevid_suites_locked}")
        string(APPEND out " RESOURCE_LOCK [==[${zedevid_suites_lock}]==]")
      endif()
    endif()
    if(DEFINED "cost_${name}")
      string(APPEND out " COST ${cost_${name}}")
    endif()
    if(NOT enabled_${suite})
      string(APPEND out " DISABLED TRUE")
    endif()
    string(APPEND out ")\n")
  endforeach()
  file(WRITE "${zedevid_suites_list_file}" "${out}")
endif()
include("${zedevid_suites_list_file}")
