-- Analytic own-consumption reversal: every document line of the chosen months that
-- enters the own-consumption reversal of every company sharing the chosen company's CNPJ
-- (own-consumption and billing outflows, incoming lines of the booked credit, return
-- outflows), each with its month's credit, factor (as a percentage) and ICMS to reverse.
-- A line is listed once for every combination of rule rows that matches it: the rule
-- tables are joined among themselves first, so each branch joins the document lines to one
-- small table. The month figures are window sums over the listed rows, sorted once in the
-- report's order.
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco periodo,
-- @bloco grupo_cnpj,
-- @bloco notas_do_grupo,
-- @bloco regras_saida,
-- @bloco exclusoes,
-- The document lines that count, with the columns the report lists, under one set of names
-- for both views: outgoing, then incoming. (One union of both would be read by each branch
-- as well, but it hides the lines' statistics from the server, which then joins a single
-- month's lines the slow way.)
saidas AS NOT MATERIALIZED (
    SELECT nsi.data_saida_entrada,
           nsi.uf_cliente,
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
           NULL AS uf_cliente,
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
),
-- Own-consumption and billing rows: outgoing lines, in the month of their issue date.
linhas_faturamento AS (
    SELECT d.data_emissao AS data_mes,
           r.tipo,
           r.order_tipo,
           d.*,
           CASE r.order_tipo WHEN 0 THEN d.valor_contabil ELSE 0 END AS consumo_proprio,
           CASE r.order_tipo WHEN 1 THEN d.valor_contabil ELSE 0 END AS faturamento,
           0 AS escriturado,
           0 AS devolucao
      FROM saidas d
     CROSS JOIN periodo
      JOIN brexo_mat.estado est ON est.uf = d.uf_cliente
      JOIN regras_saida r
        ON r.codigo_material = d.codigo_material
       AND r.sequencial_categoria_pedido = d.sequencial_categoria_pedido
       AND r.destino = est.codigo_regiao_uf
     WHERE d.data_emissao >= periodo.data_inicio AND d.data_emissao < periodo.data_fim
),
-- Booked-credit rows: incoming lines with an ICMS base, in the month of their entry date,
-- once per listed category of their entry category; the row of a category that excludes
-- the line's material adds 0.
linhas_escrituradas AS (
    SELECT d.data_saida_entrada AS data_mes,
           'ICMS - INSUMOS Escriturado' AS tipo,
           2::numeric AS order_tipo,
           d.*,
           0 AS consumo_proprio,
           0 AS faturamento,
           CASE WHEN x.codigo_material IS NULL THEN d.valor_icms ELSE 0 END AS escriturado,
           0 AS devolucao
      FROM entradas d
     CROSS JOIN periodo
      JOIN brexo_fis.estorno_categoria_escriturada ec
        ON ec.sequencial_categoria_entrada = d.sequencial_categoria_pedido
      LEFT JOIN exclusoes_escrituradas x
             ON x.id_estorno_cat_escriturada = ec.id_estorno_cat_escriturada
            AND x.codigo_material = d.codigo_material
     WHERE d.base_calculo_icms > 0
       AND d.data_saida_entrada >= periodo.data_inicio AND d.data_saida_entrada < periodo.data_fim
),
-- Return rows: outgoing lines with an ICMS base, in the month of their exit date, once per
-- listed return category of their order category; the row of a category that excludes the
-- line's material adds 0.
linhas_devolucao AS (
    SELECT d.data_saida_entrada AS data_mes,
           'ICMS - INSUMOS Devolução' AS tipo,
           4::numeric AS order_tipo,
           d.*,
           0 AS consumo_proprio,
           0 AS faturamento,
           0 AS escriturado,
           CASE WHEN x.codigo_material IS NULL THEN d.valor_icms ELSE 0 END AS devolucao
      FROM saidas d
     CROSS JOIN periodo
      JOIN brexo_fis.estorno_categoria_devolucao ec
        ON ec.sequencial_categoria_pedido = d.sequencial_categoria_pedido
      LEFT JOIN exclusoes_devolucao x
             ON x.id_estorno_cat_devolucao = ec.id_estorno_cat_devolucao
            AND x.codigo_material = d.codigo_material
     WHERE d.base_calculo_icms > 0
       AND d.data_saida_entrada >= periodo.data_inicio AND d.data_saida_entrada < periodo.data_fim
),
-- Each row in the month its date belongs to, with the month's figures over all rows of the
-- month. The month is found after the branches, so that the server's
-- guess of how many lines fall in it cannot mislead their joins; the window is sorted in
-- the report's order, so the final ordering costs nothing more.
figuras_mes AS (
    SELECT cal.mes,
           cal.mes_extenso,
           l.*,
           sum(l.consumo_proprio) OVER mes AS consumo_proprio_mes,
           sum(l.faturamento) OVER mes AS faturamento_mes,
           sum(l.escriturado) OVER mes AS escriturado_mes,
           sum(l.devolucao) OVER mes AS devolucao_mes
      FROM (SELECT * FROM linhas_faturamento
            UNION ALL
            SELECT * FROM linhas_escrituradas
            UNION ALL
            SELECT * FROM linhas_devolucao) l
      JOIN calendario cal
        ON cal.data_inicio = date_trunc('month', l.data_mes)
    WINDOW mes AS (PARTITION BY cal.mes
                   ORDER BY cal.mes_extenso, l.order_tipo, l.data_emissao, l.id_nota_fiscal,
                            l.descricao_produto, l.documento, l.especie, l.serie, l.categoria,
                            l.codigo_material, l.codigo_produto, l.valor_contabil, l.cst_icms,
                            l.cfop, l.base_calculo_icms, l.aliquota_icms,
                            l.aliquota_reducao_icms, l.valor_icms, l.codigo_empresa,
                            l.sequencial_categoria_pedido, l.descricao_categoria_pedido
                   ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)
),
-- @bloco fator_consumo_proprio
SELECT mes AS "MES",
       mes_extenso AS "MES_EXTENSO",
       tipo AS "TIPO",
       order_tipo AS "ORDER_TIPO",
       documento AS "DOCUMENTO",
       especie AS "ESPECIE",
       serie AS "SERIE",
       data_emissao AS "DATA_EMISSAO",
       categoria AS "CATEGORIA",
       codigo_material AS "CODIGO_MATERIAL",
       codigo_produto AS "CODIGO_PRODUTO",
       descricao_produto AS "DESCRICAO_PRODUTO",
       valor_contabil AS "VALOR_CONTABIL",
       cst_icms AS "CST_ICMS",
       cfop AS "CFOP",
       base_calculo_icms AS "BASE_CALCULO_ICMS",
       aliquota_icms AS "ALIQUOTA_ICMS",
       aliquota_reducao_icms AS "ALIQUOTA_REDUCAO_ICMS",
       valor_icms AS "VALOR_ICMS",
       codigo_empresa AS "CODIGO_EMPRESA",
       sequencial_categoria_pedido AS "SEQUENCIAL_CATEGORIA_PEDIDO",
       descricao_categoria_pedido AS "DESCRICAO_CATEGORIA_PEDIDO",
       id_nota_fiscal AS "ID_NOTA_FISCAL",
       credito AS "CREDITO",
       fator * 100 AS "FATOR",
       icms_estornar AS "ICMS_ESTORNAR"
  FROM estorno
-- the report's keys, then the other columns shown, so that lines of one product in one
-- document come in one order on every run; lines alike in every column cannot be told
-- apart, whatever their order (the month's figures are the same on all of its lines)
 ORDER BY mes, mes_extenso, order_tipo, data_emissao, id_nota_fiscal, descricao_produto,
          documento, especie, serie, categoria, codigo_material, codigo_produto, valor_contabil,
          cst_icms, cfop, base_calculo_icms, aliquota_icms, aliquota_reducao_icms, valor_icms,
          codigo_empresa, sequencial_categoria_pedido, descricao_categoria_pedido
