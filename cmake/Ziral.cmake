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

# ziral_traducciones(TS_FILE TARGETS target...)
# lupdate reads the texts of the targets' C++ sources and forms into TS_FILE
# (target update_translations); lrelease compiles it into the resources of the
# first target, under :/i18n. The same source list goes to ziral_textos.lst in
# the build folder, from which the translation test runs lupdate on its own.
set(ZIRAL_LUPDATE_OPCIONES -source-language es -no-obsolete -locations relative)
function(ziral_traducciones ts)
    cmake_parse_arguments(T "" "" "TARGETS" ${ARGN})
    set(fuentes "")
    foreach(t IN LISTS T_TARGETS)
        get_target_property(lista ${t} SOURCES)
        get_target_property(carpeta ${t} SOURCE_DIR)
        foreach(f IN LISTS lista)
            if(f MATCHES "\\.(cpp|h|ui)$")
                get_filename_component(f "${f}" ABSOLUTE BASE_DIR "${carpeta}")
                list(APPEND fuentes "${f}")
            endif()
        endforeach()
    endforeach()
    list(GET T_TARGETS 0 destino)
    qt_add_translations(${destino}
        TS_FILES ${ts}
        SOURCES ${fuentes}
        INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}
        LUPDATE_OPTIONS ${ZIRAL_LUPDATE_OPCIONES})
    list(JOIN fuentes "\n" contenido)
    file(WRITE ${PROJECT_BINARY_DIR}/ziral_textos.lst "${contenido}\n")
endfunction()
