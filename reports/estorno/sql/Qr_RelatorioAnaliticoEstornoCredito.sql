-- Analytic credit reversal on benefited outflows: the document lines that the ICMS/IPI
-- apportionment run classified, of every company sharing the chosen company's CNPJ, whose
-- exit or entry date falls in a chosen month, merged when they agree in every column the
-- report shows, each with its month's figures derived from the classified lines:
--   benefited outflows and outflows without return per stored year and month, their
--   averages by the host's function (per company, rounded to 3 decimals), booked credit
--   and returns per stored month of any year, credit = booked - returns,
--   factor = average of benefited / average without return (divided by 1 when that
--   average is not greater than 0), ICMS to reverse = ROUND(credit * factor, 2) with a
--   factor of 0 counting as 1, appropriated credit = credit - ICMS to reverse.
-- The host's function is asked once per company, stored year and month; the lines are
-- merged in the report's order, so one sort serves the merge, the month sums and the order
-- (only the summed amounts, the last keys, are sorted again within ties).
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco periodo,
-- @bloco grupo_cnpj,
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
      JOIN grupo_cnpj g ON g.codigo_empresa = ec.codigo_empresa
     CROSS JOIN periodo
     WHERE ec.data_saida_entrada >= periodo.data_inicio
       AND ec.data_saida_entrada < periodo.data_fim
       AND (CAST(:APURACAO_MES AS text) = '00' OR ec.mes = CAST(:APURACAO_MES AS text))
),
-- Amounts of each company in each stored year and month, nulls counting as 0.
somas AS (
    SELECT codigo_empresa,
           ano,
           mes,
           sum(COALESCE(consumo_proprio, 0)) AS consumo_proprio,
           sum(COALESCE(faturamento, 0)) AS faturamento
      FROM classificadas
     GROUP BY codigo_empresa, ano, mes
),
-- Benefited outflows and outflows without return of the whole group in each stored year
-- and month, and their averages by the host's function for each company, rounded to 3
-- decimals: asked once per company, stored year and month.
medias AS MATERIALIZED (
    SELECT o.*,
           round(brexo_fis.media_creditos_proporcional(
                     o.codigo_empresa, o.ano, o.mes, o.saida_beneficiadas, 'B'), 3) AS media_saidas,
           round(brexo_fis.media_creditos_proporcional(
                     o.codigo_empresa, o.ano, o.mes, o.saida_sem_retorno, 'R'), 3)
               AS media_sem_retorno
      FROM (SELECT s.codigo_empresa,
                   s.ano,
                   s.mes,
                   sum(s.consumo_proprio) OVER (PARTITION BY s.ano, s.mes) AS saida_beneficiadas,
                   sum(s.faturamento) OVER (PARTITION BY s.ano, s.mes) AS saida_sem_retorno
              FROM somas s) o
),
-- Lines that agree in every column the report shows become one, amounts summed (nulls as
-- 0), each with its company's month figures; the month name is the issue date's. Grouped
-- in the report's order, so that later sorts only break its ties.
linhas AS (
    SELECT ec.mes,
           emissao.nome AS mes_extenso,
           ec.tipo AS order_tipo,
           ec.data_emissao,
           ec.id_nota_fiscal,
           ec.descricao AS descricao_produto,
           ec.codigo_empresa,
           ec.ano,
           ec.documento,
           ec.especie,
           ec.serie,
           ec.categoria,
           ec.codigo_material,
           ec.codigo_produto,
           ec.cst_icms,
           ec.cfop,
           COALESCE(ec.aliquota_icms, 0) AS aliquota_icms,
           COALESCE(ec.aliquota_reducao_icms, 0) AS aliquota_reducao_icms,
           ec.sequencial_categoria_pedido,
           ec.descricao_categoria_pedido,
           m.saida_beneficiadas,
           m.media_saidas,
           m.saida_sem_retorno,
           m.media_sem_retorno,
           sum(COALESCE(ec.valor_contabil, 0)) AS valor_contabil,
           sum(COALESCE(ec.base_calculo_icms, 0)) AS base_calculo_icms,
           sum(COALESCE(ec.valor_icms, 0)) AS valor_icms,
           sum(COALESCE(ec.escriturado, 0)) AS escriturado,
           sum(COALESCE(ec.devolucao, 0)) AS devolucao,
           -- the line's part of the credit: booked for kind 0, returned otherwise
           CASE WHEN ec.tipo = 0 THEN sum(COALESCE(ec.escriturado, 0))
                ELSE sum(COALESCE(ec.devolucao, 0)) END AS valor_icms_estornar
      FROM classificadas ec
      JOIN medias m
        ON m.codigo_empresa = ec.codigo_empresa AND m.ano = ec.ano AND m.mes = ec.mes
      LEFT JOIN nomes_meses emissao ON emissao.numero = extract(month FROM ec.data_emissao)
     GROUP BY ec.mes, emissao.nome, ec.tipo, ec.data_emissao, ec.id_nota_fiscal, ec.descricao,
              ec.codigo_empresa, ec.documento, ec.especie, ec.serie, ec.categoria,
              ec.codigo_material, ec.codigo_produto, ec.cst_icms, ec.cfop, ec.aliquota_icms,
              ec.aliquota_reducao_icms, ec.sequencial_categoria_pedido,
              ec.descricao_categoria_pedido, ec.ano, m.saida_beneficiadas, m.media_saidas,
              m.saida_sem_retorno, m.media_sem_retorno
),
-- Booked credit and returns of the stored month, whatever its year (the window keeps the
-- report's order, so the final ordering costs nothing more); credit = booked - returns;
-- factor = average of benefited outflows / average of outflows without return, or / 1
-- when that is not greater than 0 (or null); a null first average makes it null.
fator AS (
    SELECT l.*,
           sum(l.escriturado) OVER mes AS escriturado_mes,
           sum(l.devolucao) OVER mes AS devolucao_mes,
           sum(l.escriturado) OVER mes - sum(l.devolucao) OVER mes AS credito,
           l.media_saidas / CASE WHEN l.media_sem_retorno > 0 THEN l.media_sem_retorno ELSE 1 END
               AS fator
      FROM linhas l
    WINDOW mes AS (PARTITION BY l.mes
                   ORDER BY l.mes_extenso, l.order_tipo, l.data_emissao, l.id_nota_fiscal,
                            l.descricao_produto, l.codigo_empresa, l.documento, l.especie,
                            l.serie, l.categoria, l.codigo_material, l.codigo_produto,
                            l.cst_icms, l.cfop, l.aliquota_icms, l.aliquota_reducao_icms,
                            l.sequencial_categoria_pedido, l.descricao_categoria_pedido,
                            l.saida_beneficiadas, l.media_saidas, l.saida_sem_retorno,
                            l.media_sem_retorno, l.valor_contabil, l.base_calculo_icms,
                            l.valor_icms, l.valor_icms_estornar
                   ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)
),
-- ICMS to reverse = ROUND(credit * factor, 2), where a factor of exactly 0 counts as 1.
estorno AS (
    SELECT f.*,
           round(f.credito * CASE WHEN f.fator = 0 THEN 1 ELSE f.fator END, 2) AS icms_estornar
      FROM fator f
)
SELECT codigo_empresa AS "CODIGO_EMPRESA",
       mes AS "MES",
       mes_extenso AS "MES_EXTENSO",
       CASE order_tipo WHEN 0 THEN 'ICMS - INSUMOS Escriturado'
                       WHEN 1 THEN 'ICMS - INSUMOS Devolução'
                       WHEN 2 THEN 'FATURAMENTO - Saídas Beneficiadas'
                       WHEN 3 THEN 'FATURAMENTO - Saídas sem Retorno' END AS "TIPO",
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
       valor_icms_estornar AS "VALOR_ICMS_ESTORNAR",
       sequencial_categoria_pedido AS "SEQUENCIAL_CATEGORIA_PEDIDO",
       descricao_categoria_pedido AS "DESCRICAO_CATEGORIA_PEDIDO",
       id_nota_fiscal AS "ID_NOTA_FISCAL",
       saida_beneficiadas AS "SAIDA_BENEFICIADAS",
       media_saidas AS "MEDIA_SAIDAS",
       saida_sem_retorno AS "SAIDA_SEM_RETORNO",
       media_sem_retorno AS "MEDIA_SEM_RETORNO",
       escriturado_mes AS "ESCRITURADO",
       devolucao_mes AS "DEVOLUCAO",
       credito AS "CREDITO",
       fator * 100 AS "FATOR",
       icms_estornar AS "ICMS_ESTORNAR",
       credito - icms_estornar AS "CREDITO_APROPRIADO"
  FROM estorno
-- the report's keys, then the other columns shown, so that lines of one product in one
-- document come in one order on every run; lines alike in every column cannot be told
-- apart, whatever their order (credit, factor and what follows from them are the same for
-- lines of one company, month and averages)
 ORDER BY mes, mes_extenso, order_tipo, data_emissao, id_nota_fiscal, descricao_produto,
          codigo_empresa, documento, especie, serie, categoria, codigo_material, codigo_produto,
          cst_icms, cfop, aliquota_icms, aliquota_reducao_icms, sequencial_categoria_pedido,
          descricao_categoria_pedido, saida_beneficiadas, media_saidas, saida_sem_retorno,
          media_sem_retorno, valor_contabil, base_calculo_icms, valor_icms, valor_icms_estornar
