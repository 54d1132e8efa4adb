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
-- The month figures are computed once per company and stored month and joined to the raw
-- lines before they are merged, so one sort serves the merge and the report's order.
WITH parametros AS NOT MATERIALIZED (
    SELECT CAST(:CODIGO_EMPRESA AS numeric) AS codigo_empresa,
           CAST(:ANO AS numeric) AS ano,
           CAST(:MES AS text) AS mes
),
-- Month names in Portuguese capitals, whatever the server's language.
nomes_meses (numero, nome) AS NOT MATERIALIZED (
    VALUES (1, 'JANEIRO'), (2, 'FEVEREIRO'), (3, 'MARÇO'), (4, 'ABRIL'), (5, 'MAIO'),
           (6, 'JUNHO'), (7, 'JULHO'), (8, 'AGOSTO'), (9, 'SETEMBRO'), (10, 'OUTUBRO'),
           (11, 'NOVEMBRO'), (12, 'DEZEMBRO')
),
-- The months of the chosen year: all twelve when the month key reads as the number 0
-- ("00", empty or missing), else the one whose two-digit key it is. A month runs from its
-- first day at midnight to its last day at midnight, both included.
calendario AS NOT MATERIALIZED (
    SELECT lpad(n.numero::text, 2, '0') AS mes,
           rpad(n.nome, 9) AS mes_extenso,
           inicio.data AS data_inicio,
           inicio.data + interval '1 month' - interval '1 day' AS data_final
      FROM parametros p
     CROSS JOIN nomes_meses n
     CROSS JOIN LATERAL (SELECT make_timestamp(p.ano::integer, n.numero, 1, 0, 0, 0) AS data) inicio
     WHERE COALESCE(NULLIF(p.mes, ''), '0')::numeric = 0
        OR lpad(n.numero::text, 2, '0') = p.mes
),
-- The first and the last day of the chosen months, to find the lines by date (the whole
-- year when the key is no month: the calendar above decides anyway).
periodo AS NOT MATERIALIZED (
    SELECT make_timestamp(p.ano::integer, meses.primeiro, 1, 0, 0, 0) AS data_inicio,
           make_timestamp(p.ano::integer, meses.ultimo, 1, 0, 0, 0)
               + interval '1 month' - interval '1 day' AS data_final
      FROM parametros p
     CROSS JOIN LATERAL (
           SELECT CASE WHEN p.mes IN ('01', '02', '03', '04', '05', '06',
                                      '07', '08', '09', '10', '11', '12')
                       THEN p.mes::integer END AS mes) escolhido
     CROSS JOIN LATERAL (
           SELECT COALESCE(escolhido.mes, 1) AS primeiro, COALESCE(escolhido.mes, 12) AS ultimo) meses
),
-- Every company whose trimmed CNPJ equals the chosen company's; an empty CNPJ matches
-- nothing, not even itself.
grupo_cnpj AS NOT MATERIALIZED (
    SELECT t.codigo_empresa
      FROM parametros p
      JOIN brexo_fis.empresa e ON e.codigo_empresa = p.codigo_empresa
      JOIN brexo_fis.empresa t ON NULLIF(TRIM(t.cgc), '') = NULLIF(TRIM(e.cgc), '')
),
-- The classified lines of the group whose exit or entry date falls in a chosen month (a
-- date belongs to the month that starts on the first day at midnight only up to the last
-- day at midnight).
classificadas AS NOT MATERIALIZED (
    SELECT ec.*
      FROM brexo_fis.estorno_cred_prop_sai_benef ec
      JOIN grupo_cnpj g ON g.codigo_empresa = ec.codigo_empresa
     CROSS JOIN periodo
      JOIN calendario cal
        ON cal.data_inicio = date_trunc('month', ec.data_saida_entrada)
       AND ec.data_saida_entrada <= cal.data_final
     WHERE ec.data_saida_entrada BETWEEN periodo.data_inicio AND periodo.data_final
),
-- Amounts of each company in each stored year and month, nulls counting as 0.
somas AS (
    SELECT codigo_empresa,
           ano,
           mes,
           sum(COALESCE(consumo_proprio, 0)) AS consumo_proprio,
           sum(COALESCE(faturamento, 0)) AS faturamento,
           sum(COALESCE(escriturado, 0)) AS escriturado,
           sum(COALESCE(devolucao, 0)) AS devolucao
      FROM classificadas
     GROUP BY codigo_empresa, ano, mes
),
-- Benefited outflows and outflows without return of the whole group per stored year and
-- month; booked credit and returns per stored month, whatever its year.
saidas_mes AS (
    SELECT ano, mes, sum(consumo_proprio) AS saida_beneficiadas, sum(faturamento) AS saida_sem_retorno
      FROM somas
     GROUP BY ano, mes
),
credito_mes AS (
    SELECT mes, sum(escriturado) AS escriturado, sum(devolucao) AS devolucao
      FROM somas
     GROUP BY mes
),
-- The averages are the host's, asked once per company and stored month.
medias AS (
    SELECT s.codigo_empresa,
           s.ano,
           s.mes,
           o.saida_beneficiadas,
           round(brexo_fis.media_creditos_proporcional(s.codigo_empresa, s.ano, s.mes,
                                                       o.saida_beneficiadas, 'B'), 3) AS media_saidas,
           o.saida_sem_retorno,
           round(brexo_fis.media_creditos_proporcional(s.codigo_empresa, s.ano, s.mes,
                                                       o.saida_sem_retorno, 'R'), 3) AS media_sem_retorno,
           c.escriturado,
           c.devolucao,
           c.escriturado - c.devolucao AS credito
      FROM somas s
      JOIN saidas_mes o ON o.ano = s.ano AND o.mes = s.mes
      JOIN credito_mes c ON c.mes = s.mes
),
-- factor = average of benefited outflows / average of outflows without return, or / 1
-- when that is not greater than 0 (or null); a null first average makes it null.
fator AS (
    SELECT m.*,
           m.media_saidas / CASE WHEN m.media_sem_retorno > 0 THEN m.media_sem_retorno ELSE 1 END
               AS fator
      FROM medias m
),
-- ICMS to reverse = ROUND(credit * factor, 2), where a factor of exactly 0 counts as 1.
estorno AS (
    SELECT f.*,
           round(f.credito * CASE WHEN f.fator = 0 THEN 1 ELSE f.fator END, 2) AS icms_estornar
      FROM fator f
),
-- Lines that agree in every column the report shows become one, amounts summed (nulls as
-- 0); the month name is the issue date's; the kind's text follows the stored kind.
linhas AS (
    SELECT ec.mes,
           rpad(n.nome, 9) AS mes_extenso,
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
           ec.aliquota_icms,
           ec.aliquota_reducao_icms,
           ec.sequencial_categoria_pedido,
           ec.descricao_categoria_pedido,
           sum(COALESCE(ec.valor_contabil, 0)) AS valor_contabil,
           sum(COALESCE(ec.base_calculo_icms, 0)) AS base_calculo_icms,
           sum(COALESCE(ec.valor_icms, 0)) AS valor_icms,
           sum(COALESCE(ec.escriturado, 0)) AS escriturado,
           sum(COALESCE(ec.devolucao, 0)) AS devolucao,
           min(e.saida_beneficiadas) AS saida_beneficiadas,
           min(e.media_saidas) AS media_saidas,
           min(e.saida_sem_retorno) AS saida_sem_retorno,
           min(e.media_sem_retorno) AS media_sem_retorno,
           min(e.escriturado) AS escriturado_mes,
           min(e.devolucao) AS devolucao_mes,
           min(e.credito) AS credito,
           min(e.fator) AS fator,
           min(e.icms_estornar) AS icms_estornar
      FROM classificadas ec
      LEFT JOIN nomes_meses n ON n.numero = extract(month FROM ec.data_emissao)
      -- every line has its month's figures; they depend only on company, year and month
      JOIN estorno e
        ON e.codigo_empresa = ec.codigo_empresa AND e.ano = ec.ano AND e.mes = ec.mes
     GROUP BY ec.mes, rpad(n.nome, 9), ec.tipo, ec.data_emissao, ec.id_nota_fiscal, ec.descricao,
              ec.codigo_empresa, ec.ano, ec.documento, ec.especie, ec.serie, ec.categoria,
              ec.codigo_material, ec.codigo_produto, ec.cst_icms, ec.cfop, ec.aliquota_icms,
              ec.aliquota_reducao_icms, ec.sequencial_categoria_pedido,
              ec.descricao_categoria_pedido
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
       COALESCE(aliquota_icms, 0) AS "ALIQUOTA_ICMS",
       COALESCE(aliquota_reducao_icms, 0) AS "ALIQUOTA_REDUCAO_ICMS",
       valor_icms AS "VALOR_ICMS",
       -- the line's part of the credit: booked for kind 0, returned otherwise
       CASE WHEN order_tipo = 0 THEN escriturado ELSE devolucao END AS "VALOR_ICMS_ESTORNAR",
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
  FROM linhas
 ORDER BY mes, mes_extenso, order_tipo, data_emissao, id_nota_fiscal, descricao_produto
