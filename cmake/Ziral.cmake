# Helpers shared by every target of the project.

function(ziral_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# ziral_add_test(NAME SOURCES file... [LIBS lib...])
# A Qt Test executable run by CTest from the source tree, where ./img is, on
# the offscreen platform so that it needs no display.
function(ziral_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    ziral_warnings(${name})
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
