-- Synthetic credit reversal on benefited outflows: per company of the chosen company's CNPJ
-- group and chosen month, the figures the ICMS/IPI apportionment run stored in its
-- calculation memory (summed when a month was stored twice), and a row of zeros for the
-- chosen company in every chosen month, so that a month not yet apportioned shows zeros.
-- The stored factor is passed through as stored.
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco grupo_cnpj,
-- Stored rows of the group whose year followed by month, as text, is a chosen month's
-- (the year written as the number it is: 2026, not 2026.0).
memoria AS (
    SELECT m.codigo_empresa,
           m.mes,
           m.ano,
           cal.mes_extenso,
           m.saidas_beneficiadas,
           m.media_saidas_beneficiadas,
           m.saidas_sem_retorno,
           m.media_saidas_sem_retorno,
           m.escriturado,
           m.devolucao,
           m.credito,
           m.fator,
           m.estorno,
           m.credito_apropriado
      FROM brexo_fis.memoria_calc_imposto_estornar m
      JOIN grupo_cnpj g ON g.codigo_empresa = m.codigo_empresa
      JOIN calendario cal ON trim_scale(m.ano)::text || m.mes = cal.ano_mes
),
-- The chosen company's row of zeros for every chosen month.
zeros AS (
    SELECT p.codigo_empresa,
           cal.mes,
           cal.ano,
           cal.mes_extenso,
           0 AS saidas_beneficiadas,
           0 AS media_saidas_beneficiadas,
           0 AS saidas_sem_retorno,
           0 AS media_saidas_sem_retorno,
           0 AS escriturado,
           0 AS devolucao,
           0 AS credito,
           0 AS fator,
           0 AS estorno,
           0 AS credito_apropriado
      FROM parametros p
     CROSS JOIN calendario cal
)
SELECT codigo_empresa AS "CODIGO_EMPRESA",
       mes AS "MES",
       ano AS "ANO",
       mes_extenso AS "MES_EXTENSO",
       sum(saidas_beneficiadas) AS "SAIDA_BENEFICIADAS",
       sum(media_saidas_beneficiadas) AS "MEDIA_SAIDAS",
       sum(saidas_sem_retorno) AS "SAIDA_SEM_RETORNO",
       sum(media_saidas_sem_retorno) AS "MEDIA_SEM_RETORNO",
       sum(escriturado) AS "ESCRITURADO",
       sum(devolucao) AS "DEVOLUCAO",
       sum(credito) AS "CREDITO",
       sum(fator) AS "FATOR",
       sum(estorno) AS "ESTORNO",
       sum(credito_apropriado) AS "CREDITO_APROPRIADO"
  FROM (SELECT * FROM memoria UNION ALL SELECT * FROM zeros) meses
 GROUP BY codigo_empresa, mes, ano, mes_extenso
 ORDER BY ano, mes, mes_extenso, codigo_empresa
