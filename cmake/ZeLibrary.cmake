# Helpers that turn one source folder into one static library, and one test folder into one test program.

# ze_write_if_changed(<file> <content>): writes generated sources only when they change, so that a
# new configure does not rebuild them.
function(ze_write_if_changed path content)
    set(old "")
    if(EXISTS "${path}")
        file(READ "${path}" old)
    endif()
    if(NOT old STREQUAL content)
        file(WRITE "${path}" "${content}")
    endif()
endfunction()

# ze_add_kernel_tiers(<sources-var> <pch-targets-var> <tier-sources...>): each vector-kernel tier source
# (<Family>_Tiers.inl) is compiled twice, as the Base and AVX2 copies of its kernels, and a third time
# as the AVX512 copy when it starts with "// Kernel tiers: Base, AVX2 and AVX512" (see
# kernels/ZeKernelDispatch.h). Base needs nothing beyond x86-64; AVX2 is built for AVX2, FMA and
# BMI2, and an AVX512 copy also for AVX-512F and VL, both with vectors of at most 256 bits. Still no
# -march and no fast-math: every copy computes the same bits. <pch-targets-var> receives the targets that make the tiers' precompiled headers.
function(ze_add_kernel_tiers sources_var pch_targets_var)
    set(generated "")
    set(pch_targets "")
    foreach(tier_source IN LISTS ARGN)
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${tier_source}")
        string(MAKE_C_IDENTIFIER "${rel}" id)
        # The AVX512 level binds the AVX2 copy (ZE_KERNEL), unless the family has a copy of its own
        # (ZE_KERNEL_OWN_AVX512) and says so at the top of its tier source.
        file(STRINGS "${tier_source}" own_avx512 LIMIT_COUNT 1 REGEX "^// Kernel tiers: Base, AVX2 and AVX512$")
        set(tiers Base AVX2)
        if(own_avx512)
            list(APPEND tiers AVX512)
        endif()
        foreach(tier IN LISTS tiers)
            set(tu "${PROJECT_BINARY_DIR}/kernel_tiers/${id}_${tier}.cpp")
            ze_write_if_changed("${tu}" "#define ZE_TIER ${tier}\n#include \"${rel}\"\n")
            set(options -O3 -fno-math-errno -Wno-psabi)
            if(NOT tier STREQUAL "Base")
                list(APPEND options -mavx2 -mfma -mbmi2)
            endif()
            if(tier STREQUAL "AVX512")
                # EVEX encodings of the same 256-bit vectors: 32 registers instead of 16, masks and
                # two-source permutes, no 512-bit vector (and so no change of the clock).
                list(APPEND options -mavx512f -mavx512vl -mprefer-vector-width=256)
            endif()
            # A tier copy is compiled for other instructions than the library's precompiled header;
            # half of its time would still be parsing <atomic> and the intrinsics headers, so each
            # tier has a precompiled header of its own, made with the same options.
            set(depends "${tier_source}")
            if(ZE_PRECOMPILED_HEADERS AND NOT tier IN_LIST ZE_KERNEL_TIERS_WITHOUT_PCH)
                ze_shared_pch(ze_kernel_tier_pch_${tier} "${ZE_KERNEL_TIER_HEADERS}" "${options}")
                get_target_property(pch_dir ze_kernel_tier_pch_${tier} BINARY_DIR)
                set(pch "${pch_dir}/CMakeFiles/ze_kernel_tier_pch_${tier}.dir/cmake_pch.hxx")
                if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
                    # clang makes "<header>.pch" and takes it only when told (as CMake tells it).
                    list(APPEND options -Xclang -include-pch -Xclang "${pch}.pch" -Xclang -include -Xclang "${pch}")
                    list(APPEND depends "${pch}.pch")
                else()
                    list(APPEND options -Winvalid-pch -include "${pch}")
                    list(APPEND depends "${pch}.gch")
                endif()
                list(APPEND pch_targets ze_kernel_tier_pch_${tier})
            endif()
            set_source_files_properties("${tu}" PROPERTIES COMPILE_OPTIONS "${options}" OBJECT_DEPENDS "${depends}"
                                                           SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
            list(APPEND generated "${tu}")
        endforeach()
    endforeach()
    set(${sources_var} ${${sources_var}} ${generated} PARENT_SCOPE)
    list(REMOVE_DUPLICATES pch_targets)
    set(${pch_targets_var} ${pch_targets} PARENT_SCOPE)
endfunction()

# Tiers whose copies compile without a precompiled header: one made for a single copy or two costs
# more than it saves (the AVX512 tier's header takes about 2.5 s; the one copy it serves gains 0.6 s).
set(ZE_KERNEL_TIERS_WITHOUT_PCH AVX512)

# The standard headers every kernel tier copy reaches.
set(ZE_KERNEL_TIER_HEADERS <atomic> <cstdint> <cstring> <immintrin.h> <numbers> <type_traits>)

# ze_shared_pch(<name> <headers> <options> [<libraries>...]): one precompiled header, made once by an
# object library of its own, that every target compiled with the same options reuses.
function(ze_shared_pch name headers options)
    if(TARGET ${name})
        return()
    endif()
    set(source "${PROJECT_BINARY_DIR}/placeholder/${name}.cpp")
    ze_write_if_changed("${source}" "// The precompiled header ${name} is made for this file.\n")
    add_library(${name} OBJECT "${source}")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE ${options})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# The configure-time scripts need only Python's standard library: without the site start-up (-S)
