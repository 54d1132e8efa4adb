# The search dialogs and their statement helpers.
set(pesquisa_dir ${CMAKE_CURRENT_SOURCE_DIR})
add_library(estorno_ui_pesquisa STATIC
    ${pesquisa_dir}/PesquisaSql.cpp ${pesquisa_dir}/PesquisaSql.h
    ${pesquisa_dir}/JanelaPesquisa.cpp ${pesquisa_dir}/JanelaPesquisa.h
    ${pesquisa_dir}/PesquisaPorColuna.cpp ${pesquisa_dir}/PesquisaPorColuna.h
    ${pesquisa_dir}/C_PesquisaGlobal.cpp ${pesquisa_dir}/C_PesquisaGlobal.h
    ${pesquisa_dir}/C_PesquisaGlobal2.cpp ${pesquisa_dir}/C_PesquisaGlobal2.h
    ${pesquisa_dir}/C_PesquisaGlobal5.cpp ${pesquisa_dir}/C_PesquisaGlobal5.h
    ${pesquisa_dir}/C_PesquisaGlobal5Report.cpp ${pesquisa_dir}/C_PesquisaGlobal5Report.h
    ${pesquisa_dir}/PesquisaGlobal.cpp ${pesquisa_dir}/PesquisaGlobal.h)
target_link_libraries(estorno_ui_pesquisa PUBLIC estorno_platform_dbwidgets estorno_platform_app
    estorno_platform_db Qt6::Widgets)
target_link_libraries(estorno_ui INTERFACE estorno_ui_pesquisa)
