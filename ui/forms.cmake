# Base windows of the library's windows, the numeric edit and what they share.
add_library(estorno_ui_forms STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Events.cpp ${CMAKE_CURRENT_LIST_DIR}/Events.h
    ${CMAKE_CURRENT_LIST_DIR}/NumEditCore.cpp ${CMAKE_CURRENT_LIST_DIR}/NumEditCore.h
    ${CMAKE_CURRENT_LIST_DIR}/NumEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/NumEdit.h)
target_link_libraries(estorno_ui_forms PUBLIC estorno_platform_app Qt6::Widgets)
target_link_libraries(estorno_ui INTERFACE estorno_ui_forms)
