# The package run against real parts: an embedded Firebird ERP database per test, temporary
# folder trees, a Python SMTP server (aiosmtpd) with TLS on loopback, libzip reading the
# archive back.
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP_TESTES REQUIRED IMPORTED_TARGET libzip)

quarvel_add_test(pacote_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArquivosFiscaisTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ArquivosXmlTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CompactacaoTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EmailContadorTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EnvioWhatsappTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PacoteRunTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PastaPacoteTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ServidorSmtp.cpp ${CMAKE_CURRENT_LIST_DIR}/ServidorSmtp.h
            ${CMAKE_CURRENT_LIST_DIR}/SaidaPacoteGravada.h ${CMAKE_CURRENT_LIST_DIR}/ArquivosTeste.h
    LIBS quarvel_package quarvel_testsupport nlohmann_json::nlohmann_json PkgConfig::LIBZIP_TESTES
    QT_MAIN)
# The Debian interpreter, which has python3-aiosmtpd, whatever python3 comes first on PATH.
target_compile_definitions(pacote_tests PRIVATE
    PYTHON_SISTEMA="/usr/bin/python3"
    SERVIDOR_SMTP_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/servidor_smtp.py")
