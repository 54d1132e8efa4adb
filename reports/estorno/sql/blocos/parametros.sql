-- The parameters, each cast once: the company's code, the year and the month key.
parametros AS NOT MATERIALIZED (
    SELECT CAST(:CODIGO_EMPRESA AS numeric) AS codigo_empresa,
           CAST(:ANO AS numeric) AS ano,
           CAST(:MES AS text) AS mes
)
