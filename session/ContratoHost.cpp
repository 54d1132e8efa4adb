/*
 * Builds a fixed list of database objects, each with its kind and either the columns or the
 * argument types expected of it. Three small helpers turn literals into Objeto records, montar
 * puts the records in one vector, and objetos keeps that vector for the life of the process and
 * lends it out by constant reference. Nothing here connects to a database or checks one; the list
 * is plain data for its callers to compare or build from.
 */
#include "session/ContratoHost.h"

namespace ContratoHost {

namespace {

// The braces fill Objeto by position: name, kind, columns, arguments. Reordering the struct's
// fields would therefore break all three helpers. A table leaves the arguments empty, and the
// column list is taken by value and moved on, so it is not copied again here.
Objeto tabela(const char* nome, QStringList colunas) {
    return {QString::fromLatin1(nome), Tipo::Tabela, std::move(colunas), {}};
}

// Differs from tabela only in the kind recorded, which lets a reader of the list tell an expected
// view from an expected table.
Objeto visao(const char* nome, QStringList colunas) {
    return {QString::fromLatin1(nome), Tipo::Visao, std::move(colunas), {}};
}

// Argument types stay one comma-separated text in call order, without parameter names. For
// example, brexo.tem_permissao with "text, text" becomes a Funcao with no columns and two argument
// types; media_creditos_proporcional lists five. A change to a function's signature has to be
// repeated in this text.
Objeto funcao(const char* nome, const char* argumentos) {
    return {QString::fromLatin1(nome), Tipo::Funcao, {}, QString::fromLatin1(argumentos)};
}

// A statement that starts reading another host column or calling another host function needs its
// entry here as well, or a host built from this list will lack it. The company check shows the
// match: it reads codigo_empresa from brexo_fis.empresa and calls brexo.permissao_empresa with a
// value cast to numeric, and the list holds that table with that column and that function with the
// argument type numeric.
std::vector<Objeto> montar() {
    // The two ICMS views are close but not interchangeable: 19 column names are common, the
    // outgoing view adds uf_cliente and the pedido category columns, and the incoming one adds the
    // entrada category columns instead. In the own-consumption rules, each category table shares
    // an id column with its material table: id_estorno_cat_escriturada for one pair,
    // id_estorno_cat_devolucao for the other. Tables that the migrations create, such as
    // brexo_fis.estorno_versao_banco, are not listed although they live in the same schema.
    return {
        // the session: hand-over rows, current company, language settings, rights
        tabela("brexo.brexo_session", {"name", "c_value", "n_value"}),
        funcao("pkg_brexo.get_empresa", ""),
        funcao("pkg_brexo.set_empresa", "numeric"),
        funcao("brexo.set_nls_parameters", ""),
        // the role proof: the backend's challenge, then its answer (never the password)
        funcao("brexo.desafio_papel", ""),
        funcao("brexo.set_role_brexo_user", "text"),
        funcao("brexo.permissao_empresa", "numeric"),
        funcao("brexo.tem_permissao", "text, text"),
        // errors and the accounting inconsistencies
        funcao("pkg_erro.mensagem_erro", "text"),
        funcao("pkg_inconsistencia_contabil.grava_inconsistencia", ""),
        funcao("pkg_inconsistencia_contabil.zera_inconsistencia", ""),
        tabela("brexo_fis.inconsistencia_contabilizacao",
               {"codigo_empresa", "data", "chave", "especie", "documento", "descricao_erro"}),
        // companies
        tabela("brexo_fis.empresa", {"codigo_empresa", "razao_social", "cgc", "logotipo"}),
        // document lines
        visao("brexo_fis.v_nota_saida_icms", {"codigo_empresa",
                                              "codigo_material",
                                              "sequencial_categoria_pedido",
                                              "uf_cliente",
                                              "situacao_nfe",
                                              "data_emissao",
                                              "data_saida_entrada",
                                              "valor_contabil",
                                              "base_calculo_icms",
                                              "valor_icms",
                                              "documento",
                                              "especie",
                                              "serie",
                                              "categoria",
                                              "codigo_produto",
                                              "descricao",
                                              "cst_icms",
                                              "cfop",
                                              "aliquota_icms",
                                              "aliquota_reducao_icms",
                                              "id_nota_fiscal",
                                              "descricao_categoria_pedido"}),
        visao("brexo_fis.v_nota_entrada_icms", {"codigo_empresa",
                                                "codigo_material",
                                                "sequencial_categoria_entrada",
                                                "situacao_nfe",
                                                "data_saida_entrada",
                                                "base_calculo_icms",
                                                "valor_icms",
                                                "documento",
                                                "especie",
                                                "serie",
                                                "data_emissao",
                                                "categoria",
                                                "codigo_produto",
                                                "descricao",
                                                "valor_contabil",
                                                "cst_icms",
                                                "cfop",
                                                "aliquota_icms",
                                                "aliquota_reducao_icms",
                                                "id_nota_fiscal",
                                                "descricao_categoria_entrada"}),
        // registers
        tabela("brexo_mat.material", {"codigo_material"}),
        tabela("brexo_ven.produto", {"codigo_material", "sequencial_grupo_icms"}),
        tabela("brexo_mat.estado", {"uf", "codigo_regiao_uf"}),
        tabela("brexo_ven.item_grupo_icms", {"sequencial_item_grupo_icms", "sequencial_grupo_icms",
                                             "sequencial_categoria_pedido", "destino"}),
        // the own-consumption rules
        tabela("brexo_fis.estorno_consumo_proprio", {"sequencial_item_grupo_icms"}),
        tabela("brexo_fis.estorno_faturamento_efetivo", {"sequencial_item_grupo_icms"}),
        tabela("brexo_fis.estorno_categoria_escriturada",
               {"sequencial_categoria_entrada", "id_estorno_cat_escriturada"}),
        tabela("brexo_fis.estorno_proprio_material_esc",
               {"codigo_material", "id_estorno_cat_escriturada"}),
        tabela("brexo_fis.estorno_categoria_devolucao",
               {"sequencial_categoria_pedido", "id_estorno_cat_devolucao"}),
        tabela("brexo_fis.estorno_proprio_material_dev",
               {"codigo_material", "id_estorno_cat_devolucao"}),
        // what the ICMS/IPI apportionment run stores, and its average
        tabela("brexo_fis.estorno_cred_prop_sai_benef", {"codigo_empresa",
                                                         "ano",
                                                         "mes",
                                                         "data_emissao",
                                                         "data_saida_entrada",
                                                         "tipo",
                                                         "documento",
                                                         "especie",
                                                         "serie",
                                                         "categoria",
                                                         "codigo_material",
                                                         "codigo_produto",
                                                         "descricao",
                                                         "valor_contabil",
                                                         "cst_icms",
                                                         "cfop",
                                                         "base_calculo_icms",
                                                         "aliquota_icms",
                                                         "aliquota_reducao_icms",
                                                         "valor_icms",
                                                         "sequencial_categoria_pedido",
                                                         "descricao_categoria_pedido",
                                                         "escriturado",
                                                         "devolucao",
                                                         "consumo_proprio",
                                                         "faturamento",
                                                         "id_nota_fiscal"}),
        tabela("brexo_fis.memoria_calc_imposto_estornar",
               {"codigo_empresa", "ano", "mes", "saidas_beneficiadas", "media_saidas_beneficiadas",
                "saidas_sem_retorno", "media_saidas_sem_retorno", "escriturado", "devolucao",
                "credito", "fator", "estorno", "credito_apropriado"}),
        funcao("brexo_fis.media_creditos_proporcional", "numeric, numeric, text, numeric, text"),
    };
}

} // namespace

// The reference stays valid until the program's static objects are destroyed, so callers may hold
// on to it without copying the vector.
const std::vector<Objeto>& objetos() {
    // Built on the first call, once even if several threads arrive together. Being local to the
    // function, it is also ready for a caller that runs during static initialisation, when a
    // global in this file might not be built yet.
    static const std::vector<Objeto> lista = montar();
    return lista;
}

} // namespace ContratoHost