# each of the seventy runs starts in a fifth of the time.
set(ZE_PYTHON "${Python3_EXECUTABLE}" -S)

# ze_unity_build(<target>): compiles the target's sources in batches (unity build), where most of a
# file's cost is parsing the headers it shares with its neighbours. Header checks never use it: each
# header must compile alone.
# scripts/unity_batches.py chooses the batches, so that names two files each keep to themselves (in
# an unnamed namespace, or static) never meet in one batch; a file that leaks a macro or a
# using-directive into what follows is compiled alone. The batches are chosen again at each
# configure: a clash that an edit brings into an existing batch shows as a redefinition, and
# running cmake again moves the files apart. BATCH sets the files per batch (ZE_UNITY_BATCH without it).
# The batches are chosen at the end of the folder's CMakeLists.txt, so that the files a later
# target_sources adds share them too (a file outside every batch is compiled alone, paying for all
# its headers itself). Generated files stay outside: they need not exist yet.
function(ze_unity_build target)
    cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
    if(NOT ZE_UNITY_BUILD)
        return()
    endif()
    set(batch_size ${ZE_UNITY_BATCH})
    if(ARG_BATCH)
        set(batch_size ${ARG_BATCH})
    endif()
    # A deferred call expands its arguments when it runs: the values are written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL ze_unity_batches [[${target}]] [[${batch_size}]])")
endfunction()

# ze_unity_batches(<target> <batch size>): the deferred part of ze_unity_build.
function(ze_unity_batches target batch_size)
    get_target_property(all_sources ${target} SOURCES)
    set(sources "")
    foreach(source IN LISTS all_sources)
        get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(generated "${source}" GENERATED)
        if(source MATCHES "\\.cpp$" AND NOT skip AND NOT generated)
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
            endif()
            list(APPEND sources "${source}")
        endif()
    endforeach()
    set(plan "${PROJECT_BINARY_DIR}/unity/${target}.txt")
    set(kind "")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(kind --program)
    endif()
    execute_process(COMMAND ${ZE_PYTHON} "${PROJECT_SOURCE_DIR}/scripts/unity_batches.py"
                            --batch ${batch_size} ${kind} --root "${PROJECT_SOURCE_DIR}"
                            --cache "${PROJECT_BINARY_DIR}/unity/headers.json" --output "${plan}" ${sources}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Choosing the unity batches of ${target} failed")
    endif()
    file(STRINGS "${plan}" lines)
    foreach(line IN LISTS lines)
        list(GET line 0 source)
        list(GET line 1 batch)
        if(batch STREQUAL "-")
            set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        else()
            set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "batch${batch}")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC warns of types with internal linkage used by classes in included files, meant for
    # headers; a batch includes its source files, whose fixtures may be file-local.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# The standard headers a library's precompiled header holds: those the core's headers and most
