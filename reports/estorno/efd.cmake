# The month's E111 adjustment line of the EFD ICMS/IPI file, from the synthetic computations.
add_library(estorno_reports_efd STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AjusteE111.cpp ${CMAKE_CURRENT_LIST_DIR}/AjusteE111.h)
target_link_libraries(estorno_reports_efd PUBLIC estorno_reports_sql estorno_reports_layouts
    estorno_platform_report)
target_link_libraries(estorno_reports INTERFACE estorno_reports_efd)
