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
-- The averages come from the host's function, asked once per company, stored year and month
-- by a statement of their own (Qr_RelatorioAnaliticoEstornoCreditoMedias) and bound here as
-- parameters: this statement calls no function that keeps it out of the parallel workers. The
-- lines are merged in the report's order, so one sort serves the merge, the month sums and the
-- order (only the summed amounts, the last keys, are sorted again within ties).
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco periodo,
-- @bloco grupo_cnpj_linhas,
-- @bloco escolha_unica,
-- @bloco credito_classificadas,
-- The companies' month figures (benefited outflows, outflows without return and their
-- averages), bound as one array per column, element by element.
medias AS NOT MATERIALIZED (
    SELECT m.codigo_empresa,
           m.ano,
           m.mes,
           m.saida_beneficiadas,
           m.media_saidas,
           m.saida_sem_retorno,
           m.media_sem_retorno
      FROM unnest(CAST(:MEDIAS_EMPRESA AS numeric[]),
                  CAST(:MEDIAS_ANO AS numeric[]),
                  CAST(:MEDIAS_MES AS text[]),
                  CAST(:MEDIAS_SAIDA_BENEFICIADAS AS numeric[]),
                  CAST(:MEDIAS_MEDIA_SAIDAS AS numeric[]),
                  CAST(:MEDIAS_SAIDA_SEM_RETORNO AS numeric[]),
                  CAST(:MEDIAS_MEDIA_SEM_RETORNO AS numeric[]))
               AS m(codigo_empresa, ano, mes, saida_beneficiadas, media_saidas,
                    saida_sem_retorno, media_sem_retorno)
),
-- Every classified line is listed.
listadas AS NOT MATERIALIZED (
    SELECT * FROM classificadas
),
-- @bloco credito_linhas,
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
SELECT
-- @bloco colunas_credito_analitico
  FROM estorno
 CROSS JOIN escolha_unica
-- @bloco ordem_credito_analitico
