-- Every company whose trimmed CNPJ equals the chosen company's; an empty CNPJ matches
-- nothing, not even itself. A company listed twice is still one company (its lines count
-- once), and a chosen company listed twice is refused, as a scalar sub-query does.
grupo_cnpj AS NOT MATERIALIZED (
    SELECT DISTINCT t.codigo_empresa
      FROM brexo_fis.empresa t
     WHERE NULLIF(TRIM(t.cgc), '') = (SELECT NULLIF(TRIM(e.cgc), '')
                                        FROM brexo_fis.empresa e
                                        JOIN parametros p ON p.codigo_empresa = e.codigo_empresa)
)
