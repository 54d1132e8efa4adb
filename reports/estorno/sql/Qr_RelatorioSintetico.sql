-- Synthetic own-consumption reversal: for each chosen month, the own consumption and the
-- billing of the outgoing lines, the booked credit of the incoming lines and the ICMS on
-- returns of every company sharing the chosen company's CNPJ; credit, factor (own
-- consumption / billing, as a percentage) and the ICMS to reverse.
-- Each document view is read once; the rule tables are reduced first to how many times a
-- line counts (a line counts once for every combination of rule rows that matches it).
-- The small building blocks are NOT MATERIALIZED so that the scans of the document lines
-- may run in parallel.
WITH parametros AS NOT MATERIALIZED (
    SELECT CAST(:CODIGO_EMPRESA AS numeric) AS codigo_empresa,
           CAST(:ANO AS numeric) AS ano,
           CAST(:MES AS text) AS mes
),
-- Month names in Portuguese capitals, blank-filled to nine characters, whatever the
-- server's language.
nomes_meses (numero, nome) AS NOT MATERIALIZED (
    VALUES (1, 'JANEIRO  '), (2, 'FEVEREIRO'), (3, 'MARÇO    '), (4, 'ABRIL    '),
           (5, 'MAIO     '), (6, 'JUNHO    '), (7, 'JULHO    '), (8, 'AGOSTO   '),
           (9, 'SETEMBRO '), (10, 'OUTUBRO  '), (11, 'NOVEMBRO '), (12, 'DEZEMBRO ')
),
-- The months of the chosen year: all twelve when the month key reads as the number 0
-- ("00", empty or missing), else the one whose two-digit key it is.
calendario AS NOT MATERIALIZED (
    SELECT lpad(n.numero::text, 2, '0') AS mes,
           n.nome AS mes_extenso,
           make_timestamp(p.ano::integer, n.numero, 1, 0, 0, 0) AS data_inicio
      FROM parametros p
     CROSS JOIN nomes_meses n
     WHERE COALESCE(NULLIF(p.mes, ''), '0')::numeric = 0
        OR lpad(n.numero::text, 2, '0') = p.mes
),
-- The chosen months as one span, to find the lines by date: the whole year when the month
-- key reads as the number 0 ("00", empty or missing), the month of a two-digit key, none
-- for any other key. A date belongs to its month from the first day at midnight to the
-- last day at midnight, both included: later on the last day it belongs to no month.
periodo AS NOT MATERIALIZED (
    SELECT make_timestamp(p.ano::integer, COALESCE(escolhido.mes, 1), 1, 0, 0, 0) AS data_inicio,
           make_timestamp(p.ano::integer, COALESCE(escolhido.mes, 12), 1, 0, 0, 0)
               + interval '1 month' - interval '1 day' AS data_final
      FROM parametros p
     CROSS JOIN LATERAL (
           SELECT CASE WHEN p.mes IN ('01', '02', '03', '04', '05', '06',
                                      '07', '08', '09', '10', '11', '12')
                       THEN p.mes::integer END AS mes) escolhido
     WHERE escolhido.mes IS NOT NULL
        OR COALESCE(NULLIF(p.mes, ''), '0')::numeric = 0
),
-- Every company whose trimmed CNPJ equals the chosen company's; an empty CNPJ matches
-- nothing, not even itself. A company listed twice is still one company (its lines count
-- once), and a chosen company listed twice is refused, as a scalar sub-query does.
grupo_cnpj AS NOT MATERIALIZED (
    SELECT DISTINCT t.codigo_empresa
      FROM brexo_fis.empresa t
     WHERE NULLIF(TRIM(t.cgc), '') = (SELECT NULLIF(TRIM(e.cgc), '')
                                        FROM brexo_fis.empresa e
                                        JOIN parametros p ON p.codigo_empresa = e.codigo_empresa)
),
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
-- date, returns (with an ICMS base) in the month of the exit date; a date after midnight
-- on its month's last day is in no month.
saidas AS (
    SELECT CASE WHEN nsi.data_emissao <= date_trunc('month', nsi.data_emissao)
                                         + interval '1 month' - interval '1 day'
                THEN date_trunc('month', nsi.data_emissao) END AS mes_emissao,
           CASE WHEN nsi.data_saida_entrada <= date_trunc('month', nsi.data_saida_entrada)
                                               + interval '1 month' - interval '1 day'
                THEN date_trunc('month', nsi.data_saida_entrada) END AS mes_saida,
           sum(nsi.valor_contabil * r.vezes_consumo_proprio) AS consumo_proprio,
           sum(nsi.valor_contabil * r.vezes_faturamento) AS faturamento,
           sum(CASE WHEN nsi.base_calculo_icms > 0
                    THEN nsi.valor_icms * (d.vezes - COALESCE(x.vezes, 0)) END) AS devolucao
      FROM brexo_fis.v_nota_saida_icms nsi
      JOIN grupo_cnpj g ON g.codigo_empresa = nsi.codigo_empresa
     CROSS JOIN periodo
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
       AND (nsi.data_emissao BETWEEN periodo.data_inicio AND periodo.data_final
            OR nsi.data_saida_entrada BETWEEN periodo.data_inicio AND periodo.data_final)
     GROUP BY 1, 2
),
-- Incoming lines of the group with an ICMS base, neither cancelled nor denied, each
-- counted as many times as listed categories match it, in the month of their entry date.
entradas AS (
    SELECT CASE WHEN nei.data_saida_entrada <= date_trunc('month', nei.data_saida_entrada)
                                               + interval '1 month' - interval '1 day'
                THEN date_trunc('month', nei.data_saida_entrada) END AS mes_entrada,
           sum(nei.valor_icms * (c.vezes - COALESCE(x.vezes, 0))) AS escriturado
      FROM brexo_fis.v_nota_entrada_icms nei
      JOIN grupo_cnpj g ON g.codigo_empresa = nei.codigo_empresa
     CROSS JOIN periodo
      JOIN categorias_escrituradas c
        ON c.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
      LEFT JOIN exclusoes_escrituradas x
             ON x.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
            AND x.codigo_material = nei.codigo_material
     WHERE nei.situacao_nfe NOT IN ('C', 'G')
       AND nei.base_calculo_icms > 0
       AND nei.data_saida_entrada BETWEEN periodo.data_inicio AND periodo.data_final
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
                   FROM saidas GROUP BY mes_emissao) f ON f.mes_emissao = cal.data_inicio
      LEFT JOIN (SELECT mes_saida, sum(devolucao) AS devolucao
                   FROM saidas GROUP BY mes_saida) d ON d.mes_saida = cal.data_inicio
      LEFT JOIN entradas e ON e.mes_entrada = cal.data_inicio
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
