# vellumar_register_test(<test name> <executable target> [arguments...])
#
# Registers a run of a test executable. On Unix every run gets a fresh home and data
# folders of its own (cmake/with-own-home.sh), so no test can touch the user's files.
function(vellumar_register_test name target)
    if(UNIX)
        add_test(NAME ${name}
                 COMMAND "${PROJECT_SOURCE_DIR}/cmake/with-own-home.sh" $<TARGET_FILE:${target}> ${ARGN})
    else()
        add_test(NAME ${name} COMMAND ${target} ${ARGN})
    endif()
endfunction()

# vellumar_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI])
#
# One test executable registered with CTest. GUI tests share the one X server that
# test.sh starts, so they take a lock on it: two windows fighting over focus and the
# pointer would make each other's drag, key and focus checks flaky.
function(vellumar_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
    vellumar_register_test(${name} ${name})
    if(ARG_GUI)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11_display)
    endif()
    if(WIN32)
        # Let ctest find Qt's DLLs without deploying them next to every test.
        get_target_property(_qmake Qt6::qmake IMPORTED_LOCATION)
        get_filename_component(_qtbin "${_qmake}" DIRECTORY)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${_qtbin}")
    endif()
endfunction()