# sources include.
set(ZE_STANDARD_HEADERS <algorithm> <array> <atomic> <cmath> <cstdint> <cstdlib> <cstring> <functional>
    <limits> <memory> <mutex> <new> <optional> <string> <type_traits> <utility> <vector>)

# ze_add_library(<name> FOLDER <dir> [EXCLUDE <sub-folders...>] [DEPS <targets...>])
# Every .cpp below the folder is a source; every .h is compiled alone once (header check); every
# *_Tiers.inl is compiled once per kernel tier (ze_add_kernel_tiers). Sub-folders named in EXCLUDE
# belong to a library of their own.
function(ze_add_library name)
    cmake_parse_arguments(ARG "" "FOLDER" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp")
    file(GLOB_RECURSE tier_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*_Tiers.inl")
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*.h")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        foreach(list_var sources tier_sources headers)
            list(FILTER ${list_var} EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/${excluded}/")
        endforeach()
    endforeach()
    ze_add_kernel_tiers(sources tier_pch_targets ${tier_sources})
    if(NOT sources)
        # A folder whose classes are still all inline still makes a library others can link.
        set(placeholder "${PROJECT_BINARY_DIR}/placeholder/${name}.cpp")
        if(NOT EXISTS "${placeholder}")
            file(WRITE "${placeholder}" "// ${name} has no compiled sources yet.\n")
        endif()
        set(sources "${placeholder}")
    endif()
    add_library(${name} STATIC ${sources} ${headers})
    # Headers are included by their path from the framework's root, in the source tree as where
    # they are installed (include/ZeLibrary).
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>"
                                              "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/ZeLibrary>")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # The name another project links, the same whether it adds this tree (add_subdirectory) or finds
    # the installed package (find_package(ZeLibrary CONFIG)).
    add_library(ZeLibrary::${name} ALIAS ${name})
    if(ZE_INSTALL)
        install(TARGETS ${name} EXPORT ZeLibraryTargets ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
    endif()
    # Two thirds of a typical source's compile time is parsing the standard library headers that the
    # core's headers bring in: parse them once per library. Only the sources use it; the header
    # checks below still compile every header with nothing before it.
    if(ZE_PRECOMPILED_HEADERS)
        ze_shared_pch(ze_standard_pch "${ZE_STANDARD_HEADERS}" "")
        target_precompile_headers(${name} REUSE_FROM ze_standard_pch)
    endif()
    if(tier_pch_targets)
        add_dependencies(${name} ${tier_pch_targets})
    endif()
    ze_unity_build(${name} BATCH ${ZE_LIBRARY_UNITY_BATCH})

    if(ZE_HEADER_CHECK AND headers)
        set(check_sources "")
        foreach(header IN LISTS headers)
            file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${header}")
            string(MAKE_C_IDENTIFIER "${rel}" id)
            set(tu "${PROJECT_BINARY_DIR}/header_check/${id}.cpp")
            ze_write_if_changed("${tu}" "#include \"${rel}\"\n")
            list(APPEND check_sources "${tu}")
        endforeach()
        add_library(${name}_header_check OBJECT ${check_sources})
        target_link_libraries(${name}_header_check PRIVATE ${name})
        # A header check only needs the compiler's errors and warnings: parse, generate no code (see
        # cmake/ze_header_check.sh). A check starts from a precompiled tier of standard headers when
        # that gives the same result as compiling the header alone; scripts/header_check_tiers.py
        # chooses the tier at configure time, from what the header includes.
        set_target_properties(${name}_header_check PROPERTIES CXX_COMPILER_LAUNCHER
                              "${PROJECT_SOURCE_DIR}/cmake/ze_header_check.sh")
        if(ZE_PRECOMPILED_HEADERS)
            ze_header_check_tiers(tier_list)
            set(plan "${PROJECT_BINARY_DIR}/header_check/${name}.txt")
            # What a standard header reaches depends on the language level and the predefined macros.
            string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
            separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
            execute_process(COMMAND ${ZE_PYTHON} "${PROJECT_SOURCE_DIR}/scripts/header_check_tiers.py"
                                    --root "${PROJECT_SOURCE_DIR}" --tiers "${tier_list}"
                                    --cache "${PROJECT_BINARY_DIR}/header_check/system_headers.json"
                                    --output "${plan}" ${headers}
                                    -- "${CMAKE_CXX_COMPILER}" -std=c++${CMAKE_CXX_STANDARD} -D_REENTRANT ${flags}
                            RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "Choosing the header check tiers of ${name} failed")
            endif()
            file(STRINGS "${plan}" lines)
            foreach(line IN LISTS lines)
                list(GET line 0 header)
                list(GET line 1 pch)
                if(NOT pch STREQUAL "-")
                    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${header}")
                    string(MAKE_C_IDENTIFIER "${rel}" id)
                    # A target dependency would order the check only after what the tier's own compile
                    # needs, not after the tier itself: the check depends on the precompiled file.
                    set_source_files_properties("${PROJECT_BINARY_DIR}/header_check/${id}.cpp" PROPERTIES
                                                COMPILE_OPTIONS "-include;${pch}" OBJECT_DEPENDS "${pch}.gch")
                endif()
            endforeach()
        endif()
    endif()
endfunction()

# The precompiled tiers of the header checks, the largest first, each a list of headers: a name with
# a "/" is a project header (with everything it includes), any other a standard header. A check takes
# the first tier whose headers it reaches by itself (see scripts/header_check_tiers.py). The standard
# tiers are chosen by how many of the project's headers reach all of them; the project tiers hold
# the most included of the heavy headers, whose parsing took most of the time of the checks that
# reach them (the plug-in, its parameters and the control tree).
set(ZE_HEADER_CHECK_TIER_plugin plugin/core/ZeAudioPlugin.h)
set(ZE_HEADER_CHECK_TIER_control gui/ZeControl.h)
set(ZE_HEADER_CHECK_TIER_parameter plugin/parameters/ZeParameter.h)
set(ZE_HEADER_CHECK_TIER_0 string memory functional vector atomic mutex)
set(ZE_HEADER_CHECK_TIER_1 string memory functional vector)
set(ZE_HEADER_CHECK_TIER_2 string memory)
set(ZE_HEADER_CHECK_TIER_3 string)
set(ZE_HEADER_CHECK_TIERS plugin control parameter 0 1 2 3)

# ze_header_check_tiers(<out-var>): makes the tiers once and sets <out-var> to the file that lists
# them for the launcher (empty without precompiled headers: every header is then compiled alone).
function(ze_header_check_tiers out_var)
    set(list_file "${PROJECT_BINARY_DIR}/header_check/tiers.txt")
    set(${out_var} "${list_file}" PARENT_SCOPE)
    get_property(made GLOBAL PROPERTY ze_header_check_tiers_made)
    if(made)
        return()
    endif()
    set_property(GLOBAL PROPERTY ze_header_check_tiers_made TRUE)
    set(lines "")
    if(ZE_PRECOMPILED_HEADERS)
        foreach(tier IN LISTS ZE_HEADER_CHECK_TIERS)
            set(headers "")
            foreach(header IN LISTS ZE_HEADER_CHECK_TIER_${tier})
                if(header MATCHES "/")
                    list(APPEND headers "${PROJECT_SOURCE_DIR}/${header}")
                else()
                    list(APPEND headers "<${header}>")
                endif()
            endforeach()
            ze_shared_pch(ze_header_check_tier_${tier} "${headers}" "")
            list(JOIN ZE_HEADER_CHECK_TIER_${tier} " " names)
            string(APPEND lines "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/ze_header_check_tier_${tier}.dir/cmake_pch.hxx ${names}\n")
        endforeach()
    endif()
    ze_write_if_changed("${list_file}" "${lines}")
endfunction()

# ze_test_installs_editors(<target> <kit> <header>): the test program installs one object of the
# editor kit class it names, declared in the header (ZeModulationEditorKit in
# "modulation/editors/ZeModulationEditorKit.h", ZeHostingEditorKit, ZeCustomGUIKit, or a test kit
# derived from one), before its first test, as a program that shows plug-in editors does at its start.
function(ze_test_installs_editors target kit header)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/ZeEditorInstallation.cpp")
    target_compile_definitions(${target} PRIVATE ZE_TEST_EDITOR_KIT=${kit} ZE_TEST_EDITOR_KIT_HEADER="${header}")
endfunction()

# ze_test_program(<target>): the compile options every test program shares.
function(ze_test_program target)
    target_link_libraries(${target} PRIVATE GTest::gtest ze_test_main)
    # Most of a test file's compile time is GoogleTest's header, the debug information of its
    # templates and generating its test bodies: parse the header once per program, keep line tables
    # only (enough for backtraces and for stepping through a failing test) and leave test code
    # unoptimised (-O0 compiles a batch of assertion-heavy test files in a sixth less time than -Og,
    # and less than half of -O1's). The code under test is built with the libraries' own flags.
    set(options $<$<CONFIG:RelWithDebInfo>:-g1> $<$<CONFIG:RelWithDebInfo>:-O0>)
    # With the header precompiled, GCC 12 no longer treats the standard library's inlined
    # std::string copies as system-header code and reports its known false positives there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        list(APPEND options -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
    target_compile_options(${target} PRIVATE ${options})
    ze_shared_pch(ze_test_pch <gtest/gtest.h> "${options}" GTest::gtest)
    target_precompile_headers(${target} REUSE_FROM ze_test_pch)
    ze_unity_build(${target})
endfunction()

# What every end-to-end entry (label e2e) carries:
# - a limit of three minutes: a test that waits for a window which never comes fails then, instead
#   of holding a CI worker for the whole run's per-test limit;
# - one of the "displays" that test.sh counts out in its resource file: these entries mostly wait
#   (on Xvfb, xdotool, a program's start and its windows), so test.sh runs more entries than there
#   are cores, but never more e2e entries at once than it has displays;
# - a cost that starts them before the entries that only compute, which then fill the cores while
#   the e2e entries wait (without it a cold run ends on the longest e2e entries, cores idle).
set(ZE_E2E_TEST_PROPERTIES TIMEOUT 180 RESOURCE_GROUPS displays:1 COST 1000)

# The entries that compute for seconds, with about their seconds on two busy cores. ctest starts the
# costliest entries first; without a cost (as in a fresh build folder, before ctest has kept the
# times of a run in its CTestCostData.txt) an entry starts in its place in the list, and a run whose
# last entries are long ones ends with the other cores idle. The e2e entries still go first.
set(ZE_TEST_COSTS ZeLayoutScale=15 ZeStringNumberTest=16 ZePluginOnlineTest=11 ZeHTTPServerTest=10
    ZeLargeResourceWriter=7 ZeAlgorithmKinds=7 StyleEditorWindow=6 ZeFLACSignerTest=5 PainterSection=5
    ZeFontSelector=4 SectionPreviews=4 AllImagesFile=4 ZeOnlinePresetExchangeTest=4 TestWindows=4
    ZeDocumentationGeneratorTest=4 ZeFileDialogsTest=4 ZeMultiPrecisionTest=3 ZeEnvelopeStoreTest=3
    ZeAlgorithmPitch=3 ZePresetBrowserTest=3
    # The longest e2e entries go first among the e2e entries (their cost is above theirs, 1000).
    ZeEditorE2E.PagesKeepTheWindowsSizeAndEscapeLeavesTheEditorOpen=1040
    ZeEditorTourE2E.InOpenGLEveryPageIsWalkedAndWhatWasChangedComesBackAfterARestart=1027
    ZeEditorTourE2E.InSoftwareDrawingEveryPageIsWalkedAndWhatWasChangedComesBackAfterARestart=1027
    ZeEditE2E.DesignerKnobSettingsGoToAllKnobsAndIntoTheExport=1029
    ZeEditE2E.DesignerCreatesItemsFromTheDeviceAndExportsItsGUI=1020
    ZeEditorE2E.DistributeNormalGivesTheButtonImageSevenPaintersWithTheSettingsOfNormal=1017
    ZeEnvelopeEditorE2E.DragMenuDistributeAndCsvRoundTrip=1012
    ZeColorPickerE2E.TheButtonOpensThePickerAndTakesTheTypedColourOnOk=1011)

# ze_add_test_suites(<target> [EACH_TEST] [LABELS <labels...>]): one ctest entry per test suite of the
# program (per test with EACH_TEST), read from the program when ctest starts (see ZeTestSuites.cmake).
# End-to-end programs (label e2e) get an entry per test: each test starts a display of its own.
function(ze_add_test_suites target)
    cmake_parse_arguments(ARG "EACH_TEST" "" "LABELS" ${ARGN})
    set(each_test ${ARG_EACH_TEST})
    if("e2e" IN_LIST ARG_LABELS)
        set(each_test ON)
    endif()
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    if(each_test)
        set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
    endif()
    list(JOIN ZE_E2E_TEST_PROPERTIES " " e2e_properties)
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(ZE_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(ZE_INCLUDE_FILE [==[${include_file}]==])
set(ZE_COSTS [==[${ZE_TEST_COSTS}]==])
set(ZE_SUITES_FILE [==[${suites_file}]==])
set(ZE_LABELS [==[${ARG_LABELS}]==])
set(ZE_EACH_TEST ${each_test})
set(ZE_E2E_PROPERTIES [==[${e2e_properties}]==])
if(EXISTS \"\${ZE_PROGRAM}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/ZeTestSuites.cmake]==])
else()
    add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# ze_add_test_folder(<folder> DEPS <targets...> [EXCLUDE <files...>]): tests/<folder>/*.cpp and the
# .cpp files of its theme sub-folders become the program ze_<folder>_tests. Sub-folders named e2e
# (real windows), programs (helper programs the tests start) and gl (OpenGL on a display) hold
# programs of their own; the files named in EXCLUDE (relative to the folder) belong to a library of
# their own that the program links.
function(ze_add_test_folder folder)
    cmake_parse_arguments(ARG "" "" "DEPS;LABELS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "/(e2e|programs|gl)/")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded}")
    endforeach()
    set(target ze_${folder}_tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock)
    ze_test_program(${target})
    ze_add_test_suites(${target} LABELS ${ARG_LABELS})
endfunction()

# ze_add_program_resources(<target>): a program on the framework finds its resources in the file
# named after it beside it ("<program>.zerf", the framework's resource file with the built-in style),
# and the custom GUI designer's starter data in "Data/GUI.zerf" beside it: both are copied there
# after each build of the program. The package configuration (cmake/ZeLibraryConfig.cmake.in)
# defines the same function over the installed files.
function(ze_add_program_resources target)
    get_property(resource_file GLOBAL PROPERTY ze_resource_file)
    get_property(gui_data_file GLOBAL PROPERTY ze_gui_data_file)
    add_dependencies(${target} ze_resources)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${resource_file}" "$<TARGET_FILE:${target}>.zerf"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_FILE_DIR:${target}>/Data"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${gui_data_file}" "$<TARGET_FILE_DIR:${target}>/Data/GUI.zerf"
        VERBATIM)
endfunction()
