-- The first rows of the analytic credit reversal, read before the stored month's statement
-- so that the first page shows at once: the lines of the first day of the first stored
-- month, issue month and kind, in the report's order. They come first in that order. Every
-- month figure is null here, the companies' ones too (their sums read all of the month's
-- lines): the month's own statement brings them.
WITH
-- @bloco parametros,
-- @bloco nomes_meses,
-- @bloco calendario,
-- @bloco periodo,
-- @bloco grupo_cnpj_linhas,
-- @bloco escolha_unica,
-- @bloco credito_classificadas,
-- The first line in the report's order: its stored month, kind and issue date, from the
-- earliest issue date of each stored month, kind and issue month (an index on the company,
-- stored month, kind and issue date gives these without reading the lines).
primeira AS MATERIALIZED (
    SELECT g.mes,
           g.tipo,
           g.data_emissao
      FROM (SELECT ec.mes,
                   ec.tipo,
                   min(ec.data_emissao) AS data_emissao
              FROM classificadas ec
             GROUP BY ec.mes, ec.tipo, date_trunc('month', ec.data_emissao)) g
      LEFT JOIN nomes_meses emissao ON emissao.numero = extract(month FROM g.data_emissao)
     ORDER BY g.mes, emissao.nome, g.tipo, g.data_emissao
     LIMIT 1
),
-- The lines of its stored month and kind issued on its day (none when it has no issue date):
-- their month's name is its own, so they come first.
listadas AS NOT MATERIALIZED (
    SELECT ec.*
      FROM classificadas ec
      JOIN primeira pr
        ON ec.mes = pr.mes
       AND ec.tipo = pr.tipo
       AND ec.data_emissao >= pr.data_emissao
       AND ec.data_emissao < date_trunc('day', pr.data_emissao) + interval '1 day'
),
-- The companies' month figures, null: one row for each company, stored year and month listed.
medias AS (
    SELECT DISTINCT codigo_empresa,
           ano,
           mes,
           NULL::numeric AS saida_beneficiadas,
           NULL::numeric AS media_saidas,
           NULL::numeric AS saida_sem_retorno,
           NULL::numeric AS media_sem_retorno
      FROM listadas
),
-- @bloco credito_linhas,
-- Lines alike in every key before the companies' figures but of different stored years come
-- in the order of those figures, unknown here: the rows stop before the first of them.
incertas AS (
    SELECT l.*,
           min(l.ano) OVER chave <> max(l.ano) OVER chave AS incerta
      FROM linhas l
    WINDOW chave AS (PARTITION BY l.mes, l.mes_extenso, l.order_tipo, l.data_emissao,
                                  l.id_nota_fiscal, l.descricao_produto, l.codigo_empresa,
                                  l.documento, l.especie, l.serie, l.categoria, l.codigo_material,
                                  l.codigo_produto, l.cst_icms, l.cfop, l.aliquota_icms,
                                  l.aliquota_reducao_icms, l.sequencial_categoria_pedido,
                                  l.descricao_categoria_pedido)
),
inicio AS (
    SELECT i.*,
           NULL::numeric AS escriturado_mes,
           NULL::numeric AS devolucao_mes,
           NULL::numeric AS credito,
           NULL::numeric AS fator,
           NULL::numeric AS icms_estornar,
           bool_or(i.incerta) OVER (ORDER BY i.mes, i.mes_extenso, i.order_tipo, i.data_emissao,
                                             i.id_nota_fiscal, i.descricao_produto,
                                             i.codigo_empresa, i.documento, i.especie, i.serie,
                                             i.categoria, i.codigo_material, i.codigo_produto,
                                             i.cst_icms, i.cfop, i.aliquota_icms,
                                             i.aliquota_reducao_icms,
                                             i.sequencial_categoria_pedido,
                                             i.descricao_categoria_pedido)
               AS depois_de_incerta
      FROM incertas i
)
SELECT
-- @bloco colunas_credito_analitico
  FROM inicio
 CROSS JOIN escolha_unica
 WHERE NOT depois_de_incerta
-- @bloco ordem_credito_analitico
