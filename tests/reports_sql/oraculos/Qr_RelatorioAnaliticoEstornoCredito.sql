-- Plain reading of the analytic credit-reversal rule, four levels: the classified lines of
-- the group in a chosen month grouped by every shown column; the month figures as window
-- sums with the host's average called on every line; the factor; the output. Ordered by the
-- rule's keys, then by every other column shown.
WITH calendario AS (
    SELECT to_char(d, 'MM') AS mes,
           to_char(d, 'YYYY') AS ano,
           d AS data_inicio,
           d + interval '1 month' AS data_fim
      FROM generate_series(1, 12) AS nivel,
           LATERAL (SELECT make_date(CAST(:ANO AS numeric)::integer, 1, 1)::timestamp
                           + (nivel - 1) * interval '1 month' AS d) AS primeiro_dia
     WHERE to_char(d, 'MM') = CASE WHEN COALESCE(NULLIF(CAST(:MES AS text), ''), '0')::numeric = 0
                                   THEN to_char(d, 'MM') ELSE CAST(:MES AS text) END
)
SELECT estorno.codigo_empresa AS "CODIGO_EMPRESA",
       estorno.mes AS "MES",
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
       estorno.valor_icms_estornar AS "VALOR_ICMS_ESTORNAR",
       estorno.sequencial_categoria_pedido AS "SEQUENCIAL_CATEGORIA_PEDIDO",
       estorno.descricao_categoria_pedido AS "DESCRICAO_CATEGORIA_PEDIDO",
       estorno.id_nota_fiscal AS "ID_NOTA_FISCAL",
       estorno.saida_beneficiadas AS "SAIDA_BENEFICIADAS",
       estorno.media_saidas AS "MEDIA_SAIDAS",
       estorno.saida_sem_retorno AS "SAIDA_SEM_RETORNO",
       estorno.media_sem_retorno AS "MEDIA_SEM_RETORNO",
       estorno.escriturado AS "ESCRITURADO",
       estorno.devolucao AS "DEVOLUCAO",
       estorno.credito AS "CREDITO",
       estorno.fator * 100 AS "FATOR",
       round(estorno.credito * CASE WHEN estorno.fator = 0 THEN 1 ELSE estorno.fator END, 2) AS "ICMS_ESTORNAR",
       estorno.credito - round(estorno.credito * CASE WHEN estorno.fator = 0 THEN 1 ELSE estorno.fator END, 2)
           AS "CREDITO_APROPRIADO"
  FROM (SELECT tmp2.*,
               tmp2.media_saidas / CASE WHEN tmp2.media_sem_retorno > 0 THEN tmp2.media_sem_retorno ELSE 1 END AS fator
          FROM (SELECT tmp.codigo_empresa, tmp.mes, tmp.mes_extenso, tmp.tipo, tmp.order_tipo,
                       tmp.documento, tmp.especie, tmp.serie, tmp.data_emissao, tmp.categoria,
                       tmp.codigo_material, tmp.codigo_produto, tmp.descricao_produto,
                       tmp.valor_contabil, tmp.cst_icms, tmp.cfop, tmp.base_calculo_icms,
                       COALESCE(tmp.aliquota_icms, 0) AS aliquota_icms,
                       COALESCE(tmp.aliquota_reducao_icms, 0) AS aliquota_reducao_icms,
                       tmp.valor_icms,
                       CASE WHEN tmp.order_tipo = 0 THEN tmp.escriturado ELSE tmp.devolucao END AS valor_icms_estornar,
                       tmp.sequencial_categoria_pedido, tmp.descricao_categoria_pedido, tmp.id_nota_fiscal,
                       sum(tmp.consumo_proprio) OVER (PARTITION BY tmp.ano, tmp.mes) AS saida_beneficiadas,
                       round(brexo_fis.media_creditos_proporcional(tmp.codigo_empresa, tmp.ano, tmp.mes,
                             sum(tmp.consumo_proprio) OVER (PARTITION BY tmp.ano, tmp.mes), 'B'), 3) AS media_saidas,
                       sum(tmp.faturamento) OVER (PARTITION BY tmp.ano, tmp.mes) AS saida_sem_retorno,
                       round(brexo_fis.media_creditos_proporcional(tmp.codigo_empresa, tmp.ano, tmp.mes,
                             sum(tmp.faturamento) OVER (PARTITION BY tmp.ano, tmp.mes), 'R'), 3) AS media_sem_retorno,
                       sum(tmp.escriturado) OVER (PARTITION BY tmp.mes) AS escriturado,
                       sum(tmp.devolucao) OVER (PARTITION BY tmp.mes) AS devolucao,
                       sum(tmp.escriturado) OVER (PARTITION BY tmp.mes)
                           - sum(tmp.devolucao) OVER (PARTITION BY tmp.mes) AS credito
                  FROM (SELECT ec.codigo_empresa, ec.ano, ec.mes,
                               rpad(CASE extract(month FROM ec.data_emissao)
                                        WHEN 1 THEN 'JANEIRO' WHEN 2 THEN 'FEVEREIRO' WHEN 3 THEN 'MARÇO'
                                        WHEN 4 THEN 'ABRIL' WHEN 5 THEN 'MAIO' WHEN 6 THEN 'JUNHO'
                                        WHEN 7 THEN 'JULHO' WHEN 8 THEN 'AGOSTO' WHEN 9 THEN 'SETEMBRO'
                                        WHEN 10 THEN 'OUTUBRO' WHEN 11 THEN 'NOVEMBRO' WHEN 12 THEN 'DEZEMBRO' END, 9)
                                   AS mes_extenso,
                               CASE ec.tipo WHEN 0 THEN 'ICMS - INSUMOS Escriturado'
                                            WHEN 1 THEN 'ICMS - INSUMOS Devolução'
                                            WHEN 2 THEN 'FATURAMENTO - Saídas Beneficiadas'
                                            WHEN 3 THEN 'FATURAMENTO - Saídas sem Retorno' END AS tipo,
                               ec.tipo AS order_tipo,
                               ec.documento, ec.especie, ec.serie, ec.data_emissao, ec.categoria,
                               ec.codigo_material, ec.codigo_produto, ec.descricao AS descricao_produto,
                               sum(COALESCE(ec.valor_contabil, 0)) AS valor_contabil,
                               ec.cst_icms, ec.cfop,
                               sum(COALESCE(ec.base_calculo_icms, 0)) AS base_calculo_icms,
                               ec.aliquota_icms, ec.aliquota_reducao_icms,
                               sum(COALESCE(ec.valor_icms, 0)) AS valor_icms,
                               ec.sequencial_categoria_pedido, ec.descricao_categoria_pedido, ec.id_nota_fiscal,
                               sum(COALESCE(ec.escriturado, 0)) AS escriturado,
                               sum(COALESCE(ec.devolucao, 0)) AS devolucao,
                               sum(COALESCE(ec.consumo_proprio, 0)) AS consumo_proprio,
                               sum(COALESCE(ec.faturamento, 0)) AS faturamento
                          FROM brexo_fis.estorno_cred_prop_sai_benef ec, calendario cal
                         WHERE ec.codigo_empresa IN (SELECT t.codigo_empresa FROM brexo_fis.empresa t
                                                      WHERE NULLIF(TRIM(t.cgc), '') =
                                                            (SELECT NULLIF(TRIM(e.cgc), '') FROM brexo_fis.empresa e
                                                              WHERE e.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)))
                           AND ec.data_saida_entrada >= cal.data_inicio AND ec.data_saida_entrada < cal.data_fim
                         GROUP BY ec.codigo_empresa, ec.ano, ec.mes, extract(month FROM ec.data_emissao), ec.tipo,
                                  ec.documento, ec.especie, ec.serie, ec.data_emissao, ec.categoria,
                                  ec.codigo_material, ec.codigo_produto, ec.descricao, ec.cst_icms, ec.cfop,
                                  ec.aliquota_icms, ec.aliquota_reducao_icms, ec.sequencial_categoria_pedido,
                                  ec.descricao_categoria_pedido, ec.id_nota_fiscal) tmp) tmp2) estorno
 ORDER BY estorno.mes, estorno.mes_extenso, estorno.order_tipo, estorno.data_emissao,
          estorno.id_nota_fiscal, estorno.descricao_produto,
          -- then every other column shown: lines alike in all of them cannot be told apart
          estorno.codigo_empresa, estorno.documento, estorno.especie, estorno.serie,
          estorno.categoria, estorno.codigo_material, estorno.codigo_produto, estorno.cst_icms,
          estorno.cfop, estorno.aliquota_icms, estorno.aliquota_reducao_icms,
          estorno.sequencial_categoria_pedido, estorno.descricao_categoria_pedido,
          estorno.saida_beneficiadas, estorno.media_saidas, estorno.saida_sem_retorno,
          estorno.media_sem_retorno, estorno.valor_contabil, estorno.base_calculo_icms,
          estorno.valor_icms, estorno.valor_icms_estornar
