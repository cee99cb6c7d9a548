# The reports of the period: their ERP queries and datasets, and their export into the package
# folder through the report layer.
target_sources(quarvel_package PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConsultasRelatorios.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsultasRelatorios.h
    ${CMAKE_CURRENT_LIST_DIR}/RelatoriosPeriodo.cpp ${CMAKE_CURRENT_LIST_DIR}/RelatoriosPeriodo.h
)
target_link_libraries(quarvel_package PUBLIC quarvel_reports)
