-- The span of the chosen months, from the first one's first day to the first day after the
-- last one, to find the document lines by date: the server takes it as constants for its
-- index scans. Which month a line belongs to, if any, calendario says.
periodo AS NOT MATERIALIZED (
    SELECT make_timestamp(p.ano::integer, COALESCE(escolhido.mes, 1), 1, 0, 0, 0) AS data_inicio,
           make_timestamp(p.ano::integer, COALESCE(escolhido.mes, 12), 1, 0, 0, 0)
               + interval '1 month' AS data_fim
      FROM parametros p
     CROSS JOIN LATERAL (
           SELECT CASE WHEN p.mes IN ('01', '02', '03', '04', '05', '06',
                                      '07', '08', '09', '10', '11', '12')
                       THEN p.mes::integer END AS mes) escolhido
     WHERE escolhido.mes IS NOT NULL
        OR COALESCE(NULLIF(p.mes, ''), '0')::numeric = 0
)
