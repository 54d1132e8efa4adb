-- Indexes the plug-in recommends on the host's tables: its statements find their lines
-- faster with them, and work without them. Only for tables the host contract lists, on
-- columns it lists.

-- The classified lines of a company in a span of exit or entry dates (a month, or a year).
CREATE INDEX IF NOT EXISTS estorno_cred_prop_data_idx
    ON brexo_fis.estorno_cred_prop_sai_benef (codigo_empresa, data_saida_entrada);
-- A stored month's lines of a company by date: the report reads a year one stored month
-- at a time.
CREATE INDEX IF NOT EXISTS estorno_cred_prop_mes_data_idx
    ON brexo_fis.estorno_cred_prop_sai_benef (codigo_empresa, mes, data_saida_entrada);
