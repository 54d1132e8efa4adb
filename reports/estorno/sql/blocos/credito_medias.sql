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
)
