# Shared build rules: one static library per source folder, headless or views.

set(LUMETRA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT LUMETRA_SOURCE_ROOT)
    set(LUMETRA_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)
endif()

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

# lumetra_module(<target> ALIAS <alias> [VIEWS] [LIBS ...])
# Compiles every .cpp of the calling folder (not its subfolders). VIEWS marks a library that draws;
# the folder must be one of the layers declared with lumetra_layers. LIBS is the one place a
# module names the modules it uses: they are linked PUBLIC, so the module may include them and
# what they declare in turn, and nothing else of src/.
function(lumetra_module target)
    cmake_parse_arguments(ARG "VIEWS" "ALIAS" "LIBS" ${ARGN})
    file(RELATIVE_PATH folder ${LUMETRA_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    get_property(layers GLOBAL PROPERTY LUMETRA_LAYERS)
    if(NOT folder IN_LIST layers)
        message(FATAL_ERROR "${target}: the folder ${folder} is not in the layer list (src/CMakeLists.txt)")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${LUMETRA_SOURCE_ROOT})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES LUMETRA_FOLDER ${folder} LUMETRA_VIEWS "${ARG_VIEWS}"
        LUMETRA_LIBS "${ARG_LIBS}")
    lumetra_warnings(${target})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY LUMETRA_MODULES ${target})
endfunction()

# lumetra_layers(<folder> ...): the layers of src/, lowest first, declared once. A folder may
# include and link only itself and the folders before it that its LIBS declare, directly or
# through a declared module's own LIBS; a headless folder uses no views folder. Both checks below
# read this list; the include check gets it, with each folder's allowed folders, through
# layers.txt.
macro(lumetra_layers)
    set_property(GLOBAL PROPERTY LUMETRA_LAYERS ${ARGN})
    foreach(layer_folder IN ITEMS ${ARGN})
        add_subdirectory(${layer_folder})
    endforeach()
    lumetra_check_layers()
endmacro()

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

# lumetra_beside_typesetter(<target>): the formulas of a program built here are typeset by the
# helper the application finds in its own folder, so the program gets it beside itself.
function(lumetra_beside_typesetter target)
    add_dependencies(${target} lumetra-typesetter)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:lumetra-typesetter>
            $<TARGET_FILE_DIR:${target}>/lumetra-typesetter
        VERBATIM)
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
        lumetra_beside_typesetter(${target})
    else()
        target_link_libraries(${target} PRIVATE lumetra_test_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        LUMETRA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        LUMETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    lumetra_warnings(${target})
    # Tests without widgets also run under the sanitizers in CI (ctest -L headless).
    if(ARG_WIDGETS)
        set(labels widgets)
    else()
        set(labels headless)
        set_property(GLOBAL APPEND PROPERTY LUMETRA_HEADLESS_TESTS ${target})
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${labels})
endfunction()

function(lumetra_rank target out)
    get_property(layers GLOBAL PROPERTY LUMETRA_LAYERS)
    get_target_property(folder ${target} LUMETRA_FOLDER)
    list(FIND layers ${folder} rank)
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

# The modules among <links>, aliases resolved; generator expressions ($<LINK_ONLY:…>, which
# CMake writes for the private links of a static library) are no include path and are skipped.
function(lumetra_linked_modules out)
    get_property(modules GLOBAL PROPERTY LUMETRA_MODULES)
    set(found)
    foreach(link IN LISTS ARGN)
        if(NOT link OR NOT TARGET ${link})
            continue()
        endif()
        get_target_property(real ${link} ALIASED_TARGET)
        if(NOT real)
            set(real ${link})
        endif()
        if(real IN_LIST modules)
            list(APPEND found ${real})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The folders whose headers <target> may include: the modules it links, then, as CMake passes
