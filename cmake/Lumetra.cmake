# Shared build rules: one static library per source folder, headless or views.

set(LUMETRA_QT_GUARDS
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

function(lumetra_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(LUMETRA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE ${LUMETRA_QT_GUARDS})
endfunction()

# lumetra_module(<target> ALIAS <alias> [LIBS ...])
# Compiles every .cpp of the calling folder (not its subfolders).
function(lumetra_module target)
    cmake_parse_arguments(ARG "" "ALIAS" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    lumetra_warnings(${target})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY LUMETRA_MODULES ${target})
endfunction()

# Compiles a folder's English string tables (resources/translations/<prefix>*.en.ts, one file per
# area so that areas never edit the same table) into the resources under :/i18n/.
function(lumetra_translations target prefix)
    file(GLOB ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/translations/${prefix}*.en.ts)
    if(NOT ts_files)
        return()
    endif()
    set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/i18n)
    qt_add_lrelease(${target} TS_FILES ${ts_files} QM_FILES_OUTPUT_VARIABLE qm_files)
    qt_add_resources(${target} ${target}_i18n PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n FILES ${qm_files})
endfunction()

# lumetra_test(<folder-name> LIBS ...): one GoogleTest executable per source folder.
function(lumetra_test name)
    cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A subfolder with its own CMakeLists.txt (tests/export/views) is a test executable of its own.
    file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list_file IN LISTS nested)
        get_filename_component(nested_dir ${list_file} DIRECTORY)
        set(kept)
        foreach(source IN LISTS sources)
            string(FIND "${source}" "${nested_dir}/" at)
            if(NOT at EQUAL 0)
                list(APPEND kept ${source})
            endif()
        endforeach()
        set(sources ${kept})
    endforeach()
    set(target test_${name})
    add_executable(${target} ${sources})
    if(ARG_WIDGETS)
        target_link_libraries(${target} PRIVATE lumetra_test_main_widgets)
    else()
        target_link_libraries(${target} PRIVATE lumetra_test_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        LUMETRA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    lumetra_warnings(${target})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
