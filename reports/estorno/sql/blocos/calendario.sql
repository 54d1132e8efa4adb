-- The chosen months of the chosen year: all twelve when the month key reads as the number 0
-- ("00", empty or missing), else the one whose two-digit key it is; none for any other key.
-- A date belongs to its month from the first day at midnight (data_inicio) up to, not
-- including, the first day of the next month (data_fim): the whole last day counts, so a
-- line belongs to the month that date_trunc('month', ...) names.
-- Not materialized: a CTE's rows are kept by the leader alone, so a join with them would keep
-- every line it meets out of the parallel workers; its few rows come from constants, and each
-- worker makes them again for next to nothing.
calendario AS NOT MATERIALIZED (
    SELECT lpad(n.numero::text, 2, '0') AS mes,
           n.nome AS mes_extenso,
           p.ano,
           to_char(m.inicio, 'YYYYMM') AS ano_mes,
           m.inicio AS data_inicio,
           m.inicio + interval '1 month' AS data_fim
      FROM parametros p
     CROSS JOIN nomes_meses n
     CROSS JOIN LATERAL (
           SELECT make_timestamp(p.ano::integer, n.numero, 1, 0, 0, 0) AS inicio) m
     WHERE COALESCE(NULLIF(p.mes, ''), '0')::numeric = 0
        OR lpad(n.numero::text, 2, '0') = p.mes
)
