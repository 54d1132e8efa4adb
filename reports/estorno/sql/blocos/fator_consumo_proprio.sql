-- The own-consumption reversal over a month's figures (figuras_mes: consumo_proprio_mes,
-- faturamento_mes, escriturado_mes, devolucao_mes): credit = booked credit - returns;
-- factor = own consumption / billing when both are greater than zero, else 0.
fator AS (
    SELECT m.*,
           m.escriturado_mes - m.devolucao_mes AS credito,
           CASE WHEN m.consumo_proprio_mes > 0 AND m.faturamento_mes > 0
                THEN m.consumo_proprio_mes / m.faturamento_mes ELSE 0 END AS fator
      FROM figuras_mes m
),
-- ICMS to reverse = credit * factor, or 0 where the factor is 0.
estorno AS (
    SELECT f.*,
           CASE WHEN f.fator = 0 THEN 0 ELSE f.credito * f.fator END AS icms_estornar
      FROM fator f
)
