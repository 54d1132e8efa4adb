-- The month figures of the analytic credit reversal, read before its lines: for each company,
-- stored year and month of the classified lines listed, the group's benefited outflows and
-- outflows without return and their averages by the host's function. The host's function is
-- not declared safe for parallel workers, and the server reads a statement that calls it
-- anywhere in one process: asked here, over these few rows, it leaves the statement of the
-- lines free to use the workers. That statement takes the figures as its parameters: one row
-- here, each column an array named after the parameter it binds, the companies, years and
-- months in one order in all of them.
WITH
-- @bloco parametros,
-- @bloco periodo,
-- @bloco grupo_cnpj_linhas,
-- @bloco credito_classificadas,
-- @bloco credito_medias
SELECT array_agg(m.codigo_empresa ORDER BY m.codigo_empresa, m.ano, m.mes) AS "MEDIAS_EMPRESA",
       array_agg(m.ano ORDER BY m.codigo_empresa, m.ano, m.mes) AS "MEDIAS_ANO",
       array_agg(m.mes ORDER BY m.codigo_empresa, m.ano, m.mes) AS "MEDIAS_MES",
       array_agg(m.saida_beneficiadas ORDER BY m.codigo_empresa, m.ano, m.mes)
           AS "MEDIAS_SAIDA_BENEFICIADAS",
       array_agg(m.media_saidas ORDER BY m.codigo_empresa, m.ano, m.mes) AS "MEDIAS_MEDIA_SAIDAS",
       array_agg(m.saida_sem_retorno ORDER BY m.codigo_empresa, m.ano, m.mes)
           AS "MEDIAS_SAIDA_SEM_RETORNO",
       array_agg(m.media_sem_retorno ORDER BY m.codigo_empresa, m.ano, m.mes)
           AS "MEDIAS_MEDIA_SEM_RETORNO"
  FROM medias m
