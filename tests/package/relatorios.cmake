# The reports of the period: their queries on a real embedded ERP database, and the files the
# reports step writes from the project's templates (read back with libzip).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP_RELATORIOS_PACOTE REQUIRED IMPORTED_TARGET libzip)

quarvel_add_test(relatorios_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConsultasRelatoriosTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/RelatoriosPeriodoTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/LojaRelatorios.h
    LIBS quarvel_package quarvel_testsupport PkgConfig::LIBZIP_RELATORIOS_PACOTE
    QT_MAIN)
target_include_directories(relatorios_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/reports)
target_compile_definitions(relatorios_tests PRIVATE QUARVEL_RELS_DIR="${PROJECT_SOURCE_DIR}/rels")
