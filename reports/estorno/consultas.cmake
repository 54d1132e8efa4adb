# The four computations and their shared building blocks: SQL files compiled in as
# resources, and their accessor.
add_library(estorno_reports_sql STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ConsultasEstorno.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsultasEstorno.h)
qt_add_resources(estorno_reports_sql consultas_estorno
    PREFIX /estorno
    BASE ${CMAKE_CURRENT_LIST_DIR}
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/sql/Blocos.sql
        ${CMAKE_CURRENT_LIST_DIR}/sql/Qr_RelatorioSintetico.sql
        ${CMAKE_CURRENT_LIST_DIR}/sql/Qr_RelatorioAnalitico.sql
        ${CMAKE_CURRENT_LIST_DIR}/sql/Qr_RelatorioSinteticoEstornoCredito.sql
        ${CMAKE_CURRENT_LIST_DIR}/sql/Qr_RelatorioAnaliticoEstornoCredito.sql)
target_link_libraries(estorno_reports_sql PUBLIC estorno_platform_db Qt6::Core)
target_link_libraries(estorno_reports INTERFACE estorno_reports_sql)
