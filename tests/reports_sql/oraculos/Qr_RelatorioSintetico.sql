-- Plain reading of the synthetic own-consumption rule: five branches (own consumption,
-- billing, booked credit, returns, and a row of zeros per month) joined by UNION ALL,
-- grouped by month. Slow and obviously right; the report's query must give the same rows.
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
       estorno.consumo_proprio AS "CONSUMO_PROPRIO",
       estorno.faturamento AS "FATURAMENTO",
       estorno.escriturado AS "ESCRITURADO",
       estorno.devolucao AS "DEVOLUCAO",
       estorno.credito AS "CREDITO",
       estorno.fator * 100 AS "FATOR",
       CASE WHEN COALESCE(estorno.fator, 0) = 0 THEN 0 ELSE estorno.credito * estorno.fator END AS "ICMS_ESTORNAR"
  FROM (SELECT tmp.mes,
               tmp.mes_extenso,
               sum(tmp.valor_consumo_proprio) AS consumo_proprio,
               sum(tmp.valor_contabil_faturamento) AS faturamento,
               sum(tmp.valor_icms_escriturado) AS escriturado,
               sum(tmp.valor_icms_devolucao) AS devolucao,
               sum(tmp.valor_icms_escriturado) - sum(tmp.valor_icms_devolucao) AS credito,
               CASE WHEN sum(tmp.valor_consumo_proprio) > 0 AND sum(tmp.valor_contabil_faturamento) > 0
                    THEN sum(tmp.valor_consumo_proprio) / sum(tmp.valor_contabil_faturamento)
                    ELSE 0 END AS fator
          FROM (SELECT cal.mes, cal.mes_extenso, cal.data_inicio, cal.data_fim,
                       nsi.valor_contabil AS valor_consumo_proprio,
                       0 AS valor_contabil_faturamento,
                       0 AS valor_icms_escriturado,
                       0 AS valor_icms_devolucao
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
                SELECT cal.mes, cal.mes_extenso, cal.data_inicio, cal.data_fim,
                       0, nsi.valor_contabil, 0, 0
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
                SELECT cal.mes, cal.mes_extenso, cal.data_inicio, cal.data_fim,
                       0, 0,
                       CASE WHEN (SELECT count(*) FROM brexo_fis.estorno_proprio_material_esc ep
                                   WHERE ep.codigo_material = nei.codigo_material
                                     AND ep.id_estorno_cat_escriturada = ec.id_estorno_cat_escriturada) > 0
                            THEN 0 ELSE nei.valor_icms END,
                       0
                  FROM brexo_fis.v_nota_entrada_icms nei, calendario cal,
                       brexo_fis.estorno_categoria_escriturada ec
                 WHERE ec.sequencial_categoria_entrada = nei.sequencial_categoria_entrada
                   AND nei.situacao_nfe NOT IN ('C', 'G')
                   AND nei.base_calculo_icms > 0
                   AND nei.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
                   AND nei.data_saida_entrada >= cal.data_inicio AND nei.data_saida_entrada < cal.data_fim
                UNION ALL
                SELECT cal.mes, cal.mes_extenso, cal.data_inicio, cal.data_fim,
                       0, 0, 0,
                       CASE WHEN EXISTS (SELECT 1 FROM brexo_fis.estorno_proprio_material_dev ep
                                          WHERE ep.codigo_material = nsi.codigo_material
                                            AND ep.id_estorno_cat_devolucao = ec.id_estorno_cat_devolucao)
                            THEN 0 ELSE nsi.valor_icms END
                  FROM brexo_fis.v_nota_saida_icms nsi, calendario cal,
                       brexo_fis.estorno_categoria_devolucao ec
                 WHERE ec.sequencial_categoria_pedido = nsi.sequencial_categoria_pedido
                   AND nsi.situacao_nfe NOT IN ('C', 'G')
                   AND nsi.base_calculo_icms > 0
                   AND nsi.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
                   AND nsi.data_saida_entrada >= cal.data_inicio AND nsi.data_saida_entrada < cal.data_fim
                UNION ALL
                SELECT cal.mes, cal.mes_extenso, cal.data_inicio, cal.data_fim, 0, 0, 0, 0
                  FROM calendario cal) tmp
         GROUP BY tmp.mes, tmp.mes_extenso) estorno
 ORDER BY estorno.mes
