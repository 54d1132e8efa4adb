-- Plain reading of the synthetic credit-reversal rule: the stored rows of the CNPJ group
-- whose year followed by month lies between the month's first and last year-month texts,
-- with the month name rebuilt from the stored month, and a zero row of the chosen company
-- per month, joined by UNION ALL and summed. The rule leaves the companies of one month in
-- any order; they are ordered by code here, as the report's query orders them.
WITH calendario AS (
    SELECT to_char(d, 'MM') AS mes,
           to_char(d, 'YYYY') AS ano,
           rpad(CASE extract(month FROM d)
                    WHEN 1 THEN 'JANEIRO' WHEN 2 THEN 'FEVEREIRO' WHEN 3 THEN 'MARÇO'
                    WHEN 4 THEN 'ABRIL' WHEN 5 THEN 'MAIO' WHEN 6 THEN 'JUNHO'
                    WHEN 7 THEN 'JULHO' WHEN 8 THEN 'AGOSTO' WHEN 9 THEN 'SETEMBRO'
                    WHEN 10 THEN 'OUTUBRO' WHEN 11 THEN 'NOVEMBRO' ELSE 'DEZEMBRO' END, 9) AS mes_extenso,
           d AS data_inicio,
           d + interval '1 month' AS data_fim
      FROM generate_series(1, 12) AS nivel,
           LATERAL (SELECT make_date(CAST(:ANO AS numeric)::integer, 1, 1)::timestamp
                           + (nivel - 1) * interval '1 month' AS d) AS primeiro_dia
     WHERE to_char(d, 'MM') = CASE WHEN COALESCE(NULLIF(CAST(:MES AS text), ''), '0')::numeric = 0
                                   THEN to_char(d, 'MM') ELSE CAST(:MES AS text) END
),
nome_mes (numero, nome) AS (
    VALUES (1, 'JANEIRO'), (2, 'FEVEREIRO'), (3, 'MARÇO'), (4, 'ABRIL'), (5, 'MAIO'),
           (6, 'JUNHO'), (7, 'JULHO'), (8, 'AGOSTO'), (9, 'SETEMBRO'), (10, 'OUTUBRO'),
           (11, 'NOVEMBRO'), (12, 'DEZEMBRO')
)
SELECT tmp.codigo_empresa AS "CODIGO_EMPRESA",
       tmp.mes AS "MES",
       tmp.ano AS "ANO",
       tmp.mes_extenso AS "MES_EXTENSO",
       sum(tmp.saida_beneficiadas) AS "SAIDA_BENEFICIADAS",
       sum(tmp.media_saidas) AS "MEDIA_SAIDAS",
       sum(tmp.saida_sem_retorno) AS "SAIDA_SEM_RETORNO",
       sum(tmp.media_sem_retorno) AS "MEDIA_SEM_RETORNO",
       sum(tmp.escriturado) AS "ESCRITURADO",
       sum(tmp.devolucao) AS "DEVOLUCAO",
       sum(tmp.credito) AS "CREDITO",
       sum(tmp.fator) AS "FATOR",
       sum(tmp.estorno) AS "ESTORNO",
       sum(tmp.credito_apropriado) AS "CREDITO_APROPRIADO"
  FROM (SELECT m.codigo_empresa, m.mes, m.ano,
               (SELECT rpad(n.nome, 9) FROM nome_mes n
                 WHERE n.numero = extract(month FROM to_date('01/' || lpad(m.mes, 2, '0') || '/' || m.ano, 'DD/MM/YYYY')))
                   AS mes_extenso,
               m.saidas_beneficiadas AS saida_beneficiadas,
               m.media_saidas_beneficiadas AS media_saidas,
               m.saidas_sem_retorno AS saida_sem_retorno,
               m.media_saidas_sem_retorno AS media_sem_retorno,
               m.escriturado, m.devolucao, m.credito, m.fator, m.estorno, m.credito_apropriado
          FROM brexo_fis.memoria_calc_imposto_estornar m,
               (SELECT cal.*,
                       to_char(cal.data_inicio, 'YYYYMM') AS ano_mes_inicio,
                       to_char(cal.data_fim - interval '1 day', 'YYYYMM') AS ano_mes_final
                  FROM calendario cal) cal
         WHERE trim_scale(m.ano)::text || m.mes BETWEEN cal.ano_mes_inicio AND cal.ano_mes_final
           AND m.codigo_empresa IN (SELECT t.codigo_empresa FROM brexo_fis.empresa t
                                     WHERE NULLIF(TRIM(t.cgc), '') =
                                           (SELECT NULLIF(TRIM(e.cgc), '') FROM brexo_fis.empresa e
                                             WHERE e.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)))
        UNION ALL
        SELECT CAST(:CODIGO_EMPRESA AS numeric), cal.mes, to_number(cal.ano, '9999'), cal.mes_extenso,
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0
          FROM calendario cal) tmp
 GROUP BY tmp.codigo_empresa, tmp.mes, tmp.ano, tmp.mes_extenso
 ORDER BY tmp.ano, tmp.mes, tmp.mes_extenso, tmp.codigo_empresa
