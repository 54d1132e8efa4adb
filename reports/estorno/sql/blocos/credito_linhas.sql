-- The lines listed (listadas) that agree in every column the report shows become one,
-- amounts summed (nulls as 0), each with its company's month figures; the month name is the
-- issue date's. Grouped in the report's order, so that later sorts only break its ties.
-- Every line has its figures (they come from the same lines): as the lines' outer join, the
-- few figures cannot lead the plan and have the lines found one company and month at a time,
-- by index, in one process; the lines are read first, and may be read by parallel workers.
linhas AS (
    SELECT ec.mes,
           emissao.nome AS mes_extenso,
           ec.tipo AS order_tipo,
           ec.data_emissao,
           ec.id_nota_fiscal,
           ec.descricao AS descricao_produto,
           ec.codigo_empresa,
           ec.ano,
           ec.documento,
           ec.especie,
           ec.serie,
           ec.categoria,
           ec.codigo_material,
           ec.codigo_produto,
           ec.cst_icms,
           ec.cfop,
           COALESCE(ec.aliquota_icms, 0) AS aliquota_icms,
           COALESCE(ec.aliquota_reducao_icms, 0) AS aliquota_reducao_icms,
           ec.sequencial_categoria_pedido,
           ec.descricao_categoria_pedido,
           m.saida_beneficiadas,
           m.media_saidas,
           m.saida_sem_retorno,
           m.media_sem_retorno,
           sum(COALESCE(ec.valor_contabil, 0)) AS valor_contabil,
           sum(COALESCE(ec.base_calculo_icms, 0)) AS base_calculo_icms,
           sum(COALESCE(ec.valor_icms, 0)) AS valor_icms,
           sum(COALESCE(ec.escriturado, 0)) AS escriturado,
           sum(COALESCE(ec.devolucao, 0)) AS devolucao,
           -- the line's part of the credit: booked for kind 0, returned otherwise
           CASE WHEN ec.tipo = 0 THEN sum(COALESCE(ec.escriturado, 0))
                ELSE sum(COALESCE(ec.devolucao, 0)) END AS valor_icms_estornar
      FROM listadas ec
      LEFT JOIN medias m
        ON m.codigo_empresa = ec.codigo_empresa AND m.ano = ec.ano AND m.mes = ec.mes
      LEFT JOIN nomes_meses emissao ON emissao.numero = extract(month FROM ec.data_emissao)
     GROUP BY ec.mes, emissao.nome, ec.tipo, ec.data_emissao, ec.id_nota_fiscal, ec.descricao,
              ec.codigo_empresa, ec.documento, ec.especie, ec.serie, ec.categoria,
              ec.codigo_material, ec.codigo_produto, ec.cst_icms, ec.cfop, ec.aliquota_icms,
              ec.aliquota_reducao_icms, ec.sequencial_categoria_pedido,
              ec.descricao_categoria_pedido, ec.ano, m.saida_beneficiadas, m.media_saidas,
              m.saida_sem_retorno, m.media_sem_retorno
)
