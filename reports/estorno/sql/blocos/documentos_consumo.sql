-- The document lines that count, with the columns the report lists, under one set of names
-- for both views, and the same types: outgoing, then incoming. (One union of both would be read by each branch
-- as well, but it hides the lines' statistics from the server, which then joins a single
-- month's lines the slow way.)
saidas AS NOT MATERIALIZED (
    SELECT nsi.data_saida_entrada,
           nsi.uf_cliente::text AS uf_cliente,
           nsi.documento,
           nsi.especie,
           nsi.serie,
           nsi.data_emissao,
           nsi.categoria,
           nsi.codigo_material,
           nsi.codigo_produto,
           nsi.descricao AS descricao_produto,
           nsi.valor_contabil,
           nsi.cst_icms,
           nsi.cfop,
           nsi.base_calculo_icms,
           COALESCE(nsi.aliquota_icms, 0) AS aliquota_icms,
           COALESCE(nsi.aliquota_reducao_icms, 0) AS aliquota_reducao_icms,
           nsi.valor_icms,
           nsi.codigo_empresa,
           nsi.sequencial_categoria_pedido,
           nsi.descricao_categoria_pedido,
           nsi.id_nota_fiscal
      FROM notas_saida nsi
),
entradas AS NOT MATERIALIZED (
    SELECT nei.data_saida_entrada,
           NULL::text AS uf_cliente,
           nei.documento,
           nei.especie,
           nei.serie,
           nei.data_emissao,
           nei.categoria,
           nei.codigo_material,
           nei.codigo_produto,
           nei.descricao AS descricao_produto,
           nei.valor_contabil,
           nei.cst_icms,
           nei.cfop,
           nei.base_calculo_icms,
           COALESCE(nei.aliquota_icms, 0) AS aliquota_icms,
           COALESCE(nei.aliquota_reducao_icms, 0) AS aliquota_reducao_icms,
           nei.valor_icms,
           nei.codigo_empresa,
           nei.sequencial_categoria_entrada AS sequencial_categoria_pedido,
           nei.descricao_categoria_entrada AS descricao_categoria_pedido,
           nei.id_nota_fiscal
      FROM notas_entrada nei
)
