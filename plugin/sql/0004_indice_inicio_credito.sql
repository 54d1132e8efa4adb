-- An index the plug-in recommends on the host's classified lines: the credit reversal's
-- first page comes from the first day of a stored month and kind in the order of issue
-- dates, which it finds here without reading the month's lines. The report works without it.
CREATE INDEX IF NOT EXISTS estorno_cred_prop_mes_emissao_idx
    ON brexo_fis.estorno_cred_prop_sai_benef (codigo_empresa, mes, tipo, data_emissao)
    INCLUDE (data_saida_entrada);
