-- The first rows of the analytic credit reversal, read before the stored month's statement
-- so that the first page shows at once: the lines of the first day of the first stored
-- month, issue month and kind, in the report's order. They come first in that order. The
-- companies' month figures are here; the figures taken over all of the stored month's lines
-- (booked credit, returns, credit, factor, ICMS to reverse, appropriated credit) are null:
-- the month's own statement brings them.
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco periodo,
-- @bloco grupo_cnpj,
-- @bloco credito_classificadas,
-- @bloco credito_medias,
-- The first line in the report's order: its stored month, issue month, kind and day. The
-- earliest issue date of each stored month, issue month and kind first, a few rows ordered
-- by the month's name, rather than every line.
primeira AS MATERIALIZED (
    SELECT g.mes,
           g.mes_emissao,
           g.tipo,
           g.data_emissao
      FROM (SELECT ec.mes,
                   extract(month FROM ec.data_emissao) AS mes_emissao,
                   ec.tipo,
                   min(ec.data_emissao) AS data_emissao
              FROM classificadas ec
             GROUP BY ec.mes, extract(month FROM ec.data_emissao), ec.tipo) g
      LEFT JOIN nomes_meses emissao ON emissao.numero = g.mes_emissao
     ORDER BY g.mes, emissao.nome, g.tipo, g.data_emissao
     LIMIT 1
),
-- Its day's lines of the same stored month, issue month and kind (none when it has no
-- issue date).
listadas AS NOT MATERIALIZED (
    SELECT ec.*
      FROM classificadas ec
      JOIN primeira pr
        ON ec.mes = pr.mes
       AND ec.tipo = pr.tipo
       AND extract(month FROM ec.data_emissao) = pr.mes_emissao
       AND ec.data_emissao >= pr.data_emissao
       AND ec.data_emissao < date_trunc('day', pr.data_emissao) + interval '1 day'
),
-- @bloco credito_linhas,
inicio AS (
    SELECT l.*,
           NULL::numeric AS escriturado_mes,
           NULL::numeric AS devolucao_mes,
           NULL::numeric AS credito,
           NULL::numeric AS fator,
           NULL::numeric AS icms_estornar
      FROM linhas l
)
SELECT
-- @bloco colunas_credito_analitico
  FROM inicio
-- @bloco ordem_credito_analitico
