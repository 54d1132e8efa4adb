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
-- @bloco grupo_cnpj_linhas,
-- @bloco escolha_unica,
-- @bloco notas_do_grupo,
-- @bloco regras_saida,
-- @bloco exclusoes,
-- @bloco documentos_consumo,
-- @bloco linhas_faturamento,
-- Booked-credit rows: incoming lines with an ICMS base, in the month of their entry date,
-- once per listed category of their entry category; the row of a category that excludes
-- the line's material adds 0.
linhas_escrituradas AS (
    SELECT d.data_saida_entrada AS data_mes,
           'ICMS - INSUMOS Escriturado' AS tipo,
           2::numeric AS order_tipo,
           d.*,
           0::numeric AS consumo_proprio,
           0::numeric AS faturamento,
           CASE WHEN x.codigo_material IS NULL THEN d.valor_icms ELSE 0 END AS escriturado,
           0::numeric AS devolucao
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
           0::numeric AS consumo_proprio,
           0::numeric AS faturamento,
           0::numeric AS escriturado,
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
-- month. The branches' columns have one type each, so that their union is one set of lines
-- to the server, which then joins the calendar and sorts them in its parallel workers. The month is found after the branches, so that the server's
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
SELECT
-- @bloco colunas_consumo_analitico
  FROM estorno
 CROSS JOIN escolha_unica
-- @bloco ordem_consumo_analitico
