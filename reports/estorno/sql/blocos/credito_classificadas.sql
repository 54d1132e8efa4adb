-- The classified lines of the group whose exit or entry date falls in a chosen month (the
-- span of the chosen months is exactly their days); of one stored month only when
-- APURACAO_MES names it ("00": all). Every figure below is taken within a stored month, so
-- the stored months, each read alone and in turn, give the rows of all of them in order.
classificadas AS NOT MATERIALIZED (
    SELECT ec.codigo_empresa,
           ec.ano,
           ec.mes,
           ec.tipo,
           ec.id_nota_fiscal,
           ec.documento,
           ec.especie,
           ec.serie,
           ec.data_emissao,
           ec.categoria,
           ec.sequencial_categoria_pedido,
           ec.descricao_categoria_pedido,
           ec.codigo_material,
           ec.codigo_produto,
           ec.descricao,
           ec.cst_icms,
           ec.cfop,
           ec.valor_contabil,
           ec.base_calculo_icms,
           ec.aliquota_icms,
           ec.aliquota_reducao_icms,
           ec.valor_icms,
           ec.escriturado,
           ec.devolucao,
           ec.consumo_proprio,
           ec.faturamento
      FROM brexo_fis.estorno_cred_prop_sai_benef ec
     CROSS JOIN periodo
     WHERE ec.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
       AND ec.data_saida_entrada >= periodo.data_inicio
       AND ec.data_saida_entrada < periodo.data_fim
       AND (CAST(:APURACAO_MES AS text) = '00' OR ec.mes = CAST(:APURACAO_MES AS text))
)
