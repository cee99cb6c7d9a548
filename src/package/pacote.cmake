# The package run: folder and checks, XML files, outside fiscal files, archive, e-mail and the
# WhatsApp hand-off.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

target_sources(quarvel_package PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ArquivosFiscais.cpp ${CMAKE_CURRENT_LIST_DIR}/ArquivosFiscais.h
    ${CMAKE_CURRENT_LIST_DIR}/ArquivosXml.cpp ${CMAKE_CURRENT_LIST_DIR}/ArquivosXml.h
    ${CMAKE_CURRENT_LIST_DIR}/Compactacao.cpp ${CMAKE_CURRENT_LIST_DIR}/Compactacao.h
    ${CMAKE_CURRENT_LIST_DIR}/CopiaArquivo.cpp ${CMAKE_CURRENT_LIST_DIR}/CopiaArquivo.h
    ${CMAKE_CURRENT_LIST_DIR}/EmailContador.cpp ${CMAKE_CURRENT_LIST_DIR}/EmailContador.h
    ${CMAKE_CURRENT_LIST_DIR}/EnvioWhatsapp.cpp ${CMAKE_CURRENT_LIST_DIR}/EnvioWhatsapp.h
    ${CMAKE_CURRENT_LIST_DIR}/PacoteRun.cpp ${CMAKE_CURRENT_LIST_DIR}/PacoteRun.h
    ${CMAKE_CURRENT_LIST_DIR}/PacoteTipos.h
    ${CMAKE_CURRENT_LIST_DIR}/PastaPacote.cpp ${CMAKE_CURRENT_LIST_DIR}/PastaPacote.h
)
target_link_libraries(quarvel_package PUBLIC quarvel_whatsapp
                      PRIVATE CURL::libcurl OpenSSL::SSL PkgConfig::LIBZIP)
