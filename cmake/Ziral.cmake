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

# ziral_traducciones(TS_FILE PROGRAM target... BUNDLE target)
# (the program, and the modules it loads)
# lupdate reads the texts of the C++ sources and forms of the program and of
# every library of this project that it links, directly or not, into TS_FILE
# (target update_translations); lrelease compiles it into the resources of
# the BUNDLE target, under :/i18n. The same source list goes to
# ziral_textos.lst in the build folder, from which the translation test runs
# lupdate on its own. Call it once every library is linked to the program.
set(ZIRAL_LUPDATE_OPCIONES -source-language es -no-obsolete -locations relative)
function(ziral_traducciones ts)
    cmake_parse_arguments(T "" "BUNDLE" "PROGRAM" ${ARGN})
    set(fuentes "")
    set(vistos "")
    set(pendientes ${T_PROGRAM})
    while(pendientes)
        list(POP_FRONT pendientes t)
        if(NOT TARGET ${t})
            continue()
        endif()
        get_target_property(real ${t} ALIASED_TARGET)
        if(real)
            set(t ${real})
        endif()
        get_target_property(importado ${t} IMPORTED)
        if(t IN_LIST vistos OR importado)
            continue()
        endif()
        list(APPEND vistos ${t})
        get_target_property(lista ${t} SOURCES)
        get_target_property(carpeta ${t} SOURCE_DIR)
        foreach(f IN LISTS lista)
            if(f MATCHES "\\.(cpp|h|ui)$" AND NOT f MATCHES "^\\$<")
                get_filename_component(f "${f}" ABSOLUTE BASE_DIR "${carpeta}")
                list(APPEND fuentes "${f}")
            endif()
        endforeach()
        get_target_property(enlazadas ${t} LINK_LIBRARIES)
        get_target_property(interfaz ${t} INTERFACE_LINK_LIBRARIES)
        foreach(l IN LISTS enlazadas interfaz)
            if(l AND NOT l MATCHES "^\\$<")
                list(APPEND pendientes ${l})
            endif()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES fuentes)
    qt_add_translations(${T_BUNDLE}
        TS_FILES ${ts}
        SOURCES ${fuentes}
        INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}
        LUPDATE_OPTIONS ${ZIRAL_LUPDATE_OPCIONES})
    list(JOIN fuentes "\n" contenido)
    file(WRITE ${PROJECT_BINARY_DIR}/ziral_textos.lst "${contenido}\n")
endfunction()

# ziral_bundle_por_densidad(QRC VAR)
# The picture bundle QRC split in two bundles of the same names, written in
# the build folder and listed in VAR: the pictures and the "@2x" pictures.
# Each bundle is one block of the program's read-only data, so that the
# pages a screen of one density reads at start-up (a picture's size read by
# an icon, with the kernel mapping the pages around it) do not bring in the
# other density's pictures beside them: at one device pixel per pixel, the
# 2 MB of "@2x" pictures are never read, and never resident.
function(ziral_bundle_por_densidad qrc var)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
    file(READ ${qrc} texto)
    get_filename_component(carpeta ${qrc} DIRECTORY)
    string(REGEX MATCH "<qresource[^>]*>" cabecera "${texto}")
    string(REGEX MATCHALL "<file[^>]*>[^<]+</file>" archivos "${texto}")
    set(sencillos "")
    set(dobles "")
    foreach(linea IN LISTS archivos)
        string(REGEX REPLACE "^<file([^>]*)>([^<]+)</file>$" "\\1" atributos "${linea}")
        string(REGEX REPLACE "^<file([^>]*)>([^<]+)</file>$" "\\2" nombre "${linea}")
        set(entrada "    <file alias=\"${nombre}\"${atributos}>${carpeta}/${nombre}</file>\n")
        if(nombre MATCHES "@2x\\.")
            string(APPEND dobles "${entrada}")
        else()
            string(APPEND sencillos "${entrada}")
        endif()
    endforeach()
    get_filename_component(base ${qrc} NAME_WE)
    set(salidas "")
    foreach(parte sencillos dobles)
        set(salida ${CMAKE_CURRENT_BINARY_DIR}/${base}_${parte}.qrc)
        file(CONFIGURE OUTPUT ${salida}
             CONTENT "<!DOCTYPE RCC><RCC version=\"1.0\">\n${cabecera}\n${${parte}}</qresource>\n</RCC>\n")
        list(APPEND salidas ${salida})
    endforeach()
    set(${var} ${salidas} PARENT_SCOPE)
endfunction()
