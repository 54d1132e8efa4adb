# The report preview window.
add_library(estorno_ui_preview STATIC
    ${CMAKE_CURRENT_LIST_DIR}/U_Preview.cpp ${CMAKE_CURRENT_LIST_DIR}/U_Preview.h)
target_link_libraries(estorno_ui_preview PUBLIC estorno_ui_forms estorno_platform_report
    Qt6::Widgets)
target_link_libraries(estorno_ui INTERFACE estorno_ui_preview)
