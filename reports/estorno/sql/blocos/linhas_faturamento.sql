-- Own-consumption and billing rows: outgoing lines, in the month of their issue date.
linhas_faturamento AS (
    SELECT d.data_emissao AS data_mes,
           r.tipo,
           r.order_tipo,
           d.*,
           CASE r.order_tipo WHEN 0 THEN d.valor_contabil ELSE 0 END AS consumo_proprio,
           CASE r.order_tipo WHEN 1 THEN d.valor_contabil ELSE 0 END AS faturamento,
           0::numeric AS escriturado,
           0::numeric AS devolucao
      FROM saidas d
     CROSS JOIN periodo
      JOIN brexo_mat.estado est ON est.uf = d.uf_cliente
      JOIN regras_saida r
        ON r.codigo_material = d.codigo_material
       AND r.sequencial_categoria_pedido = d.sequencial_categoria_pedido
       AND r.destino = est.codigo_regiao_uf
     WHERE d.data_emissao >= periodo.data_inicio AND d.data_emissao < periodo.data_fim
)
