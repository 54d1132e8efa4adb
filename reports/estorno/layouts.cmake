# The four printed layouts, their header fill, and the report's lists and parameters.
add_library(estorno_reports_layouts STATIC
    ${CMAKE_CURRENT_LIST_DIR}/LayoutsEstorno.cpp ${CMAKE_CURRENT_LIST_DIR}/LayoutsEstorno.h
    ${CMAKE_CURRENT_LIST_DIR}/ListasEstorno.cpp ${CMAKE_CURRENT_LIST_DIR}/ListasEstorno.h)
target_link_libraries(estorno_reports_layouts PUBLIC estorno_platform_report estorno_session)
target_link_libraries(estorno_reports INTERFACE estorno_reports_layouts)