# include paths on, everything those modules link publicly, to the end of the chain.
function(lumetra_allowed_folders target out)
    get_target_property(links ${target} LINK_LIBRARIES)
    lumetra_linked_modules(pending ${links})
    set(seen)
    while(pending)
        list(POP_FRONT pending module)
        if(module IN_LIST seen OR module STREQUAL target)
            continue()
        endif()
        list(APPEND seen ${module})
        get_target_property(public ${module} INTERFACE_LINK_LIBRARIES)
        lumetra_linked_modules(next ${public})
        list(APPEND pending ${next})
    endwhile()
    set(folders)
    foreach(module IN LISTS seen)
        get_target_property(folder ${module} LUMETRA_FOLDER)
        list(APPEND folders ${folder})
    endforeach()
    list(SORT folders)
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Fails the configuration when a module links a module its LIBS do not name, a module of a higher
# layer, or, headless, a drawing Qt module or a views module; then writes the layer list with
# each folder's allowed folders for the include check, which runs on every build (target
# layer_includes).
function(lumetra_check_layers)
    set(drawing Qt6::Widgets Qt6::WebEngineWidgets Qt6::Charts Qt6::SvgWidgets Qt6::OpenGLWidgets
        Qt6::PdfWidgets Qt6::QuickWidgets)
    get_property(modules GLOBAL PROPERTY LUMETRA_MODULES)
    get_property(layers GLOBAL PROPERTY LUMETRA_LAYERS)
    foreach(target IN LISTS modules)
        get_target_property(views ${target} LUMETRA_VIEWS)
        lumetra_rank(${target} rank)
        get_target_property(declared_libs ${target} LUMETRA_LIBS)
        lumetra_linked_modules(declared ${declared_libs})
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links interface)
            if(NOT link OR NOT TARGET ${link})
                continue()
            endif()
            get_target_property(real ${link} ALIASED_TARGET)
            if(NOT real)
                set(real ${link})
            endif()
            if(NOT views AND real IN_LIST drawing)
                message(FATAL_ERROR "Headless target ${target} links ${real}")
            endif()
            if(real IN_LIST modules AND NOT real STREQUAL target)
                lumetra_rank(${real} linked_rank)
                get_target_property(linked_folder ${real} LUMETRA_FOLDER)
                if(NOT linked_rank LESS rank)
                    message(FATAL_ERROR
                        "Target ${target} links ${real} of the higher layer ${linked_folder}")
                endif()
                get_target_property(linked_views ${real} LUMETRA_VIEWS)
                if(NOT views AND linked_views)
                    message(FATAL_ERROR "Headless target ${target} links the views target ${real}")
                endif()
                if(NOT real IN_LIST declared)
                    message(FATAL_ERROR
                        "Target ${target} links ${real}, which its LIBS do not declare")
                endif()
            endif()
        endforeach()
    endforeach()
    set(manifest "")
    foreach(folder IN LISTS layers)
        set(kind headless)
        set(allowed)
        foreach(target IN LISTS modules)
            get_target_property(target_folder ${target} LUMETRA_FOLDER)
            if(target_folder STREQUAL folder)
                get_target_property(views ${target} LUMETRA_VIEWS)
                if(views)
                    set(kind views)
                endif()
                lumetra_allowed_folders(${target} target_allowed)
                list(APPEND allowed ${target_allowed})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES allowed)
        list(JOIN allowed " " allowed_text)
        string(STRIP "${folder} ${kind} ${allowed_text}" line)
        string(APPEND manifest "${line}\n")
    endforeach()
    set(manifest_file ${CMAKE_BINARY_DIR}/layers.txt)
    file(WRITE ${manifest_file}.new "${manifest}")
    file(COPY_FILE ${manifest_file}.new ${manifest_file} ONLY_IF_DIFFERENT)
    set(sources)
    foreach(folder IN LISTS layers)
        file(GLOB folder_sources CONFIGURE_DEPENDS
            ${LUMETRA_SOURCE_ROOT}/${folder}/*.h ${LUMETRA_SOURCE_ROOT}/${folder}/*.cpp)
        list(APPEND sources ${folder_sources})
    endforeach()
    set(stamp ${CMAKE_BINARY_DIR}/layer_includes.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest_file} -DSOURCES=${LUMETRA_SOURCE_ROOT}
            -P ${LUMETRA_CMAKE_DIR}/CheckIncludes.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${sources} ${manifest_file} ${LUMETRA_CMAKE_DIR}/CheckIncludes.cmake
        COMMENT "Checking the includes against the layers"
        VERBATIM)
    add_custom_target(layer_includes ALL DEPENDS ${stamp})
endfunction()
