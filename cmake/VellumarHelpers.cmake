# vellumar_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI])
#
# One test executable registered with CTest. GUI tests share the one X server that
# test.sh starts, so they take a lock on it: two windows fighting over focus and the
# pointer would make each other's drag, key and focus checks flaky.
function(vellumar_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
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
