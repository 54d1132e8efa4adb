#include "session/ContratoHost.h"

namespace ContratoHost {

namespace {

QStringList colunas(const char* lista) {
    return QString::fromLatin1(lista).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

Objeto tabela(const char* nome, const char* lista) {
    return {QString::fromLatin1(nome), Tipo::Tabela, colunas(lista), {}};
}

Objeto visao(const char* nome, const char* lista) {
    return {QString::fromLatin1(nome), Tipo::Visao, colunas(lista), {}};
}

Objeto funcao(const char* nome, const char* argumentos) {
    return {QString::fromLatin1(nome), Tipo::Funcao, {}, QString::fromLatin1(argumentos)};
}

} // namespace

const std::vector<Objeto>& objetos() {
    static const std::vector<Objeto> lista = {
        // session hand-over, look-ups and rights
        visao("brexo.brexo_session", "name c_value n_value"),
        funcao("pkg_brexo.get_empresa", ""),
        funcao("pkg_brexo.set_empresa", "numeric"),
        funcao("brexo.set_nls_parameters", ""),
        funcao("brexo.set_role_brexo_user", "text"),
        funcao("brexo.permissao_empresa", "numeric"),
        funcao("brexo.tem_permissao", "text, text"),
        visao("brexo.dual", "dummy"),
        visao("public.dual", "dummy"),
        // errors and the accounting inconsistencies
        funcao("pkg_erro.mensagem_erro", "text"),
        funcao("pkg_inconsistencia_contabil.grava_inconsistencia", ""),
        funcao("pkg_inconsistencia_contabil.zera_inconsistencia", ""),
        visao("brexo_fis.inconsistencia_contabilizacao",
              "codigo_empresa data chave especie documento descricao_erro"),
        // companies
        tabela("brexo_fis.empresa", "codigo_empresa razao_social cgc logotipo"),
        // document lines
        visao("brexo_fis.v_nota_saida_icms",
              "id_nota_fiscal sequencial_item codigo_empresa documento especie serie "
              "data_emissao data_saida_entrada situacao_nfe uf_cliente "
              "sequencial_categoria_pedido categoria descricao_categoria_pedido codigo_material "
              "codigo_produto descricao cfop cst_icms valor_contabil base_calculo_icms "
              "aliquota_icms aliquota_reducao_icms valor_icms"),
        visao("brexo_fis.v_nota_entrada_icms",
              "id_nota_fiscal sequencial_item codigo_empresa documento especie serie "
              "data_emissao data_saida_entrada situacao_nfe sequencial_categoria_entrada "
              "categoria descricao_categoria_entrada codigo_material codigo_produto descricao "
              "cfop cst_icms valor_contabil base_calculo_icms aliquota_icms "
              "aliquota_reducao_icms valor_icms"),
        // own-consumption rules
        tabela("brexo_fis.estorno_consumo_proprio", "sequencial_item_grupo_icms"),
        tabela("brexo_fis.estorno_faturamento_efetivo", "sequencial_item_grupo_icms"),
        tabela("brexo_fis.estorno_categoria_escriturada",
               "id_estorno_cat_escriturada sequencial_categoria_entrada"),
        tabela("brexo_fis.estorno_categoria_devolucao",
               "id_estorno_cat_devolucao sequencial_categoria_pedido"),
        tabela("brexo_fis.estorno_proprio_material_esc",
               "id_estorno_cat_escriturada codigo_material"),
        tabela("brexo_fis.estorno_proprio_material_dev",
               "id_estorno_cat_devolucao codigo_material"),
        // what the ICMS/IPI apportionment run stored
        tabela("brexo_fis.estorno_cred_prop_sai_benef",
               "id_estorno_cred_prop_sai_benef codigo_empresa ano mes tipo id_nota_fiscal "
               "documento especie serie "
               "data_emissao data_saida_entrada categoria sequencial_categoria_pedido "
               "descricao_categoria_pedido codigo_material codigo_produto descricao cst_icms cfop "
               "valor_contabil base_calculo_icms aliquota_icms aliquota_reducao_icms valor_icms "
               "escriturado devolucao consumo_proprio faturamento"),
        tabela("brexo_fis.memoria_calc_imposto_estornar",
               "codigo_empresa ano mes saidas_beneficiadas media_saidas_beneficiadas "
               "saidas_sem_retorno media_saidas_sem_retorno escriturado devolucao credito fator "
               "estorno credito_apropriado"),
        funcao("brexo_fis.media_creditos_proporcional", "numeric, numeric, text, numeric, text"),
        // materials, states, products, ICMS rule items
        tabela("brexo_mat.material", "codigo_material descricao"),
        tabela("brexo_mat.estado", "uf nome codigo_regiao_uf"),
        tabela("brexo_ven.produto",
               "codigo_produto codigo_material descricao sequencial_grupo_icms"),
        tabela("brexo_ven.item_grupo_icms",
               "sequencial_item_grupo_icms sequencial_grupo_icms sequencial_categoria_pedido "
               "destino cfop cst_icms aliquota_icms aliquota_reducao_icms"),
    };
    return lista;
}

} // namespace ContratoHost
