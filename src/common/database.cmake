# Database helpers: connections, statements and field texts (QtSql), creation of Firebird
# database files from DDL scripts (Firebird client library).
find_path(FBCLIENT_INCLUDE_DIR ibase.h REQUIRED)
find_library(FBCLIENT_LIBRARY fbclient REQUIRED)

target_sources(quarvel_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Database.cpp ${CMAKE_CURRENT_LIST_DIR}/Database.h
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseScript.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseScript.h
    ${CMAKE_CURRENT_LIST_DIR}/FirebirdCreate.cpp ${CMAKE_CURRENT_LIST_DIR}/FirebirdCreate.h
)
target_include_directories(quarvel_common PRIVATE ${FBCLIENT_INCLUDE_DIR})
target_link_libraries(quarvel_common PUBLIC Qt6::Sql PRIVATE ${FBCLIENT_LIBRARY})
