-- The ICMS rule of an outgoing line is the item of its product's ICMS group for the line's
-- order category and the customer's region; one row for every product of a material, rule
-- item and listed own-consumption (0) or effective-billing (1) rule that match.
regras_saida AS (
    SELECT m.codigo_material,
           ig.sequencial_categoria_pedido,
           ig.destino,
           r.order_tipo,
           r.tipo
      FROM brexo_mat.material m
      JOIN brexo_ven.produto p ON p.codigo_material = m.codigo_material
      JOIN brexo_ven.item_grupo_icms ig ON ig.sequencial_grupo_icms = p.sequencial_grupo_icms
      JOIN (SELECT sequencial_item_grupo_icms, 0::numeric AS order_tipo,
                   'Faturamento - Consumo Próprio' AS tipo
              FROM brexo_fis.estorno_consumo_proprio
            UNION ALL
            SELECT sequencial_item_grupo_icms, 1::numeric, 'Total Faturamento'
              FROM brexo_fis.estorno_faturamento_efetivo) r
        ON r.sequencial_item_grupo_icms = ig.sequencial_item_grupo_icms
)
