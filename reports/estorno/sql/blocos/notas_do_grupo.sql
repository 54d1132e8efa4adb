-- The document lines that count: those of every company of the CNPJ group whose document is
-- neither cancelled (C) nor denied (G); outgoing (notas_saida) and incoming (notas_entrada).
notas_saida AS NOT MATERIALIZED (
    SELECT nsi.*
      FROM brexo_fis.v_nota_saida_icms nsi
     WHERE nsi.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
       AND nsi.situacao_nfe NOT IN ('C', 'G')
),
notas_entrada AS NOT MATERIALIZED (
    SELECT nei.*
      FROM brexo_fis.v_nota_entrada_icms nei
     WHERE nei.codigo_empresa IN (SELECT codigo_empresa FROM grupo_cnpj)
       AND nei.situacao_nfe NOT IN ('C', 'G')
)
