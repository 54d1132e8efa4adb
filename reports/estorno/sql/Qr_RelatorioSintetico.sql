-- Synthetic own-consumption reversal: for each chosen month, the own consumption and the
-- billing of the outgoing lines, the booked credit of the incoming lines and the ICMS on
-- returns of every company sharing the chosen company's CNPJ; credit, factor (own
-- consumption / billing, as a percentage) and the ICMS to reverse.
-- Each document view is read once; the rule tables are reduced first to how many times a
-- line counts (a line counts once for every combination of rule rows that matches it).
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
-- How many times an outgoing line is own consumption, and how many times billing: once for
-- every rule row of its material, order category and the region of the customer's UF. The
-- states are counted here, with the rules, so that a UF listed twice multiplies only the
-- lines these rules count, never the returns.
vezes_regras_saida AS (
    SELECT r.codigo_material,
           r.sequencial_categoria_pedido,
           est.uf,
           count(*) FILTER (WHERE r.order_tipo = 0) AS vezes_consumo_proprio,
           count(*) FILTER (WHERE r.order_tipo = 1) AS vezes_faturamento
      FROM regras_saida r
      JOIN brexo_mat.estado est ON est.codigo_regiao_uf = r.destino
     GROUP BY r.codigo_material, r.sequencial_categoria_pedido, est.uf
),
-- A return line counts once per listed return category of its order category, with 0 where
-- its material is excluded from that category.
categorias_devolucao AS (
    SELECT sequencial_categoria_pedido, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_devolucao
     GROUP BY sequencial_categoria_pedido
),
vezes_excluidas_devolucao AS (
    SELECT c.sequencial_categoria_pedido, x.codigo_material, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_devolucao c
      JOIN exclusoes_devolucao x ON x.id_estorno_cat_devolucao = c.id_estorno_cat_devolucao
     GROUP BY c.sequencial_categoria_pedido, x.codigo_material
),
-- Likewise an incoming line per listed category of its entry category.
categorias_escrituradas AS (
    SELECT sequencial_categoria_entrada, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_escriturada
     GROUP BY sequencial_categoria_entrada
),
vezes_excluidas_escrituradas AS (
    SELECT c.sequencial_categoria_entrada, x.codigo_material, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_escriturada c
      JOIN exclusoes_escrituradas x
        ON x.id_estorno_cat_escriturada = c.id_estorno_cat_escriturada
     GROUP BY c.sequencial_categoria_entrada, x.codigo_material
),
-- Outgoing lines that count, each counted as many times as rule combinations match it (each table joined here gives a line one row at
-- most, so no line is repeated): own consumption and billing in the month of the issue
-- date, returns (with an ICMS base) in the month of the exit date.
saidas AS (
    SELECT emissao.mes AS mes_emissao,
           saida.mes AS mes_saida,
           sum(nsi.valor_contabil * r.vezes_consumo_proprio) AS consumo_proprio,
           sum(nsi.valor_contabil * r.vezes_faturamento) AS faturamento,
           sum(CASE WHEN nsi.base_calculo_icms > 0
                    THEN nsi.valor_icms * (d.vezes - COALESCE(x.vezes, 0)) END) AS devolucao
      FROM notas_saida nsi
     CROSS JOIN periodo
      LEFT JOIN calendario emissao
             ON emissao.data_inicio = date_trunc('month', nsi.data_emissao)
      LEFT JOIN calendario saida
             ON saida.data_inicio = date_trunc('month', nsi.data_saida_entrada)
      LEFT JOIN vezes_regras_saida r
             ON r.codigo_material = nsi.codigo_material
            AND r.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
            AND r.uf = nsi.uf_cliente
      LEFT JOIN categorias_devolucao d
             ON d.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
      LEFT JOIN vezes_excluidas_devolucao x
             ON x.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
            AND x.codigo_material = nsi.codigo_material
     WHERE nsi.data_emissao >= periodo.data_inicio AND nsi.data_emissao < periodo.data_fim
        OR nsi.data_saida_entrada >= periodo.data_inicio
           AND nsi.data_saida_entrada < periodo.data_fim
     GROUP BY 1, 2
),
-- Incoming lines that count with an ICMS base, each counted as many times as listed
-- categories match it, in the month of their entry date.
entradas AS (
    SELECT entrada.mes AS mes_entrada,
           sum(nei.valor_icms * (c.vezes - COALESCE(x.vezes, 0))) AS escriturado
      FROM notas_entrada nei
     CROSS JOIN periodo
      LEFT JOIN calendario entrada
             ON entrada.data_inicio = date_trunc('month', nei.data_saida_entrada)
      JOIN categorias_escrituradas c
        ON c.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
      LEFT JOIN vezes_excluidas_escrituradas x
             ON x.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
            AND x.codigo_material = nei.codigo_material
     WHERE nei.base_calculo_icms > 0
       AND nei.data_saida_entrada >= periodo.data_inicio
       AND nei.data_saida_entrada < periodo.data_fim
     GROUP BY 1
),
-- Every chosen month has its row, with zeros where nothing counted.
figuras_mes AS (
    SELECT cal.mes,
           cal.mes_extenso,
           COALESCE(f.consumo_proprio, 0) AS consumo_proprio_mes,
           COALESCE(f.faturamento, 0) AS faturamento_mes,
           COALESCE(e.escriturado, 0) AS escriturado_mes,
           COALESCE(d.devolucao, 0) AS devolucao_mes
      FROM calendario cal
      LEFT JOIN (SELECT mes_emissao, sum(consumo_proprio) AS consumo_proprio,
                        sum(faturamento) AS faturamento
                   FROM saidas GROUP BY mes_emissao) f ON f.mes_emissao = cal.mes
      LEFT JOIN (SELECT mes_saida, sum(devolucao) AS devolucao
                   FROM saidas GROUP BY mes_saida) d ON d.mes_saida = cal.mes
      LEFT JOIN entradas e ON e.mes_entrada = cal.mes
),
-- @bloco fator_consumo_proprio
SELECT mes AS "MES",
       mes_extenso AS "MES_EXTENSO",
       consumo_proprio_mes AS "CONSUMO_PROPRIO",
       faturamento_mes AS "FATURAMENTO",
       escriturado_mes AS "ESCRITURADO",
       devolucao_mes AS "DEVOLUCAO",
       credito AS "CREDITO",
       fator * 100 AS "FATOR",
       icms_estornar AS "ICMS_ESTORNAR"
  FROM estorno
 CROSS JOIN escolha_unica
 ORDER BY mes
