-- Materials excluded from a return category or from a booked-credit category (listed twice,
-- excluded once).
exclusoes_devolucao AS (
    SELECT DISTINCT id_estorno_cat_devolucao, codigo_material
      FROM brexo_fis.estorno_proprio_material_dev
),
exclusoes_escrituradas AS (
    SELECT DISTINCT id_estorno_cat_escriturada, codigo_material
      FROM brexo_fis.estorno_proprio_material_esc
)
