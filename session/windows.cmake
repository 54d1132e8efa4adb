# The error window and the accounting-inconsistency window.
add_library(estorno_session_windows STATIC
    ${CMAKE_CURRENT_LIST_DIR}/U_Erro.cpp ${CMAKE_CURRENT_LIST_DIR}/U_Erro.h
    ${CMAKE_CURRENT_LIST_DIR}/U_ProcessarContabilizacaoInconsistencia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/U_ProcessarContabilizacaoInconsistencia.h)
target_link_libraries(estorno_session_windows PUBLIC estorno_session estorno_ui_forms
    estorno_platform_dbwidgets estorno_platform_report)
