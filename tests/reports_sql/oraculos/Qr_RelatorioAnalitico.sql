-- Plain reading of the analytic own-consumption rule: the four document branches of the
-- synthetic rule listing their lines, joined by UNION ALL, with the month figures as window
-- sums partitioned by month. Slow and obviously right; the report's query must give the
-- same rows in the same order (the rule's keys, then every other column shown).
WITH calendario AS (
    SELECT to_char(d, 'MM') AS mes,
           to_char(d, 'YYYYMM') AS ano_mes,
           rpad(CASE extract(month FROM d)
                    WHEN 1 THEN 'JANEIRO' WHEN 2 THEN 'FEVEREIRO' WHEN 3 THEN 'MARÇO'
                    WHEN 4 THEN 'ABRIL' WHEN 5 THEN 'MAIO' WHEN 6 THEN 'JUNHO'
                    WHEN 7 THEN 'JULHO' WHEN 8 THEN 'AGOSTO' WHEN 9 THEN 'SETEMBRO'
                    WHEN 10 THEN 'OUTUBRO' WHEN 11 THEN 'NOVEMBRO' ELSE 'DEZEMBRO' END, 9) AS mes_extenso,
           d AS data_inicio,
           d + interval '1 month' AS data_fim
      FROM generate_series(1, 12) AS nivel,
           LATERAL (SELECT make_date(CAST(:ANO AS numeric)::integer, 1, 1)::timestamp
                           + (nivel - 1) * interval '1 month' AS d) AS primeiro_dia
     WHERE to_char(d, 'MM') = CASE WHEN COALESCE(NULLIF(CAST(:MES AS text), ''), '0')::numeric = 0
                                   THEN to_char(d, 'MM') ELSE CAST(:MES AS text) END
),
grupo_cnpj AS (
    SELECT t.codigo_empresa
      FROM brexo_fis.empresa t
     WHERE NULLIF(TRIM(t.cgc), '') = (SELECT NULLIF(TRIM(e.cgc), '') FROM brexo_fis.empresa e
                                       WHERE e.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric))
)
SELECT estorno.mes AS "MES",
       estorno.mes_extenso AS "MES_EXTENSO",
       estorno.tipo AS "TIPO",
       estorno.order_tipo AS "ORDER_TIPO",
       estorno.documento AS "DOCUMENTO",
       estorno.especie AS "ESPECIE",
       estorno.serie AS "SERIE",
       estorno.data_emissao AS "DATA_EMISSAO",
       estorno.categoria AS "CATEGORIA",
       estorno.codigo_material AS "CODIGO_MATERIAL",
       estorno.codigo_produto AS "CODIGO_PRODUTO",
       estorno.descricao_produto AS "DESCRICAO_PRODUTO",
       estorno.valor_contabil AS "VALOR_CONTABIL",
       estorno.cst_icms AS "CST_ICMS",
       estorno.cfop AS "CFOP",
       estorno.base_calculo_icms AS "BASE_CALCULO_ICMS",
       estorno.aliquota_icms AS "ALIQUOTA_ICMS",
       estorno.aliquota_reducao_icms AS "ALIQUOTA_REDUCAO_ICMS",
       estorno.valor_icms AS "VALOR_ICMS",
       estorno.codigo_empresa AS "CODIGO_EMPRESA",
       estorno.sequencial_categoria_pedido AS "SEQUENCIAL_CATEGORIA_PEDIDO",
       estorno.descricao_categoria_pedido AS "DESCRICAO_CATEGORIA_PEDIDO",
       estorno.id_nota_fiscal AS "ID_NOTA_FISCAL",
       estorno.credito AS "CREDITO",
       estorno.fator * 100 AS "FATOR",
       CASE WHEN COALESCE(estorno.fator, 0) = 0 THEN 0 ELSE estorno.credito * estorno.fator END AS "ICMS_ESTORNAR"
  FROM (SELECT tmp.mes, tmp.mes_extenso, tmp.tipo, tmp.order_tipo, tmp.documento, tmp.especie,
               tmp.serie, tmp.data_emissao, tmp.categoria, tmp.codigo_material, tmp.codigo_produto,
               tmp.descricao_produto, tmp.valor_contabil, tmp.cst_icms, tmp.cfop,
               tmp.base_calculo_icms, COALESCE(tmp.aliquota_icms, 0) AS aliquota_icms,
               COALESCE(tmp.aliquota_reducao_icms, 0) AS aliquota_reducao_icms, tmp.valor_icms,
               tmp.codigo_empresa, tmp.sequencial_categoria_pedido, tmp.descricao_categoria_pedido,
               tmp.id_nota_fiscal,
               sum(tmp.escriturado) OVER (PARTITION BY tmp.mes)
                   - sum(tmp.devolucao) OVER (PARTITION BY tmp.mes) AS credito,
               CASE WHEN sum(tmp.consumo_proprio) OVER (PARTITION BY tmp.mes) > 0
                     AND sum(tmp.faturamento) OVER (PARTITION BY tmp.mes) > 0
                    THEN sum(tmp.consumo_proprio) OVER (PARTITION BY tmp.mes)
                         / sum(tmp.faturamento) OVER (PARTITION BY tmp.mes)
                    ELSE 0 END AS fator
          FROM (SELECT cal.mes, cal.mes_extenso, 'Faturamento - Consumo Próprio' AS tipo, 0 AS order_tipo, nsi.documento, nsi.especie, nsi.serie,
                       nsi.data_emissao, nsi.categoria, nsi.codigo_material, nsi.codigo_produto,
                       nsi.descricao AS descricao_produto, nsi.valor_contabil, nsi.cst_icms, nsi.cfop,
                       nsi.base_calculo_icms, nsi.aliquota_icms, nsi.aliquota_reducao_icms, nsi.valor_icms,
                       nsi.codigo_empresa, nsi.sequencial_categoria_pedido, nsi.descricao_categoria_pedido,
                       nsi.valor_contabil AS consumo_proprio, 0 AS faturamento, 0 AS escriturado,
                       0 AS devolucao, nsi.id_nota_fiscal
                  FROM brexo_fis.v_nota_saida_icms nsi, calendario cal, brexo_mat.material m,
                       brexo_ven.produto p, brexo_mat.estado est, brexo_ven.item_grupo_icms ig,
                       brexo_fis.estorno_consumo_proprio ec
                 WHERE ec.sequencial_item_grupo_icms = ig.sequencial_item_grupo_icms
                   AND ig.sequencial_grupo_icms = p.sequencial_grupo_icms
                   AND ig.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
                   AND ig.destino = est.codigo_regiao_uf
                   AND est.uf = nsi.uf_cliente
                   AND p.codigo_material = m.codigo_material
                   AND m.codigo_material = nsi.codigo_material
                   AND nsi.situacao_nfe NOT IN ('C', 'G')
                   AND nsi.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
                   AND nsi.data_emissao >= cal.data_inicio AND nsi.data_emissao < cal.data_fim
                UNION ALL
                SELECT cal.mes, cal.mes_extenso, 'Total Faturamento' AS tipo, 1 AS order_tipo, nsi.documento, nsi.especie, nsi.serie,
                       nsi.data_emissao, nsi.categoria, nsi.codigo_material, nsi.codigo_produto,
                       nsi.descricao AS descricao_produto, nsi.valor_contabil, nsi.cst_icms, nsi.cfop,
                       nsi.base_calculo_icms, nsi.aliquota_icms, nsi.aliquota_reducao_icms, nsi.valor_icms,
                       nsi.codigo_empresa, nsi.sequencial_categoria_pedido, nsi.descricao_categoria_pedido,
                       0, nsi.valor_contabil, 0, 0, nsi.id_nota_fiscal
                  FROM brexo_fis.v_nota_saida_icms nsi, calendario cal, brexo_mat.material m,
                       brexo_ven.produto p, brexo_mat.estado est, brexo_ven.item_grupo_icms ig,
                       brexo_fis.estorno_faturamento_efetivo ef
                 WHERE ef.sequencial_item_grupo_icms = ig.sequencial_item_grupo_icms
                   AND ig.sequencial_grupo_icms = p.sequencial_grupo_icms
                   AND ig.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
                   AND ig.destino = est.codigo_regiao_uf
                   AND est.uf = nsi.uf_cliente
                   AND p.codigo_material = m.codigo_material
                   AND m.codigo_material = nsi.codigo_material
                   AND nsi.situacao_nfe NOT IN ('C', 'G')
                   AND nsi.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
                   AND nsi.data_emissao >= cal.data_inicio AND nsi.data_emissao < cal.data_fim
                UNION ALL
                SELECT cal.mes, cal.mes_extenso, 'ICMS - INSUMOS Escriturado', 2, nei.documento,
                       nei.especie, nei.serie, nei.data_emissao, nei.categoria, nei.codigo_material,
                       nei.codigo_produto, nei.descricao, nei.valor_contabil, nei.cst_icms, nei.cfop,
                       nei.base_calculo_icms, nei.aliquota_icms, nei.aliquota_reducao_icms,
                       nei.valor_icms, nei.codigo_empresa, nei.sequencial_categoria_entrada,
                       nei.descricao_categoria_entrada,
                       0, 0,
                       CASE WHEN (SELECT count(*) FROM brexo_fis.estorno_proprio_material_esc ep
                                   WHERE ep.codigo_material = nei.codigo_material
                                     AND ep.id_estorno_cat_escriturada = ec.id_estorno_cat_escriturada) > 0
                            THEN 0 ELSE nei.valor_icms END,
                       0, nei.id_nota_fiscal
                  FROM brexo_fis.v_nota_entrada_icms nei, calendario cal,
                       brexo_fis.estorno_categoria_escriturada ec
                 WHERE ec.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
                   AND nei.situacao_nfe NOT IN ('C', 'G')
                   AND nei.base_calculo_icms > 0
                   AND nei.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
                   AND nei.data_saida_entrada >= cal.data_inicio AND nei.data_saida_entrada < cal.data_fim
                UNION ALL
                SELECT cal.mes, cal.mes_extenso, 'ICMS - INSUMOS Devolução' AS tipo, 4 AS order_tipo, nsi.documento, nsi.especie, nsi.serie,
                       nsi.data_emissao, nsi.categoria, nsi.codigo_material, nsi.codigo_produto,
                       nsi.descricao AS descricao_produto, nsi.valor_contabil, nsi.cst_icms, nsi.cfop,
                       nsi.base_calculo_icms, nsi.aliquota_icms, nsi.aliquota_reducao_icms, nsi.valor_icms,
                       nsi.codigo_empresa, nsi.sequencial_categoria_pedido, nsi.descricao_categoria_pedido,
                       0, 0, 0,
                       CASE WHEN EXISTS (SELECT 1 FROM brexo_fis.estorno_proprio_material_dev ep
                                          WHERE ep.codigo_material = nsi.codigo_material
                                            AND ep.id_estorno_cat_devolucao = ec.id_estorno_cat_devolucao)
                            THEN 0 ELSE nsi.valor_icms END,
                       nsi.id_nota_fiscal
                  FROM brexo_fis.v_nota_saida_icms nsi, calendario cal,
                       brexo_fis.estorno_categoria_devolucao ec
                 WHERE ec.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
                   AND nsi.situacao_nfe NOT IN ('C', 'G')
                   AND nsi.base_calculo_icms > 0
                   AND nsi.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
                   AND nsi.data_saida_entrada >= cal.data_inicio AND nsi.data_saida_entrada < cal.data_fim) tmp) estorno
 ORDER BY estorno.mes, estorno.mes_extenso, estorno.order_tipo, estorno.data_emissao,
          estorno.id_nota_fiscal, estorno.descricao_produto,
          -- then every other column shown: lines alike in all of them cannot be told apart
          estorno.documento, estorno.especie, estorno.serie, estorno.categoria,
          estorno.codigo_material, estorno.codigo_produto, estorno.valor_contabil,
          estorno.cst_icms, estorno.cfop, estorno.base_calculo_icms, estorno.aliquota_icms,
          estorno.aliquota_reducao_icms, estorno.valor_icms, estorno.codigo_empresa,
          estorno.sequencial_categoria_pedido, estorno.descricao_categoria_pedido
