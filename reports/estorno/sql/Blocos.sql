-- The building blocks of the four computations. The library puts this file before each of
-- them, and each goes on with its own blocks; a block a computation does not use costs
-- nothing. Most are NOT MATERIALIZED: the server folds the chosen span into the scans of
-- the document lines, which may then run in parallel.
WITH parametros AS NOT MATERIALIZED (
    SELECT CAST(:CODIGO_EMPRESA AS numeric) AS codigo_empresa,
           CAST(:ANO AS numeric) AS ano,
           CAST(:MES AS text) AS mes
),
-- Month names in Portuguese capitals, blank-filled to nine characters, whatever the
-- server's language.
nomes_meses (numero, nome) AS NOT MATERIALIZED (
    VALUES (1, 'JANEIRO  '), (2, 'FEVEREIRO'), (3, 'MARÇO    '), (4, 'ABRIL    '),
           (5, 'MAIO     '), (6, 'JUNHO    '), (7, 'JULHO    '), (8, 'AGOSTO   '),
           (9, 'SETEMBRO '), (10, 'OUTUBRO  '), (11, 'NOVEMBRO '), (12, 'DEZEMBRO ')
),
-- The chosen months of the chosen year: all twelve when the month key reads as the number 0
-- ("00", empty or missing), else the one whose two-digit key it is; none for any other key.
-- A date belongs to its month from the first day at midnight (data_inicio) up to, not
-- including, the first day of the next month (data_fim): the whole last day counts, so a
-- line belongs to the month that date_trunc('month', ...) names.
-- MATERIALIZED: its few rows are computed once, not again for every line compared with them.
calendario AS MATERIALIZED (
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
),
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
),
-- Every company whose trimmed CNPJ equals the chosen company's; an empty CNPJ matches
-- nothing, not even itself. A company listed twice is still one company (its lines count
-- once), and a chosen company listed twice is refused, as a scalar sub-query does.
grupo_cnpj AS NOT MATERIALIZED (
    SELECT DISTINCT t.codigo_empresa
      FROM brexo_fis.empresa t
     WHERE NULLIF(TRIM(t.cgc), '') = (SELECT NULLIF(TRIM(e.cgc), '')
                                        FROM brexo_fis.empresa e
                                        JOIN parametros p ON p.codigo_empresa = e.codigo_empresa)
),
