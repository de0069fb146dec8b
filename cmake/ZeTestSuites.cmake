# Runs inside ctest: turns one test program into one ctest entry per test suite.
#
# Starting a process per test costs more than most tests take (a program loads its libraries and
# ctest watches each process), so the tests of one suite run in one process, in order. The suite
# list is read from the program itself (--gtest_list_tests) and kept until the program is rebuilt.
#
# Expects ZE_PROGRAM (the test program), ZE_SUITES_FILE (where the entries are kept), ZE_LABELS
# (labels of every entry, may be empty), ZE_EACH_TEST (true: one entry per test instead, for
# programs whose tests each start a display and windows of their own and gain nothing from sharing
# a process) and ZE_E2E_PROPERTIES (the properties of entries labelled e2e, as set_tests_properties
# takes them; see ZE_E2E_TEST_PROPERTIES in ZeLibrary.cmake), ZE_COSTS (name=seconds of the entries
# that run long, see ZE_TEST_COSTS) and ZE_INCLUDE_FILE (the file that sets these).

if(NOT EXISTS "${ZE_SUITES_FILE}" OR "${ZE_PROGRAM}" IS_NEWER_THAN "${ZE_SUITES_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${ZE_SUITES_FILE}" OR "${ZE_INCLUDE_FILE}" IS_NEWER_THAN "${ZE_SUITES_FILE}")
    get_filename_component(program_name "${ZE_PROGRAM}" NAME)
    execute_process(
        COMMAND "${ZE_PROGRAM}" --gtest_list_tests
        TIMEOUT 60
        RESULT_VARIABLE listed
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE listing_errors)
    set(entries "")
    if(NOT listed EQUAL 0)
        # An entry that runs the program whole, so that the failure shows in the test report.
        string(APPEND entries "add_test([==[${program_name}]==] [==[${ZE_PROGRAM}]==])\n")
    else()
        # Suite lines start in the first column and end with a dot (typed suites add a comment).
        string(REPLACE ";" "," listing "${listing}")
        string(REPLACE "\n" ";" lines "${listing}")
        set(names "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
                set(suite "${CMAKE_MATCH_1}")
                if(NOT ZE_EACH_TEST)
                    list(APPEND names "${suite}")
                endif()
            elseif(ZE_EACH_TEST AND line MATCHES "^  ([^ ]+)")
                list(APPEND names "${suite}.${CMAKE_MATCH_1}")
            endif()
        endforeach()
        foreach(name IN LISTS names)
            set(filter "${name}")
            if(NOT ZE_EACH_TEST)
                set(filter "${name}.*")
            endif()
            string(APPEND entries
                "add_test([==[${name}]==] [==[${ZE_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
                "set_tests_properties([==[${name}]==] PROPERTIES"
                " SKIP_REGULAR_EXPRESSION [==[Every test of this run was skipped\\.]==]")
            if(ZE_LABELS)
                string(APPEND entries " LABELS [==[${ZE_LABELS}]==]")
            endif()
            list(FIND ZE_LABELS "e2e" e2e_label)
            if(NOT e2e_label EQUAL -1)
                string(APPEND entries " ${ZE_E2E_PROPERTIES}")
            endif()
            foreach(cost IN LISTS ZE_COSTS)
                if(cost MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
                    string(APPEND entries " COST ${CMAKE_MATCH_2}")
                endif()
            endforeach()
            string(APPEND entries ")\n")
        endforeach()
    endif()
    file(WRITE "${ZE_SUITES_FILE}" "${entries}")
endif()
include("${ZE_SUITES_FILE}")
