# The report window.
add_library(estorno_reports_janela STATIC
    ${CMAKE_CURRENT_LIST_DIR}/U_REstornoConsumoProprio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/U_REstornoConsumoProprio.h)
target_link_libraries(estorno_reports_janela PUBLIC estorno_reports_layouts estorno_reports_sql
    estorno_ui_forms estorno_ui_preview estorno_platform_dbwidgets)
target_link_libraries(estorno_reports INTERFACE estorno_reports_janela)
