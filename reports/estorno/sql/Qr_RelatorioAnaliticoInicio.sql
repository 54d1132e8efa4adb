-- The first rows of the analytic own-consumption reversal, read before the month's statement
-- so that the first page shows at once: the own-consumption lines (the first kind) of the
-- first day of the first chosen month. They come first in the report's order, and in that
-- order. The month's figures (credit, factor, ICMS to reverse) are null here: they are taken
-- over the whole month, and the month's own statement brings them.
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco periodo,
-- @bloco grupo_cnpj_linhas,
-- @bloco escolha_unica,
-- @bloco notas_do_grupo,
-- @bloco regras_saida,
-- @bloco documentos_consumo,
-- @bloco linhas_faturamento,
-- The day is taken from periodo, whose bounds the server knows as constants: it reads that
-- day's lines by their index alone.
inicio AS (
    SELECT cal.mes,
           cal.mes_extenso,
           l.*,
           NULL::numeric AS credito,
           NULL::numeric AS fator,
           NULL::numeric AS icms_estornar
      FROM linhas_faturamento l
     CROSS JOIN periodo primeiro
      JOIN calendario cal
        ON cal.data_inicio = date_trunc('month', l.data_mes)
     WHERE l.order_tipo = 0
       AND l.data_emissao < primeiro.data_inicio + interval '1 day'
)
SELECT
-- @bloco colunas_consumo_analitico
  FROM inicio
 CROSS JOIN escolha_unica
-- @bloco ordem_consumo_analitico
