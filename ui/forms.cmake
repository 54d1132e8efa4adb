# Base windows of the library's windows, the numeric edit and what they share.
add_library(estorno_ui_forms STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Events.cpp ${CMAKE_CURRENT_LIST_DIR}/Events.h
    ${CMAKE_CURRENT_LIST_DIR}/NumEditCore.cpp ${CMAKE_CURRENT_LIST_DIR}/NumEditCore.h
    ${CMAKE_CURRENT_LIST_DIR}/NumEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/NumEdit.h
    ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp ${CMAKE_CURRENT_LIST_DIR}/Forms.h
    ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form5.h
    ${CMAKE_CURRENT_LIST_DIR}/C_Single_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Single_Form5.h
    ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form.h)
target_link_libraries(estorno_ui_forms PUBLIC estorno_platform_app estorno_platform_dbwidgets
    estorno_session Qt6::Widgets Qt6::PrintSupport)
target_link_libraries(estorno_ui INTERFACE estorno_ui_forms)
