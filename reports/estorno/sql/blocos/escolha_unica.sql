-- A chosen company listed twice is refused, as grupo_cnpj's one-row look-up of its CNPJ
-- refuses it: no row here, and a scalar sub-query's error. Joined at the top of a statement
-- that reads document lines, where the look-up, made once, holds back no line.
escolha_unica AS NOT MATERIALIZED (
    SELECT
     WHERE COALESCE((SELECT 1
                       FROM brexo_fis.empresa e
                       JOIN parametros p ON p.codigo_empresa = e.codigo_empresa), 1) = 1
)
