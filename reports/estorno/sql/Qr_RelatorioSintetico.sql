-- Synthetic own-consumption reversal: for each chosen month, the own consumption and the
-- billing of the outgoing lines, the booked credit of the incoming lines and the ICMS on
-- returns of every company sharing the chosen company's CNPJ; credit, factor (own
-- consumption / billing, as a percentage) and the ICMS to reverse.
-- Each document view is read once; the rule tables are reduced first to how many times a
-- line counts (a line counts once for every combination of rule rows that matches it).
-- It goes on from the shared blocks (Blocos.sql).
-- The ICMS rule of an outgoing line is the item of its product's ICMS group for the line's
-- order category and the customer's region; the line is own consumption (or billing) once
-- for every material row, product, state row of the customer's UF, rule item and listed
-- rule that match. The states are counted here, with the rules, so that a UF listed twice
-- multiplies only the lines these rules count, never the returns.
regras_saida AS (
    SELECT m.codigo_material,
           ig.sequencial_categoria_pedido,
           est.uf,
           count(*) FILTER (WHERE r.consumo_proprio) AS vezes_consumo_proprio,
           count(*) FILTER (WHERE NOT r.consumo_proprio) AS vezes_faturamento
      FROM brexo_mat.material m
      JOIN brexo_ven.produto p ON p.codigo_material = m.codigo_material
      JOIN brexo_ven.item_grupo_icms ig ON ig.sequencial_grupo_icms = p.sequencial_grupo_icms
      JOIN brexo_mat.estado est ON est.codigo_regiao_uf = ig.destino
      JOIN (SELECT sequencial_item_grupo_icms, true AS consumo_proprio
              FROM brexo_fis.estorno_consumo_proprio
            UNION ALL
            SELECT sequencial_item_grupo_icms, false
              FROM brexo_fis.estorno_faturamento_efetivo) r
        ON r.sequencial_item_grupo_icms = ig.sequencial_item_grupo_icms
     GROUP BY m.codigo_material, ig.sequencial_categoria_pedido, est.uf
),
-- A return line counts once per listed return category of its order category, with 0 where
-- its material is excluded from that category.
categorias_devolucao AS (
    SELECT sequencial_categoria_pedido, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_devolucao
     GROUP BY sequencial_categoria_pedido
),
exclusoes_devolucao AS (
    SELECT c.sequencial_categoria_pedido, x.codigo_material, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_devolucao c
      JOIN (SELECT DISTINCT id_estorno_cat_devolucao, codigo_material
              FROM brexo_fis.estorno_proprio_material_dev) x
        ON x.id_estorno_cat_devolucao = c.id_estorno_cat_devolucao
     GROUP BY c.sequencial_categoria_pedido, x.codigo_material
),
-- Likewise an incoming line per listed category of its entry category.
categorias_escrituradas AS (
    SELECT sequencial_categoria_entrada, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_escriturada
     GROUP BY sequencial_categoria_entrada
),
exclusoes_escrituradas AS (
    SELECT c.sequencial_categoria_entrada, x.codigo_material, count(*) AS vezes
      FROM brexo_fis.estorno_categoria_escriturada c
      JOIN (SELECT DISTINCT id_estorno_cat_escriturada, codigo_material
              FROM brexo_fis.estorno_proprio_material_esc) x
        ON x.id_estorno_cat_escriturada = c.id_estorno_cat_escriturada
     GROUP BY c.sequencial_categoria_entrada, x.codigo_material
),
-- Outgoing lines of the group, neither cancelled (C) nor denied (G), each counted as many
-- times as rule combinations match it (each table joined here gives a line one row at
-- most, so no line is repeated): own consumption and billing in the month of the issue
-- date, returns (with an ICMS base) in the month of the exit date.
saidas AS (
    SELECT emissao.mes AS mes_emissao,
           saida.mes AS mes_saida,
           sum(nsi.valor_contabil * r.vezes_consumo_proprio) AS consumo_proprio,
           sum(nsi.valor_contabil * r.vezes_faturamento) AS faturamento,
           sum(CASE WHEN nsi.base_calculo_icms > 0
                    THEN nsi.valor_icms * (d.vezes - COALESCE(x.vezes, 0)) END) AS devolucao
      FROM brexo_fis.v_nota_saida_icms nsi
      JOIN grupo_cnpj g ON g.codigo_empresa = nsi.codigo_empresa
     CROSS JOIN periodo
      LEFT JOIN calendario emissao
             ON emissao.data_inicio = date_trunc('month', nsi.data_emissao)
      LEFT JOIN calendario saida
             ON saida.data_inicio = date_trunc('month', nsi.data_saida_entrada)
      LEFT JOIN regras_saida r
             ON r.codigo_material = nsi.codigo_material
            AND r.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
            AND r.uf = nsi.uf_cliente
      LEFT JOIN categorias_devolucao d
             ON d.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
      LEFT JOIN exclusoes_devolucao x
             ON x.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
            AND x.codigo_material = nsi.codigo_material
     WHERE nsi.situacao_nfe NOT IN ('C', 'G')
       AND (nsi.data_emissao >= periodo.data_inicio AND nsi.data_emissao < periodo.data_fim
            OR nsi.data_saida_entrada >= periodo.data_inicio
               AND nsi.data_saida_entrada < periodo.data_fim)
     GROUP BY 1, 2
),
-- Incoming lines of the group with an ICMS base, neither cancelled nor denied, each
-- counted as many times as listed categories match it, in the month of their entry date.
entradas AS (
    SELECT entrada.mes AS mes_entrada,
           sum(nei.valor_icms * (c.vezes - COALESCE(x.vezes, 0))) AS escriturado
      FROM brexo_fis.v_nota_entrada_icms nei
      JOIN grupo_cnpj g ON g.codigo_empresa = nei.codigo_empresa
     CROSS JOIN periodo
      LEFT JOIN calendario entrada
             ON entrada.data_inicio = date_trunc('month', nei.data_saida_entrada)
      JOIN categorias_escrituradas c
        ON c.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
      LEFT JOIN exclusoes_escrituradas x
             ON x.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
            AND x.codigo_material = nei.codigo_material
     WHERE nei.situacao_nfe NOT IN ('C', 'G')
       AND nei.base_calculo_icms > 0
       AND nei.data_saida_entrada >= periodo.data_inicio
       AND nei.data_saida_entrada < periodo.data_fim
     GROUP BY 1
),
-- Every chosen month has its row, with zeros where nothing counted.
estorno AS (
    SELECT cal.mes,
           cal.mes_extenso,
           COALESCE(f.consumo_proprio, 0) AS consumo_proprio,
           COALESCE(f.faturamento, 0) AS faturamento,
           COALESCE(e.escriturado, 0) AS escriturado,
           COALESCE(d.devolucao, 0) AS devolucao
      FROM calendario cal
      LEFT JOIN (SELECT mes_emissao, sum(consumo_proprio) AS consumo_proprio,
                        sum(faturamento) AS faturamento
                   FROM saidas GROUP BY mes_emissao) f ON f.mes_emissao = cal.mes
      LEFT JOIN (SELECT mes_saida, sum(devolucao) AS devolucao
                   FROM saidas GROUP BY mes_saida) d ON d.mes_saida = cal.mes
      LEFT JOIN entradas e ON e.mes_entrada = cal.mes
),
-- credit = booked credit - returns; factor = own consumption / billing when both are
-- greater than zero, else 0.
fator AS (
    SELECT estorno.*,
           escriturado - devolucao AS credito,
           CASE WHEN consumo_proprio > 0 AND faturamento > 0
                THEN consumo_proprio / faturamento ELSE 0 END AS fator
      FROM estorno
)
SELECT mes AS "MES",
       mes_extenso AS "MES_EXTENSO",
       consumo_proprio AS "CONSUMO_PROPRIO",
       faturamento AS "FATURAMENTO",
       escriturado AS "ESCRITURADO",
       devolucao AS "DEVOLUCAO",
       credito AS "CREDITO",
       fator * 100 AS "FATOR",
       CASE WHEN fator = 0 THEN 0 ELSE credito * fator END AS "ICMS_ESTORNAR"
  FROM fator
 ORDER BY mes
