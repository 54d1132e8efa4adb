-- One current close per month, CNPJ group and kind, whatever folder it was written to, kept by
-- the database: two closes of a month at once, or a second close that did not look, cannot
-- both be recorded. A close made again (--refazer) marks the rows it replaces (substituido_em)
-- instead of deleting them, so the record keeps what was filed before.
--
-- The group is the reports' group: the trimmed CNPJ as stored (two CNPJs written two ways are
-- two groups), or, for an empty CNPJ, the company alone (its code).
ALTER TABLE brexo_fis.estorno_fechamento_grupo
    ADD COLUMN ano            integer,
    ADD COLUMN mes            integer,
    ADD COLUMN substituido_em timestamp(0);

UPDATE brexo_fis.estorno_fechamento_grupo g
   SET ano = f.ano, mes = f.mes
  FROM brexo_fis.estorno_fechamento f
 WHERE f.id_fechamento = g.id_fechamento;

-- Closes recorded twice before this check: the latest stands, the earlier ones are marked as
-- replaced by it.
UPDATE brexo_fis.estorno_fechamento_grupo g
   SET substituido_em = (SELECT max(n.fechado_em)
                           FROM brexo_fis.estorno_fechamento_grupo n
                          WHERE n.ano = g.ano AND n.mes = g.mes AND n.tipo = g.tipo
                            AND n.cnpj = g.cnpj
                            AND (g.cnpj <> '' OR n.codigo_empresa = g.codigo_empresa)
                            AND (n.fechado_em, n.id_fechamento) > (g.fechado_em, g.id_fechamento))
 WHERE EXISTS (SELECT 1
                 FROM brexo_fis.estorno_fechamento_grupo n
                WHERE n.ano = g.ano AND n.mes = g.mes AND n.tipo = g.tipo
                  AND n.cnpj = g.cnpj
                  AND (g.cnpj <> '' OR n.codigo_empresa = g.codigo_empresa)
                  AND (n.fechado_em, n.id_fechamento) > (g.fechado_em, g.id_fechamento));

ALTER TABLE brexo_fis.estorno_fechamento_grupo
    ALTER COLUMN ano SET NOT NULL,
    ALTER COLUMN mes SET NOT NULL;

CREATE UNIQUE INDEX estorno_fechamento_grupo_vigente_idx
    ON brexo_fis.estorno_fechamento_grupo
       (ano, mes, cnpj, (CASE WHEN cnpj = '' THEN codigo_empresa ELSE -1 END), tipo)
 WHERE substituido_em IS NULL;

GRANT UPDATE (substituido_em) ON brexo_fis.estorno_fechamento_grupo TO brexo_user;
