-- The plug-in's own table in the host database: the codes of the EFD ICMS/IPI adjustments (register E111) under which a company declares each
-- kind of ICMS credit reversal. Each state publishes its own table of adjustment codes
-- (table 5.1.1); the company's fiscal staff fill one row per company and kind from it. The
-- report's batch tool reads them to write the month's E111 line and never guesses a code.
--
-- tipo: CONSUMO for the reversal for own consumption, CREDITO for the reversal
-- proportional to benefited outflows. cod_aj_apur: the state's UF, 0 (ICMS), 1 (estorno de
-- créditos) and a four-digit sequence, e.g. SP010001. descr_compl_aj: the complementary
-- description; the line carries it followed by the month (" 03/2026"), so it holds no "|"
-- nor line breaks.
--
-- codigo_empresa is the host's company code, without a foreign key: the host contract
-- promises the column, not a key on it, and a host that keeps no key of its own must take
-- this table too (installations made with the key keep it; the reports read codes only
-- through the company).
CREATE TABLE brexo_fis.estorno_ajuste_apuracao (
    codigo_empresa numeric(6)   NOT NULL,
    tipo           varchar(7)   NOT NULL CHECK (tipo IN ('CONSUMO', 'CREDITO')),
    cod_aj_apur    varchar(8)   NOT NULL
                   CONSTRAINT estorno_ajuste_apuracao_codigo_check
                   CHECK (cod_aj_apur ~ ('^(AC|AL|AM|AP|BA|CE|DF|ES|GO|MA|MG|MS|MT|PA|PB|PE|PI|'
                                         'PR|RJ|RN|RO|RR|RS|SC|SE|SP|TO)01[0-9]{4}$')),
    descr_compl_aj varchar(200) NOT NULL
                   CONSTRAINT estorno_ajuste_apuracao_descricao_check
                   CHECK (btrim(descr_compl_aj) <> '' AND descr_compl_aj !~ '[|[:cntrl:]]'),
    observacao     varchar(400),
    PRIMARY KEY (codigo_empresa, tipo)
);
-- The application role reads the codes and the fiscal staff maintain them through it.
GRANT SELECT, INSERT, UPDATE, DELETE ON brexo_fis.estorno_ajuste_apuracao TO brexo_user;
