-- The CNPJ group (grupo_cnpj) as the statements that read document lines take it: every
-- company whose trimmed CNPJ equals the chosen company's, an empty CNPJ matching nothing. A
-- company listed twice is still one company: a statement asks whether a line's company is in
-- the group (IN), it never joins the group. A plain join, without grupo_cnpj's sub-query: a
-- look-up made once for the statement (an init plan) where the lines are read would keep them
-- out of the parallel workers; escolha_unica refuses a chosen company listed twice instead,
-- at the top of the statement.
grupo_cnpj AS NOT MATERIALIZED (
    SELECT t.codigo_empresa
      FROM brexo_fis.empresa t
      JOIN brexo_fis.empresa e ON NULLIF(TRIM(t.cgc), '') = NULLIF(TRIM(e.cgc), '')
      JOIN parametros p ON p.codigo_empresa = e.codigo_empresa
)
